// The object table: spawning, placing, freeing and the area reset.
#include <cmath>

#include "shell/save_file.h"
#include "stage/player.h"
#include "stage_support.h"

namespace {

class ObjectTableTest : public StageTest {};

TEST_F(ObjectTableTest, TwoSpawnsTakeTheLowestFreeSlotsFromTheStart) {
  set_anim_row(category_effect, 20, 0, 10, 20, 3, 4, 2);
  spawn_object(category_effect, 8, 100.0f, 50.0f, 20, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(objects.last_spawned_slot, 8);
  spawn_object(category_effect, 8, 100.0f, 50.0f, 20, 0, 1, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(objects.last_spawned_slot, 9);
  const GameObject& a = obj(8);
  EXPECT_FLOAT_EQ(a.right[0], 110.0f);
  EXPECT_FLOAT_EQ(a.bottom[0], 70.0f);
  EXPECT_FLOAT_EQ(a.cx[0], 105.0f);
  EXPECT_FLOAT_EQ(a.vx[0], 4.0f);
  EXPECT_FLOAT_EQ(obj(9).vx[0], -4.0f);  // dir 1 moves right: x -= vx
  EXPECT_EQ(a.hp, 3);
  EXPECT_EQ(a.jump_count, 1);
}

TEST_F(ObjectTableTest, AnglesWrapAndFormInSinglePrecision) {
  set_anim_row(category_effect, 1, 0, 4, 4, 1, 10, 0);
  struct Case {
    int angle;
    int speed_x, speed_y;
  } cases[] = {{90, 0, 10}, {-90, 0, -10}, {270, 0, -10}, {720, 10, 0}, {180, -10, 0}};
  for (const Case& c : cases) {
    reset_objects();
    spawn_object(category_effect, 8, 0, 0, 1, 0, 1, 0, 0, 255, 1.0, c.angle, 1, 999);
    const GameObject& o = obj(8);
    EXPECT_EQ(o.speed_x, c.speed_x) << c.angle;
    EXPECT_EQ(o.speed_y, c.speed_y) << c.angle;
    EXPECT_NEAR(o.vy[0], c.speed_y, 1e-5) << c.angle;
  }
}

TEST_F(ObjectTableTest, OutOfRangeSpawnsAndFullTablesWriteNothing) {
  set_anim_row(category_enemy, 3, 0, 8, 8);
  struct Case {
    int category, start, kind, variant;
  } cases[] = {{0, 8, 3, 0}, {7, 8, 3, 0}, {2, -1, 3, 0}, {2, 512, 3, 0}, {2, 8, 256, 0},
               {2, 8, -1, 0}, {2, 8, 3, 16}, {2, 8, 3, -1}};
  for (const Case& c : cases) {
    objects.last_spawned_slot = 0;
    spawn_object(c.category, c.start, 0, 0, c.kind, c.variant, 0, 0, 0, 255, 1.0, 0, 1, 999);
    EXPECT_EQ(objects.last_spawned_slot, no_slot);
  }
  for (int s = 8; s < object_count; ++s) obj(s).category = category_effect;
  obj(100).hp = 77;
  spawn_object(category_enemy, 8, 0, 0, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 5);
  EXPECT_EQ(objects.last_spawned_slot, no_slot);
  EXPECT_EQ(obj(100).hp, 77);
  // Free mode with the reserved slots all taken reports "none", not the boss slot.
  for (int s = 0; s < 8; ++s) obj(s).category = category_effect;
  place_object(category_enemy, 0, 0, 0, 3, 0, -1, 0, 255, 1.0);
  EXPECT_EQ(objects.last_spawned_slot, no_slot);
}

TEST_F(ObjectTableTest, CategoryInitialisation) {
  set_anim_row(category_enemy, 28, 0, 8, 8, 5);
  set_anim_row(category_enemy, 57, 0, 8, 8, 5);
  set_anim_row(category_boss, 6, 0, 8, 8, 60);
  set_anim_row(category_effect, 50, 0, 8, 8);
  set_anim_row(category_effect, 10, 0, 8, 8);
  set_anim_row(category_item, 1, 0, 8, 8, 9);
  obj(37).category = category_enemy;
  obj(37).dir = 1;
  objects.current_slot = 37;

  spawn_object(category_enemy, 8, 0, 0, 28, 0, 0, 44, 0, 255, 1.0, 0, 3, 12);
  EXPECT_EQ(obj(8).aux, 44);
  EXPECT_EQ(obj(8).traces, 3);
  EXPECT_EQ(obj(8).placement_index, 12);
  spawn_object(category_enemy, 8, 0, 0, 57, 0, 0, 44, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(obj(9).aux, 0);  // only a few kinds keep aux
  EXPECT_EQ(obj(9).kind57_count, 1);
  spawn_object(category_boss, 8, 0, 0, 6, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(objects.boss6_slot, 10);
  EXPECT_EQ(obj(10).traces, 100);
  EXPECT_EQ(obj(10).hp, 60);
  spawn_object(category_effect, 8, 0, 0, 50, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(run.boss_gate_slot, 11);
  spawn_object(category_effect, 8, 0, 0, 10, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(obj(12).dir, 1);
  spawn_object(category_item, 8, 0, 0, 1, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(obj(13).spawn_origin, 37);
  EXPECT_EQ(obj(13).hp, 1);
}

TEST_F(ObjectTableTest, TracePickupThrowDrawsInOrder) {
  set_anim_row(category_effect, 11, 0, 8, 8);
  set_anim_row(category_effect, 11, 1, 8, 8);
  int v0[] = {1, 300, 0, 200};
  script_random(v0, 4);
  spawn_object(category_effect, 8, 0, 0, 11, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_FLOAT_EQ(obj(8).vy[0], 30.0f);
  EXPECT_FLOAT_EQ(obj(8).vx[0], -20.0f);
  int v1[] = {50, 0, 1, 60};
  script_random(v1, 4);
  spawn_object(category_effect, 8, 0, 0, 11, 1, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_FLOAT_EQ(obj(9).vy[0], -1.0f);
  EXPECT_FLOAT_EQ(obj(9).vx[0], 6.0f);
  EXPECT_EQ(scripted_random_left(), 0);
}

TEST_F(ObjectTableTest, ANewRecordInheritsNoFreezeBounceOrWind) {
  set_anim_row(category_effect, 2, 0, 8, 8);
  obj(8).frozen = 2;
  obj(8).bounce = 5;
  obj(8).wind = 1.5f;
  obj(8).anim_tick = 7;
  obj(8).timer = 30;
  spawn_object(category_effect, 8, 0, 0, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  EXPECT_EQ(obj(8).frozen, 0);
  EXPECT_EQ(obj(8).bounce, 0);
  EXPECT_FLOAT_EQ(obj(8).wind, 0.0f);
  EXPECT_EQ(obj(8).anim_tick, 0);
  EXPECT_EQ(obj(8).timer, 0);

  // The player placed over the live start marker starts its own animation
  // and timer afresh, whatever the marker had counted.
  set_anim_row(category_effect, 48, 0, 64, 64);
  set_anim_row(category_player, 0, 0, 40, 60);
  place_object(category_effect, 0, 562, 300, 48, 0, -1, 0, 255, 1.0);
  ASSERT_EQ(objects.last_spawned_slot, 0);
  obj(0).anim_tick = 9;
  obj(0).timer = 40;
  obj(0).frozen = 2;
  obj(0).bounce = 5;
  obj(0).wind = 1.5f;
  place_object(category_player, 0, 562, 300, 0, 1, 0, 0, 255, 1.0);
  EXPECT_EQ(obj(0).anim_tick, 0);
  EXPECT_EQ(obj(0).timer, 0);
  EXPECT_EQ(obj(0).frozen, 0);
  EXPECT_EQ(obj(0).bounce, 0);
  EXPECT_FLOAT_EQ(obj(0).wind, 0.0f);
}

TEST_F(ObjectTableTest, PlacingThePlayer) {
  set_anim_row(category_player, 0, 0, 40, 60, 1, 6, 0);
  save_data.slots[0].skill_levels[9] = 2;
  save_data.slots[0].skill_levels[10] = 1;
  struct Case {
    int area, carry, traces;
  } cases[] = {{5, 0, 20}, {16, 0, 0}};
  for (const Case& c : cases) {
    reset_objects();
    run.area_index = c.area;
    run.carry_over = c.carry;
    place_object(category_player, 0, 562, 300, 0, 1, 0, 0, 255, 1.0);
    const GameObject& p = obj(0);
    EXPECT_EQ(p.traces, c.traces);
    EXPECT_EQ(p.hp, 5);
    EXPECT_EQ(p.state, 8);
    EXPECT_EQ(p.speed_y, 10);
    EXPECT_EQ(p.shot_power, 2);
  }
  // With carry-over the shot values stay and the speed installs add to the walk speed.
  run.carry_over = 1;
  player.meter_levels[0] = 2;
  obj(0).shot_level = 3;
  obj(0).max_jumps = 2;
  place_object(category_player, 0, 562, 300, 0, 1, 0, 0, 255, 1.0);
  EXPECT_EQ(obj(0).shot_level, 3);
  EXPECT_EQ(obj(0).max_jumps, 2);
  EXPECT_EQ(obj(0).speed_x, 8);
}

// Placed in the first free reserved slot, an object (the player in a room,
// the start marker) takes its row's speeds, facing turned in, and an upright
// angle; placed over a given slot it keeps the speeds and angle of the record
// it replaces.
TEST_F(ObjectTableTest, APlacementInTheFirstFreeSlotStartsItsSpeedsAGivenSlotKeepsThem) {
  set_anim_row(category_effect, 48, 0, 16, 16, 1, 3, 7);
  set_anim_row(category_player, 0, 0, 40, 60, 1, 6, 5);
  struct Case {
    int category, kind, dir, slot;
    float vx, vy;
    int speed_y;
    double angle;
  } cases[] = {{category_effect, 48, 1, -1, -3.0f, 7.0f, 7, 0.0},
               {category_effect, 48, 0, 0, 9.0f, -2.0f, 11, 1.5},
               {category_player, 0, 1, -1, 0.0f, 5.0f, 10, 0.0},
               {category_player, 0, 1, 0, 0.0f, -2.0f, 10, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("category " + std::to_string(c.category) + ", slot " + std::to_string(c.slot));
    reset_objects();
    GameObject& o = obj(0);
    o.vx[0] = 9.0f;  // what the slot held before
    o.vy[0] = -2.0f;
    o.speed_y = 11;
    o.angle = 1.5;
    place_object(c.category, 0, 100, 100, c.kind, c.dir, c.slot, 0, 255, 1.0);
    ASSERT_EQ(objects.last_spawned_slot, 0);
    EXPECT_FLOAT_EQ(o.vx[0], c.vx);
    EXPECT_FLOAT_EQ(o.vy[0], c.vy);
    EXPECT_EQ(o.speed_y, c.speed_y);
    EXPECT_DOUBLE_EQ(o.angle, c.angle);
  }
}

TEST_F(ObjectTableTest, FreeingAndAreaReset) {
  set_anim_row(category_effect, 2, 0, 8, 8);
  spawn_object(category_effect, 8, 10, 10, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  obj(8).hp = -3;
  obj(8).state = 4;
  obj(8).prev_state = 2;
  free_object(8);
  EXPECT_EQ(obj(8).category, 0);
  EXPECT_FLOAT_EQ(obj(8).left[0], 0.0f);
  EXPECT_EQ(obj(8).hp, -3);
  // An enemy spawned into the freed record starts from state 0.
  set_anim_row(category_enemy, 3, 0, 8, 8);
  spawn_object(category_enemy, 8, 10, 10, 3, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
  ASSERT_EQ(objects.last_spawned_slot, 8);
  EXPECT_EQ(obj(8).state, 0);
  EXPECT_EQ(obj(8).prev_state, 0);
  obj(8).hp = 0;
  free_object(8);
  obj(0).left[3] = 42.0f;
  free_object(0);
  EXPECT_FLOAT_EQ(obj(0).left[3], 42.0f);  // the player's slot keeps its history
  reset_object_records();
  EXPECT_FLOAT_EQ(obj(0).left[3], -50.0f);
  EXPECT_FLOAT_EQ(obj(511).cx[127], -50.0f);
  EXPECT_EQ(obj(8).placement_index, -1);
  EXPECT_EQ(obj(8).hp, 0);
}

}  // namespace

namespace {

// Without carry-over the player starts with 20 traces in areas 0 to 12 and
// with none in the rooms and the hub.
TEST_F(ObjectTableTest, ThePlayersStartingTracesByArea) {
  set_anim_row(category_player, 0, 0, 40, 60, 1, 6, 0);
  for (int a : {0, 11, 12, 13, 25, 26, 30}) {
    SCOPED_TRACE(a);
    reset_objects();
    run.area_index = a;
    run.carry_over = 0;
    place_object(category_player, 0, 562, 300, 0, 1, 0, 0, 255, 1.0);
    EXPECT_EQ(obj(0).traces, a <= 12 ? 20 : 0);
  }
}

// A freed record hands neither its invincibility nor its param to the next
// object: a placed one (which sets no param of its own) starts with param 0.
TEST_F(ObjectTableTest, AFreedRecordLeavesNoInvincibilityOrParam) {
  set_anim_row(category_effect, 48, 0, 16, 16, 3);
  place_object(category_effect, 0, 100, 100, 48, 0, -1, 0, 255, 1.0);
  ASSERT_EQ(objects.last_spawned_slot, 0);
  GameObject& o = obj(0);
  o.invincible = 1;
  o.invincible_timer = 50;
  o.param = 7;
  o.hp = 0;
  free_object(0);
  place_object(category_effect, 0, 100, 100, 48, 0, -1, 0, 255, 1.0);
  ASSERT_EQ(objects.last_spawned_slot, 0);
  EXPECT_EQ(obj(0).invincible, 0);
  EXPECT_EQ(obj(0).param, 0);
}

}  // namespace
