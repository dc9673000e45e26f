// Area set-up: the per-area tables and restart_area, which builds an area or
// room afresh at the current checkpoint.
#pragma once

// Areas by number: 0..11 scrolling areas, 12 the short extra area, 13..25
// boss rooms (13 + k belongs to area k, 25 the final boss), 26 the hub,
// 27..34 the re-fight rooms (27 + k re-fights the boss of room 13 + k).
constexpr int extra_area = 12;
constexpr int first_boss_room = 13;
constexpr int final_boss_room = 25;
constexpr int hub_area = 26;
constexpr int first_refight_room = 27;
constexpr int last_refight_room = 34;

constexpr int bgm_stage = 22;     // the common stage music before the boss gate
constexpr int bgm_hub = 15;
constexpr int bgm_talk = 16;
constexpr int bgm_boss = 17;
constexpr int bgm_area_clear = 19;

struct AreaState {
  float scroll_limit_right = 0.0f;
  float scroll_limit_left = 0.0f;
  float boss_gate_x = 0.0f;
  int goal_x = 0;
  int goal_y = 0;
  int area_bgm = 0;
  // The final boss's second form was placed in this set-up; its own fall is
  // then a plain boss defeat.
  int final_form_placed = 0;
};
extern AreaState area;

// Start y of the start marker and of the player, by checkpoint (0..2) and
// area (0..13); x is always 562.
extern const int respawn_y[3][14];
constexpr float respawn_x = 562.0f;

bool is_scrolling_area(int a);  // 0..12
bool is_boss_room(int a);       // 13..25
bool is_refight_room(int a);    // 27..34

// The music that belongs to where the player is: the boss music in the rooms,
// the common stage music before the boss gate, the area's own after it.
int place_music();

// One trace pickup at a random place on the screen, for the start marker to
// gather.
void spawn_gathering_pickup();

// Starts the area in run.area_index as picking it on the map does: lives,
// boss gate reset, restart_area and scene 3.
void start_area();
void reset_area_state();
