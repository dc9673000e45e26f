// Area map, skill shop and character choice.
#pragma once

struct AreaMapState {
  int map_page = 0;      // 0 area map, 1 shop, 2 character page, 3 manual
  int map_cooldown = 0;  // frames during which the map input does not run
  char text_buffer[3][256] = {};  // the typewriter info box, one line each
  int typewriter_pos[3] = {};
};
extern AreaMapState area_map;

void update_area_select();
void draw_area_select();
