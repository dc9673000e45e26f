// The demo tree gives the player the blocks and poses that movement and
// player control give meaning to.
#include "reference_images.h"
#include "shell/anim_tables.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/area_setup.h"
#include "stage/objects.h"
#include "stage/stage.h"

namespace {

class StageBlocksDemoTest : public DemoTreeTest {};

struct Found {
  int ice = 0, door = 0, near_block = 0, see_through = 0, crumbling = 0, breakable = 0;
  int carry_right = 0, carry_left = 0;
};

Found blocks_of_area(int area, float before_world_x) {
  Found f;
  run.area_index = area;
  stage.scroll_x = 0.0f;
  read_placement_csv(0);
  for (int i = 0; i < placements.block_count; ++i) {
    const Block& b = placements.block_table[i];
    if (b.left >= before_world_x) continue;
    const BlockAnimFrame& t = anim.block_anim_table[b.type][0];
    f.ice += b.type == 95;
    f.door += b.type == 88;
    f.near_block += b.type == 73;
    f.see_through += b.type == 129;
    f.crumbling += t.crumbling != 0;
    f.breakable += t.breakable != 0;
    f.carry_right += b.carry_speed > 0.0f;
    f.carry_left += b.carry_speed < 0.0f;
  }
  return f;
}

TEST_F(StageBlocksDemoTest, SpecialBlockTypesAreSolidWithoutOtherFlags) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  for (int type : {73, 74, 88, 95, 129}) {
    const BlockAnimFrame& t = anim.block_anim_table[type][0];
    EXPECT_NE(t.duration, 0) << type;
    EXPECT_EQ(t.solid, 1) << type;
    EXPECT_EQ(t.crumbling, 0) << type;
    EXPECT_EQ(t.breakable, 0) << type;
  }
}

TEST_F(StageBlocksDemoTest, EveryAreaPlacesTheSpecialBlocks) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  Found all;
  for (int area = 0; area <= 12; ++area) {
    Found f = blocks_of_area(area, 1e9f);
    EXPECT_GT(f.ice + f.crumbling, 0) << area;
    all.ice += f.ice;
    all.door += f.door;
    all.near_block += f.near_block;
    all.see_through += f.see_through;
    all.crumbling += f.crumbling;
    all.breakable += f.breakable;
    all.carry_right += f.carry_right;
    all.carry_left += f.carry_left;
  }
  EXPECT_GT(all.ice, 0);
  EXPECT_GT(all.door, 0);
  EXPECT_GT(all.near_block, 0);
  EXPECT_GT(all.see_through, 0);
  EXPECT_GT(all.crumbling, 0);
  EXPECT_GT(all.breakable, 0);
  EXPECT_GT(all.carry_right, 0);
  EXPECT_GT(all.carry_left, 0);
  // Area 0 before its boss gate: ice, conveyors both ways, the near blocks.
  Found first = blocks_of_area(0, 6616.0f);
  EXPECT_GT(first.ice, 0);
  EXPECT_GT(first.carry_right, 0);
  EXPECT_GT(first.carry_left, 0);
  EXPECT_GT(first.near_block, 0);
  EXPECT_EQ(first.door, 0) << "no locked door in the way to the first boss gate";
}

TEST_F(StageBlocksDemoTest, PlayerPosesHaveTheValuesControlReliesOn) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  for (int character = 0; character < 2; ++character) {
    for (int pose = 0; pose <= 6; ++pose) {
      const AnimFrame& f0 = anim.animation_table[category_player][character][pose][0];
      EXPECT_GT(f0.frame_count, 0) << character << " " << pose;
      EXPECT_GT(f0.width, 0);
      EXPECT_GT(f0.height, 0);
      // A head bump seats the box one pixel taller than the row; it must
      // still pass under the 64-pixel gaps of the layouts.
      EXPECT_LE(f0.height + 1, 64);
      EXPECT_GT(f0.speed_x, 0) << "walk speed";
      EXPECT_FLOAT_EQ(f0.gravity_factor, 1.0f);
      // The contact check also meets the player itself: no frame may hurt.
      for (int frame = 0; frame < f0.frame_count; ++frame)
        EXPECT_EQ(anim.animation_table[category_player][character][pose][frame].harmful, 0);
    }
  }
}

// The goal door (64 x 96) of every scrolling area can be touched: a player
// (56 pixels tall, jumping some 120 pixels) standing on a solid block under
// the door overlaps it, or the door hangs low enough for a jump off the
// floor (top 640). A door out of reach would leave an area without an end.
TEST_F(StageBlocksDemoTest, EveryGoalDoorCanBeReached) {
  if (!ready()) GTEST_SKIP() << "no demo tree";
  constexpr int floor_top = 640, player_h = 56, jump = 120, door_w = 64, door_h = 96;
  for (int a = 0; a <= extra_area; ++a) {
    SCOPED_TRACE("area " + std::to_string(a));
    run.area_index = a;
    run.checkpoint = 0;
    restart_area();
    const float door_left = static_cast<float>(area.goal_x) - stage.scroll_x;
    const int door_top = area.goal_y;
    bool reachable = floor_top - player_h - jump < door_top + door_h;
    for (int i = 0; i < placements.block_count && !reachable; ++i) {
      const Block& b = placements.block_table[i];
      if (!b.solid || b.right <= door_left || b.left >= door_left + door_w) continue;
      // Standing on it, the player's box spans top - 56 .. top.
      reachable = b.top > door_top && b.top - player_h < door_top + door_h;
    }
    EXPECT_TRUE(reachable) << "goal door at world (" << area.goal_x << ", " << door_top << ")";
  }
}

}  // namespace
