// Shared helpers of the stage tests: animation rows built by hand and a
// fixture that starts from a clean stage.
#pragma once
#include "shell/anim_tables.h"
#include "shell/loading.h"
#include "shell/run_state.h"
#include "shell/sound_catalogue.h"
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

// ---- effect behaviours ----

// Puts an effect record of `kind` straight into `slot` with a w x h box at
// (x, y), alive (hp 1), timer 0 and no velocity.
inline GameObject& put_effect(int slot, int kind, int variant, float x, float y, float w = 16,
                              float h = 16) {
  GameObject& o = objects.object_table[slot];
  o = GameObject{};
  o.category = category_effect;
  o.kind = kind;
  o.variant = variant;
  o.left[0] = x;
  o.top[0] = y;
  o.right[0] = x + w;
  o.bottom[0] = y + h;
  o.cx[0] = x + w / 2;
  o.cy[0] = y + h / 2;
  o.hp = 1;
  o.alpha = 255;
  o.scale = 1.0;
  return o;
}

// Moves the player's 40 x 64 box in slot 0 so that it is centred on (x, y);
// nothing else of the record changes.
inline GameObject& centre_player_on(float x, float y) {
  GameObject& p = objects.object_table[0];
  p.left[0] = x - 20;
  p.right[0] = x + 20;
  p.top[0] = y - 32;
  p.bottom[0] = y + 32;
  p.cx[0] = x;
  p.cy[0] = y;
  return p;
}

// The player (category 1) in slot 0, centred on (x, y), 40 x 64.
inline GameObject& put_player(float x, float y) {
  GameObject& p = objects.object_table[0];
  p = GameObject{};
  p.category = category_player;
  centre_player_on(x, y);
  p.hp = 3;
  return p;
}

// Moves a record by its velocity the way the stage frame's movement pass
// does (x -= vx, y += vy) and puts its centre back in the middle of its box.
inline void move_by_velocity(GameObject& o) {
  o.left[0] -= o.vx[0];
  o.right[0] -= o.vx[0];
  o.top[0] += o.vy[0];
  o.bottom[0] += o.vy[0];
  o.cx[0] = (o.left[0] + o.right[0]) * 0.5f;
  o.cy[0] = (o.top[0] + o.bottom[0]) * 0.5f;
}

// Records of `category` and `kind` anywhere in the object table.
inline int count_objects(int category, int kind) {
  int n = 0;
  for (const GameObject& o : objects.object_table) n += o.category == category && o.kind == kind;
  return n;
}
