// Movement, block collision and scrolling. Not built yet.
#include "stage/physics.h"

void update_physics() {}
int collide_point_with_blocks(float, float, float*, float*) { return 0; }
int objects_overlap(int, int) { return 0; }
int object_overlaps_block(int, int) { return 0; }
void chain_trace_burst() {}
void reset_physics_state() {}
