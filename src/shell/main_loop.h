// Start-up, the frame loop and the scene switch.
#pragma once
#include <cstdint>

enum Scene {
  scene_logo = 0,
  scene_title = 1,
  scene_area_select = 2,
  scene_stage = 3,
  scene_area_clear = 4,
  scene_ending = 5,
  scene_game_over = 6,
};

struct LoopState {
  int screen_w = 0;
  int screen_h = 0;
  double window_scale = 0.0;  // 1.0, 0.625, or 0.0 when the question failed
  int scene = scene_logo;
  int frame_counter = 0;
  int stage_frame = 0;
  int area_clear_frames = 0;
  int ending_frames = 0;
  int game_over_frames = 0;
  int quit_requested = 0;
  uint32_t last_tick = 0;
  int color_white = 0, color_black = 0, color_red = 0, color_green = 0, color_blue = 0,
      color_orange = 0, color_yellow = 0;
};
extern LoopState loop;

constexpr int frame_period_ms = 16;

void init_colours();
// Stops music handles 0 to 31.
void stop_all_bgm();

// The program: start-up, the loop, shut-down. 0 after a normal end, -1 when
// the platform cannot start.
int game_main();
// The start-up steps before the first frame: 0, or -1 when the platform
// cannot start (the program then ends at once).
int game_startup();
// One frame of the loop (everything between two message pumps). false when
// the loop ends: clearing the screen failed or a quit was requested.
bool game_frame();
// How long to sleep after a frame: what is left of the frame period since
// last_tick, never more than the period (a wrapped clock cannot put the game
// to sleep) and never negative.
int frame_wait_ms(uint32_t now, uint32_t last_tick);
// Scene 3's background picture, drawn before the stage's own drawing.
void draw_stage_background();
// Scene 3 of one frame: the background, then the pause menu, the weapon menu
// or player control and the stage frame, then the stage drawing.
void run_stage_scene();

// Puts every part of the game's state back to its first value (tests and the
// runner start from here).
void reset_game_state();
