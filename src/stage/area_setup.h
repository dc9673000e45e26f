// Area set-up: the per-area tables and restart_area, which builds an area or
// room afresh at the current checkpoint.
#pragma once

struct AreaState {
  float scroll_limit_right = 0.0f;
  float scroll_limit_left = 0.0f;
  float boss_gate_x = 0.0f;
  int goal_x = 0;
  int goal_y = 0;
  int area_bgm = 0;
};
extern AreaState area;

// Starts the area in run.area_index as picking it on the map does: lives,
// boss gate reset, restart_area and scene 3.
void start_area();
void reset_area_state();
