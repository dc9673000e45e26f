// Movement, block collision and scrolling; shots against enemies, bosses and
// blocks.
#pragma once

struct PhysicsState {
  // Slot whose probe point collide_point_with_blocks moves (also the shot
  // index of the shot loop).
  int probe_slot = 0;
  // Block index at which the last probe stopped: the block it hit, or where
  // its scan ended. Carried from one probe to the next, across objects and
  // frames.
  int probe_block = 0;
  // 1 while a chain trace burst converts the orbiting guards.
  int chain_burst_flag = 0;
  // Frames until the burst converts the next guard.
  int burst_delay = 0;
};
extern PhysicsState physics;

void update_physics();
int collide_point_with_blocks(float x, float y, float* dx, float* dy);
int objects_overlap(int a, int b);
int object_overlaps_block(int slot, int block);
void chain_trace_burst();
void reset_physics_state();

// The steps of update_physics, callable on their own.
void probe_blocks_vertically();
void probe_blocks_horizontally();
void check_boss_gate();
void move_and_scroll();
void resolve_shots_against_targets();
void resolve_objects_against_blocks();
void gather_pickups_into_marker();

// Flags of a block type (frame 0); types outside the table have none.
bool block_type_breakable(int type);
bool block_type_crumbling(int type);
// Breaks block i: gone, with its sound and four pieces of debris.
void break_block(int i);
