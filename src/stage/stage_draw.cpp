// The stage drawing. Not built yet.
#include "stage/stage_draw.h"

#include "stage/stage.h"

void draw_stage() {}
void draw_block(int, float, float) {}
void draw_object_sprite(int, int, int, float, float) {}
void draw_chains() {}
void draw_beams() {}
void draw_blocking_wave() {}
void reset_stage_draw_state() {}
