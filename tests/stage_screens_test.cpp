// Screenshots of stage scenes drawn from the demo tree: a scrolling area
// with enemies, pickups and the head-up display, both menus, and a boss
// room's talk window with the boss's hit-point bar.
#include "platform/window.h"
#include "reference_images.h"
#include "shell/area_map.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/objects.h"
#include "stage/menus.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

namespace {

// Fixture that builds stage scenes straight into the global game state and draws them for
// comparison with the stored reference images.
class StageScreensTest : public DemoTreeTest {
 protected:
  static void spawn(int category, int kind, float x, float y, int dir = 0, int variant = 0) {
    // Each spawn takes the lowest free slot from 8 up, at angle 0, with one trace and placement
    // index 999.
    spawn_object(category, 8, x, y, kind, variant, dir, 0, 0, 255, 1.0, 0, 1, 999);
  }

  // Area 0 at its start, with a few of everything on screen.
  static void scrolling_area_scene() {
    loop.scene = scene_stage;
    run.area_index = 0;
    run.lives = 2;
    run.boss_area_reached = 0;
    save_data.slots[0].character = 0;
    reseed_slot_table(0);
    stage.scroll_x = 753.0f;
    read_placement_csv(0);
    // The player goes into slot 0 at (562, 520) facing in; the fields set below overwrite what
    // placement gave it.
    place_object(category_player, 0, 562, 520, 0, 1, 0, 0, 255, 1.0);
    GameObject& p = player_obj();
    p.traces = 45;
    p.hp = 3;
    player.meter_levels[0] = 1;
    player.meter_selection = 0;
    // Three enemies of kinds 3, 4 and 5, 140 apart from x 760, with facings 0, 1, 0.
    for (int i = 0; i < 3; i++) spawn(category_enemy, 3 + i, 760.0f + 140 * i, 500.0f, i % 2);
    spawn(category_enemy, 7, 900, 300);
    // Six trace pickups in a zigzag, alternating between y 420 and 430.
    for (int i = 0; i < 6; i++) spawn(category_effect, 11, 300.0f + 30 * i, 420.0f + 10 * (i % 2));
    spawn(category_item, 2, 420, 560);
    spawn(category_item, 1, 1100, 400);
    play.keys = 1;
    // Fixed frame counters keep the animation frames in the screenshot the same from run to run.
    loop.stage_frame = 20;
    loop.frame_counter = 20;
  }

  static void draw_frame() {
    // Each check draws a whole frame from a cleared screen, so one picture does not carry into the
    // next.
    clear_screen();
    draw_stage_background();
    draw_stage();
    present_screen();
  }
};

TEST_F(StageScreensTest, StageHudAndMenusMatchTheirReferences) {
  // Without the demo tree's assets there is nothing to draw, so the test is skipped.
  if (!ready()) GTEST_SKIP() << "demo tree not built";
  scrolling_area_scene();
  draw_frame();
  check_frame("stage", "area0");

  stage.paused = 1;
  menus.pause_cursor = 1;
  draw_frame();
  check_frame("stage", "pause_menu");
  // The second pause picture shows the map confirmation with the cursor back on 0.
  menus.confirm_map = 1;
  menus.pause_cursor = 0;
  draw_frame();
  check_frame("stage", "pause_confirm");

  stage.paused = 0;
  stage.weapon_menu_open = 1;
  // Areas 0 and 5 of save slot 0 are marked cleared before the weapon menu is drawn.
  save_data.area_cleared[0][0] = 1;
  save_data.area_cleared[0][5] = 1;
  player.weapon_cursor = 0;
  player.weapon = 1;
  draw_frame();
  check_frame("stage", "weapon_menu");
}

TEST_F(StageScreensTest, BossRoomTalkWindowMatchesItsReference) {
  if (!ready()) GTEST_SKIP() << "demo tree not built";
  loop.scene = scene_stage;
  run.area_index = 16;
  run.lives = 1;
  run.boss_area_reached = 1;
  run.boss_gate_slot = 0;
  save_data.slots[0].character = 1;
  reseed_slot_table(1);
  stage.scroll_x = 0.0f;
  read_placement_csv(0);
  place_object(category_player, 0, 200, 520, 1, 1, 0, 0, 255, 1.0);
  player_obj().traces = 0;
  player_obj().hp = 4;
  spawn(category_boss, 1, 900, 400);
  play.talk_mode = 1;
  play.talk_page = 0;
  // Talk page 0 is drawn 61 frames into the talk.
  play.talk_frames = 61;
  play.boss_intro_timer = 80;  // the bar grows during the intro
  loop.frame_counter = 32;
  draw_frame();
  check_frame("stage", "boss_talk");
}

}  // namespace
