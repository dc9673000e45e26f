// The few game-state globals and platform calls that the table readers and
// the save file use, for the fuzz targets (which link no device, drawing or
// text code).
#include <cstdint>

#include "shell/area_map.h"
#include "shell/run_state.h"

AreaMapState area_map;
RunState run;

int log_screen_text(const char*, ...) { return 0; }
int log_screen_text_only(const char*) { return 0; }
uint32_t read_pad(int) { return 0; }
