// Pictures of scene 2 drawn from the demo asset tree (the character page, the
// area map with its data boxes, the shop, the manual and the stage-start
// transition), compared with the reference images under tests/data/map/.
// Each screen starts from a set save slot and is then driven frame by frame
// with keyboard input.
#include <functional>

#include "reference_images.h"
#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"

namespace {

constexpr uint32_t key_down = 0x1, key_right = 0x4;
constexpr uint32_t key_x = 0x20, key_c = 0x40;  // decide, back

class AreaMapScreensTest : public DemoTreeTest {
 protected:
  void frame(uint32_t keys = 0) {
    headless_set_input(0, keys);
    ASSERT_TRUE(game_frame());
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // A press: one frame down, one frame up, on which the game acts on it.
  void tap(uint32_t keys) {
    frame(keys);
    frame();
  }
  bool run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); i++) {
      frame();
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // Slot 0 in play: areas 0 to `cleared` - 1 cleared, a few treasures, a
  // balance and some skill levels.
  static void set_slot(int cleared) {
    run.save_slot = 0;
    save_data.slot_used[0] = 1;
    save_data.slots[0].character = 0;
    save_data.slots[0].trace_balance = 12345;
    for (int a = 0; a < 13; a++) save_data.area_cleared[0][a] = a < cleared ? 1 : 0;
    for (int t : {0, 1, 5, 10}) save_data.treasure_found[0][t] = 1;
    save_data.slots[0].skill_levels[0] = 3;
    save_data.slots[0].skill_levels[1] = 1;
    save_data.slots[0].skill_levels[8] = 2;
  }
  // The data box typed out, the cursor in its second colour (the first one
  // matches the frames of nodes 13 and 14).
  void settle_map() {
    frames(60);
    ASSERT_TRUE(run_until([] { return area_map.map_blink == 1; }, 40));
  }
  // The map as a return from a stage opens it.
  void open_map(int cleared) {
    set_slot(cleared);
    reset_run_state();
    enter_area_select();
  }
};

TEST_F(AreaMapScreensTest, CharacterPagesMatchTheirReferencePictures) {
  if (!ready()) GTEST_SKIP() << "no demo asset tree in the build directory";
  run.save_slot = 0;
  enter_character_page();
  frames(60);
  ASSERT_EQ(area_map.chosen_character, 0);
  check_frame("map", "character_0");
  // Right switches to the other character, lifted again from the bottom.
  tap(key_right);
  ASSERT_EQ(area_map.chosen_character, 1);
  frames(60);
  check_frame("map", "character_1");
}

TEST_F(AreaMapScreensTest, MapShopManualAndTransitionMatchTheirReferencePictures) {
  if (!ready()) GTEST_SKIP() << "no demo asset tree in the build directory";
  // Tier 0, areas 0 to 2 cleared: the boss data box of a cleared area.
  open_map(3);
  ASSERT_EQ(run.unlock_tier, 0);
  tap(key_right);
  ASSERT_EQ(run.map_cursor, 1);
  settle_map();
  check_frame("map", "map_node1");

  // Node 13: the shop's info; decide opens the shop on skill 1.
  tap(key_right);
  ASSERT_EQ(run.map_cursor, 13);
  settle_map();
  check_frame("map", "map_node13");
  tap(key_x);
  ASSERT_EQ(area_map.map_page, map_page_shop);
  frames(10);
  tap(key_right);
  ASSERT_EQ(area_map.shop_cursor, 1);
  frames(10);
  check_frame("map", "shop");
  tap(key_c);
  ASSERT_EQ(area_map.map_page, map_page_map);
  frames(10);

  // Node 14 at tier 0 opens the manual; its third page shows both arrows.
  tap(key_down);
  ASSERT_EQ(run.map_cursor, 14);
  tap(key_x);
  ASSERT_EQ(area_map.map_page, map_page_manual);
  tap(key_right);
  tap(key_right);
  ASSERT_EQ(area_map.manual_page, 2);
  frames(10);
  check_frame("map", "manual");
  tap(key_c);
  ASSERT_EQ(area_map.map_page, map_page_map);

  // Areas 0 to 8 cleared: tier 2, the cursor on node 14, which stands for
  // area 9 and shows its boss.
  open_map(9);
  ASSERT_EQ(run.unlock_tier, 2);
  ASSERT_EQ(run.map_cursor, 14);
  settle_map();
  check_frame("map", "map_node14_tier2");

  // The pick: the stage-start transition sliding in, then complete.
  tap(key_x);
  ASSERT_EQ(run.area_picked, 1);
  ASSERT_TRUE(run_until([] { return timers.map_frame - run.pick_time == 85; }, 100));
  check_frame("map", "transition_slide");
  ASSERT_TRUE(run_until([] { return timers.map_frame - run.pick_time == 130; }, 100));
  check_frame("map", "transition_done");
  EXPECT_EQ(loop.scene, scene_area_select);
}

}  // namespace
