// Movement, block collision and scrolling; shots against enemies, bosses and
// blocks.
#pragma once

void update_physics();
int collide_point_with_blocks(float x, float y, float* dx, float* dy);
int objects_overlap(int a, int b);
int object_overlaps_block(int slot, int block);
void chain_trace_burst();
void reset_physics_state();
