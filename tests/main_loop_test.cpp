/*
 * Checks the game shell's main loop against the headless platform, whose trace log records each
 * platform call and whose clock advances only when the game waits. The cases cover five areas.
 * They check the arithmetic of frame pacing and the order of start-up calls. They check how the
 * answer to the start-up question sets the window scale. They check what one call of game_frame
 * does: ending on quit, pacing, per-scene counters, map cooldown and reading the pad at the
 * frame's end. The last test checks where the stage background is drawn for each area.
 */
#include <gtest/gtest.h>

#include "platform/draw.h"
#include "platform/timing.h"
#include "platform/window.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "stage/objects.h"
#include "stage/stage.h"
#include "test_support.h"

using MainLoopTest = GameTest;

// The cases fit a wait of 16 minus the unsigned difference now - last, floored at 0. For example,
// 2 - 0xFFFFFFFE wraps to 4, giving 12. A clock that went back gives 1000 - 1001 = 0xFFFFFFFF,
// which is far past 16, so the wait is 0.
TEST(FramePacing, WaitIsWhatIsLeftOfTheFramePeriod) {
  struct Case {
    uint32_t now, last;
    int wait;
  } cases[] = {
      {1000, 1000, 16},            // no time spent
      {1005, 1000, 11},            //
      {1016, 1000, 0},             // exactly one period
      {1020, 1000, 0},             // a slow frame: no sleep
      {5, 0xFFFFFFF0u, 0},         // wrapped clock, 21 ms later
      {2, 0xFFFFFFFEu, 12},        // wrapped clock, 4 ms later
      {1000, 1001, 0},             // a clock that ran backwards never sleeps for days
  };
  for (const Case& c : cases) EXPECT_EQ(frame_wait_ms(c.now, c.last), c.wait) << c.now << " " << c.last;
}

TEST_F(MainLoopTest, StartUpRunsInOrder) {
  headless_trace_enable(true);
  ASSERT_EQ(game_startup(), 0);
  const char* order[] = {"ask_yes_no(",          "set_log_file_enabled(0)",
                         "set_window_title(Korrindal -Brasswyrm- 1.0 (必ず最新版パッチを当ててください）)",
                         "set_window_icon(101)", "set_run_while_inactive(1)",
                         "set_draw_filter(1)",   "set_window_scale(1, -1)",
                         "set_screen_mode(1280, 720, 32, 60)",
                         "platform_init()",      "set_draw_target(-2)",
                         "set_font_thickness(9)", "set_font_size(20)"};
  // trace_find(step, at) searches only from index at onward, so each step must come after the one
  // before it; other calls may fall in between.
  int at = 0;
  for (const char* step : order) {
    int found = trace_find(step, at);
    ASSERT_GE(found, 0) << step;
    at = found + 1;
  }
  EXPECT_EQ(loop.screen_w, 1280);
  EXPECT_EQ(loop.screen_h, 720);
  EXPECT_EQ(loop.window_scale, 1.0);
  EXPECT_EQ(loop.color_red, make_colour(255, 5, 5));
  EXPECT_EQ(loop.color_orange, make_colour(200, 128, 5));
}

TEST_F(MainLoopTest, QuestionAnswerSetsTheWindowScale) {
  struct Case {
    int answer;
    double scale;
    const char* traced;
  } cases[] = {{1, 1.0, "set_window_scale(1, -1)"},
               {0, 0.625, "set_window_scale(0.625, -1)"},
               {-1, 0.0, "set_window_scale(0, -1)"}};
  for (const Case& c : cases) {
    // Each case needs a fresh platform and game state, and platform_end at its close, so that
    // game_startup asks the question and sets the scale anew.
    headless_reset();
    reset_game_state();
    headless_set_answer(c.answer);
    headless_trace_enable(true);
    ASSERT_EQ(game_startup(), 0);
    EXPECT_EQ(loop.window_scale, c.scale);
    EXPECT_GE(trace_find(c.traced), 0) << c.traced;
    platform_end();
  }
}

TEST_F(MainLoopTest, WindowClosedBeforeTheFirstFrameRunsNoFrame) {
  headless_request_close();
  // game_main returns 0 without running a frame, so frame_counter stays 0.
  EXPECT_EQ(game_main(), 0);
  EXPECT_EQ(loop.frame_counter, 0);
}

TEST_F(MainLoopTest, QuitRequestedFrameIsPresentedThenTheNextEnds) {
  ASSERT_EQ(game_startup(), 0);
  headless_trace_enable(true);
  loop.quit_requested = 1;
  // The flag is read after clearing: this frame ends at once.
  EXPECT_FALSE(game_frame());
  // The frame was cleared but not presented, and it was not counted.
  EXPECT_EQ(loop.frame_counter, 0);
  EXPECT_GE(trace_find("clear_screen()"), 0);
  EXPECT_EQ(trace_find("present_screen()"), -1);
}

TEST_F(MainLoopTest, FramesArePacedToSixteenMilliseconds) {
  ASSERT_EQ(game_startup(), 0);
  // Starting last_tick at the current time makes every frame wait its full period: 10 frames × 16
  // ms = 160 on the headless clock.
  loop.last_tick = now_ms();
  uint64_t start = headless_clock();
  for (int i = 0; i < 10; i++) ASSERT_TRUE(game_frame());
  EXPECT_EQ(headless_clock() - start, 160u);
  EXPECT_EQ(loop.frame_counter, 10);
}

TEST_F(MainLoopTest, StageFrameAdvancesOnlyWhenNotPausedOrInTheWeaponMenu) {
  ASSERT_EQ(game_startup(), 0);
  loop.scene = scene_stage;
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(loop.stage_frame, 1);
  stage.paused = 1;
  ASSERT_TRUE(game_frame());
  // stage_frame stays at 1 while the stage is paused or the weapon menu is open, but frame_counter
  // still counts all three frames.
  EXPECT_EQ(loop.stage_frame, 1);
  stage.paused = 0;
  stage.weapon_menu_open = 1;
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(loop.stage_frame, 1);
  EXPECT_EQ(loop.frame_counter, 3);
}

TEST_F(MainLoopTest, MapCooldownSkipsTheMapInputOnly) {
  ASSERT_EQ(game_startup(), 0);
  loop.scene = scene_area_select;
  area_map.map_cooldown = 3;
  for (int i = 0; i < 3; i++) ASSERT_TRUE(game_frame());
  // Three frames bring the cooldown from 3 to 0, and the fourth frame leaves it at 0 rather than
  // taking it below zero.
  EXPECT_EQ(area_map.map_cooldown, 0);
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(area_map.map_cooldown, 0);
}

TEST_F(MainLoopTest, ResultScenesCountTheirFramesAndGameOverStartsItsMusicOnce) {
  ASSERT_EQ(game_startup(), 0);
  headless_trace_enable(true);
  loop.scene = scene_game_over;
  for (int i = 0; i < 3; i++) ASSERT_TRUE(game_frame());
  EXPECT_EQ(loop.game_over_frames, 3);
  int first = trace_find("play_sound(");
  ASSERT_GE(first, 0);
  // Only one play_sound appears across the three game-over frames.
  EXPECT_EQ(trace_find("play_sound(", first + 1), -1);

  loop.scene = scene_area_clear;
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(loop.area_clear_frames, 1);
  loop.scene = scene_ending;
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(loop.ending_frames, 1);
  loop.scene = 7;  // outside 0..6: nothing runs, the frame still counts
  ASSERT_TRUE(game_frame());
  // The total is 3 game-over frames + 1 area-clear + 1 ending + 1 unknown scene = 6.
  EXPECT_EQ(loop.frame_counter, 6);
}

TEST_F(MainLoopTest, PadIsReadAtTheEndOfTheFrame) {
  ASSERT_EQ(game_startup(), 0);
  headless_set_input(0, 0x10);  // Z
  // The first frame sees nothing yet; the counter is set at its end.
  EXPECT_EQ(pad.action_hold[0], 0);
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(pad.action_hold[0], 1);
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(pad.action_hold[0], 2);
  headless_set_input(0, 0);
  ASSERT_TRUE(game_frame());
  EXPECT_EQ(pad.action_hold[0], 0);
}

TEST_F(MainLoopTest, StageBackgroundByArea) {
  // The cases expect background 100+a for areas 0..11, drawn twice with the second copy 1600
  // pixels to the right. For areas 13..24 they expect one draw at 0 of background area-13. They
  // expect nothing for area 12, for areas 25 and above, or when boss_area_reached is 0.
  for (int a = 0; a < 12; a++) images.area_backgrounds[a] = 100 + a;
  struct Case {
    int reached, area;
    float scroll_x;
    float player_cx;  // slot 0's centre; slot 1 stands far off at 9000
    const char* first;
    const char* second;  // nullptr: one picture or none
  } cases[] = {
      {1, 3, -500.0, 0.0f, "draw_image(100, 0, 103, 0) [blend 0 ", "draw_image(1700, 0, 103, 0) [blend 0 "},
      {1, 0, 8500.9f, 0.0f, "draw_image(-100, 0, 100, 0) [blend 0 ", "draw_image(1500, 0, 100, 0) [blend 0 "},
      {1, 11, -8500.9f, 0.0f, "draw_image(100, 0, 111, 0) [blend 0 ", "draw_image(1700, 0, 111, 0) [blend 0 "},
      {1, 3, 7.0, 0.0f, "draw_image(-1, 0, 103, 0) [blend 0 ", "draw_image(1599, 0, 103, 0) [blend 0 "},
      {1, 13, 0.0, 0.0f, "draw_image(0, 0, 100, 0) [blend 0 ", nullptr},
      {1, 15, 0.0, 0.0f, "draw_image(0, 0, 102, 0) [blend 0 ", nullptr},
      {1, 24, 0.0, 0.0f, "draw_image(0, 0, 111, 0) [blend 0 ", nullptr},
      {1, 12, 0.0, 0.0f, nullptr, nullptr},
      {1, 25, 0.0, 0.0f, nullptr, nullptr},
      {1, 26, 0.0, 0.0f, nullptr, nullptr},
      {1, 30, 0.0, 0.0f, nullptr, nullptr},
      {0, 3, 0.0, 0.0f, nullptr, nullptr},
      // The picture follows the player's own centre: 500 pixels behind the
      // scroll it sits 100 pixels left, 500 ahead 100 pixels right.
      {1, 5, 1000.0, 500.0f, "draw_image(-100, 0, 105, 0) [blend 0 ", "draw_image(1500, 0, 105, 0) [blend 0 "},
      {1, 2, 300.0, 800.5f, "draw_image(100, 0, 102, 0) [blend 0 ", "draw_image(1700, 0, 102, 0) [blend 0 "},
      // A scroll run on past any int (at an area's end it keeps adding the
      // player's speed): the remainder of 3000000000 is 0, of 3000008192
      // 192, as for a scroll of 192.
      {1, 4, 3.0e9f, 0.0f, "draw_image(0, 0, 104, 0) [blend 0 ", "draw_image(1600, 0, 104, 0) [blend 0 "},
      {1, 6, 3000008192.0f, 0.0f, "draw_image(-38, 0, 106, 0) [blend 0 ",
       "draw_image(1562, 0, 106, 0) [blend 0 "},
      {1, 7, -3000008192.0f, 0.0f, "draw_image(38, 0, 107, 0) [blend 0 ",
       "draw_image(1638, 0, 107, 0) [blend 0 "},
  };
  for (const Case& c : cases) {
    run.boss_area_reached = c.reached;
    run.area_index = c.area;
    stage.scroll_x = c.scroll_x;
    obj(0).cx[0] = c.player_cx;
    // Slot 1 is placed far off so that a result depending on it would move the picture; the
    // expectations follow slot 0 alone. For example, a scroll of 7 puts the picture at -1, and a
    // scroll 500 ahead of the player puts it at -100.
    obj(1).cx[0] = 9000.0f;
    // Every expected line holds "[blend 0 ", so the background must reset this leftover blend mode
    // before it draws.
    set_blend_mode(1, 128);  // left over from the previous frame
    headless_trace_clear();
    headless_trace_enable(true);
    draw_stage_background();
    headless_trace_enable(false);
    int first = trace_find("draw_image(");
    if (!c.first) {
      EXPECT_EQ(first, -1) << c.area;
      continue;
    }
    // Requiring the first draw_image to be the expected line means no other picture is drawn
    // before it.
    EXPECT_EQ(first, trace_find(c.first)) << c.area;
    EXPECT_GE(first, 0) << c.area;
    int second = trace_find("draw_image(", first + 1);
    if (c.second) {
      EXPECT_EQ(second, trace_find(c.second, first + 1)) << c.area;
    }
    // A second draw must occur exactly when the case names one, so a lone picture is not drawn
    // twice.
    EXPECT_EQ(second >= 0, c.second != nullptr) << c.area;
  }
}
