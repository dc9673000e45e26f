// The screens after play: area clear (scene 4), ending with the staff roll
// (scene 5) and game over (scene 6). Their frame counters live in the main
// loop (loop.area_clear_frames, loop.ending_frames, loop.game_over_frames);
// the advice panel, shared by two screens, is images.advice_panel_image.
#pragma once

// Ending phases.
enum EndingPhase { ending_epilogue = 0, ending_staff_roll = 1 };

// The frame on which the staff roll stops and its last pictures stay.
constexpr int staff_roll_end_frame = 7750;
// The frame on which each character's epilogue gives way to the staff roll.
constexpr int epilogue_end_frame[2] = {4630, 3480};
// The last frames of the banners' opening.
constexpr int area_clear_banner_frames = 157;
constexpr int game_over_banner_frames = 134;

struct ResultState {
  int ending_phase = ending_epilogue;
  int area_clear_font = 0;  // font handles, 0 until the first draw
  int game_over_font = 0;
  int area_clear_advice_group = 0;  // advice_text group shown, chosen on frame 1
  int game_over_advice_group = 0;
  // Rotate the game-over advice of areas 0 to 7 and 8 to 11; never reset
  // within a run of the program.
  int advice_cycle_early = 0;
  int advice_cycle_late = 0;
};
extern ResultState results;

// Everything back to its first value (tests, the runner).
void reset_result_state();
// reset_ending_phase (scenes.h) is the per-run reset's part: the next ending
// starts with the epilogue.

// The advice group each screen picks for the area (or boss room) in play.
// The game-over pick advances the rotation of areas 0 to 11.
int area_clear_advice_group_for(int room);
int pick_game_over_advice_group(int area);
