// Stage play as the shell sees it.
#pragma once

struct StageState {
  int paused = 0;
  int weapon_menu_open = 0;
  float scroll_x = 0.0f;  // single precision: the world's position accumulates in float steps
};
extern StageState stage;

// The player's centre x (object 0).
double player_centre_x();

void update_pause_menu();
void update_weapon_menu();
void update_player_control();
void update_stage_frame();
void draw_stage();
void restart_area();
// Every stage module back to its first state.
void reset_stage_state();
