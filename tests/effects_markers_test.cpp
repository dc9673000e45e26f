// Markers, doors, pickups, the lock-on cursor and the effects other parts of
// stage play rely on; the aiming formulas at the four main directions.
#include <cmath>

#include "effects_support.h"
#include "shell/placement_tables.h"
#include "stage/physics.h"

namespace {

class EffectMarkerTest : public EffectTest {};

TEST_F(EffectMarkerTest, StartMarkerAndShieldPulse) {
  put_player(300, 300);
  struct Case {
    int kind, timer, alpha;
  } cases[] = {{48, 0, 96}, {48, 9, 159},  {48, 27, 32}, {48, 36, 96},
               {14, 0, 96}, {14, 11, 159}, {14, 34, 32}, {14, 45, 96}};
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, c.kind, 0, 0, 0);
    o.timer = c.timer;
    step(20);
    EXPECT_EQ(o.alpha, c.alpha) << c.kind << "@" << c.timer;
    if (c.kind == 14) {
      EXPECT_FLOAT_EQ(o.cx[0], 300);
      EXPECT_FLOAT_EQ(o.cy[0], 292);
    }
  }
}

TEST_F(EffectMarkerTest, DoorFadesAndEndsOnlyInTheFinalRoom) {
  for (int area : {3, 25, 26, 30}) {
    run.area_index = area;
    GameObject& o = put_effect(20, 12, area == 25 ? 1 : 0, 600, 400);
    int last_alpha = -1, end = -1;
    for (int t = 1; t <= 400 && end < 0; ++t) {
      o.timer = t;
      step(20);
      if (t == 233) last_alpha = o.alpha;
      if (o.hp <= 0) end = t;
    }
    if (area == 25) {
      EXPECT_EQ(last_alpha, 253);
      EXPECT_EQ(end, 360);
      EXPECT_EQ(o.alpha, 255 - 2 * (360 - 232));
    } else {
      EXPECT_EQ(end, -1) << area;
      EXPECT_EQ(o.alpha, 255) << area;
    }
  }
}

TEST_F(EffectMarkerTest, GateCurtainForgetsItselfPastTheLeftEdge) {
  run.boss_gate_slot = 20;
  GameObject& o = put_effect(20, 50, 0, -256, 0, 64, 720);
  step(20);
  EXPECT_EQ(run.boss_gate_slot, 20);
  EXPECT_EQ(o.hp, 1);
  o.left[0] = -256.5f;
  o.right[0] = -192.5f;
  o.cx[0] = -224.5f;
  step(20);
  EXPECT_EQ(run.boss_gate_slot, 0);
  EXPECT_EQ(o.hp, 1);  // its centre is still on the screen side of -256
}

// The cursor shows the target the last frame found (kept by the stage frame).
TEST_F(EffectMarkerTest, LockCursorParksWithoutTargetAndSitsOnIt) {
  GameObject& o = put_effect(30, 120, 0, 500, 500, 32, 32);
  play.lock_on_shown = 0;
  step(30);
  EXPECT_EQ(o.param, 0);
  EXPECT_FLOAT_EQ(o.left[0], 0);
  EXPECT_FLOAT_EQ(o.right[0], 0);
  EXPECT_FLOAT_EQ(o.top[0], 720);
  EXPECT_FLOAT_EQ(o.cy[0], 720);
  EXPECT_EQ(o.hp, 1);
  GameObject& t = put_effect(44, 7, 0, 700, 100, 40, 40);
  t.category = category_enemy;
  play.lock_on_shown = 44;
  step(30);
  EXPECT_EQ(o.param, 44);
  EXPECT_FLOAT_EQ(o.left[0], 720);
  EXPECT_FLOAT_EQ(o.right[0], 720);
  EXPECT_FLOAT_EQ(o.cy[0], 120);
  play.lock_on_shown = 9999;  // no such slot: parks
  step(30);
  EXPECT_FLOAT_EQ(o.cy[0], 720);
}

// A target freed since the last frame (or its slot taken by something that
// is neither an enemy nor a boss) parks the cursor instead of drawing it on
// whatever the slot holds now.
TEST_F(EffectMarkerTest, LockCursorParksWhenItsSlotNoLongerHoldsAFoe) {
  struct Case {
    int category;
    bool shown;
  } cases[] = {{category_enemy, true}, {category_boss, true},    {category_free, false},
               {category_effect, false}, {category_item, false}, {category_system, false}};
  for (const Case& c : cases) {
    GameObject& o = put_effect(30, 120, 0, 500, 500, 32, 32);
    GameObject& t = put_effect(44, 7, 0, 700, 100, 40, 40);
    t.category = c.category;
    if (c.category == category_free) {
      free_object(44);
      t.cx[0] = 0;
      t.cy[0] = 0;
    }
    play.lock_on_shown = 44;
    step(30);
    EXPECT_FLOAT_EQ(o.cx[0], c.shown ? 720 : 0) << c.category;
    EXPECT_FLOAT_EQ(o.cy[0], c.shown ? 120 : 720) << c.category;
  }
}

TEST_F(EffectMarkerTest, ItemRingPulsesOnItsItemAndEndsWithIt) {
  GameObject& item = put_effect(40, 1, 0, 200, 100, 32, 32);
  item.category = category_item;
  GameObject& o = put_effect(41, 5, 0, 0, 0);
  o.param = 40;
  struct Case {
    int timer, alpha;
    double scale;
  } cases[] = {{1, 248, 0.064}, {31, 8, 1.984}, {32, 256, 0.0}, {45, 152, 0.832}};
  for (const Case& c : cases) {
    o.timer = c.timer;
    step(41);
    EXPECT_EQ(o.alpha, c.alpha) << c.timer;
    EXPECT_NEAR(o.scale, c.scale, 1e-12) << c.timer;
    EXPECT_FLOAT_EQ(o.cx[0], 216);
    EXPECT_FLOAT_EQ(o.bottom[0], 116);
    EXPECT_EQ(o.hp, 1);
  }
  item.hp = 0;
  step(41);
  EXPECT_EQ(o.hp, 0);
  GameObject& stray = put_effect(42, 5, 0, 0, 0);
  stray.param = 600;  // no such slot: the owner counts as gone
  step(42);
  EXPECT_EQ(stray.hp, 0);
}

TEST_F(EffectMarkerTest, HomingPickupAcceleratesAndIsHeldFromFrame13) {
  GameObject& p = put_player(500, 300);
  GameObject& o =
      put_effect(20, 11, 0, 92, 292);  // centre (100, 300): the player is straight right
  o.vx[0] = 8.0f;
  o.timer = 12;
  step(20);
  EXPECT_NEAR(o.vx[0], 5.0f, 1e-5);  // -= 3 cos 0
  EXPECT_NEAR(o.vy[0], 0.0f, 1e-5);
  o.vx[0] = -8.0f;
  o.timer = 12;
  step(20);
  EXPECT_NEAR(o.vx[0], -11.0f, 1e-5);  // not held yet
  o.timer = 13;
  step(20);
  EXPECT_FLOAT_EQ(o.vx[0], -9.0f);
  // Straight left of the player, flying left: held at 9 the other way too.
  GameObject& l = put_effect(23, 11, 0, 892, 292);  // centre (900, 300)
  l.vx[0] = 8.0f;
  l.timer = 12;
  step(23);
  EXPECT_NEAR(l.vx[0], 11.0f, 1e-5);  // += 3 toward the player on the left, not held yet
  EXPECT_NEAR(l.vy[0], 0.0f, 1e-5);
  l.timer = 13;
  step(23);
  EXPECT_FLOAT_EQ(l.vx[0], 9.0f);
  // Straight below: vy grows by 3.
  GameObject& d = put_effect(21, 11, 0, 492, 92);  // centre (500, 100)
  d.vy[0] = 8.0f;
  d.timer = 20;
  step(21);
  EXPECT_FLOAT_EQ(d.vy[0], 9.0f);
  // Straight above: held at -9 upward too.
  GameObject& u = put_effect(22, 11, 0, 492, 492);  // centre (500, 500)
  u.vy[0] = -8.0f;
  u.timer = 20;
  step(22);
  EXPECT_FLOAT_EQ(u.vy[0], -9.0f);
  // Within the limits the speed is kept as it comes out.
  GameObject& w = put_effect(24, 11, 0, 92, 292);  // centre (100, 300), player right
  w.vx[0] = 2.0f;
  w.timer = 20;
  step(24);
  EXPECT_FLOAT_EQ(w.vx[0], -1.0f);
  // Half a pixel past the limit on each side: held from frame 13, kept
  // before it (the player at (500, 300), each pickup straight off one side).
  struct Edge {
    float cx, cy, vx, vy;
    int timer;
    float want_vx, want_vy;
  } edges[] = {
      {100, 300, -6.5f, 0, 13, -9.0f, 0},  {100, 300, -6.5f, 0, 12, -9.5f, 0},
      {900, 300, 6.5f, 0, 13, 9.0f, 0},    {900, 300, 6.5f, 0, 12, 9.5f, 0},
      {500, 100, 0, 6.5f, 13, 0, 9.0f},    {500, 100, 0, 6.5f, 12, 0, 9.5f},
      {500, 500, 0, -6.5f, 13, 0, -9.0f},  {500, 500, 0, -6.5f, 12, 0, -9.5f},
      {500, 100, 0, 1.0f, 5, 0, 4.0f},     {500, 500, 0, 1.0f, 5, 0, -2.0f},
  };
  for (const Edge& e : edges) {
    GameObject& k = put_effect(25, 11, 0, e.cx - 8, e.cy - 8);
    k.vx[0] = e.vx;
    k.vy[0] = e.vy;
    k.timer = e.timer;
    step(25);
    EXPECT_NEAR(k.vx[0], e.want_vx, 1e-5) << e.cx << "," << e.cy << " @" << e.timer;
    EXPECT_NEAR(k.vy[0], e.want_vy, 1e-5) << e.cx << "," << e.cy << " @" << e.timer;
  }
  // A dead player draws nothing.
  p.hp = 0;
  d.vy[0] = 1.0f;
  step(21);
  EXPECT_FLOAT_EQ(d.vy[0], 1.0f);
}

TEST_F(EffectMarkerTest, RisingPickupDriftsUpOnEvenFrames) {
  GameObject& o = put_effect(20, 11, 1, 100, 100);
  o.vy[0] = 1.0f;
  o.timer = 1;
  step(20);
  EXPECT_FLOAT_EQ(o.vy[0], 1.0f);
  o.timer = 2;
  step(20);
  EXPECT_FLOAT_EQ(o.vy[0], 1.0f - 0.1f);
}

TEST_F(EffectMarkerTest, CaptureHoldsThePlayerAndLetsGo) {
  GameObject& p = put_player(300, 200);
  p.captured = 1;
  GameObject& o = put_effect(20, 60, 0, 0, 0);
  o.timer = 279;
  step(20);
  // A point box on the player's centre.
  EXPECT_FLOAT_EQ(o.left[0], 300);
  EXPECT_FLOAT_EQ(o.right[0], 300);
  EXPECT_FLOAT_EQ(o.top[0], 200);
  EXPECT_FLOAT_EQ(o.bottom[0], 200);
  EXPECT_EQ(p.captured, 1);
  o.timer = 280;
  step(20);
  EXPECT_EQ(o.hp, 0);
  EXPECT_EQ(p.captured, 0);
}

TEST_F(EffectMarkerTest, UpdraftLiftsThePlayerAndThrowsParticles) {
  set_anim_row(category_effect, 84, 0, 8, 8);
  GameObject& p = put_player(300, 400);
  GameObject& o = put_effect(8, 85, 0, 88, 56);
  o.timer = 9;
  step(8);
  EXPECT_FLOAT_EQ(p.vy[0], -2.5f);
  EXPECT_FLOAT_EQ(p.wind, 2.5f);
  EXPECT_EQ(count_kind(84), 0);
  const int script[6] = {0, 90, 30, 360, 15, 0};
  script_random(script, 6);
  o.timer = 10;
  step(8);
  ASSERT_EQ(count_kind(84), 3);
  EXPECT_EQ(obj(9).param, 30);
  EXPECT_NEAR(obj(9).angle, 90 * 0.017453293005625408, 1e-12);
  EXPECT_EQ(obj(10).param, 60);
  EXPECT_EQ(obj(10).angle, 0.0);  // 360 wraps to 0
  EXPECT_EQ(obj(11).param, 45);
  for (int s = 9; s <= 11; ++s) {  // thrown from the updraft's centre, unmirrored, opaque
    EXPECT_FLOAT_EQ(obj(s).left[0], 96) << s;
    EXPECT_FLOAT_EQ(obj(s).top[0], 64) << s;
    EXPECT_EQ(obj(s).dir, 0) << s;
    EXPECT_EQ(obj(s).alpha, 255) << s;
  }
  // Its last lifting frame is 209; at 210 it ends and lets go of the player.
  o.timer = 209;
  p.vy[0] = 5.0f;
  step(8);
  EXPECT_EQ(o.hp, 1);
  EXPECT_FLOAT_EQ(p.wind, 2.5f);
  EXPECT_FLOAT_EQ(p.vy[0], -2.5f);
  o.timer = 210;
  p.vy[0] = 5.0f;
  step(8);
  EXPECT_EQ(o.hp, 0);
  EXPECT_FLOAT_EQ(p.wind, 0.0f);
  EXPECT_FLOAT_EQ(p.vy[0], -2.5f);
  // A particle spins by its param in radians, shrinks, ends at 100.
  GameObject& q = obj(9);
  q.timer = 99;
  step(9);
  EXPECT_NEAR(q.angle, 90 * 0.017453293005625408 + 30, 1e-9);
  EXPECT_NEAR(q.scale, 0.99, 1e-12);
  q.timer = 100;
  step(9);
  EXPECT_EQ(q.hp, 0);
}

TEST_F(EffectMarkerTest, WindGustMarksWhatItTouches) {
  GameObject& p = put_player(110, 110);
  p.wind = 2.5f;                            // an updraft ran before the gust
  put_effect(20, 20, 0, 100, 100, 50, 50);  // the gust
  auto enemy = [](int slot, float x, int row) {
    GameObject& e = put_effect(slot, 21, 0, x, 100, 20, 20);
    e.category = category_enemy;
    e.placement_index = row;
    return &e;
  };
  placements.enemy_placements[3].kind = 21;
  placements.enemy_placements[4].kind = 5;
  GameObject* source = enemy(30, 110, 3);      // overlapping, placed from a kind-21 row
  GameObject* other = enemy(31, 110, 4);       // overlapping, another row
  GameObject* spring = enemy(32, 110, -1);     // overlapping, no row
  GameObject* unplaced = enemy(33, 110, 999);  // overlapping, no row
  GameObject* far = enemy(34, 900, 4);         // not overlapping
  far->wind = 0.5f;
  GameObject* held = enemy(35, 900, 4);  // already at 1.0 from an earlier gust
  held->wind = 1.0f;
  placements.enemy_placements[0].kind = 21;
  GameObject* first = enemy(36, 110, 0);  // overlapping, placed from the first row (kind 21)
  step(20);
  EXPECT_FLOAT_EQ(p.wind, 1.0f);
  EXPECT_FLOAT_EQ(source->wind, 0.0f);
  EXPECT_FLOAT_EQ(first->wind, 0.0f);
  EXPECT_FLOAT_EQ(other->wind, 1.0f);
  EXPECT_FLOAT_EQ(spring->wind, 1.0f);
  EXPECT_FLOAT_EQ(unplaced->wind, 1.0f);
  EXPECT_FLOAT_EQ(far->wind, 0.0f);
  EXPECT_FLOAT_EQ(held->wind, 1.0f);
  EXPECT_FLOAT_EQ(obj(20).wind, 0.0f);  // never itself
  // A gust that does not touch the player clears an updraft's 2.5.
  p.wind = 2.5f;
  put_effect(21, 20, 0, 900, 600, 10, 10);
  step(21);
  EXPECT_FLOAT_EQ(p.wind, 0.0f);
}

TEST_F(EffectMarkerTest, ThrownShotOfEnemy3GoesUpAndForward) {
  for (int dir : {0, 1}) {
    GameObject& o = put_effect(20, 10, 0, 100, 100);
    o.dir = dir;
    o.vx[0] = static_cast<float>(5 * (1 - 2 * dir));
    o.timer = 1;
    step(20);
    EXPECT_NEAR(o.vx[0], 5 * (1 - 2 * dir) * cos_table[296], 1e-5);
    EXPECT_NEAR(o.vy[0], 5 * sin_table[296], 1e-5);  // up, whichever way it faces
    EXPECT_LT(o.vy[0], 0.0f);
    EXPECT_NEAR(o.angle, 0.3141592741012573, 1e-12);
    o.timer = 2;
    step(20);
    EXPECT_NEAR(o.vy[0], 5 * sin_table[296], 1e-5);
  }
}

// Aiming at the player straight right, below, left and above: the effect
// moves toward the player (x -= vx, y += vy) at the stated speed.
TEST_F(EffectMarkerTest, AimedShotsHeadForThePlayerInEveryDirection) {
  struct Case {
    float px, py;  // player centre; the shot's centre is (500, 300)
    float ux, uy;  // unit step toward the player on the screen
  } cases[] = {{800, 300, 1, 0}, {500, 600, 0, 1}, {200, 300, -1, 0}, {500, 0, 0, -1}};
  for (const Case& c : cases) {
    GameObject& p = put_player(c.px, c.py);
    p.speed_x = 4;
    for (int dir : {0, 1}) {
      struct Shot {
        int kind, timer;
        double speed;
      } shots[] = {{13, 30, 6.0}, {34, 1, 10.0}, {44, 1, 10.0}, {33, 0, 10.0}, {1, 1, 4.0}};
      for (const Shot& s : shots) {
        GameObject& o = put_effect(20, s.kind, 0, 492, 292);
        o.dir = dir;
        o.param = 8;
        o.timer = s.timer;
        step(20);
        EXPECT_NEAR(-o.vx[0], c.ux * s.speed, 1e-4)
            << s.kind << " dir " << dir << " to " << c.px << "," << c.py;
        EXPECT_NEAR(o.vy[0], c.uy * s.speed, 1e-4) << s.kind << " dir " << dir;
      }
    }
  }
}

}  // namespace
