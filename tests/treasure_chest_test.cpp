// The treasure chest: its phases, its one aim at the meter, its arrival with
// the unlock, the save and the sound.
#include <cmath>

#include "platform/headless.h"
#include "shell/area_map.h"
#include "shell/catalogue_tables.h"
#include "shell/sound_catalogue.h"
#include "stage/player.h"
#include "stage/stage_frame.h"
#include "stage/treasure_chest.h"
#include "stage_support.h"

namespace {

class ChestTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    fixed.meter_x = 20;
    fixed.meter_y = 694;
    for (int n = 0; n < 64; n++) sounds.se_handles[n] = 100 + n;
    set_anim_row(category_system, 0, 0, 40, 30);
    set_anim_row(category_system, 1, 0, 40, 30);
    set_anim_row(category_player, 0, 0, 32, 48);
    loop.screen_w = 1280;
    loop.screen_h = 720;
    // A player standing in the air (no gravity), out of the chest's way.
    place_object(category_player, 0, 100, 100, 0, 1, 0, 0, 255, 1.0);
    headless_trace_enable(true);
  }

  // A chest centred at (x, y) with the given treasure param.
  static int chest(float x, float y, int param) {
    spawn_object(category_system, 8, x - 20, y - 15, 0, 0, 0, 0, param, 255, 1.0, 0, 1, 999);
    return objects.last_spawned_slot;
  }

  // One stage frame: the timer, the movement, then the chest's routine.
  static void frame(int) { update_stage_frame(); }
};

TEST_F(ChestTest, PhasesThenOneAimThenArrival) {
  run.area_index = 1;  // treasure 2 + param 1 = 3: segment 4, x 20 + 315
  int s = chest(600, 300, 1);
  GameObject& o = obj(s);
  for (int i = 0; i < 90; i++) frame(s);
  EXPECT_EQ(o.variant, 0);
  frame(s);  // timer 91
  EXPECT_EQ(o.variant, 1);
  EXPECT_EQ(o.timer, 0);
  for (int i = 0; i < 49; i++) frame(s);
  EXPECT_EQ(o.variant, 2);
  EXPECT_EQ(o.timer, 0);
  frame(s);  // timer 1: the aim
  double a = std::atan2(694.0 - 300.0, 335.0 - 600.0);
  EXPECT_NEAR(o.vx[0], -std::cos(a) * 10, 1e-4);
  EXPECT_NEAR(o.vy[0], std::sin(a) * 10, 1e-4);
  float vx = o.vx[0];
  frame(s);
  EXPECT_EQ(o.vx[0], vx);  // aimed once only
  catalogue.slot_table[4][0][1].unlocked = 0;
  // The arrival is tested after the frame's move: the chest ends in the
  // frame in which its centre passes the meter's line, never a frame later.
  int frames = 0;
  float cy_before = o.cy[0];
  while (o.hp > 0 && frames < 200) {
    cy_before = o.cy[0];
    frame(s);
    frames++;
    if (o.hp > 0) {
      EXPECT_LE(o.cy[0], 694.0f) << frames;
    }
  }
  EXPECT_LE(o.hp, 0);
  EXPECT_LE(cy_before, 694.0f);
  EXPECT_GT(o.cy[0], 694.0f);
  EXPECT_EQ(catalogue.slot_table[4][0][1].unlocked, 1);
  EXPECT_GE(trace_find("play_sound(116, 1, 1)"), 0);
  // The flash shows at full size, 14 pixels left of the chest and 40 above
  // the meter.
  bool flash = false;
  for (int i = 8; i < object_count; i++)
    if (obj(i).category == category_system && obj(i).kind == 1) {
      flash = true;
      EXPECT_FLOAT_EQ(obj(i).top[0], 654.0f);
      EXPECT_FLOAT_EQ(obj(i).left[0], o.left[0] - 14.0f);
      EXPECT_DOUBLE_EQ(obj(i).scale, 1.0);
      EXPECT_EQ(obj(i).angle, 0.0);
      EXPECT_EQ(obj(i).variant, 0);
    }
  EXPECT_TRUE(flash);
  FILE* f = fopen(save_file_path(), "rb");
  EXPECT_NE(f, nullptr);
  if (f) fclose(f);
}

TEST_F(ChestTest, BelowTheMeterItEndsAtOnceAndUnlocksInOrder) {
  // Segment 1 (treasures 2 and 5) for character 1: levels 1 to 4 of option 1.
  save_data.slots[0].character = 1;
  run.area_index = 1;
  for (int n = 1; n <= 5; n++) {
    SCOPED_TRACE(n);
    headless_trace_clear();
    int s = chest(300, 700, 0);
    objects.current_slot = s;
    update_treasure_chest();
    EXPECT_EQ(obj(s).hp, 0);
    obj(s).category = 0;
    for (int l = 1; l <= 4; l++)
      EXPECT_EQ(catalogue.slot_table[1][1][l].unlocked, l <= n ? 1 : 0);
    EXPECT_GE(trace_find("play_sound(116, 1, 1)"), 0);
  }
}

TEST_F(ChestTest, ATreasureWithoutASegmentStillArrivesAndUnlocksNothing) {
  run.area_index = 9;
  int s = chest(600, 300, 1);
  GameObject& o = obj(s);
  o.variant = 2;
  int frames = 0;
  while (o.hp > 0 && frames < 200) {
    frame(s);
    frames++;
  }
  EXPECT_LE(o.hp, 0);
  for (int seg = 0; seg < 6; seg++)
    for (int l = 0; l < 8; l++) EXPECT_EQ(catalogue.slot_table[seg][0][l].unlocked, 0);
  EXPECT_GE(trace_find("play_sound(116, 1, 1)"), 0);
}

}  // namespace

namespace {

// Each of the sixteen treasures flies to its own segment's column of the
// meter: x = meter_x + the offset of its treasure number. A treasure of a
// later area has no segment and flies to the first column.
TEST_F(ChestTest, EachTreasureAimsAtItsSegmentsColumn) {
  const int offsets[20] = {35, 175, 105, 315, 385, 105, 385, 245, 35, 245,
                           175, 35, 245, 35, 175, 315, 35, 35, 35, 35};
  for (int t = 0; t < 20; t++) {
    SCOPED_TRACE(t);
    run.area_index = t < 16 ? t / 2 : (t < 18 ? 9 : 12);
    int s = chest(600, 300, t % 2);
    GameObject& o = obj(s);
    o.variant = 2;
    o.timer = 1;
    // The push toward the meter adds to the drift the chest already has.
    o.vx[0] = 1.5f;
    o.vy[0] = -0.5f;
    objects.current_slot = s;
    update_treasure_chest();
    double a = std::atan2(694.0 - 300.0, 20.0 + offsets[t] - 600.0);
    EXPECT_NEAR(o.vx[0], 1.5 - std::cos(a) * 10, 1e-4);
    EXPECT_NEAR(o.vy[0], -0.5 + std::sin(a) * 10, 1e-4);
    o.category = 0;
  }
}

}  // namespace

namespace {

// The very first treasure (area 0, param 0) unlocks the next level of
// segment 0 when its chest arrives.
TEST_F(ChestTest, TheFirstTreasureUnlocksSegmentZero) {
  run.area_index = 0;
  int s = chest(300, 700, 0);  // already below the meter: arrives at once
  objects.current_slot = s;
  update_treasure_chest();
  EXPECT_EQ(obj(s).hp, 0);
  EXPECT_EQ(catalogue.slot_table[0][0][1].unlocked, 1);
  EXPECT_EQ(catalogue.slot_table[0][0][2].unlocked, 0);
}

}  // namespace

namespace {

// A treasure that unlocks the next level of the segment the traces now
// select lets the player install it at once, without a trace more.
TEST_F(ChestTest, AnArrivalLetsTheSelectedSegmentBeInstalledAtOnce) {
  save_data.slots[0].character = 1;
  run.area_index = 1;  // treasure 2: segment 1, option 1, level 1 first
  for (int seg = 0; seg < 3; seg++) {
    catalogue.slot_table[seg][0][0].equipped = 1;
    for (int l = 0; l < 16; l++) catalogue.slot_table[seg][0][l].cost = 10;
  }
  player.meter_levels[1] = 1;
  player_obj().traces = 25;  // past segments 0 and 1: segment 1 selected
  update_meter_selection();
  ASSERT_EQ(player.meter_selection, 1);
  EXPECT_EQ(player.installable, 0);
  int s = chest(300, 700, 0);  // already below the meter: arrives at once
  objects.current_slot = s;
  update_treasure_chest();
  EXPECT_EQ(catalogue.slot_table[1][1][1].unlocked, 1);
  EXPECT_EQ(player.installable, 1);
}

}  // namespace
