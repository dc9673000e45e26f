// The effect dispatcher: the off-screen removal, kinds without a routine, the
// first-frame rule of records spawned below and above the running slot, and
// the door that must not end the final fight.
#include <algorithm>

#include "effects_support.h"

namespace {

class EffectDispatchTest : public EffectTest {};

TEST_F(EffectDispatchTest, OffScreenRuleUsesStrictBoundsOnTheCentre) {
  struct Case {
    int kind;
    float cx, cy;
    bool alive;
  } cases[] = {
      {0, 1280 + 512, 0, true}, {0, 1280 + 512.5f, 0, false}, {0, -256, 0, true},
      {0, -256.01f, 0, false},  {0, 0, -300, true},           {0, 0, -300.01f, false},
      {0, 0, 720 + 300, true},  {0, 0, 720 + 300.01f, false}, {12, 5000, 5000, true},
      {12, -5000, -5000, true}, {88, -9999, 0, true},         {120, 0, 720, true},
      {7, 2000, 0, false},      {125, 0, 2000, false},
  };
  set_anim_row(category_effect, 88, 0, 8, 8);
  for (const Case& c : cases) {
    GameObject& o = put_effect(20, c.kind, 0, 0, 0);
    o.cx[0] = c.cx;
    o.cy[0] = c.cy;
    if (c.kind == 88) o.timer = 10;
    if (c.kind == 120) play.lock_on_target = 0;
    step(20);
    if (c.kind == 88) continue;  // the spoke moves itself; checked on its own below
    EXPECT_EQ(o.hp > 0, c.alive) << c.kind << " at " << c.cx << ", " << c.cy;
  }
}

TEST_F(EffectDispatchTest, SpokesFarOffScreenKeepTurning) {
  set_anim_row(category_effect, 88, 0, 8, 8);
  GameObject& o = put_effect(20, 88, 1, 0, 0);
  o.param = 23;  // radius 2400: far outside the screen
  o.timer = 45;
  step(20);
  EXPECT_LT(o.cx[0], -256.0f);
  EXPECT_EQ(o.hp, 1);
}

TEST_F(EffectDispatchTest, KindsWithoutRoutineOnlyKeepTheirVelocity) {
  // The kinds without a routine, the kinds never created as effects (2, 46,
  // 47, 49, 74, 81), and kinds past the table's end.
  const int kinds[] = {7,  8,   9,   15,  16,  17,  19,  28, 43, 45, 51, 53, 54, 59,  65,  66,
                       73, 94,  98,  107, 111, 112, 114, 2,  46, 47, 49, 74, 81, 121, 127, 200,
                       255, -1, 1000};
  for (int k : kinds) {
    GameObject& o = put_effect(30, k, 0, 100, 100);
    o.vx[0] = 3.0f;
    o.vy[0] = -2.0f;
    o.alpha = 77;
    o.timer = 25;
    o.param = 4;
    objects.current_slot = 30;
    run_effect_behaviour(k);
    EXPECT_EQ(o.vx[0], 3.0f) << k;
    EXPECT_EQ(o.vy[0], -2.0f) << k;
    EXPECT_EQ(o.alpha, 77) << k;
    EXPECT_EQ(o.hp, 1) << k;
    EXPECT_EQ(o.angle, 0.0) << k;
    EXPECT_EQ(o.scale, 1.0) << k;
  }
}

TEST_F(EffectDispatchTest, CurrentSlotOutsideTheTableDoesNothing) {
  // Records at both ends of the table whose routines would change them at
  // once: a wobbling shot and a pulsing start marker.
  headless_trace_enable(true);
  put_player(400, 300);
  GameObject& last = put_effect(511, 0, 0, 100, 100);
  last.param = 2;
  last.timer = 9;
  GameObject& first = put_effect(8, 48, 0, 200, 100);
  first.timer = 5;
  first.alpha = 7;
  const std::vector<double> before = table_signature();
  for (int slot : {512, -1, 100000, -100000}) {
    objects.current_slot = slot;
    for (int kind : {0, 48, 92, 11, 120}) run_effect_behaviour(kind);
  }
  EXPECT_EQ(table_signature(), before);
  EXPECT_EQ(trace_find("play_sound("), -1);
  // The same records do change when their own slots run.
  step(511);
  step(8);
  EXPECT_NE(table_signature(), before);
}

// A bubble source (36) spawns ten bubbles (37), which set their velocity only
// on a call that sees timer 0. A source in a low slot puts them above
// itself: they run in the same pass with timer 0 and fly. A source in a high
// slot puts them below itself: their first call comes in the next frame with
// timer 1, too late, and they keep their spawn velocity.
TEST_F(EffectDispatchTest, FirstFrameRuleDependsOnWhereTheSpawnLands) {
  set_anim_row(category_effect, 36, 0, 8, 8);
  set_anim_row(category_effect, 37, 0, 8, 8);
  fixed.gravity = 0.0f;  // the bubbles' lift is gravity x 0.9

  // Source in slot 8: bubbles in 9..18, first call in the same pass.
  GameObject& low = put_effect(8, 36, 0, 200, 200);
  low.timer = 29;
  int script[20];
  for (int i = 0; i < 10; ++i) {
    script[2 * i] = 80;      // vx = 80 x 0.1 - 4 = 4
    script[2 * i + 1] = 10;  // vy = -1
  }
  script_random(script, 20);
  frame();
  EXPECT_LE(low.hp, 0);
  for (int s = 9; s <= 18; ++s) {
    EXPECT_EQ(obj(s).kind, 37) << s;
    EXPECT_EQ(obj(s).timer, 0) << s;
    EXPECT_FLOAT_EQ(obj(s).vx[0], 4.0f) << s;
    EXPECT_FLOAT_EQ(obj(s).vy[0], -1.0f) << s;
  }
  EXPECT_EQ(scripted_random_left(), 0);

  // Source in slot 300 with the low slots free: bubbles land in 8..17 and
  // first run one frame later, seeing timer 1.
  reset_objects();
  GameObject& high = put_effect(300, 36, 0, 200, 200);
  high.timer = 29;
  frame();
  for (int s = 8; s <= 17; ++s) {
    EXPECT_EQ(obj(s).kind, 37) << s;
    EXPECT_EQ(obj(s).timer, 0) << s;
  }
  frame();
  for (int s = 8; s <= 17; ++s) {
    EXPECT_EQ(obj(s).timer, 1) << s;
    EXPECT_EQ(obj(s).vx[0], 0.0f) << s;
    EXPECT_EQ(obj(s).vy[0], 0.0f) << s;
  }
}

TEST_F(EffectDispatchTest, DoorOfTheFinalFightNeverTakesThePlayerAway) {
  struct Case {
    int area, variant;
    int accepts;
  } cases[] = {{25, 1, 0}, {25, 0, 1}, {3, 0, 1}, {26, 0, 1}, {30, 0, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    run.area_index = c.area;
    put_effect(20, 12, c.variant, 600, 300);
    EXPECT_EQ(door_accepts_contact(20), c.accepts) << c.area << "/" << c.variant;
  }
  put_effect(20, 11, 0, 0, 0);
  EXPECT_EQ(door_accepts_contact(20), 0);
  EXPECT_EQ(door_accepts_contact(-1), 0);
  EXPECT_EQ(door_accepts_contact(512), 0);
}

}  // namespace

namespace {

// Through the real stage frame: a charge shot grows, launches once and
// trails sparks that fade and end.
class EffectStageFrameTest : public EffectTest {};

TEST_F(EffectStageFrameTest, ChargeShotLaunchesAndTrailsSparksInTheStageFrame) {
  set_anim_row(category_effect, 97, 0, 32, 32);
  set_anim_row(category_effect, 96, 0, 8, 8);
  set_anim_row(category_player, 0, 0, 40, 64);
  run.area_index = 26;
  GameObject& p = put_player(200, 300);
  p.vy[0] = 0.0f;
  spawn_object(category_effect, 8, 600, 300, 97, 0, 0, 0, 0, 255, 0.0, 0, 1, 999);
  ASSERT_EQ(objects.last_spawned_slot, 8);
  GameObject& shot = obj(8);
  int launched_at = -1;
  for (int f = 1; f <= 70; ++f) {
    update_stage_frame();
    if (launched_at < 0 && shot.vx[0] != 0.0f) launched_at = f;
  }
  EXPECT_EQ(launched_at, 51);  // 50 frames of growth at skill level 0
  EXPECT_FLOAT_EQ(shot.vx[0], 16.0f);
  EXPECT_LT(shot.left[0], 600.0f - 16 * 15);
  EXPECT_GT(count_kind(96), 0);
  int oldest = 0;
  for (int s = 9; s < object_count; ++s)
    if (obj(s).kind == 96 && obj(s).category == category_effect) oldest = std::max(oldest, obj(s).timer);
  EXPECT_LE(oldest, 25);
}

}  // namespace
