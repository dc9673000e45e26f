// The stage drawing: blocks, objects, overlays and the talk window, with the
// animation ticks and the block collision window it keeps.
#pragma once
#include "stage/objects.h"

constexpr int trail_history = 16;

struct StageDrawState {
  int talk_font = 0;  // font of the talk window, 0 until first needed
  // The centres of the last frames of every object that can leave a trail,
  // [0] the newest; kept here because only the drawing shows them.
  float trail_x[object_count][trail_history] = {};
  float trail_y[object_count][trail_history] = {};
  int trail_spawn_frame[object_count] = {};
  int trail_kind[object_count] = {};
  int trail_category[object_count] = {};
  int history_frame = -1;  // stage frame the histories last moved in
  // The block and the object being drawn: the drawing counts with its own
  // indexes and leaves current_slot to the behaviour pass.
  int drawing_block = 0;
  int drawing_slot = 0;
};
extern StageDrawState stage_draw;

void draw_block(int type, float x, float y);
void draw_object_sprite(int category, int variant, int kind, float x, float y);
void draw_chains();
void draw_beams();
void draw_blocking_wave();
// Images of one object in a frame: its trail and itself.
int trail_images(const GameObject& o);
// The trail images of one object, oldest first, with the movement test and the
// alpha of the object drawing; for system effects (no frozen colours) after
// each image the object's own alpha is set.
void draw_object_images(int slot, bool system_effect);
void reset_stage_draw_state();
