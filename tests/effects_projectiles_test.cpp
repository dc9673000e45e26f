// Projectiles of enemies and bosses and the visual effects: the set pieces
// (chains, spokes, bursts, mortars, scatter shots, scripted paths, clusters,
// converging sparks, hoppers) and a table of the simpler kinds.
#include <cmath>
#include <string>
#include <vector>

#include "effects_support.h"

namespace {

class EffectProjectileTest : public EffectTest {};

TEST_F(EffectProjectileTest, ChainLinksShareOneAimAndStayInsideTheTables) {
  struct Case {
    float px, py;
    int d[3];  // table index of chains 0, 1, 2
  } cases[] = {{800, 300, {0, 20, 340}}, {500, 600, {90, 110, 70}}, {200, 300, {180, 200, 160}}};
  for (const Case& c : cases) {
    put_player(c.px, c.py);
    effects.volley_aim = 0.0f;
    for (int q = 0; q < 3; ++q) {
      GameObject& o = put_effect(20 + q, 106, 0, 500, 300, 0, 0);
      o.param = 12 * q + 4;
      o.timer = 4;
      step(20 + q);
      EXPECT_NEAR(o.vx[0], -12 * cos_table[c.d[q]], 1e-4) << c.px << "," << c.py << " chain " << q;
      EXPECT_NEAR(o.vy[0], 12 * sin_table[c.d[q]], 1e-4) << c.px << "," << c.py << " chain " << q;
    }
  }
  // An aim of 100 degrees: chain 2 reads index 80, not 440.
  effects.volley_aim = 1.745f;
  effects.volley_aim_degrees = 100;
  GameObject& o = put_effect(30, 106, 0, 500, 300, 0, 0);
  o.param = 24;
  o.timer = 0;
  step(30);
  EXPECT_NEAR(o.vx[0], -12 * cos_table[80], 1e-4);
  EXPECT_NEAR(o.vy[0], 12 * sin_table[80], 1e-4);
}

TEST_F(EffectProjectileTest, ChainVolleyStopsAfter360FramesAndEndsAt411) {
  put_player(500, 600);
  GameObject& o = put_effect(20, 106, 0, 500, 300, 0, 0);
  o.param = 7;  // chain 0, link 7
  o.timer = 6;
  step(20);
  EXPECT_EQ(o.vx[0], 0.0f);  // not yet its frame
  EXPECT_EQ(effects.volley_aim, 0.0f);
  o.timer = 7;
  step(20);
  EXPECT_NEAR(o.vy[0], 12.0f, 1e-4);  // straight down at the player
  // A later volley reuses the stored aim while no link has ended.
  put_player(500, 0);
  GameObject& late = put_effect(21, 106, 0, 500, 300, 0, 0);
  late.param = 0;
  step(21);
  EXPECT_NEAR(late.vy[0], 12.0f, 1e-4);
  o.timer = 367;
  step(20);
  EXPECT_EQ(o.vx[0], 0.0f);
  EXPECT_EQ(o.vy[0], 0.0f);
  o.timer = 411;
  step(20);
  EXPECT_EQ(o.hp, 0);
  EXPECT_EQ(effects.volley_aim, 0.0f);
  // The next volley aims anew: straight up.
  late.timer = 0;
  step(21);
  EXPECT_NEAR(late.vy[0], -12.0f, 1e-4);
}

TEST_F(EffectProjectileTest, SpokesSweepFadeInAndEndAfter180) {
  set_anim_row(category_effect, 88, 0, 20, 10);
  struct Case {
    int param, timer, q;
    float pivot_y;
    int radius;
  } cases[] = {{0, 1, 239, 592, 200},    {0, 90, 150, 592, 200}, {0, 180, 60, 592, 200},
               {11, 90, 150, 592, 2400}, {12, 1, 239, 208, 200}, {23, 180, 60, 208, 2400}};
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, 88, c.param >= 12 ? 1 : 0, 0, 0, 0, 0);
    o.param = c.param;
    o.timer = c.timer;
    step(20);
    float left = static_cast<float>(1216 + c.radius * cos_table[c.q]);
    float top = static_cast<float>(c.pivot_y + c.radius * sin_table[c.q]);
    EXPECT_FLOAT_EQ(o.left[0], left) << c.param << "@" << c.timer;
    EXPECT_FLOAT_EQ(o.top[0], top) << c.param << "@" << c.timer;
    EXPECT_FLOAT_EQ(o.right[0], left + 20);
    EXPECT_FLOAT_EQ(o.cy[0], top + 5);
    EXPECT_EQ(o.hp, 1);
  }
  GameObject& o = put_effect(20, 88, 0, 0, 0, 0, 0);
  o.alpha = 0;
  std::vector<int> alpha;
  for (int t = 1; t <= 12; ++t) {
    o.timer = t;
    step(20);
    alpha.push_back(o.alpha);
  }
  EXPECT_EQ(alpha[0], 25);
  EXPECT_EQ(alpha[9], 250);
  EXPECT_EQ(alpha[10], 275);
  EXPECT_EQ(alpha[11], 255);
  o.timer = 181;
  step(20);
  EXPECT_EQ(o.hp, 0);
}

TEST_F(EffectProjectileTest, FadingBurstBreaksIntoSixShardsThatReaim) {
  set_anim_row(category_effect, 90, 0, 0, 0, 1, 8);
  put_player(500, 600);
  headless_trace_enable(true);
  GameObject& b = put_effect(8, 90, 0, 500, 300, 0, 0);
  b.alpha = 0;
  b.vx[0] = 8.0f;
  b.timer = 0;
  step(8);
  EXPECT_EQ(b.vx[0], 0.0f);
  EXPECT_EQ(b.alpha, 10);
  b.timer = 90;
  step(8);
  EXPECT_EQ(b.hp, 0);
  EXPECT_EQ(sound_count(11), 1);
  ASSERT_EQ(count_kind(90), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(obj(9 + i).param, 1);
    EXPECT_NEAR(obj(9 + i).angle, 60 * i * 0.017453293005625408, 1e-12);
  }
  for (int i = 0; i < 6; ++i) {
    GameObject& s = obj(9 + i);
    s.timer = 20;
    step(9 + i);
    double speed = std::hypot(s.vx[0], s.vy[0]);
    EXPECT_NEAR(speed, i == 0 || i == 3 ? 2.0 : 1.0, 1e-4) << i;
    EXPECT_GT(s.vy[0], 0.0f);  // toward the player below
  }
}

// A burst as boss 10 places it: spawned from the boss's slot below it, so its
// first call comes in the same pass with timer 0 and holds it where it was
// put; it bursts at 90. Each shard then flies out from the burst point at
// the base speed along its angle for twenty frames, turns toward the player
// on its twentieth (once: a quarter of its speed for the shards at 0 and 180
// degrees, an eighth for the others) and flies on along that line. The
// player stands below the burst, then above it.
TEST_F(EffectProjectileTest, BurstShardsFlyOutTwentyFramesThenTurnOnceTowardThePlayer) {
  set_anim_row(category_effect, 90, 0, 16, 16, 1, 8);
  for (float player_y : {650.0f, 20.0f}) {
    SCOPED_TRACE("the player at y " + std::to_string(int(player_y)));
    reset_objects();
    GameObject& p = put_player(640, player_y);
    GameObject& boss = put_effect(8, 0, 0, 1000, 600, 64, 60);
    boss.category = category_boss;
    boss.hp = 50;
    spawn_object(category_effect, 8, 600, 300, 90, 0, 0, 0, 0, 0, 1.0, 0, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 9);
    GameObject& b = obj(9);
    step(9);
    for (int f = 1; f <= 89; ++f) frame();
    EXPECT_FLOAT_EQ(b.left[0], 600.0f) << "the burst holds where it was put";
    EXPECT_FLOAT_EQ(b.top[0], 300.0f);
    EXPECT_EQ(b.alpha, 255);
    frame();  // its frame 90
    ASSERT_EQ(b.hp, 0);
    ASSERT_EQ(count_kind(90), 6);
    struct Shard {
      float x0, y0, vx0, vy0;  // where and how it starts
      float x20, y20, vx, vy;  // where it turns, and its speed after
    } shard[6];
    for (int i = 0; i < 6; ++i) {
      const GameObject& s = obj(10 + i);
      ASSERT_EQ(s.kind, 90);
      EXPECT_EQ(s.param, 1);
      EXPECT_FLOAT_EQ(s.cx[0], 608.0f + 8);  // its box's corner on the burst's centre
      EXPECT_FLOAT_EQ(s.cy[0], 308.0f + 8);
      // At the base speed along its angle (x -= vx: angle 0 flies left).
      EXPECT_NEAR(-s.vx[0], -8 * cos_table[60 * i], 1e-4) << "shard " << i;
      EXPECT_NEAR(s.vy[0], 8 * sin_table[60 * i], 1e-4) << "shard " << i;
      shard[i] = {s.left[0], s.top[0], s.vx[0], s.vy[0], 0, 0, 0, 0};
    }
    for (int k = 1; k <= 60; ++k) {
      frame();
      for (int i = 0; i < 6; ++i) {
        const GameObject& s = obj(10 + i);
        Shard& w = shard[i];
        SCOPED_TRACE("shard " + std::to_string(i) + ", frame " + std::to_string(k));
        ASSERT_EQ(s.timer, k);
        ASSERT_GT(s.hp, 0);
        if (k < 20) {
          EXPECT_EQ(s.vx[0], w.vx0);
          EXPECT_EQ(s.vy[0], w.vy0);
        }
        if (k <= 20) {
          EXPECT_NEAR(s.left[0], w.x0 - k * w.vx0, 0.01);
          EXPECT_NEAR(s.top[0], w.y0 + k * w.vy0, 0.01);
        }
        if (k == 20) {
          w.x20 = s.left[0];
          w.y20 = s.top[0];
          w.vx = s.vx[0];
          w.vy = s.vy[0];
          // 160 pixels out from the burst point.
          EXPECT_NEAR(std::hypot(s.cx[0] - 616.0f, s.cy[0] - 316.0f), 160.0, 1e-3);
          const double speed = i == 0 || i == 3 ? 2.0 : 1.0;
          EXPECT_NEAR(std::hypot(s.vx[0], s.vy[0]), speed, 1e-4);
          const double dx = p.cx[0] - s.cx[0], dy = p.cy[0] - s.cy[0];
          const double toward = (-s.vx[0] * dx + s.vy[0] * dy) / std::hypot(dx, dy);
          EXPECT_NEAR(toward, speed, 1e-4) << "heads straight for the player";
          EXPECT_NEAR(s.angle, 3.1415927410125732 - std::atan2(s.vy[0], -s.vx[0]), 1e-5);
        }
        if (k > 20) {
          EXPECT_EQ(s.vx[0], w.vx) << "turns only on its twentieth frame";
          EXPECT_EQ(s.vy[0], w.vy);
          EXPECT_NEAR(s.left[0], w.x20 - (k - 20) * w.vx, 0.01);
          EXPECT_NEAR(s.top[0], w.y20 + (k - 20) * w.vy, 0.01);
        }
      }
    }
  }
}

// Boss 3's spinning throw, put at the boss's corner from the boss's slot
// below it (first call with timer 0): level all its flight, from its frame 1
// at (B.cx - cx + 32) / 32 a frame, spinning a radian a frame; on frame 32 it
// breaks into its three fragments where it stands. The throw has no gravity
// of its own (as shipped), so it never sinks, whichever way the boss faces.
TEST_F(EffectProjectileTest, SpinningThrowFliesLevelAndBreaksWhereItStands) {
  set_anim_row(category_effect, 31, 0, 16, 16);
  for (int v = 0; v < 3; ++v) set_anim_row(category_effect, 32, v, 8, 8);
  for (int facing : {0, 1}) {
    SCOPED_TRACE("the boss facing " + std::to_string(facing));
    reset_objects();
    put_player(facing == 1 ? 900 : 100, 640);
    GameObject& boss = put_effect(8, 3, 0, 300, 612, 64, 60);  // centre x 332
    boss.category = category_boss;
    boss.hp = 50;
    spawn_object(category_effect, 8, 300, 612, 31, 0, facing, 0, 0, 255, 1.0, 0, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 9);
    GameObject& o = obj(9);
    step(9);
    EXPECT_EQ(o.vx[0], 0.0f);
    EXPECT_EQ(o.vy[0], 0.0f);
    const float vx = (332.0f - 308.0f + 32) * 0.03125f;  // 1.75 to the left
    for (int t = 1; t <= 32; ++t) {
      frame();
      SCOPED_TRACE("frame " + std::to_string(t));
      ASSERT_EQ(o.timer, t);
      EXPECT_EQ(o.vx[0], vx);
      EXPECT_EQ(o.vy[0], 0.0f);
      EXPECT_FLOAT_EQ(o.left[0], 300.0f - (t - 1) * vx);
      EXPECT_FLOAT_EQ(o.top[0], 612.0f);
      EXPECT_DOUBLE_EQ(o.angle, t + 1.0);
      EXPECT_EQ(o.hp > 0, t < 32);
    }
    for (int v = 0; v < 3; ++v) {
      const GameObject& f = obj(10 + v);
      ASSERT_EQ(f.kind, 32);
      EXPECT_EQ(f.variant, v);
      EXPECT_FLOAT_EQ(f.left[0], 300.0f - 31 * vx) << "fragment " << v;
      EXPECT_FLOAT_EQ(f.top[0], 612.0f) << "fragment " << v;
    }
  }
}

// The projectiles whose course spans many frames (an acceleration, a turn
// on a given frame, a launch once, a wait, a fall), each followed through
// the real stage frame from its first call: its speed and pose after every
// call, its place (which follows from those speeds) and the call it ends on.
// Each starts at (600, 300) with the animation row it is shipped with, the
// first call in the pass that spawned it (timer 0, spawned by a routine in a
// lower slot, gravity added first) or in the next frame (timer 1, moved
// once by its spawn speed first). A live boss in slot 8 moves at 1.5.
TEST_F(EffectProjectileTest, CoursesFollowedFrameByFrame) {
  struct Course {
    double vx, vy;
    int variant;  // -1: not read
    bool alive;
  };
  struct Row {
    const char* what;
    int kind, variant, param, dir, aux, angle;  // as spawned
    int speed_x, speed_y;                       // its animation row
    float gravity;
    int first;     // the timer of its first call
    float px, py;  // the player's centre
    std::vector<int> draws;
    int calls;
    Course (*after)(int n);  // after its n-th call, counted from 0
    int move_at = 0;         // the call before which the player moves (0: stays)
    float mx = 0, my = 0;    // to there
  } rows[] = {
      {"boss 9's accelerating shot", 72, 0, 1, 0, 0, 0, 4, 0, 0.0f, 0, 200, 600, {}, 60,
       [](int n) { return Course{0.04 * (n + 1), 0, -1, true}; }},
      {"boss 8's pair shot keeps its speed", 72, 0, 0, 0, 0, 30, 4, 0, 0.0f, 0, 200, 600, {}, 30,
       [](int) { return Course{4 * cos_table[30], 4 * sin_table[30], -1, true}; }},
      // Out and back: down from frame 10 to 30, back from 19, gone at 39.
      {"enemy 35's boomerang", 29, 0, 0, 0, 0, 0, 6, 2, 0.0f, 0, 200, 600, {}, 45,
       [](int n) {
         return Course{n < 19 ? 6.0 : -6.0, n >= 10 && n <= 30 ? 2.0 : -2.0, -1, n < 39};
       }},
      // Rises ever faster for 60 frames, then hangs there dropping shots.
      {"boss 4's rising dropper", 42, 0, 1, 0, 0, 0, 0, 0, 0.0f, 0, 200, 600, {150, 150, 150, 150}, 75,
       [](int n) { return n < 60 ? Course{7, -0.2 * (n + 1), -1, true} : Course{0, 0, -1, true}; }},
      // Up and away at 10, slowing by a thousandth a frame; still at frame
      // 140 - 3 x aux; then it drifts sideways by its variant and falls.
      {"boss 10's scatter shot drifting right", 119, 0, 0, 0, 40, 0, 0, 0, 0.0f, 0, 200, 600, {60}, 50,
       [](int n) {
         const double k = std::pow(0.999, n + 1);
         if (n < 20) return Course{10 * cos_table[330] * k, 10 * sin_table[330] * k, -1, true};
         if (n == 20) return Course{0, 0, -1, true};
         return Course{-3, 0.1 * (n - 20), -1, true};
       }},
      {"boss 10's scatter shot drifting left", 119, 1, 0, 0, 35, 0, 0, 0, 0.0f, 0, 200, 600, {120}, 60,
       [](int n) {
         const double k = std::pow(0.999, n + 1);
         if (n < 35) return Course{10 * cos_table[30] * k, 10 * sin_table[30] * k, -1, true};
         if (n == 35) return Course{0, 0, -1, true};
         return Course{3, 0.1 * (n - 35), -1, true};
       }},
      // Thrown up and to the right at 7 on frame 1; its falling pose from
      // the first frame it comes down.
      {"enemy 36's thrown shot", 30, 0, 2, 1, 0, 0, 0, -6, 1.0f, 0, 200, 600, {}, 20,
       [](int n) { return Course{n < 1 ? 0.0 : -7.0, -6 + 0.5 * (n + 1), n >= 12 ? 1 : 0, true}; }},
      // Waits 60 frames, winds up for 17, then falls.
      {"enemy 94's dropper", 86, 0, 0, 0, 0, 0, 0, 0, 0.0f, 1, 200, 600, {}, 90,
       [](int n) { return Course{0, n <= 76 ? 0.0 : 0.5 * (n - 76), n < 59 ? 0 : n < 76 ? 1 : 2, true}; }},
      {"enemy 117's beam segment", 110, 0, 2, 0, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 25,
       [](int n) { return Course{n < 9 ? 0.0 : 30.0, 0, -1, true}; }},
      {"boss 4's delayed shot", 39, 3, 0, 0, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 60,
       [](int n) { return n < 50 ? Course{0, 0, -1, true} : Course{-7, 7, -1, true}; }},
      // Reaches the player's x 35 frames on, and goes on past it.
      {"boss 5's sliding shot, the player left", 75, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 250, 600, {}, 40,
       [](int) { return Course{(608.0 - 250.0) / 35, 0, -1, true}; }},
      {"boss 5's sliding shot, the player right", 75, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 1000, 600, {}, 40,
       [](int) { return Course{(608.0 - 1000.0) / 35, 0, -1, true}; }},
      {"enemy 85's fan shot", 83, 0, 0, 0, 0, 0, 6, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{6 * cos_table[20], 6 * sin_table[20], -1, true}; }},
      {"boss 14's angled shot", 117, 0, 2, 0, 0, 45, 0, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{9 * std::cos(45 * deg_to_rad), 9 * std::sin(45 * deg_to_rad), -1, true}; }},
      {"enemy 24's fragment", 22, 0, 2, 0, 0, 0, 4, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{-cos_table[225] * 4, sin_table[225] * 4, -1, true}; }},
      {"debris", 61, 0, 1, 0, 0, 0, 0, 0, 1.0f, 0, 200, 600, {}, 30,
       [](int n) { return Course{4, -8 + 0.5 * n, -1, true}; }},
      {"enemy 43's bubble", 37, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 200, 600, {60, 5}, 30,
       [](int n) { return Course{2, -0.5 - 0.45 * (n + 1), -1, true}; }},
      {"boss 2's counted shot", 24, 0, 3, 1, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{-5.5, 0, -1, true}; }},
      {"boss 2's short stream", 23, 0, 1, 1, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{-12, 0, -1, true}; }},
      {"boss 12's fast shot", 115, 0, 0, 1, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{-20, 0, -1, true}; }},
      {"boss 12's five-way shot", 116, 0, 1, 0, 0, 0, 0, 0, 0.0f, 0, 200, 600, {}, 20,
       [](int) { return Course{12 * cos_table[52] + 1.5, 12 * sin_table[52], -1, true}; }},
      // Turned toward the player once, on either side.
      // The aimed shots turn toward the player once, on either side, and
      // keep that line when the player then moves away to the other side.
      {"boss 10's jumper, the player left", 89, 0, 0, 0, 0, 0, 6, 0, 0.0f, 0, 100, 308, {}, 20,
       [](int) { return Course{6, 0, -1, true}; }, 5, 1100, 308},
      {"boss 10's jumper, the player right", 89, 0, 0, 0, 0, 0, 6, 0, 0.0f, 0, 1100, 308, {}, 20,
       [](int) { return Course{-6, 0, -1, true}; }, 5, 300, 600},
      {"boss 3's aimed shot, the player left", 33, 0, 0, 1, 0, 0, 0, 0, 0.0f, 0, 100, 308, {}, 20,
       [](int) { return Course{10, 0, -1, true}; }, 5, 1100, 308},
      {"boss 3's aimed shot, the player right", 33, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 1100, 308, {}, 20,
       [](int) { return Course{-10, 0, -1, true}; }, 5, 300, 600},
      {"enemy 40's aimed shot, the player left", 34, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 100, 308, {}, 20,
       [](int n) { return Course{n < 1 ? 0.0 : 10.0, 0, -1, true}; }, 5, 1100, 308},
      {"enemy 46's aimed shot, the player right", 44, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 1100, 308, {}, 20,
       [](int n) { return Course{n < 1 ? 0.0 : -10.0, 0, -1, true}; }, 5, 300, 600},
      {"an aimed enemy shot, the player below", 1, 0, 8, 0, 0, 0, 0, 0, 0.0f, 0, 608, 600, {}, 20,
       [](int n) { return Course{0, n < 1 ? 0.0 : 4.0, -1, true}; }, 5, 100, 308},
      // Drifts at its spawn speed for 30 frames, then heads for the player
      // at 1.5 x the player's walking speed (4).
      {"enemy 6's aimed shot, the player left", 13, 0, 0, 1, 0, 0, 2, 0, 0.0f, 0, 100, 308, {}, 45,
       [](int n) { return Course{n < 30 ? -2.0 : 6.0, 0, -1, true}; }, 35, 1100, 308},
      {"enemy 6's aimed shot, the player right", 13, 0, 0, 0, 0, 0, 2, 0, 0.0f, 0, 1100, 308, {}, 45,
       [](int n) { return Course{n < 30 ? 2.0 : -6.0, 0, -1, true}; }, 35, 300, 600},
      // Thrown up and forward on frame 1, then falling.
      {"enemy 3's thrown shot", 10, 0, 0, 0, 0, 0, 6, 0, 1.0f, 0, 200, 600, {}, 25,
       [](int n) {
         return n < 1 ? Course{6, 0.5, -1, true}
                      : Course{6 * cos_table[296], 6 * sin_table[296] + 0.5 * (n - 1), -1, true};
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_objects();
    GameObject& p = put_player(r.px, r.py);
    p.speed_x = 4;
    GameObject& boss = put_effect(8, 0, 0, 1000, 600, 64, 60);
    boss.category = category_boss;
    boss.hp = 50;
    boss.vx[0] = 1.5f;
    for (int v = 0; v < 4; ++v)
      set_anim_row(category_effect, r.kind, v, 16, 16, 1, r.speed_x, r.speed_y, r.gravity);
    set_anim_row(category_effect, 43, 0, 8, 8);
    if (!r.draws.empty()) script_random(r.draws.data(), static_cast<int>(r.draws.size()));
    spawn_object(category_effect, 8, 600, 300, r.kind, r.variant, r.dir, r.aux, r.param, 255, 1.0,
                 r.angle, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 9);
    GameObject& o = obj(9);
    double x = 600, y = 300;
    if (r.first == 0) {
      o.vy[0] += o.gravity_factor * fixed.gravity;
      step(9);
    } else {
      x -= o.vx[0];
      y += o.vy[0];
      frame();
    }
    for (int n = 0; n < r.calls; ++n) {
      if (n > 0 && n == r.move_at) centre_player_on(r.mx, r.my);
      if (n > 0) frame();
      SCOPED_TRACE("call " + std::to_string(n));
      const Course c = r.after(n);
      EXPECT_NEAR(o.vx[0], c.vx, 1e-3);
      EXPECT_NEAR(o.vy[0], c.vy, 1e-3);
      EXPECT_NEAR(o.left[0], x, 0.02);
      EXPECT_NEAR(o.top[0], y, 0.02);
      if (c.variant >= 0) {
        EXPECT_EQ(o.variant, c.variant);
      }
      ASSERT_EQ(o.hp > 0, c.alive);
      if (!c.alive) break;
      x -= c.vx;
      y += c.vy;
    }
    if (!r.draws.empty()) {
      EXPECT_EQ(scripted_random_left(), 0);
    }
  }
}

TEST_F(EffectProjectileTest, MortarMarksItsTargetAndShellsLandThere) {
  set_anim_row(category_effect, 118, 1, 0, 0);
  put_player(412.7f, 600);
  headless_trace_enable(true);
  GameObject& l = put_effect(8, 118, 0, 900, 300, 0, 0);
  l.param = 2;
  l.timer = 90;
  step(8);
  EXPECT_EQ(play.mortar_target_x[2], 412);
  EXPECT_EQ(sound_count(11), 1);
  EXPECT_EQ(obj(9).category, category_free);
  l.timer = 91;
  step(8);
  EXPECT_EQ(obj(9).category, category_free);
  l.timer = 92;
  step(8);
  ASSERT_EQ(obj(9).kind, 118);
  EXPECT_EQ(obj(9).variant, 1);
  EXPECT_EQ(obj(9).param, 412);
  EXPECT_FLOAT_EQ(obj(9).left[0], 872);
  l.timer = 330;
  step(8);
  EXPECT_EQ(l.hp, 0);
  EXPECT_EQ(play.mortar_target_x[2], 0);
  EXPECT_EQ(obj(10).category, category_free);
  // A launcher outside the 16 entries writes nothing and fires at x 0.
  GameObject& bad = put_effect(20, 118, 0, 900, 300, 0, 0);
  bad.param = 16;
  bad.timer = 90;
  step(20);
  bad.timer = 94;
  step(20);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(play.mortar_target_x[i], 0);

  // A shell reaches its target x 60 frames after launch, ends at 63.
  reset_objects();
  put_player(400, 600);
  GameObject& s = put_effect(20, 118, 1, 700, 300, 0, 0);
  s.param = 400;
  frame();
  EXPECT_FLOAT_EQ(s.vx[0], 5.0f);
  EXPECT_FLOAT_EQ(s.vy[0], -30.0f + 0.95f);
  for (int f = 0; f < 60; ++f) frame();
  EXPECT_NEAR(s.cx[0], 400.0f, 1e-3);
  EXPECT_EQ(s.hp, 1);
  frame();
  frame();
  EXPECT_EQ(s.timer, 63);
  EXPECT_EQ(s.hp, 0);
  // A shell at its target never moves sideways and leaves above the screen.
  GameObject& t = put_effect(21, 118, 1, 400, 300, 0, 0);
  t.param = 400;
  int f = 0;
  while (t.hp > 0 && f < 100) {
    frame();
    ++f;
  }
  EXPECT_EQ(t.vx[0], 0.0f);
  EXPECT_LT(t.cy[0], -300.0f);
  EXPECT_GT(t.timer, 0);
}

TEST_F(EffectProjectileTest, ScatterShotFliesSlowsStopsThenDriftsAndFalls) {
  for (int variant : {0, 1}) {
    GameObject& o = put_effect(20, 119, variant, 500, 300);
    o.aux = 10;
    const int script[1] = {60};  // d = 330: up and away
    script_random(script, 1);
    o.timer = 1;
    step(20);
    EXPECT_NEAR(o.vx[0], 10 * cos_table[330] * 0.999, 1e-4);
    EXPECT_NEAR(o.vy[0], 10 * sin_table[330] * 0.999, 1e-4);
    o.timer = 109;
    step(20);
    EXPECT_EQ(o.param, 0);
    o.timer = 110;  // 140 - 3 x aux
    step(20);
    EXPECT_EQ(o.param, 1);
    EXPECT_EQ(o.timer, 0);
    EXPECT_EQ(o.vx[0], 0.0f);
    o.timer = 1;
    step(20);
    EXPECT_FLOAT_EQ(o.vx[0], 6.0f * variant - 3);
    EXPECT_NEAR(o.vy[0], 0.1f, 1e-6);
    step(20);
    EXPECT_NEAR(o.vy[0], 0.2f, 1e-6);
  }
}

TEST_F(EffectProjectileTest, ScriptedPathTurnsAtItsFrames) {
  struct Turn {
    int timer;
    float vx, vy;
  };
  const std::vector<Turn> path0 = {{30, 0, -2},  {39, 2, 0},   {50, 0, 2}, {59, 2, 0},
                                   {101, 0, -2}, {149, -2, 0}, {244, 0, 2}};
  const std::vector<Turn> path1 = {{0, -2, 0},   {12, 0, -2},  {60, 2, 0},
                                   {155, 0, 2},  {203, -2, 0}, {245, 0, -2},
                                   {253, -2, 0}, {264, 0, 2},  {272, -2, 0}};
  const std::vector<Turn>* paths[2] = {&path0, &path1};
  const int ends[2] = {281, 310};
  for (int param = 0; param < 2; ++param) {
    GameObject& o = put_effect(20, 105, 0, 500, 300);
    o.param = param;
    o.vx[0] = 2.0f;
    std::vector<Turn> got;
    int end = -1;
    for (int t = 0; t <= 320 && end < 0; ++t) {
      float vx = o.vx[0], vy = o.vy[0];
      o.timer = t;
      step(20);
      if (o.hp <= 0)
        end = t;
      else if (o.vx[0] != vx || o.vy[0] != vy)
        got.push_back({t, o.vx[0], o.vy[0]});
    }
    EXPECT_EQ(end, ends[param]);
    ASSERT_EQ(got.size(), paths[param]->size()) << param;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].timer, (*paths[param])[i].timer) << param << " turn " << i;
      EXPECT_EQ(got[i].vx, (*paths[param])[i].vx) << param << " turn " << i;
      EXPECT_EQ(got[i].vy, (*paths[param])[i].vy) << param << " turn " << i;
    }
  }
  GameObject& o = put_effect(20, 105, 0, 500, 300);
  o.param = 2;
  o.vx[0] = 2.0f;
  for (int t = 0; t <= 320; ++t) {
    o.timer = t;
    step(20);
  }
  EXPECT_EQ(o.vx[0], 2.0f);
  EXPECT_EQ(o.hp, 1);
}

TEST_F(EffectProjectileTest, ClusterShotSplitsTwiceIntoNine) {
  for (int v = 0; v < 4; ++v) set_anim_row(category_effect, 71, v, 0, 0, 1, 4);
  put_player(1000, 300);
  GameObject& o = put_effect(8, 71, 0, 500, 300, 0, 0);
  o.vx[0] = 0.0f;
  for (int f = 0; f < 200; ++f) frame();
  int by_variant[4] = {};
  for (int s = 8; s < object_count; ++s)
    if (obj(s).category == category_effect && obj(s).kind == 71 && obj(s).hp > 0)
      ++by_variant[obj(s).variant];
  EXPECT_EQ(by_variant[0], 0);
  EXPECT_EQ(by_variant[1], 0);
  EXPECT_EQ(by_variant[2], 9);
  GameObject& three = put_effect(300, 71, 3, 500, 300, 0, 0);
  three.timer = 90;
  step(300);
  EXPECT_EQ(three.hp, 1);
}

// The split of a cluster shot (facing left, angles 180 - a and 30 degrees
// either side) and the triple launcher (facing right, angles a and a +- 15)
// both fly their middle shot at the player, wherever it stands.
TEST_F(EffectProjectileTest, SplitAndTripleShotsAimAtThePlayerForBothFacings) {
  set_anim_row(category_effect, 71, 1, 0, 0, 1, 4);
  set_anim_row(category_effect, 71, 3, 0, 0, 1, 4);
  struct Case {
    float px, py, ux, uy;
  } cases[] = {{800, 300, 1, 0}, {500, 600, 0, 1}, {200, 300, -1, 0}, {500, 0, 0, -1}};
  for (const Case& c : cases) {
    for (int kind : {71, 82}) {
      reset_objects();
      put_player(c.px, c.py);
      GameObject& o = put_effect(8, kind, 0, 500, 300, 0, 0);
      o.timer = kind == 71 ? 90 : 30;
      step(8);
      EXPECT_EQ(o.hp, 0);
      ASSERT_EQ(count_kind(71), 3) << kind;
      const GameObject& mid = obj(9);
      EXPECT_EQ(mid.dir, kind == 71 ? 0 : 1);
      // x -= vx, y += vy: the step on the screen is (-vx, vy).
      double along = (-mid.vx[0] * c.ux + mid.vy[0] * c.uy) / 4.0;
      EXPECT_GT(along, 0.999) << kind << " to " << c.px << "," << c.py;
      const GameObject& side = obj(10);
      double side_along = (-side.vx[0] * c.ux + side.vy[0] * c.uy) / 4.0;
      EXPECT_NEAR(side_along, kind == 71 ? cos_table[30] : cos_table[15], 0.02) << kind;
      // All three at full size and fully seen, the split 10 left of the
      // shot's centre at its top, the launcher's at its centre (a 0 x 0 box
      // at (500, 300)); the split goes one variant on, the launcher's are
      // the last variant, which never splits.
      for (int s = 9; s <= 11; ++s) {
        SCOPED_TRACE("kind " + std::to_string(kind) + ", shot in slot " + std::to_string(s));
        EXPECT_DOUBLE_EQ(obj(s).scale, 1.0);
        EXPECT_EQ(obj(s).alpha, 255);
        EXPECT_EQ(obj(s).variant, kind == 71 ? 1 : 3);
        EXPECT_FLOAT_EQ(obj(s).left[0], kind == 71 ? 490.0f : 500.0f);
        EXPECT_FLOAT_EQ(obj(s).top[0], 300.0f);
      }
    }
  }
}

TEST_F(EffectProjectileTest, ConvergingSparksMeetAtTheEmittersCentre) {
  set_anim_row(category_effect, 4, 0, 0, 0);
  // Spawned by a boss in a lower slot: its first call sees timer 0.
  GameObject& e = put_effect(8, 3, 0, 500, 300, 0, 0);
  e.timer = -1;
  int ended = 0;
  for (int f = 0; f < 70; ++f) {
    frame();
    if (f == 0) {
      // Each spark starts unturned and invisible, carrying its angle in param.
      ASSERT_EQ(obj(9).kind, 4);
      EXPECT_EQ(obj(9).angle, 0.0);
      EXPECT_EQ(obj(9).param, 0);
    }
    // One spark a frame on a circle of 150 about the emitter, 20 degrees on
    // from the last, turning clockwise on the screen (right, then below),
    // back at the start after 18; it has had its first call (alpha 10).
    struct Start {
      int frame, param;
      float left, top;
    } starts[] = {{0, 0, 650, 300},          {4, 80, 526.04723f, 447.72116f},
                  {9, 180, 350, 300},        {13, 260, 473.95277f, 152.27884f},
                  {18, 0, 650, 300},         {22, 80, 526.04723f, 447.72116f},
                  {31, 260, 473.95277f, 152.27884f}};
    for (const Start& w : starts) {
      if (w.frame != f) continue;
      const GameObject& k = obj(objects.last_spawned_slot);
      ASSERT_EQ(k.kind, 4) << "frame " << f;
      EXPECT_EQ(k.timer, 0);
      EXPECT_EQ(k.param, w.param) << "frame " << f;
      EXPECT_NEAR(k.left[0], w.left, 1e-3) << "frame " << f;
      EXPECT_NEAR(k.top[0], w.top, 1e-3) << "frame " << f;
      EXPECT_EQ(k.alpha, 10);
      EXPECT_EQ(k.dir, 0);
      EXPECT_EQ(k.variant, 0);
      EXPECT_EQ(k.scale, 1.0);
    }
    for (int s = 9; s < object_count; ++s) {
      const GameObject& k = obj(s);
      if (k.category == category_effect && k.kind == 4 && k.hp == 0) {
        EXPECT_EQ(k.timer, 25);
        EXPECT_NEAR(k.cx[0], 500.0f, 1e-3) << "spark " << s;
        EXPECT_NEAR(k.cy[0], 300.0f, 1e-3) << "spark " << s;
        ++ended;
      }
    }
    if (f == 60) {
      EXPECT_EQ(e.timer, 60);
      EXPECT_EQ(e.hp, 0);
    }
  }
  EXPECT_EQ(ended, 35);
  // A spark already under way, even straight up or down, keeps its course:
  // only a spark at rest takes its heading from param.
  for (float vy : {-3.0f, 3.0f}) {
    GameObject& k = put_effect(20, 4, 0, 600, 300);
    k.param = 0;
    k.vy[0] = vy;
    k.timer = 1;
    step(20);
    EXPECT_EQ(k.vx[0], 0.0f) << vy;
    EXPECT_EQ(k.vy[0], vy);
  }
}

TEST_F(EffectProjectileTest, HopperAndRestingHopperTakeTurns) {
  set_anim_row(category_effect, 40, 0, 16, 16);
  set_anim_row(category_effect, 41, 0, 16, 16);
  GameObject& h = put_effect(20, 41, 0, 500, 300);
  h.timer = -1;
  int script[20];
  for (int& v : script) v = 0;
  script_random(script, 20);
  int max_live = 0, min_live = 9;
  for (int f = 0; f < 300; ++f) {
    frame();
    int live = count_kind(40) + count_kind(41);
    max_live = std::max(max_live, live);
    min_live = std::min(min_live, live);
  }
  EXPECT_EQ(max_live, 1);
  EXPECT_EQ(min_live, 1);

  // The hopper jumps up on a draw of 0 and down on 1, at its timer 0 and
  // every 30 frames; it lands 2 pixels lower as a resting hopper, which gets
  // up 2 pixels higher.
  reset_objects();
  GameObject& j = put_effect(20, 41, 0, 500, 300);
  const int draws[2] = {0, 1};
  script_random(draws, 2);
  j.timer = 0;
  step(20);
  EXPECT_FLOAT_EQ(j.vy[0], -5.0f);
  j.timer = 30;
  step(20);
  EXPECT_FLOAT_EQ(j.vy[0], 5.0f);
  j.timer = 38;
  step(20);
  EXPECT_LE(j.hp, 0);
  ASSERT_EQ(obj(8).kind, 40);
  EXPECT_FLOAT_EQ(obj(8).left[0], 500);
  EXPECT_FLOAT_EQ(obj(8).top[0], 302);
  GameObject& r = obj(8);
  r.timer = 40;
  step(8);
  EXPECT_LE(r.hp, 0);
  ASSERT_EQ(obj(9).kind, 41);
  EXPECT_FLOAT_EQ(obj(9).left[0], 500);
  EXPECT_FLOAT_EQ(obj(9).top[0], 300);
}

TEST_F(EffectProjectileTest, DropEndsOnlyOnEnemiesOfKind41) {
  GameObject& d = put_effect(20, 35, 0, 100.9f, 100, 20, 20);
  auto enemy = [](int slot, int kind, float x) {
    GameObject& e = put_effect(slot, kind, 0, x, 100, 20, 20);
    e.category = category_enemy;
  };
  enemy(30, 40, 110);  // overlaps, wrong kind
  enemy(31, 41, 120);  // touches edge to edge after truncation: 100 + 20 = 120
  step(20);
  EXPECT_EQ(d.hp, 1);
  // Touching it from above, edge to edge, is no overlap either.
  GameObject& above = put_effect(34, 41, 0, 100.9f, 80, 20, 20);
  above.category = category_enemy;
  step(20);
  EXPECT_EQ(d.hp, 1);
  above.category = category_free;
  enemy(32, 41, 119.5f);
  enemy(33, 41, 90);
  step(20);
  EXPECT_EQ(d.hp, 1 - 2 * 999);
}

// First calls and fixed frames of the simpler kinds: given the record, what
// velocity, angle or end one call leaves.
TEST_F(EffectProjectileTest, SimpleKindsTable) {
  set_anim_row(category_effect, 1, 0, 8, 8, 1, 6);
  GameObject& p = put_player(500, 300);
  p.speed_x = 4;
  GameObject& b = obj(8);
  b = GameObject{};
  b.category = category_boss;
  b.cx[0] = 800;
  b.vx[0] = 1.5f;
  b.hp = 10;
  struct Case {
    int kind, variant, param, dir, timer;
    float vx0, vy0;
    float vx, vy;
    bool ends;
    int variant_after = -1;  // its pose after the call; -1: not read
  } cases[] = {
      {1, 0, 0, 0, 1, 0, 0, 6, 0, false},  // left at base speed
      {1, 0, 2, 0, 1, 0, 0, 0, 6, false},  // down
      {1, 0, 2, 0, 2, 0, 0, 0, 0, false},  // only on timer 1
      {22, 0, 0, 0, 0, 0, 0, -4 * 0.70710677f, 4 * 0.70710677f, false},
      {22, 0, 1, 0, 0, 0, 0, 4 * 0.70710677f, 4 * 0.70710677f, false},
      {23, 0, 2, 1, 0, 0, 0, -18, 0, false},
      {24, 0, 2, 1, 5, 0, 0, -4, 0, false},
      {24, 0, 2, 1, 5, 3, 0, 3, 0, false},
      {26, 0, 1, 0, 240, 0, 0, 0, 0, true},
      {26, 0, 1, 0, 120, 0, 0, 0, 0, false},
      {29, 0, 0, 0, 19, 5, 0, -5, 2, false},
      {29, 0, 0, 0, 9, 5, 0, 5, -2, false},
      {29, 0, 0, 0, 20, 5, 0, 5, 2, false},
      {29, 0, 0, 0, 39, 5, 0, 5, -2, true},
      {30, 0, 2, 1, 1, 0, -1, -7, -1, false, 0},
      // The thrown shot shows its falling pose once it comes down at all.
      {30, 0, 2, 1, 5, 0, 0.5f, 0, 0.5f, false, 1},
      {30, 0, 2, 1, 5, 0, 0, 0, 0, false, 0},
      {38, 0, 3, 0, 1, 0, 0, 0, 3, false},
      {39, 0, 0, 0, 50, 0, 0, 10, 0, false},
      {39, 1, 0, 0, 50, 0, 0, 7, 7, false},
      {39, 2, 0, 0, 50, 0, 0, 0, 10, false},
      {39, 3, 0, 0, 50, 0, 0, -7, 7, false},
      {39, 4, 0, 0, 50, 0, 0, -10, 0, false},
      {39, 1, 0, 0, 49, 0, 0, 0, 0, false},
      {39, 5, 0, 0, 50, 0, 0, 0, 0, false},
      {61, 0, 3, 0, 0, 0, 0, 4, -4, false},
      {61, 0, 0, 0, 0, 0, 0, -4, -8, false},
      {61, 0, 2, 0, 0, 0, 0, -4, -4, false},
      {61, 0, 3, 0, 5, 1, 2.5f, 1, 2.5f, false},  // thrown once: then gravity's
      {67, 0, 2, 0, 0, 5, 0, 5 * -4.37e-8f, -5, false},
      {72, 0, 1, 0, 0, 3, 0, 0.04f, 0, false},
      {72, 0, 0, 0, 0, 3, 0, 3, 0, false},
      {75, 0, 0, 0, 3, 0, 0, (508 - 500) / 35.0f, 0, false},
      {83, 0, 0, 0, 3, 5, 0, 5 * 0.93969262f, 5 * 0.34202015f, false},
      {83, 0, 3, 0, 3, 5, 0, 5 * 0.98480775f, 5 * -0.17364818f, false},
      {109, 0, 1, 0, 0, 3, 3, 0, 4, false},
      {109, 0, 0, 0, 0, 3, 3, 4, -8, false},  // up at 8, sideways by the draw (30)
      {110, 0, 2, 0, 9, 0, 0, 30, 0, false},
      {110, 0, 2, 0, 10, 0, 0, 0, 0, true},
      {110, 0, 2, 0, 8, 0, 0, 0, 0, false},
      {115, 0, 0, 1, 3, 0, 0, -20, 0, false},
      // The five-way fan: 0, 52, 144, 216 and 308 degrees, mirrored for a
      // boss facing right, plus the boss's own vx (1.5).
      {116, 0, 0, 0, 3, 0, 0, 12 + 1.5f, 0, false},
      {116, 0, 0, 1, 3, 0, 0, -12 + 1.5f, 0, false},
      {116, 0, 1, 0, 3, 0, 0, 12 * 0.61566148f + 1.5f, 12 * 0.78801075f, false},
      {116, 0, 1, 1, 3, 0, 0, -12 * 0.61566148f + 1.5f, 12 * 0.78801075f, false},
      {116, 0, 2, 0, 3, 0, 0, 12 * -0.80901699f + 1.5f, 12 * 0.58778525f, false},
      {116, 0, 2, 1, 3, 0, 0, -12 * -0.80901699f + 1.5f, 12 * 0.58778525f, false},
      {116, 0, 3, 0, 3, 0, 0, 12 * -0.80901699f + 1.5f, 12 * -0.58778525f, false},
      {116, 0, 4, 0, 3, 0, 0, 12 * 0.61566148f + 1.5f, 12 * -0.78801075f, false},
      {116, 0, 4, 1, 3, 0, 0, -12 * 0.61566148f + 1.5f, 12 * -0.78801075f, false},
      {116, 0, 1, 0, 3, 2, 0, 2, 0, false},  // already under way: left alone
      {116, 0, 5, 0, 3, 0, 0, 0, 0, false},
      {117, 0, 1, 0, 0, 0, 0, -6, 0, false},
      {58, 0, 0, 0, 60, 0, 0, 0, 0, true},
      {63, 0, 0, 0, 22, 0, 0, 0, 0, true},
      {76, 0, 0, 0, 31, 0, 0, 0, 0, true},
      {62, 0, 0, 0, 6, 0, 0, 0, 0, true},
      {64, 0, 0, 0, 150, 0, 0, 0, 0, true},
      {70, 0, 0, 0, 240, 0, 0, 0, 0, true},
      {27, 0, 0, 0, 4, 0, 0, 0, 0, true},
      {21, 0, 0, 0, 40, 0, 0, 0, 0, true},
      {6, 0, 0, 0, 10, 0, 0, 0, 0, true},
      {104, 0, 40, 0, 89, 0, 0, 0, 0, false},
      {104, 0, 40, 0, 90, 0, 0, 0, 0, true},
      {104, 0, 41, 0, 5, 0, 0, 0, 0, true},  // owner gone
      {87, 0, 41, 0, 5, 0, 0, 0, 0, true},
      {87, 0, 40, 0, 5, 0, 0, 0, 0, false},
      {87, 0, 9999, 0, 5, 0, 0, 0, 0, true},
  };
  GameObject& owner = put_effect(40, 7, 0, 0, 0);
  owner.category = category_enemy;
  const int draws[1] = {30};  // the only draw: the sprayed shot's sideways speed
  script_random(draws, 1);
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, c.kind, c.variant, 500, 300);
    o.param = c.param;
    o.dir = c.dir;
    o.timer = c.timer;
    o.vx[0] = c.vx0;
    o.vy[0] = c.vy0;
    o.speed_x = 4;
    o.speed_y = 2;
    if (c.kind == 24 && c.variant == 1) o.gravity_factor = 1.0f;
    if (c.kind == 117) o.angle = 3.14159265358979;  // speed 6 along pi
    step(20);
    std::string id = std::to_string(c.kind) + "/" + std::to_string(c.variant) + "/" +
                     std::to_string(c.param) + " dir " + std::to_string(c.dir) + "@" +
                     std::to_string(c.timer);
    EXPECT_NEAR(o.vx[0], c.vx, 1e-4) << id;
    EXPECT_NEAR(o.vy[0], c.vy, 1e-4) << id;
    EXPECT_EQ(o.hp <= 0, c.ends) << id;
    if (c.variant_after >= 0) {
      EXPECT_EQ(o.variant, c.variant_after) << id;
    }
  }
}

TEST_F(EffectProjectileTest, ShellsBubblesAndFragmentsSpawnTheirChildren) {
  set_anim_row(category_effect, 24, 1, 8, 8, 1, 0, 0, 1.0f);
  set_anim_row(category_effect, 32, 0, 8, 8);
  set_anim_row(category_effect, 32, 1, 8, 8);
  set_anim_row(category_effect, 32, 2, 8, 8);
  set_anim_row(category_effect, 112, 0, 8, 8);
  headless_trace_enable(true);
  // Bursting shell: random throw, halt at 20, three fragments at 120.
  GameObject& sh = put_effect(8, 25, 0, 300, 200);
  const int script[5] = {44, 5, 90, 180, 270};
  script_random(script, 5);
  step(8);
  EXPECT_FLOAT_EQ(sh.vx[0], 45);
  EXPECT_FLOAT_EQ(sh.vy[0], -5);
  sh.timer = 20;
  step(8);
  EXPECT_EQ(sh.vx[0], 0.0f);
  sh.timer = 120;
  step(8);
  EXPECT_LE(sh.hp, 0);
  EXPECT_EQ(count_kind(24), 3);
  EXPECT_EQ(sound_count(11), 1);
  // Each fragment throws itself once, in a random direction at speed 4.
  step(9);
  EXPECT_EQ(obj(9).gravity_factor, 0.0f);
  EXPECT_NEAR(obj(9).vy[0], 4.0f, 1e-5);
  step(9);
  EXPECT_NEAR(obj(9).vy[0], 4.0f, 1e-5);

  // Spinning throw: three fragments of variants 0, 1, 2 at frame 32.
  reset_objects();
  GameObject& boss = obj(8);
  boss.category = category_boss;
  boss.cx[0] = 200;
  boss.hp = 5;
  GameObject& th = put_effect(20, 31, 0, 592, 200);  // centre x 600
  th.timer = 1;
  step(20);
  EXPECT_FLOAT_EQ(th.vx[0], (200 - 600 + 32) * 0.03125f);
  EXPECT_DOUBLE_EQ(th.angle, 1.0);
  th.timer = 32;
  step(20);
  EXPECT_LE(th.hp, 0);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(obj(9 + v).variant, v);

  // Trigger: fires two shots, facing both ways, once the player is above it.
  reset_objects();
  put_player(500, 404);
  GameObject& tr = put_effect(20, 113, 0, 492, 392);  // centre y 400
  step(20);
  EXPECT_EQ(tr.hp, 1);
  put_player(500, 403.9f);
  step(20);
  EXPECT_EQ(tr.hp, 0);
  EXPECT_EQ(obj(8).kind, 112);
  EXPECT_EQ(obj(9).kind, 112);
  EXPECT_EQ(obj(8).variant, 0);
  EXPECT_EQ(obj(9).variant, 0);
  EXPECT_EQ(obj(8).dir, 0);
  EXPECT_EQ(obj(9).dir, 1);
  EXPECT_FLOAT_EQ(obj(8).left[0], 500 - 38);
  EXPECT_FLOAT_EQ(obj(9).left[0], 500 - 38);
  EXPECT_FLOAT_EQ(obj(8).top[0], 400 - 8);
  EXPECT_FLOAT_EQ(obj(9).top[0], 400 - 8);
  EXPECT_EQ(sound_count(11), 2);
}

// The effects that break up or hand over to another: on their frame, each
// piece appears whole (scale 1) and fully seen (alpha 255), in its pose, at
// its place by the parent's 16 x 16 box at (500, 300), centre (508, 308).
TEST_F(EffectProjectileTest, PiecesOfEffectsAppearWholeInTheirPoseAndPlace) {
  struct Row {
    const char* what;
    int kind, variant, param, timer;  // the parent and the frame it hands over
    std::vector<int> draws;           // what random_int returns
    int piece;
    std::vector<int> variants;  // of each piece, in the order they appear
    float left, top;            // where each appears
    int piece_param;
  } rows[] = {
      {"bursting shell", 25, 0, 0, 120, {}, 24, {1, 1, 1}, 500, 300, 0},
      {"spinning throw", 31, 0, 0, 32, {}, 32, {0, 1, 2}, 500, 300, 0},
      {"bubble source", 36, 0, 0, 30, {}, 37, std::vector<int>(10, 0), 500, 300, 0},
      {"hopper coming to rest", 41, 0, 0, 8, {}, 40, {0}, 500, 302, 0},
      {"resting hopper setting off", 40, 0, 0, 40, {}, 41, {0}, 500, 298, 0},
      // random_int(300) x 0.1 - 15 with a draw of 150: under its centre.
      {"rising dropper's shot", 42, 0, 0, 61, {150}, 43, {0}, 508, 324, 0},
      {"fading burst's shards", 90, 0, 0, 90, {}, 90, std::vector<int>(6, 0), 508, 308, 1},
      {"mortar's shell", 118, 0, 0, 92, {}, 118, {1}, 480, 308, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_objects();
    put_player(1000, 300);
    GameObject& boss = obj(8);
    boss.category = category_boss;
    boss.hp = 5;
    set_anim_row(category_effect, r.piece, 0, 8, 8);
    set_anim_row(category_effect, r.piece, 1, 8, 8);
    set_anim_row(category_effect, r.piece, 2, 8, 8);
    GameObject& o = put_effect(40, r.kind, r.variant, 500, 300);
    o.param = r.param;
    o.timer = r.timer;
    if (!r.draws.empty()) script_random(r.draws.data(), static_cast<int>(r.draws.size()));
    step(40);
    std::vector<int> variants;
    for (int s = 9; s < object_count; ++s) {
      const GameObject& c = obj(s);
      if (s == 40 || c.category != category_effect) continue;
      SCOPED_TRACE("piece in slot " + std::to_string(s));
      EXPECT_EQ(c.kind, r.piece);
      variants.push_back(c.variant);
      EXPECT_DOUBLE_EQ(c.scale, 1.0);
      EXPECT_EQ(c.alpha, 255);
      EXPECT_FLOAT_EQ(c.left[0], r.left);
      EXPECT_FLOAT_EQ(c.top[0], r.top);
      EXPECT_EQ(c.param, r.piece_param);
    }
    EXPECT_EQ(variants, r.variants);
    if (!r.draws.empty()) {
      EXPECT_EQ(scripted_random_left(), 0);
    }
  }
}

// Every effect that ends by its own clock: the frame it removes itself on
// (alive the frame before), how its last three frames look (alpha, scale)
// and the one sound it plays, if any, with its frame. Each runs from its
// first call, one call per frame, with the player, a live boss and a live
// owner in place.
TEST_F(EffectProjectileTest, TimedEffectsEndOnTheirFrameLookingTheirLast) {
  struct Row {
    const char* what;
    int kind, variant, param;
    int alpha0;
    double scale0;
    int first;     // timer of its first call
    int end;       // timer of the call that ends it
    int alpha[3];  // after the calls at end - 2, end - 1, end
    double scale[3];
    int sound, sound_timer;  // -1: silent
    int blink_odd, blink_even;  // a blinker's alpha on odd and even frames, all its life
  } rows[] = {
      // Blinks 128 / 64 (odd / even) to the very end; a sound when it appears.
      {"blinking burst", 76, 0, 0, 255, 1.0, 0, 31, {128, 64, 128}, {1, 1, 1}, 11, 0, 128, 64},
      {"blinking marker", 58, 0, 0, 255, 1.0, 1, 60, {64, 255, 64}, {1, 1, 1}, -1, 0, 255, 64},
      {"fading flash", 63, 0, 0, 255, 1.0, 1, 22, {5, -45, -95}, {1, 1, 1}, -1, 0, -1, -1},
      {"flash of boss 7", 62, 0, 0, 128, 1.0, 1, 6, {128, 128, 128}, {1, 1, 1}, -1, 0, -1, -1},
      {"timed object of boss 7", 64, 0, 0, 128, 1.0, 1, 150, {128, 128, 128}, {1, 1, 1},
       -1, 0, -1, -1},
      {"death effect", 70, 2, 0, 255, 1.0, 1, 240, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"flash of enemy 33", 27, 0, 0, 255, 1.0, 1, 4, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"short shot", 21, 0, 0, 255, 1.0, 1, 40, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"dust puff", 6, 0, 0, 256, 0.0, 1, 10, {256, 256, 256}, {0.8, 0.9, 1.0}, -1, 0, -1, -1},
      {"converging spark", 4, 0, 90, 0, 1.0, 1, 25, {230, 240, 250}, {1, 1, 1}, -1, 0, -1, -1},
      {"spark emitter", 3, 0, 0, 128, 1.0, 1, 60, {128, 128, 128}, {1, 1, 1}, -1, 0, -1, -1},
      {"dash puff", 80, 0, 0, 255, 1.0, 1, 11, {30, 5, -20}, {1, 1, 1}, -1, 0, -1, -1},
      {"trail spark", 96, 0, 0, 255, 1.0, 1, 25, {25, 15, 5}, {1, 1, 1}, -1, 0, -1, -1},
      {"install flash", 57, 1, 0, 255, 1.0, 1, 25, {25, 15, 5}, {1, 1, 1}, -1, 0, -1, -1},
      {"shot flash 0", 52, 0, 0, 255, 1.0, 1, 7, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"shot flash 1", 56, 0, 0, 255, 1.0, 1, 7, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"updraft particle", 84, 0, 0, 255, 1.0, 1, 100, {255, 255, 255}, {0.02, 0.01, 0.0},
       -1, 0, -1, -1},
      {"updraft", 85, 0, 0, 255, 1.0, 1, 210, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"weapon 6 shot", 100, 0, 0, 255, 1.0, 1, 300, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"weapon 7 shot", 101, 0, 0, 255, 1.0, 1, 80, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      // Blinks 128 / 30 and grows from 0.1 by 0.03 a frame to its end.
      {"weapon 7 trail piece", 102, 0, 0, 255, 1.0, 1, 60, {128, 30, 128}, {1.84, 1.87, 1.9},
       -1, 0, 30, 128},
      {"attached shot", 104, 0, 40, 255, 1.0, 1, 90, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"spoke", 88, 0, 0, 0, 0.0, 1, 181, {255, 255, 255}, {0, 0, 0}, -1, 0, -1, -1},
      {"chain link", 106, 0, 5, 255, 1.0, 1, 411, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"timed object of boss 2", 26, 0, 0, 255, 1.0, 1, 120, {255, 255, 255}, {1, 1, 1},
       -1, 0, -1, -1},
      {"timed object of boss 14", 26, 0, 1, 255, 1.0, 1, 240, {255, 255, 255}, {1, 1, 1},
       -1, 0, -1, -1},
      {"boomerang", 29, 0, 0, 255, 1.0, 1, 39, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"diagonal fragment", 22, 0, 0, 255, 1.0, 1, 90, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"bursting shell", 25, 0, 0, 255, 1.0, 1, 120, {255, 255, 255}, {1, 1, 1}, 11, 120, -1, -1},
      {"spinning throw", 31, 0, 0, 255, 1.0, 1, 32, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"bubble source", 36, 0, 0, 255, 1.0, 1, 30, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"resting hopper", 40, 0, 0, 255, 1.0, 1, 40, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"hopper", 41, 0, 0, 255, 1.0, 1, 8, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"rising dropper", 42, 0, 0, 255, 1.0, 1, 240, {255, 255, 255}, {1, 1, 1}, -1, 0, -1, -1},
      {"capture", 60, 0, 0, 128, 1.0, 1, 280, {128, 128, 128}, {1, 1, 1}, -1, 0, -1, -1},
      // Fades in by 10 a frame, held at 255, bursts at 90 with a sound.
      {"fading burst", 90, 0, 0, 0, 1.0, 1, 90, {255, 255, 255}, {1, 1, 1}, 11, 90, -1, -1},
      {"mortar launcher", 118, 0, 3, 255, 1.0, 1, 330, {255, 255, 255}, {1, 1, 1}, 11, 90, -1, -1},
  };
  set_anim_row(category_effect, 88, 0, 20, 10);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_objects();
    headless_trace_clear();
    headless_trace_enable(true);
    put_player(300, 400);
    GameObject& boss = obj(8);
    boss.category = category_boss;
    boss.cx[0] = 900;
    boss.cy[0] = 400;
    boss.hp = 50;
    GameObject& owner = put_effect(40, 7, 0, 700, 300);
    owner.category = category_enemy;
    GameObject& o = put_effect(20, r.kind, r.variant, 600, 300);
    o.param = r.param;
    o.alpha = r.alpha0;
    o.scale = r.scale0;
    o.vx[0] = 2.0f;  // already under way: no first-frame launch
    o.traces = 1;    // as every spawn gives it
    int end = -1, sound_at = -1, sounds = 0;
    int alpha[3] = {};
    double scale[3] = {};
    for (int t = r.first; t <= r.end + 5 && end < 0; ++t) {
      o.timer = t;
      int before = trace_count("play_sound(");
      step(20);
      int played = trace_count("play_sound(") - before;
      if (r.blink_odd >= 0) {
        EXPECT_EQ(o.alpha, t % 2 != 0 ? r.blink_odd : r.blink_even) << "frame " << t;
      }
      sounds += played;
      if (played > 0) sound_at = t;
      int k = t - (r.end - 2);
      if (k >= 0 && k < 3) {
        alpha[k] = o.alpha;
        scale[k] = o.scale;
      }
      if (o.hp <= 0) end = t;
    }
    EXPECT_EQ(end, r.end);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(alpha[k], r.alpha[k]) << "frame " << r.end - 2 + k;
      EXPECT_NEAR(scale[k], r.scale[k], 1e-9) << "frame " << r.end - 2 + k;
    }
    EXPECT_EQ(count_objects(category_effect, 11), 0) << "an effect's own end drops no trace";
    if (r.sound < 0) {
      EXPECT_EQ(sounds, 0);
    } else {
      EXPECT_EQ(sounds, 1);
      EXPECT_EQ(sound_count(r.sound), 1);
      EXPECT_EQ(sound_at, r.sound_timer);
    }
  }
}

TEST_F(EffectProjectileTest, FadingFlashFadesFromFrame16) {
  GameObject& f = put_effect(20, 63, 0, 500, 300);
  f.alpha = 255;
  f.timer = 15;
  step(20);
  EXPECT_EQ(f.alpha, 255);
  for (int t = 16; t <= 18; ++t) {
    f.timer = t;
    step(20);
  }
  EXPECT_EQ(f.alpha, 255 - 3 * 50);
  EXPECT_GT(f.hp, 0);
}

TEST_F(EffectProjectileTest, DropperRisesStopsDropsAndEndsWithTheBoss) {
  set_anim_row(category_effect, 43, 0, 8, 8);
  GameObject& boss = obj(8);
  boss.category = category_boss;
  boss.hp = 5;
  GameObject& d = put_effect(20, 42, 0, 500, 300);
  d.param = 5;  // 5 / 3 + 6 x 2 + 1 = 14
  step(20);
  EXPECT_FLOAT_EQ(d.vx[0], 14.0f);
  EXPECT_FLOAT_EQ(d.vy[0], -0.2f);
  d.timer = 60;
  step(20);
  EXPECT_EQ(d.vx[0], 0.0f);
  EXPECT_EQ(d.vy[0], 0.0f);
  const int script[1] = {300};
  script_random(script, 1);
  d.timer = 61;
  step(20);
  ASSERT_EQ(obj(9).kind, 43);
  EXPECT_FLOAT_EQ(obj(9).left[0], 508 + 30 - 15);
  EXPECT_EQ(obj(9).variant, 0);
  d.timer = 65;
  boss.hp = 0;
  step(20);
  EXPECT_EQ(d.hp, 0);
}

TEST_F(EffectProjectileTest, JumperTurnsTowardThePlayerAndSkipsFourFrames) {
  put_player(500, 600);
  struct Case {
    int param;
    float cy;
  } cases[] = {{0, 308}, {1, 308 - 4 * 6}, {2, 308 + 4 * 6}};
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, 89, 0, 492, 300);
    o.param = c.param;
    o.vx[0] = 6.0f;
    step(20);
    EXPECT_NEAR(o.vx[0], 0.0f, 1e-5);
    EXPECT_NEAR(o.vy[0], 6.0f, 1e-5);
    EXPECT_NEAR(o.cy[0], c.cy, 1e-4) << c.param;
    EXPECT_NEAR(o.bottom[0] - o.top[0], 16, 1e-4);
    EXPECT_NEAR(o.angle, 3.1415927410125732 - 3.14159265358979 / 2, 1e-6);
  }
  // The player straight right: the shot turns right, and params 1 and 2
  // put it 24 pixels back (left) and ahead (right).
  put_player(900, 308);
  const float ahead[3] = {500, 476, 524};
  for (int param = 0; param < 3; ++param) {
    GameObject& o = put_effect(20, 89, 0, 492, 300);
    o.param = param;
    o.vx[0] = 6.0f;
    step(20);
    EXPECT_NEAR(o.vx[0], -6.0f, 1e-5);
    EXPECT_NEAR(o.cx[0], ahead[param], 1e-4) << param;
    EXPECT_NEAR(o.left[0], ahead[param] - 8, 1e-4) << param;
    EXPECT_NEAR(o.cy[0], 308, 1e-4) << param;
  }
}

TEST_F(EffectProjectileTest, ThreePhaseDropperWaitsWindsUpAndFalls) {
  GameObject& o = put_effect(20, 86, 0, 0, 0);
  o.timer = 60;
  o.anim_frame = 3;
  step(20);
  EXPECT_EQ(o.variant, 1);
  EXPECT_EQ(o.timer, 0);
  EXPECT_EQ(o.anim_frame, 0);
  o.timer = 17;
  step(20);
  EXPECT_EQ(o.variant, 2);
  EXPECT_EQ(o.gravity_factor, 1.0f);
  EXPECT_EQ(o.timer, 0);
}

// The routines that have no test of their own, each in a small scene
// stepped through the real stage frame: where the effect goes and how fast,
// how it looks, what it spawns and when it ends, as a player would see it
// after a few frames.
TEST_F(EffectProjectileTest, RemainingRoutinesInTheStageFrame) {
  struct Row {
    const char* what;
    int kind, variant, speed_x, spawn_angle, frames;
    float dx, dy;  // how far its box has moved
    int alpha;
    double angle, scale;
    int children;  // trail sparks (kind 96) it has left
    bool alive;
    float gravity_factor;
  } rows[] = {
      // Blinking emitter: 255 on even frames, 128 on odd; a spark every 5th.
      {"emitter, odd frame", 18, 0, 0, 0, 9, 0, 0, 128, 0.0, 1.0, 1, true, 0.0f},
      {"emitter, even frame", 18, 0, 0, 0, 10, 0, 0, 255, 0.0, 1.0, 2, true, 0.0f},
      // Spinning fragments fly on at their spawn speed (here 2 to the left),
      // fade by 2 a frame, turn by their variant and end at frame 100.
      {"fragment 0", 32, 0, 2, 0, 3, -6, 0, 249, 3.0, 1.0, 0, true, 0.0f},
      {"fragment 1", 32, 1, 2, 0, 3, -6, 0, 249, 0.6, 1.0, 0, true, 0.0f},
      {"fragment 2", 32, 2, 2, 0, 3, -6, 0, 249, -0.3, 1.0, 0, true, 0.0f},
      {"fragment 3 keeps its angle", 32, 3, 2, 0, 3, -6, 0, 249, 0.0, 1.0, 0, true, 0.0f},
      {"fragment at 99", 32, 0, 2, 0, 99, -198, 0, 57, 99.0, 1.0, 0, true, 0.0f},
      {"fragment at 100", 32, 0, 2, 0, 100, -200, 0, 55, 100.0, 1.0, 0, false, 0.0f},
      // Growing flash: 0.1 larger on each of its first nine frames, then holds.
      {"growing flash", 77, 0, 0, 0, 12, 0, 0, 255, 0.0, 1.9, 0, true, 0.0f},
      // Spinning shot: flies along its spawn angle (90: straight down at 6)
      // and turns by pi/12 a frame.
      {"spinning shot", 108, 0, 6, 90, 3, 0, 18, 255,
       90 * 0.017453293005625408 + 3 * 0.2617993950843811, 1.0, 0, true, 0.0f},
      // A bubble whose first call comes too late for its throw only rises,
      // 0.9 of gravity faster each frame: 0 + 0.45 + 0.9 pixels up.
      {"rising bubble", 37, 0, 0, 0, 3, 0, -1.35f, 255, 0.0, 1.0, 0, true, 0.0f},
      // A kind without a routine only moves with its spawn speed and falls
      // with its gravity (added after each frame's move: 0 + 0.5 + 1).
      {"no routine", 7, 0, 3, 0, 3, -9, 1.5f, 255, 0.0, 1.0, 0, true, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_objects();
    put_player(200, 300);
    set_anim_row(category_effect, r.kind, r.variant, 16, 16, 1, r.speed_x, 0, r.gravity_factor);
    set_anim_row(category_effect, 96, 0, 8, 8);
    spawn_object(category_effect, 8, 600, 300, r.kind, r.variant, 0, 0, 0, 255, 1.0,
                 r.spawn_angle, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 8);
    GameObject& o = obj(8);
    for (int f = 0; f < r.frames; ++f) frame();
    EXPECT_NEAR(o.left[0] - 600.0f, r.dx, 1e-3);
    EXPECT_NEAR(o.top[0] - 300.0f, r.dy, 1e-3);
    EXPECT_EQ(o.alpha, r.alpha);
    EXPECT_NEAR(o.angle, r.angle, 1e-6);
    EXPECT_NEAR(o.scale, r.scale, 1e-9);
    EXPECT_EQ(count_objects(category_effect, 96), r.children);
    EXPECT_EQ(o.hp > 0, r.alive);
  }
  // The emitter's sparks start at its centre x, at 30 - 20 x {0, 2, 1, 3}
  // [timer mod 4] below its centre: timer 5 gives 10 above, timer 10 10 below.
  reset_objects();
  put_player(200, 300);
  spawn_object(category_effect, 8, 600, 300, 18, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  for (int f = 0; f < 10; ++f) frame();
  ASSERT_EQ(obj(9).kind, 96);
  ASSERT_EQ(obj(10).kind, 96);
  EXPECT_FLOAT_EQ(obj(9).left[0], 608.0f);
  EXPECT_FLOAT_EQ(obj(9).top[0], 308.0f - 10.0f);
  EXPECT_FLOAT_EQ(obj(10).top[0], 308.0f + 10.0f);
  // Each spark starts whole and unmirrored and fades by 10 from its first
  // frame: the one of timer 5 has had six frames, the one of timer 10 one.
  for (int s : {9, 10}) {
    EXPECT_EQ(obj(s).variant, 0);
    EXPECT_EQ(obj(s).dir, 0);
    EXPECT_EQ(obj(s).scale, 1.0);
  }
  EXPECT_EQ(obj(9).alpha, 195);
  EXPECT_EQ(obj(10).alpha, 245);
}

}  // namespace
