// The stage's shared play state: the flags and timers that the stage frame,
// player control, contacts, drawing and the behaviour routines all read.
// Run-level flags (lives, checkpoint, carry_over, goal_spawned,
// boss_gate_slot, boss_area_reached, refight_cleared) live in RunState.
#pragma once
#include "stage/objects.h"

struct PlayState {
  int bgm_resume_timer = 0;
  int extra_delay = 0;
  int extra_timer = 0;
  int world_frozen = 0;
  int death_flag = 0;
  int death_timer = 0;
  int boss_intro_timer = 0;
  int boss_fight_started = 0;
  int talk_mode = 0;
  int talk_page = 0;
  int talk_frames = 0;
  int boss_dead = 0;
  int boss_dead_timer = 0;
  int awaiting_player = 0;
  int switch_timer = 0;
  int lock_on_target = 0;
  // The target the last frame found, kept when the frame clears
  // lock_on_target: what the cursor shows and weapon 1 fires at.
  int lock_on_shown = 0;
  int weapon2_state = 0;
  int weapon3_active = 0;
  int keys = 0;

  // Block collision window, set by the block drawing at the first block it
  // draws in a frame.
  int block_window_set = 0;
  int block_window_first = 0;
  int block_window_last = 0;

  // Chain anchors (enemy 27) and their links: the triangle's three corners
  // per slot, 0 when the slot has none.
  float chain_triangle_x[object_count][3] = {};
  float chain_triangle_y[object_count][3] = {};

  // Boss state shared across fights and routines.
  int satellite_angle[4] = {};
  int boss6_phase = 0;
  int boss7_fade_timer = 0;
  int mortar_target_x[16] = {};

  // Per-area state of other modules that every area set-up clears: the
  // drawing's curtain search, the chain enemies' per-slot timers and the
  // satellites of boss 6.
  int curtain_gone = 0;  // 1 once the boss section showed no gate curtain
  int chain_timer[object_count] = {};
  int chain_launched[object_count] = {};
  // Satellites of boss 6 (enemy 81), per satellite index: 1 while alive, and
  // frames until a lost one may be replaced.
  int satellite_alive[4] = {};
  int satellite_timer[4] = {};
  // The pipes (enemy 117) of an organ (enemy 118): how many live, and which.
  int part117_count = 0;
  int part117_alive[9] = {};
};
extern PlayState play;

void reset_play_state();
