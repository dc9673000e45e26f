// Fixture of the enemy behaviour tests: a player at a known place, enemies
// spawned as the game spawns them, and a pass that runs the routines in slot
// order the way the stage frame does (timers, movement, gravity, dispatch).
#pragma once
#include <climits>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "shell/main_loop.h"
#include "stage/enemies/enemies.h"
#include "stage/contacts.h"
#include "stage/player.h"
#include "stage_support.h"

using enemy::set_enemy_box;

struct SpawnedEffect {
  int frame = 0, kind = 0, left = 0, top = 0, variant = 0, dir = 0, param = 0, aux = 0, slot = 0;
  float x = 0, y = 0, alpha = 255;  // left and top untruncated, alpha at spawn
  double scale = 1.0;
  bool operator==(const SpawnedEffect& o) const {
    return frame == o.frame && kind == o.kind && left == o.left && top == o.top &&
           variant == o.variant && dir == o.dir && param == o.param;
  }
};


// ---- one kind, a small scene, what a player sees ----
//
// A case puts the player and one enemy (the subject, 32 x 32) on the stage,
// runs whole frames through the dispatcher and compares what the subject
// does with what the kind is meant to do: its speed, pose and place on
// given frames, every object it creates (position relative to its own box
// at the end of that frame), and every sound effect played.

constexpr float any = std::numeric_limits<float>::quiet_NaN();
constexpr int any_int = INT_MIN;
constexpr int own_slot = -2;  // a param that names the subject's slot

// The subject after the routines of frame `frame` (its timer, when it was
// placed on the stage and has not restarted it).
struct Look {
  int frame = 0;
  float vx = any, vy = any, cx = any, cy = any;
  int variant = any_int, dir = any_int, timer = any_int, alpha = any_int, alive = any_int;
  double angle = any;
  float player_vy = any;
  // 1: its animation starts again from its first frame this frame; 0: it
  // runs on (the drawing moves it on between frames).
  int restarted = any_int;
};

// An object the subject created: category, kind, and its left and top less
// the subject's left and top.
struct Made {
  int frame = 0, category = 4, kind = 0;
  float dx = 0, dy = 0;
  int variant = 0, dir = 0, param = 0, alpha = 255;
  double angle = any;  // radians, as made (any: not looked at)
};

struct KindCase {
  int kind = 0;
  const char* sees = "";
  float px = 200, py = 316;  // the player's centre
  float ex = 616, ey = 316;  // the subject's centre
  int dir = 0, param = 0;
  int speed_x = 0, speed_y = 0;  // its animation row
  float gravity = 0;
  int hp = 5;
  void (*setup)(int slot) = nullptr;  // anything more, once the subject is placed
  int boss = 0;  // a boss of this kind in slot 8 (96 x 96 at 500, 200), the subject after it
  // The first slot searched for the subject's record: a higher one leaves
  // free slots below it, where what it makes waits a frame for its first run.
  int slot = 8;
  std::vector<int> draws = {};     // what random_int returns, in order
  std::vector<int> landings = {};  // frames at whose start it stands on a block (no vertical speed)
  int kill_at = -1;           // frame at whose start a basic shot kills it
  int hit = 0;                // what that shot takes off instead (0: all it has)
  int frames = 1;
  std::vector<Look> looks = {};
  std::vector<Made> made = {};                   // all of them, in order
  std::vector<std::pair<int, int>> sounds = {};  // (frame, sound effect), all of them
};

// `count` copies of `m`, the first on frame `first`, then every `every` frames.
inline void repeat_made(std::vector<Made>& out, Made m, int first, int every, int count) {
  for (int i = 0; i < count; ++i) {
    m.frame = first + i * every;
    out.push_back(m);
  }
}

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
    advance();
    collect_effects();
  }
  void advance() {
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
    if (between_movement_and_routines) between_movement_and_routines();
    start_enemy_pass();
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category != category_enemy || o.frozen) continue;
      o.vy[0] += o.gravity_factor * fixed.gravity;
      run(s);
    }
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }

  void collect_effects() {
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category != category_effect) continue;
      effects.push_back({frame, o.kind, static_cast<int>(o.left[0]), static_cast<int>(o.top[0]),
                         o.variant, o.dir, o.param, o.aux, s, o.left[0], o.top[0],
                         static_cast<float>(o.alpha), o.scale});
      free_object(s);
    }
  }

  // Runs one case from a clean stage; failures name the kind and what it is
  // meant to show.
  void run_case(const KindCase& c) {
    constexpr int se_base = 100;
    SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + ": " + c.sees);
    reset_objects();
    effects.clear();
    frame = -1;
    fake_sound_handles(se_base, 200);
    place_object(category_player, 0, 600, 400, 0, 1, 0, 0, 255, 1.0);
    player_obj().hp = 3;
    put_player(c.px, c.py);
    if (c.boss) {
      set_anim_row(category_boss, c.boss, 0, 96, 96, 40);
      spawn_object(category_boss, 8, 500, 200, c.boss, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
    }
    set_anim_row(category_enemy, c.kind, 0, 32, 32, c.hp, c.speed_x, c.speed_y, c.gravity);
    // Trace pickups that a death leaves between frames last into the next.
    set_anim_row(category_effect, 11, 0, 16, 16, 1);
    set_anim_row(category_effect, 11, 1, 16, 16, 1);
    const int slot = add_enemy(c.kind, c.ex - 16, c.ey - 16, c.param, c.dir, c.slot);
    ASSERT_NE(slot, no_slot);
    if (c.setup) c.setup(slot);
    if (!c.draws.empty()) script_random(c.draws.data(), static_cast<int>(c.draws.size()));
    for (const Look& l : c.looks) EXPECT_LT(l.frame, c.frames) << "a look past the last frame";
    headless_trace_clear();
    headless_trace_enable(true);

    std::vector<Made> made;
    std::vector<std::pair<int, int>> sounds;
    float box_left = obj(slot).left[0], box_top = obj(slot).top[0];
    for (int f = 0; f < c.frames; ++f) {
      for (int l : c.landings)
        if (l == f) obj(slot).jump_count = 0, obj(slot).vy[0] = 0;
      bool known[object_count];
      for (int s = 0; s < object_count; ++s) known[s] = obj(s).category != 0 && obj(s).hp > 0;
      known[slot] = true;
      if (c.kill_at == f) damage_object(slot, c.hit ? c.hit : obj(slot).hp, 1);
      // The drawing has moved the subject's animation on since its last
      // frame: a restart shows as a tick back at 0.
      if (obj(slot).category == category_enemy) obj(slot).anim_tick = 7;
      advance();
      const GameObject& me = obj(slot);
      if (me.category == category_enemy && me.kind == c.kind) {
        box_left = me.left[0];
        box_top = me.top[0];
      }
      for (int s = 8; s < object_count; ++s) {
        const GameObject& o = obj(s);
        if (known[s] || o.category == 0) continue;
        made.push_back({frame, o.category, o.kind, o.left[0] - box_left, o.top[0] - box_top,
                        o.variant, o.dir, o.param, o.alpha, o.angle});
      }
      collect_effects();
      take_sounds(se_base, sounds);
      for (const Look& l : c.looks) {
        if (l.frame != frame) continue;
        SCOPED_TRACE("frame " + std::to_string(frame));
        const GameObject& o = obj(slot);
        auto near = [](const char* what, double got, double want) {
          if (!std::isnan(want)) {
            EXPECT_NEAR(got, want, 1e-3) << what;
          }
        };
        auto same = [](const char* what, int got, int want) {
          if (want != any_int) {
            EXPECT_EQ(got, want) << what;
          }
        };
        near("vx", o.vx[0], l.vx);
        near("vy", o.vy[0], l.vy);
        near("cx", o.cx[0], l.cx);
        near("cy", o.cy[0], l.cy);
        near("angle", o.angle, l.angle);
        near("player vy", player_obj().vy[0], l.player_vy);
        same("variant", o.variant, l.variant);
        same("dir", o.dir, l.dir);
        same("timer", o.timer, l.timer);
        same("alpha", o.alpha, l.alpha);
        same("alive", o.category == category_enemy && o.hp > 0 ? 1 : 0, l.alive);
        same("animation restarted", o.anim_tick == 0 ? 1 : 0, l.restarted);
      }
    }
    headless_trace_enable(false);
    if (!c.draws.empty()) {
      EXPECT_EQ(scripted_random_left(), 0) << "draws left unused";
    }
    ASSERT_EQ(made.size(), c.made.size()) << "objects created";
    for (size_t i = 0; i < made.size(); ++i) {
      const Made &g = made[i], &w = c.made[i];
      SCOPED_TRACE("object " + std::to_string(i) + " made on frame " + std::to_string(g.frame) +
                   " kind " + std::to_string(g.kind));
      EXPECT_EQ(g.frame, w.frame);
      EXPECT_EQ(g.category, w.category);
      EXPECT_EQ(g.kind, w.kind);
      EXPECT_NEAR(g.dx, w.dx, 1e-3);
      EXPECT_NEAR(g.dy, w.dy, 1e-3);
      EXPECT_EQ(g.variant, w.variant);
      EXPECT_EQ(g.dir, w.dir);
      EXPECT_EQ(g.param, w.param == own_slot ? slot : w.param);
      EXPECT_EQ(g.alpha, w.alpha);
      if (!std::isnan(w.angle)) {
        EXPECT_NEAR(g.angle, w.angle, 1e-9);
      }
    }
    EXPECT_EQ(sounds, c.sounds) << "sound effects (frame, number)";
  }

  // The sound effects played since the trace was last cleared, as (frame,
  // number) with the handles of fake_sound_handles(se_base, ...); clears it.
  void take_sounds(int se_base, std::vector<std::pair<int, int>>& out) const {
    for (const std::string& line : headless_trace()) {
      int handle = 0;
      if (std::sscanf(line.c_str(), "play_sound(%d,", &handle) == 1)
        out.push_back({frame, handle - se_base});
    }
    headless_trace_clear();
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
  // What a case has the frame resolve after movement and before the routines,
  // as the stage frame resolves the shots against their targets there.
  void (*between_movement_and_routines)() = nullptr;
  std::vector<SpawnedEffect> effects;
};
