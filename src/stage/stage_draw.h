// The stage drawing: blocks, objects, overlays and the talk window.
#pragma once

void draw_block(int type, float x, float y);
void draw_object_sprite(int category, int variant, int kind, float x, float y);
void draw_chains();
void draw_beams();
void draw_blocking_wave();
void reset_stage_draw_state();
