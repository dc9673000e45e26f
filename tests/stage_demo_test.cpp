// Stage play on the demo tree: area 0 started directly and from the map, the
// start marker, the player's appearance and enemies coming in with the
// scroll; every room and the hub set up from their files.
#include <string>

#include "shell/area_map.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/area_setup.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/stage.h"
#include "reference_images.h"
#include "stage_support.h"

namespace {

class StageDemoTest : public DemoTreeTest {
 protected:
  static int count(int category, int kind) { return count_objects(category, kind); }
  void frames(int n) {
    for (int i = 0; i < n; i++) ASSERT_TRUE(game_frame());
  }
  // What a stage start of area 0 shows, however it was started.
  void check_area_0_start() {
    EXPECT_EQ(loop.scene, scene_stage);
    EXPECT_EQ(run.area_index, 0);
    EXPECT_EQ(obj(0).category, category_effect);
    EXPECT_EQ(obj(0).kind, 48);
    EXPECT_EQ(count(category_effect, 11), 20);
    EXPECT_EQ(play.awaiting_player, 1);
    EXPECT_FLOAT_EQ(stage.scroll_x, 753.0f);
    EXPECT_GT(placements.block_count, 0);
    EXPECT_GT(enemy_placements_found(), 0);
    EXPECT_LT(trace_find("log_screen_text(Position read error"), 0);
  }
};

TEST_F(StageDemoTest, AreaZeroStartedDirectly) {
  if (!ready()) GTEST_SKIP() << "no demo tree in the build directory";
  headless_trace_enable(true);
  run.save_slot = 0;
  enter_area_select();
  run.area_index = 0;
  start_area();
  check_area_0_start();
  frames(3);
  EXPECT_EQ(loop.stage_frame, 3);
  EXPECT_EQ(obj(0).kind, 48);  // still gathering

  // The marker holds its 20 traces (the pickups fly into it): the player
  // appears in its place.
  obj(0).traces = 20;
  frames(1);
  EXPECT_EQ(play.awaiting_player, 0);
  EXPECT_EQ(obj(0).category, category_player);
  EXPECT_FLOAT_EQ(obj(0).left[0], 562.0f);
  EXPECT_EQ(obj(0).traces, 20);

  // Scrolled so that the first enemy row lies just off the right edge.
  int first = -1;
  for (int i = 0; i < enemy_placement_rows && first < 0; i++)
    if (placements.enemy_placements[i].kind != 0 && placements.enemy_placements[i].kind != 58)
      first = i;
  ASSERT_GE(first, 0);
  const EnemyPlacement& e = placements.enemy_placements[first];
  stage.scroll_x = static_cast<float>(e.x - loop.screen_w - 150);
  frames(1);
  EXPECT_EQ(e.spawn_state, 1);
  bool spawned = false;
  for (const GameObject& o : objects.object_table)
    spawned |= o.category == category_enemy && o.placement_index == first;
  EXPECT_TRUE(spawned);
}

TEST_F(StageDemoTest, AreaZeroPickedOnTheMap) {
  if (!ready()) GTEST_SKIP() << "no demo tree in the build directory";
  headless_trace_enable(true);
  run.save_slot = 0;
  enter_area_select();
  run.map_cursor = 0;
  run.area_picked = 1;
  run.pick_time = timers.map_frame;
  for (int i = 0; i < 300 && loop.scene != scene_stage; i++) update_area_select_timers();
  check_area_0_start();
  EXPECT_EQ(run.lives, 2);
  frames(2);
  EXPECT_EQ(loop.scene, scene_stage);
}

TEST_F(StageDemoTest, EveryRoomAndTheHubSetUpFromTheirFiles) {
  if (!ready()) GTEST_SKIP() << "no demo tree in the build directory";
  run.save_slot = 0;
  enter_area_select();
  for (int a = first_boss_room; a <= last_refight_room; a++) {
    SCOPED_TRACE("area " + std::to_string(a));
    headless_trace_enable(true);
    headless_trace_clear();
    run.area_index = a;
    start_area();
    EXPECT_LT(trace_find("log_screen_text(Position read error"), 0);
    EXPECT_GT(placements.block_count, 0);
    EXPECT_EQ(obj(0).category, category_player);
    if (a != hub_area) {
      EXPECT_EQ(obj(8).category, category_boss);
    } else {
      EXPECT_EQ(obj(21).kind, 70);
      EXPECT_EQ(obj(25).kind, 12);
    }
    frames(3);
    EXPECT_EQ(loop.scene, scene_stage);
  }
}

}  // namespace
