// Shared helpers of the stage tests: animation rows built by hand and a
// fixture that starts from a clean stage.
#pragma once
#include "shell/anim_tables.h"
#include "shell/loading.h"
#include "shell/run_state.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/stage.h"
#include "test_support.h"

// Frame 0 of one animation row, with the values a spawn copies.
inline AnimFrame& set_anim_row(int category, int kind, int variant, int width, int height,
                               int hp = 1, int speed_x = 0, int speed_y = 0,
                               float gravity_factor = 0.0f) {
  AnimFrame& f = anim.animation_table[category][kind][variant][0];
  f.width = width;
  f.height = height;
  f.hp = hp;
  f.speed_x = speed_x;
  f.speed_y = speed_y;
  f.gravity_factor = gravity_factor;
  f.frame_count = f.frame_count > 0 ? f.frame_count : 1;
  f.duration = f.duration > 0 ? f.duration : 1;
  return f;
}

// A clean game and stage with the trigonometric tables and gravity of
// start-up, and the animation tables cleared.
class StageTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    reset_anim_tables();
    fill_trig_tables();
    fixed.gravity = 0.5f;
  }
};
