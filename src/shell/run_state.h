// The state of one run of play and the small timers of scenes 1 and 2.
#pragma once
#include <cstdint>

struct MapNode {
  double x = 0.0;
  double y = 0.0;
};

struct RunState {
  int save_slot = 0;
  int area_index = 0;
  int8_t lives = 0;
  int checkpoint = 0;
  int carry_over = 0;
  int refight_cleared[35] = {};
  int unlock_tier = 0;
  int map_cursor = 0;
  MapNode map_nodes[15] = {};
  int boss_gate_slot = 0;
  int boss_area_reached = 0;
  int goal_spawned = 0;
  int pick_time = 0;
  int area_picked = 0;  // an area was picked on the map (pick_time may be 0)
};
extern RunState run;

// The character of the save slot in play: 0 or 1. A save slot index outside
// the table reads slot 0, and a damaged save file's other values play as
// character 0.
int slot_character();

struct SceneTimers {
  int opening_frame = 0;
  int title_idle_frames = 0;
  int menu_cursor = 0;
  int map_frame = 0;
  int character_page_frames = 0;
  int new_game_intro = 0;
};
extern SceneTimers timers;

// The music of the area map: 20 once areas 0 to 7 of the slot are cleared,
// else 25.
int map_music();

// The shop skill level k of the save slot in play, 0 to 3 (0 for a skill or
// slot outside the tables).
int skill_level(int k);

void reset_run_state();
void enter_area_select();
// The save slot's power-meter catalogue as the map takes it over: the
// starting options and levels, and what the found treasures unlock. Part of
// enter_area_select; the runner's direct start into an area takes it alone.
void set_up_slot_catalogue();
void update_area_select_timers();
void update_title_timers();
