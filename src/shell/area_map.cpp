// Area map: placeholder until built.
#include "shell/area_map.h"

AreaMapState area_map;

void update_area_select() {}
void draw_area_select() {}
