// Fixture of the enemy behaviour tests: a player at a known place, enemies
// spawned as the game spawns them, and a pass that runs the routines in slot
// order the way the stage frame does (timers, movement, gravity, dispatch).
#pragma once
#include <vector>

#include "platform/headless.h"
#include "shell/main_loop.h"
#include "stage/enemies/enemies.h"
#include "stage/player.h"
#include "stage_support.h"

using enemy::set_enemy_box;

struct SpawnedEffect {
  int frame = 0, kind = 0, left = 0, top = 0, variant = 0, dir = 0, param = 0, aux = 0, slot = 0;
  bool operator==(const SpawnedEffect& o) const {
    return frame == o.frame && kind == o.kind && left == o.left && top == o.top &&
           variant == o.variant && dir == o.dir && param == o.param;
  }
};

class EnemyTest : public StageTest {
 public:
  void SetUp() override {
    StageTest::SetUp();
    loop.screen_w = 1280;
    loop.screen_h = 720;
    set_anim_row(1, 0, 0, 40, 64, 3);
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    player_obj().hp = 3;
  }

  // The player's centre at (x, y).
  static void put_player(float x, float y) { centre_player_on(x, y); }

  // An enemy of `kind` spawned as a placement would (category 2, search from
  // `start`), with its row given a w x h box; returns its slot.
  static int add_enemy(int kind, float x, float y, int param = 0, int dir = 0, int start = 8,
                       int variant = 0) {
    AnimFrame& f = anim.animation_table[category_enemy][kind][variant][0];
    if (f.width == 0) set_anim_row(category_enemy, kind, variant, 32, 32, f.hp ? f.hp : 5);
    spawn_object(category_enemy, start, x, y, kind, variant, dir, 0, param, 255, 1.0, 0, 1, 0);
    int slot = objects.last_spawned_slot;
    // Placed before the frame's timer pass, so its first run sees timer 0.
    if (slot != no_slot) obj(slot).timer = -1;
    return slot;
  }

  // One routine call for one record, as the dispatcher makes it.
  static void run(int slot) {
    objects.current_slot = slot;
    run_enemy_behaviour(obj(slot).kind);
  }

  // One stage frame, reduced to what the routines rely on: dead records are
  // freed, live ones count their timer, everything moves by its speed, then
  // gravity and the routines run in slot order. New effects are recorded in
  // `effects` and taken off the table.
  void step() {
    ++frame;
    for (int s = 8; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == 0) continue;
      if (o.frozen) --o.frozen;
      if (o.hp <= 0) {
        free_object(s);
        continue;
      }
      if (o.frozen == 0) o.timer += 1;
    }
    for (int s = 8; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == category_enemy) move_by_velocity(o);
    }
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category != category_enemy || o.frozen) continue;
      o.vy[0] += o.gravity_factor * fixed.gravity;
      run(s);
    }
    collect_effects();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }

  void collect_effects() {
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category != category_effect) continue;
      effects.push_back({frame, o.kind, static_cast<int>(o.left[0]), static_cast<int>(o.top[0]),
                         o.variant, o.dir, o.param, o.aux, s});
      free_object(s);
    }
  }

  static int count_enemies(int kind) {
    int n = 0;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_enemy && obj(s).kind == kind) ++n;
    return n;
  }
  static int count_items(int kind) {
    int n = 0;
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_item && obj(s).kind == kind) ++n;
    return n;
  }
  std::vector<int> effect_frames(int kind) const {
    std::vector<int> v;
    for (const SpawnedEffect& e : effects)
      if (e.kind == kind) v.push_back(e.frame);
    return v;
  }

  int frame = -1;  // the frame of the first step is 0, the timer of a placed enemy
  std::vector<SpawnedEffect> effects;
};
