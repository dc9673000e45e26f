// Player control: walking, dashing, hovering, jumping, the weapons, the power
// meter and the requests that open the menus.
#pragma once
#include <cstdint>

struct PlayerState {
  int8_t weapon = 0;  // 0 the basic shot, 1..8 the special weapons
  int weapon_cursor = 4;
  int8_t hover_level = 0;
  int8_t dash_level = 0;
  int shot_mode = 0;
  int blocking_window = 0;
  int meter_levels[7] = {};
  int meter_selection = -1;
  int prev_meter_selection = -1;
  int meter_cost = 0;
  int installable = 0;
  int meter_capacity = 0;
  // Option of each meter segment per character for the installable test.
  int meter_option[2][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}};
  int paused_bgm = 0;
};
extern PlayerState player;

void select_player_pose();
void update_meter_selection();
void spend_weapon_traces();
void remember_playing_bgm();
void reset_player_state();
