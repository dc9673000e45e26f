// The player's shots and skills: basic shots of both characters, weapons 1 to
// 8 at every skill level, and the EXTRA companions.
#include <cmath>
#include <string>
#include <vector>

#include "effects_support.h"
#include "shell/placement_tables.h"
#include "stage/physics.h"

namespace {

class EffectPlayerTest : public EffectTest {};

TEST_F(EffectPlayerTest, BasicShotWobbleGrowsWithItsPlaceInTheVolley) {
  struct Case {
    int param, timer;
    float vy;
  } cases[] = {{1, 9, -10.0f}, {2, 9, -15.0f}, {3, 9, -20.0f}, {4, 9, -25.0f}, {4, 27, 25.0f},
               {2, 0, 0.0f},   {0, 9, 7.0f},   {5, 9, 7.0f},   {-1, 9, 7.0f}};
  for (const Case& c : cases) {
    GameObject& o = put_effect(10, 0, 0, 100, 100);
    o.param = c.param;
    o.timer = c.timer;
    o.vy[0] = 7.0f;
    step(10);
    EXPECT_NEAR(o.vy[0], c.vy, 1e-4) << c.param << "/" << c.timer;
  }
}

// Weapon 1 at every skill level: the frames the ring spawns its members,
// their places and params, the frame the ring ends and the one frame all
// members set off through the ring's centre.
TEST_F(EffectPlayerTest, ConvergingRingSpawnsAndLaunchesTogether) {
  struct Case {
    int s0;
    std::vector<int> spawn_frames;
    int end_frame;
    int launch_frame;
  } cases[] = {
      {0, {1, 17, 33, 49}, 49, 69},
      {1, {1, 16, 31, 46}, 46, 66},
      {2, {1, 15, 29, 43}, 43, 63},
      {3, {2, 3, 4, 5, 6, 7, 8, 9}, 9, 10},
  };
  set_anim_row(category_effect, 91, 0, 16, 16);
  set_anim_row(category_effect, 91, 1, 16, 16);
  set_anim_row(category_effect, 92, 0, 0, 0);
  for (const Case& c : cases) {
    reset_objects();
    set_skill(0, c.s0);
    headless_trace_clear();
    headless_trace_enable(true);
    put_effect(8, 92, 0, 500, 300, 0, 0);
    std::vector<int> spawned;
    int ended = -1, launched = -1;
    for (int f = 1; f <= 80; ++f) {
      int before = count_kind(91);
      frame();
      if (count_kind(91) > before) spawned.push_back(f);
      if (ended < 0 && obj(8).kind == 92 && obj(8).hp <= 0) ended = f;
      int moving = 0;
      for (int s = 9; s < 9 + static_cast<int>(c.spawn_frames.size()); ++s)
        if (obj(s).vx[0] != 0.0f || obj(s).vy[0] != 0.0f) ++moving;
      if (moving > 0 && launched < 0) {
        launched = f;
        EXPECT_EQ(moving, static_cast<int>(c.spawn_frames.size())) << "S0 " << c.s0;
        // Every member heads for the ring's centre (500, 300) at speed 12.
        for (int i = 0; i < static_cast<int>(c.spawn_frames.size()); ++i) {
          const GameObject& m = obj(9 + i);
          EXPECT_EQ(m.kind, 91);
          EXPECT_EQ(m.variant, c.s0 == 3 ? 1 : 0);
          EXPECT_EQ(m.param, c.s0 == 3 ? i + 2 : i);
          float dx = 500 - m.cx[0], dy = 300 - m.cy[0];
          EXPECT_GT(-m.vx[0] * dx + m.vy[0] * dy, 0.0f) << "S0 " << c.s0 << " member " << i;
          EXPECT_NEAR(std::hypot(m.vx[0], m.vy[0]), 12.0, 1e-4);
        }
      }
    }
    EXPECT_EQ(spawned, c.spawn_frames) << "S0 " << c.s0;
    EXPECT_EQ(ended, c.end_frame) << "S0 " << c.s0;
    EXPECT_EQ(launched, c.launch_frame) << "S0 " << c.s0;
    EXPECT_EQ(sound_count(11), static_cast<int>(c.spawn_frames.size())) << "S0 " << c.s0;
  }
}

TEST_F(EffectPlayerTest, RingMembersStartLeftBelowRightAbove) {
  set_anim_row(category_effect, 91, 0, 16, 16);
  set_skill(0, 2);
  GameObject& ring = put_effect(8, 92, 0, 500, 300, 0, 0);
  const float want[4][2] = {{404, 300}, {500, 396}, {596, 300}, {500, 204}};
  for (int q = 0; q < 4; ++q) {
    ring.timer = 1 + 14 * q;
    step(8);
    const GameObject& m = obj(9 + q);
    EXPECT_NEAR(m.left[0], want[q][0], 1e-3) << q;
    EXPECT_NEAR(m.top[0], want[q][1], 1e-3) << q;
    EXPECT_EQ(m.param, q);
    EXPECT_NEAR(m.angle, 90 * q * 0.017453293005625408, 1e-9);
    EXPECT_EQ(m.alpha, 255) << q;
  }
  EXPECT_LE(ring.hp, 0);
  // At the top level the eight members stand on the same circle of 96.
  reset_objects();
  set_anim_row(category_effect, 91, 1, 16, 16);
  set_skill(0, 3);
  GameObject& full = put_effect(8, 92, 0, 500, 300, 0, 0);
  const struct {
    int timer;
    float left, top;
  } top_level[] = {{2, 500, 396}, {4, 596, 300}, {6, 500, 204}, {8, 404, 300}};
  for (const auto& w : top_level) {
    full.timer = w.timer;
    full.hp = 1;
    step(8);
    const GameObject& m = obj(objects.last_spawned_slot);
    EXPECT_EQ(m.kind, 91);
    EXPECT_NEAR(m.left[0], w.left, 1e-3) << w.timer;
    EXPECT_NEAR(m.top[0], w.top, 1e-3) << w.timer;
    EXPECT_EQ(m.alpha, 255) << w.timer;
  }
}

TEST_F(EffectPlayerTest, SplittingShotSplitsByTheSkillLevel) {
  struct Case {
    int s1;
    std::vector<int> params;
    int variant;
  } cases[] = {
      {0, {5, 13}, 0},
      {1, {3, 7, 11, 15}, 0},
      {2, {3, 7, 11, 15, 1, 5, 9, 13}, 0},
      {3, {3, 7, 11, 15, 1, 5, 9, 13, 2, 6, 10, 14, 4, 8, 12, 16}, 1},
  };
  set_anim_row(category_effect, 93, 0, 16, 16, 1, 8);
  set_anim_row(category_effect, 93, 1, 16, 16, 1, 8);
  for (const Case& c : cases) {
    reset_objects();
    set_skill(1, c.s1);
    GameObject& shot = put_effect(8, 93, 0, 300, 200);
    shot.dir = 1;
    shot.vx[0] = -8.0f;
    play.weapon2_state = 2;
    step(8);
    EXPECT_EQ(play.weapon2_state, 0);
    EXPECT_EQ(shot.hp, 0);
    std::vector<int> got;
    for (int s = 9; obj(s).category != category_free; ++s) {
      got.push_back(obj(s).param);
      EXPECT_EQ(obj(s).variant, c.variant);
      EXPECT_EQ(obj(s).dir, 1);
      EXPECT_FLOAT_EQ(obj(s).left[0], 308 + 16);  // at (cx - 2 vx, cy)
    }
    EXPECT_EQ(got, c.params) << "S1 " << c.s1;
  }
  // At level 0 the two children fly straight up and straight down.
  reset_objects();
  set_skill(1, 0);
  GameObject& shot = put_effect(8, 93, 0, 300, 200);
  shot.dir = 1;
  shot.vx[0] = -8.0f;
  play.weapon2_state = 2;
  frame();
  EXPECT_NEAR(obj(9).vx[0], 0.0f, 1e-5);
  EXPECT_NEAR(obj(9).vy[0], -8.0f, 1e-5);
  EXPECT_NEAR(obj(10).vx[0], 0.0f, 1e-5);
  EXPECT_NEAR(obj(10).vy[0], 8.0f, 1e-5);
}

TEST_F(EffectPlayerTest, SplitChildTurnsByItsParamAndParamOneRepeatsHarmlessly) {
  struct Case {
    int param;
    float vx, vy;
  } cases[] = {{1, -8, 0},
               {2, -8 * 0.92718385f, -8 * 0.37460659f},
               {9, 8, 0},
               {16, -8 * 0.92050485f, 8 * 0.39073113f}};  // 337 degrees
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, 93, 0, 300, 200);
    o.param = c.param;
    o.vx[0] = -8.0f;
    step(20);
    step(20);
    EXPECT_NEAR(o.vx[0], c.vx, 1e-4) << c.param;
    EXPECT_NEAR(o.vy[0], c.vy, 1e-4) << c.param;
  }
  // A shot that is not asked to split does not split.
  GameObject& o = put_effect(20, 93, 0, 300, 200);
  play.weapon2_state = 1;
  step(20);
  EXPECT_EQ(o.hp, 1);
  EXPECT_EQ(obj(21).category, category_free);
}

TEST_F(EffectPlayerTest, CharacterOneShotFadesAndEndsByShotLevel) {
  put_player(100, 100).shot_level = 1;
  GameObject& o = put_effect(20, 55, 1, 100, 100);
  std::vector<int> alpha;
  int end = -1;
  for (int t = 1; t <= 16 && end < 0; ++t) {
    o.timer = t;
    step(20);
    alpha.push_back(o.alpha);
    if (o.hp <= 0) end = t;
  }
  EXPECT_EQ(end, 14);
  EXPECT_EQ(alpha[7], 255);   // timer 8
  EXPECT_EQ(alpha[8], 205);   // timer 9
  EXPECT_EQ(alpha[12], 5);    // timer 13
  EXPECT_EQ(alpha[13], -45);  // timer 14: the last frame, still fading
  // With param 1 the life is 8 frames longer.
  GameObject& p1 = put_effect(21, 55, 1, 100, 100);
  p1.param = 1;
  p1.timer = 16;
  step(21);
  EXPECT_EQ(p1.alpha, 255);
  p1.timer = 17;
  step(21);
  EXPECT_EQ(p1.alpha, 205);
}

TEST_F(EffectPlayerTest, SpiralTurnsFiveDegreesWrapsAndSpeedsUp) {
  for (int kind : {55, 79}) {
    for (int dir : {0, 1}) {
      GameObject& o = put_effect(20, kind, 0, 100, 100);
      o.param = 1;
      o.dir = dir;
      o.angle = 6.25;
      o.timer = 7;
      step(20);
      EXPECT_NEAR(o.angle, 6.25 + 0.08726646502812704 - 6.2831854820251465, 1e-12);
      // angle 0.054 rad -> 3 degrees; speed 7 / 2 + 16 = 19
      EXPECT_NEAR(o.vx[0], (1 - 2 * dir) * 19 * cos_table[3], 1e-4);
      EXPECT_NEAR(o.vy[0], 19 * sin_table[3], 1e-4);
    }
  }
  // param 0 flies straight.
  GameObject& o = put_effect(20, 79, 0, 100, 100);
  o.vx[0] = 12.0f;
  o.timer = 50;
  step(20);
  EXPECT_EQ(o.vx[0], 12.0f);
  EXPECT_EQ(o.angle, 0.0);
}

// The basic shots as a player sees them, fired by player control (first call
// in the next frame, timer 1, after one move at the spawn speed) and followed
// frame by frame: their speed after every call and the place that follows.
// Character 0's wobbling shot swings up and down and is back on its line
// after each 36-frame swing; character 1's spiralling shot turns 5 degrees a
// frame and speeds up by one every two frames, facing either way.
TEST_F(EffectPlayerTest, BasicShotCoursesFrameByFrame) {
  struct Course {
    double vx, vy;
    bool alive;
  };
  struct Row {
    const char* what;
    int kind, param, dir;
    int calls;
    Course (*after)(int n);  // after its n-th call (timer n + 1)
  };
  // The spiral's heading: 5 degrees (single precision) on from 0 per call,
  // brought back below 2 pi; its speed timer / 2 + 16.
  static auto spiral = [](int n, int sign) {
    double a = 0;
    for (int i = 0; i <= n; ++i) {
      a += 0.08726646502812704;
      if (a >= 6.2831854820251465) a -= 6.2831854820251465;
    }
    const int d = static_cast<int>(a / 3.1415927410125732 * 180);
    const int r = (n + 1) / 2 + 16;
    return Course{sign * r * cos_table[d], r * sin_table[d], true};
  };
  const Row rows[] = {
      {"character 0's second shot of a volley", 0, 2, 0, 72,
       [](int n) { return Course{12, sin_table[(10 * (n + 1)) % 360] * -15, true}; }},
      {"character 0's fourth shot, fired right", 0, 4, 1, 72,
       [](int n) { return Course{-12, sin_table[(10 * (n + 1)) % 360] * -25, true}; }},
      {"character 1's spiral during EXTRA", 79, 1, 0, 90, [](int n) { return spiral(n, 1); }},
      {"character 1's spiral during EXTRA, fired right", 79, 1, 1, 90,
       [](int n) { return spiral(n, -1); }},
      // Shot level 0, param 1: fades from timer 13, ends at 18.
      {"character 1's spiral", 55, 1, 0, 30,
       [](int n) { return Course{spiral(n, 1).vx, spiral(n, 1).vy, n + 1 < 18}; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_objects();
    put_player(640, 360);
    set_anim_row(category_effect, r.kind, 0, 16, 16, 1, 12);
    spawn_object(category_effect, 8, 600, 300, r.kind, 0, r.dir, 0, r.param, 255, 1.0, 0, 1, 999);
    ASSERT_EQ(objects.last_spawned_slot, 8);
    GameObject& o = obj(8);
    double x = 600 - o.vx[0], y = 300 + o.vy[0];
    for (int n = 0; n < r.calls; ++n) {
      frame();
      SCOPED_TRACE("call " + std::to_string(n));
      ASSERT_EQ(o.timer, n + 1);
      const Course c = r.after(n);
      EXPECT_NEAR(o.vx[0], c.vx, 1e-4);
      EXPECT_NEAR(o.vy[0], c.vy, 1e-4);
      EXPECT_NEAR(o.left[0], x, 0.01);
      EXPECT_NEAR(o.top[0], y, 0.01);
      if (r.kind == 0 && (n + 1) % 36 == 0) {
        EXPECT_NEAR(o.top[0], 300, 0.01) << "back on its line after a whole swing";
      }
      ASSERT_EQ(o.hp > 0, c.alive);
      if (!c.alive) break;
      x -= c.vx;
      y += c.vy;
    }
  }
}

TEST_F(EffectPlayerTest, ExtraShotTurnsOnceTowardTheLastEnemyInRange) {
  auto enemy = [](int slot, float x, float y) {
    GameObject& e = obj(slot);
    e = GameObject{};
    e.category = category_enemy;
    e.cx[0] = x;
    e.cy[0] = y;
    e.hp = 1;
  };
  // Nothing within 100 pixels: the shot keeps its course.
  GameObject& o = put_effect(10, 69, 0, 92, 92);  // centre (100, 100)
  o.dir = 1;
  o.vx[0] = -16.0f;
  enemy(20, 200, 100);  // exactly 100 away: not in range
  step(10);
  EXPECT_EQ(o.vx[0], -16.0f);
  EXPECT_EQ(o.param, 0);
  // Slots 20 and 40 both in range: slot 40 decides.
  enemy(20, 150, 100);  // straight ahead
  // Straight below: a = pi/2, and pi/2 x 90 / pi in the single-precision pi
  // comes out just under 45, so the table index is 44.
  enemy(40, 100, 150);
  step(10);
  EXPECT_EQ(o.param, 2);
  EXPECT_NEAR(o.angle, 3.14159265358979 / 2, 1e-9);
  EXPECT_NEAR(o.vy[0], 16 * sin_table[44], 1e-4);
  EXPECT_NEAR(o.vx[0], -16 * cos_table[44], 1e-4);
  // Turned once: never again.
  enemy(40, 150, 100);
  step(10);
  EXPECT_NEAR(o.vy[0], 16 * sin_table[44], 1e-4);
  // Facing left it turns by the mirrored table.
  GameObject& l = put_effect(11, 69, 0, 92, 92);
  l.dir = 0;
  obj(40).category = category_free;
  enemy(20, 100, 150);
  step(11);
  EXPECT_NEAR(l.vy[0], 16 * cos_table[44], 1e-4);
  EXPECT_NEAR(l.vx[0], 16 * sin_table[44], 1e-4);
  // The scan starts at slot 8: an enemy there turns the shot too.
  GameObject& r = put_effect(12, 69, 0, 92, 92);
  r.dir = 1;
  r.vx[0] = -16.0f;
  obj(20).category = category_free;
  enemy(8, 100, 150);  // straight below
  step(12);
  EXPECT_EQ(r.param, 2);
  EXPECT_NEAR(r.vy[0], 16 * sin_table[44], 1e-4);
  EXPECT_NEAR(r.vx[0], -16 * cos_table[44], 1e-4);
  // Blink: 64 on odd timers, 128 on even.
  l.timer = 3;
  step(11);
  EXPECT_EQ(l.alpha, 64);
  l.timer = 4;
  step(11);
  EXPECT_EQ(l.alpha, 128);
}

// An enemy above the shot gives a negative angle: its degrees are brought
// into one turn before they are cut to a whole degree, so the table index
// is the one below (292, not 293). Facing either way, the enemy up to
// either side or straight above.
TEST_F(EffectPlayerTest, ExtraShotTurnsTowardAnEnemyAbove) {
  const struct {
    float dx, dy;
    int index;  // of the whole-degree tables
  } cases[] = {{-50, -50, 292}, {0, -50, 315}, {50, -50, 337}, {-30, -70, 303}, {70, -20, 352}};
  for (int dir : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("dir " + std::to_string(dir) + ", enemy at " + std::to_string(int(c.dx)) +
                   "," + std::to_string(int(c.dy)));
      reset_objects();
      GameObject& o = put_effect(10, 69, 0, 92, 92);  // centre (100, 100)
      o.dir = dir;
      o.vx[0] = dir == 1 ? -16.0f : 16.0f;
      GameObject& e = obj(20);
      e.category = category_enemy;
      e.cx[0] = 100 + c.dx;
      e.cy[0] = 100 + c.dy;
      e.hp = 1;
      step(10);
      EXPECT_EQ(o.param, 2);
      EXPECT_NEAR(o.angle, std::atan2(double(c.dy), double(c.dx)), 1e-9);
      const double s = sin_table[c.index], k = cos_table[c.index];
      EXPECT_NEAR(o.vy[0], dir == 1 ? 16 * s : 16 * k, 1e-4);
      EXPECT_NEAR(o.vx[0], dir == 1 ? -16 * k : 16 * s, 1e-4);
    }
  }
}

TEST_F(EffectPlayerTest, ExtraCompanionsFollowThePlayerAndEndWithExtra) {
  GameObject& p = put_player(400, 300);
  p.dir = 1;
  play.extra_timer = 100;
  GameObject& orb = put_effect(10, 68, 0, 0, 0);
  orb.param = 1;
  orb.timer = 2;
  orb.angle = 359.0;
  step(10);
  EXPECT_FLOAT_EQ(orb.left[0], 400 + 64 - 160);
  EXPECT_FLOAT_EQ(orb.right[0], 304);
  EXPECT_FLOAT_EQ(orb.top[0], 268 - 10 + 70);
  EXPECT_EQ(orb.angle, 0.0);  // exactly 360.0 goes back to 0
  orb.timer = 3;
  step(10);
  EXPECT_EQ(orb.angle, 0.0);  // odd frames do not turn
  GameObject& aura = put_effect(11, 78, 0, 0, 0);
  step(11);
  EXPECT_FLOAT_EQ(aura.left[0], 400);
  EXPECT_FLOAT_EQ(aura.bottom[0], 300);
  EXPECT_FLOAT_EQ(aura.cy[0], 300);
  EXPECT_EQ(aura.hp, 1);
  play.extra_timer = 0;
  step(10);
  step(11);
  EXPECT_EQ(orb.hp, 0);
  EXPECT_EQ(aura.hp, 0);
}

TEST_F(EffectPlayerTest, FlashesPuffsAndSparksFadeAndEnd) {
  put_player(400, 300);
  struct Case {
    int kind;
    int timer, alpha;
    int want_alpha;
    bool ends;
  } cases[] = {
      {80, 10, 255, 230, false}, {80, 11, 255, 230, true},    {96, 24, 100, 90, false},
      {96, 25, 100, 90, true},   {100, 299, 255, 255, false}, {100, 300, 255, 255, true},
      {57, 1, 20, 10, false},    {57, 1, 19, 9, true},        {52, 6, 255, 255, false},
      {52, 7, 255, 255, true},   {56, 7, 255, 255, true},
  };
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, c.kind, 0, 0, 0);
    o.timer = c.timer;
    o.alpha = c.alpha;
    step(20);
    EXPECT_EQ(o.alpha, c.want_alpha) << c.kind << "@" << c.timer;
    EXPECT_EQ(o.hp <= 0, c.ends) << c.kind << "@" << c.timer;
    if (c.kind == 57) {
      EXPECT_FLOAT_EQ(o.right[0], 400);
    }
    if (c.kind == 52 || c.kind == 56) {
      EXPECT_FLOAT_EQ(o.cx[0], 400);
      EXPECT_FLOAT_EQ(o.cy[0], 300);
    }
  }
}

TEST_F(EffectPlayerTest, FreezeFieldLastsAndFadesBySkillLevel) {
  struct Case {
    int s2, end, fade_after;
  } cases[] = {{0, 100, 0}, {1, 150, 50}, {2, 200, 100}, {3, 600, 500}};
  for (const Case& c : cases) {
    set_skill(2, c.s2);
    GameObject& o = put_effect(20, 95, 0, 0, 0);
    play.weapon3_active = 1;
    o.timer = c.end - 1;
    step(20);
    EXPECT_EQ(o.hp, 1) << c.s2;
    EXPECT_EQ(play.weapon3_active, 1);
    o.timer = c.end;
    step(20);
    EXPECT_EQ(o.hp, 0) << c.s2;
    EXPECT_EQ(play.weapon3_active, 0);
    GameObject& f = put_effect(21, 95, 0, 0, 0);
    f.timer = c.fade_after;
    step(21);
    EXPECT_EQ(f.alpha, 255) << c.s2;
    f.timer = c.fade_after + 1;
    step(21);
    EXPECT_EQ(f.alpha, 253) << c.s2;
  }
  set_skill(2, 2);
  const double spin[6] = {1.0, 1.0, 1.0, 1.0, 0.4, -0.2};
  for (int v = 0; v < 6; ++v) {
    GameObject& o = put_effect(22, 95, v, 0, 0);
    step(22);
    EXPECT_NEAR(o.angle, spin[v], 1e-12) << v;
  }
}

TEST_F(EffectPlayerTest, ChargeShotGrowsThenLaunchesOnceWithSparks) {
  set_anim_row(category_effect, 96, 0, 8, 8);
  for (int dir : {0, 1}) {
    reset_objects();
    headless_trace_clear();
    headless_trace_enable(true);
    set_skill(3, 0);
    GameObject& o = put_effect(8, 97, 0, 300, 200);
    o.scale = 0.0;
    o.dir = dir;
    int growing = 0;
    for (int t = 1; t <= 60 && o.vx[0] == 0.0f; ++t) {
      o.timer = t;
      step(8);
      if (o.vx[0] == 0.0f) ++growing;
    }
    EXPECT_EQ(growing, 50);  // 0.02 per call until the scale reaches 1
    EXPECT_EQ(o.vx[0], 16.0f - 32 * dir);
    EXPECT_EQ(sound_count(13), 1);
    o.timer = 52;
    step(8);
    EXPECT_EQ(sound_count(13), 1);
  }
  // Top level: spawned at full size, launches on the first call.
  set_skill(3, 3);
  GameObject& o = put_effect(20, 97, 1, 300, 200);
  o.timer = 1;
  step(20);
  EXPECT_EQ(o.vx[0], 16.0f);
  EXPECT_EQ(o.alpha, 128);
  // Sparks at timer mod 5 == 4, rows 0, 2, 1, 3 by timer mod 4.
  const float rows[4] = {238, 198, 218, 178};  // cy 208 + 30 - 20 x row
  const int timers[4] = {4, 9, 14, 19};
  for (int i = 0; i < 4; ++i) {
    reset_objects();
    GameObject& s = put_effect(8, 97, 1, 300, 200);
    s.vx[0] = 16.0f;
    s.timer = timers[i];
    step(8);
    ASSERT_EQ(obj(9).kind, 96) << timers[i];
    EXPECT_FLOAT_EQ(obj(9).top[0], rows[i]);  // timers 4, 9, 14, 19: rows 0, 2, 1, 3
    EXPECT_FLOAT_EQ(obj(9).left[0], 308);
    EXPECT_EQ(obj(9).alpha, 255);
    EXPECT_EQ(obj(9).scale, 1.0);
  }
  reset_objects();
  GameObject& n = put_effect(8, 97, 1, 300, 200);
  n.vx[0] = 16.0f;
  n.timer = 5;
  step(8);
  EXPECT_EQ(obj(9).category, category_free);
}

TEST_F(EffectPlayerTest, Weapon5SparksOnExactlyOneSolidBlockInsideTheArea) {
  set_anim_row(category_effect, 98, 0, 8, 8);
  set_anim_row(category_effect, 98, 1, 8, 8);
  auto block = [](int i, float x, int solid) {
    Block& b = placements.block_table[i];
    b = Block{};
    b.left = x;
    b.top = 180;
    b.right = x + 64;
    b.bottom = 244;
    b.solid = solid;
    b.active = 1;
  };
  for (int i = 0; i < 8; ++i) block(i, 2000, 0);
  placements.block_count = 4;
  play.block_window_first = -5;
  play.block_window_last = 700;
  // A stale solid row past the area's blocks must not count.
  block(6, 290, 1);
  struct Case {
    int s4, timer;
    int solid_hits;  // solid blocks under the shot
    bool spark;
    int variant;
  } cases[] = {{0, 14, 1, true, 0},  {0, 13, 1, false, 0}, {0, 14, 2, false, 0},
               {0, 14, 0, false, 0}, {1, 12, 1, true, 0},  {2, 10, 1, true, 0},
               {3, 5, 1, true, 1},   {3, 6, 1, false, 0}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) block(i, 2000, 0);
    if (c.solid_hits >= 1) block(1, 280, 1);
    if (c.solid_hits >= 2) block(3, 300, 1);
    if (c.solid_hits == 0) block(2, 280, 0);  // under the shot, not solid
    set_skill(4, c.s4);
    for (int s = 8; s < 20; ++s) obj(s).category = category_free;
    headless_trace_clear();
    headless_trace_enable(true);
    GameObject& o = put_effect(50, 99, 0, 300, 200);
    o.timer = c.timer;
    step(50);
    bool spark = obj(8).category == category_effect && obj(8).kind == 98;
    EXPECT_EQ(spark, c.spark) << c.s4 << "/" << c.timer << "/" << c.solid_hits;
    EXPECT_EQ(sound_count(18), c.spark ? 1 : 0);
    if (spark) {
      EXPECT_EQ(obj(8).variant, c.variant);
      // Struck where the shot is: its centre (308, 208).
      EXPECT_FLOAT_EQ(obj(8).left[0], 308);
      EXPECT_FLOAT_EQ(obj(8).top[0], 208);
    }
  }
}

TEST_F(EffectPlayerTest, TrailShotLeavesGrowingBlinkingPieces) {
  set_anim_row(category_effect, 102, 0, 8, 8);
  set_anim_row(category_effect, 102, 2, 8, 8);
  set_skill(6, 2);
  GameObject& o = put_effect(8, 101, 0, 300, 200);  // centre (308, 208)
  o.timer = 20;
  step(8);
  EXPECT_EQ(obj(9).category, category_free);
  o.timer = 21;
  step(8);
  ASSERT_EQ(obj(9).kind, 102);
  EXPECT_EQ(obj(9).variant, 2);
  EXPECT_NEAR(obj(9).scale, 1.2, 1e-12);
  EXPECT_NEAR(obj(9).left[0], 308 - 56 + 20 * cos_table[252], 1e-3);
  EXPECT_FLOAT_EQ(obj(9).top[0], 208);
  o.timer = 80;
  step(8);
  EXPECT_EQ(o.hp, 0);

  // At level 0 a piece starts at 0.1 and blinks 30 / 128.
  GameObject& p = put_effect(30, 102, 0, 0, 0);
  p.timer = 1;
  step(30);
  EXPECT_NEAR(p.scale, 0.13, 1e-12);
  EXPECT_EQ(p.alpha, 30);
  p.timer = 2;
  step(30);
  EXPECT_NEAR(p.scale, 0.16, 1e-12);
  EXPECT_EQ(p.alpha, 128);
  p.timer = 60;
  step(30);
  EXPECT_EQ(p.hp, 0);
  // A larger spawn scale is kept.
  GameObject& big = put_effect(31, 102, 2, 0, 0);
  big.scale = 1.2;
  big.timer = 1;
  step(31);
  EXPECT_NEAR(big.scale, 1.23, 1e-12);
}

TEST_F(EffectPlayerTest, BladesCircleThePlayer) {
  put_player(400, 300);
  struct Case {
    int s7, variant, param, timer;
    float cx, cy;
  } cases[] = {
      {0, 0, 0, 0, 448, 300},   {0, 0, 0, 30, 400, 252}, {0, 1, 0, 0, 352, 300},
      {0, 0, 2, 0, 544, 300},   {0, 0, 3, 0, 448, 300},  {3, 0, 5, 0, 688, 300},
      {3, 1, 11, 30, 400, 588},
  };
  for (const Case& c : cases) {
    set_skill(7, c.s7);
    GameObject& o = put_effect(20, 103, c.variant, 0, 0);
    o.param = c.param;
    o.timer = c.timer;
    step(20);
    EXPECT_NEAR(o.cx[0], c.cx, 1e-3)
        << c.s7 << "/" << c.variant << "/" << c.param << "/" << c.timer;
    EXPECT_NEAR(o.cy[0], c.cy, 1e-3);
    // A 16 x 16 box about that centre, this frame's (the box of the frame
    // before is further back on the circle).
    EXPECT_NEAR(o.left[0], c.cx - 8, 1e-3);
    EXPECT_NEAR(o.right[0], c.cx + 8, 1e-3);
    EXPECT_NEAR(o.top[0], c.cy - 8, 1e-3);
    EXPECT_NEAR(o.bottom[0], c.cy + 8, 1e-3);
    EXPECT_EQ(o.hp, 1);
  }
}

TEST_F(EffectPlayerTest, OutOfRangeSkillLevelsNeverDivideByZero) {
  // A level below 0 acts as level 0 and one above 3 as level 3 (the levels
  // that divide: 16 - S0, (6 - S4) x 2, S7 + 3). Each weapon effect runs
  // its first twelve frames at the bad level and at the level it stands
  // for; the table must end the same.
  set_anim_row(category_effect, 91, 0, 8, 8, 1, 12);
  set_anim_row(category_effect, 91, 1, 8, 8, 1, 12);
  auto run_weapon = [](int kind, int level) {
    reset_objects();
    put_player(400, 300);
    for (int k = 0; k < 8; ++k) set_skill(k, level);
    GameObject& o = put_effect(20, kind, 0, 100, 100);
    o.scale = 0.0;
    o.param = 5;
    for (int t = 1; t <= 12 && o.hp > 0; ++t) {
      o.timer = t;
      step(20);
    }
    return table_signature();
  };
  for (int bad : {-3, 6, 16, 99}) {
    const int stands_for = bad < 0 ? 0 : 3;
    for (int kind : {92, 91, 95, 97, 99, 101, 103}) {
      EXPECT_EQ(run_weapon(kind, bad), run_weapon(kind, stands_for)) << kind << " at " << bad;
    }
  }
  // The ring at a level far above 3 is the eight-shot ring of level 3.
  run_weapon(92, 99);
  EXPECT_EQ(count_kind(91), 8);
}

}  // namespace
