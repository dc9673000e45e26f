// Area set-up. Not built yet.
#include "stage/area_setup.h"

#include "stage/stage.h"

AreaState area;

void restart_area() {}
void start_area() {}
void reset_area_state() { area = AreaState{}; }
