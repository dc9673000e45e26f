#include <gtest/gtest.h>

#include <cstring>

#include "platform/window.h"

#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/title.h"
#include "run_reset_support.h"
#include "test_support.h"

using RunStateTest = GameTest;

TEST_F(RunStateTest, ResetSetsTheUnlockTierFromTheClearedAreas) {
  struct Case {
    const char* cleared;  // areas 0..11, '1' cleared
    int tier;
    int cursor;  // map_cursor after the reset (starting from 3)
  } cases[] = {
      {"000000000000", 0, 3},
      {"111111101111", 0, 3},  // area 7 missing: no tier at all
      {"111111110000", 1, 3},
      {"111111110100", 1, 3},  // 9 without 8: the run stops at 8
      {"111111111100", 3, 14},
      {"111111111111", 5, 14},
  };
  for (const Case& c : cases) {
    reset_game_state();
    run.save_slot = 1;
    run.map_cursor = 3;
    for (int a = 0; a < 12; a++) save_data.area_cleared[1][a] = c.cleared[a] - '0';
    reset_run_state();
    EXPECT_EQ(run.unlock_tier, c.tier) << c.cleared;
    EXPECT_EQ(run.map_cursor, c.cursor) << c.cleared;
  }
}

TEST_F(RunStateTest, ResetClearsTheRunAndPlacesTheMapNodes) {
  run.carry_over = 1;
  run.checkpoint = 4;
  run.pick_time = 77;
  run.area_picked = 1;
  run.refight_cleared[27] = 1;
  run.refight_cleared[34] = 1;
  run.refight_cleared[5] = 1;
  loop.screen_w = 1280;
  loop.screen_h = 720;
  leave_run_unreset();
  headless_trace_enable(true);
  reset_run_state();
  expect_run_reset(0, 3);
  EXPECT_EQ(run.carry_over, 0);
  EXPECT_EQ(run.checkpoint, 0);
  EXPECT_EQ(run.pick_time, 0);
  EXPECT_EQ(run.area_picked, 0);
  EXPECT_EQ(run.refight_cleared[27], 0);
  EXPECT_EQ(run.refight_cleared[34], 0);
  EXPECT_EQ(run.refight_cleared[5], 1);
  // Every node where its frame is drawn; node 12 has no place.
  const double xs[15] = {68, 318, 818, 1068, 68, 318, 818, 1068, 68, 1068, 68, 1068, 0, 568, 568};
  const double ys[15] = {24, 24, 24, 24, 552, 552, 552, 552, 196.8, 196.8, 379.2, 379.2, 0, 24, 552};
  for (int n = 0; n < 15; n++) {
    EXPECT_DOUBLE_EQ(run.map_nodes[n].x, xs[n]) << "node " << n;
    EXPECT_DOUBLE_EQ(run.map_nodes[n].y, ys[n]) << "node " << n;
  }
}

TEST_F(RunStateTest, PickedAreaStartsOnThe251stFrameEvenWhenPickedOnFrameZero) {
  loop.scene = scene_area_select;
  area_map.map_page = 0;
  run.map_cursor = 2;
  save_data.slots[0].skill_levels[8] = 3;
  timers.map_frame = 0;
  run.pick_time = 0;  // picked on the map's very first frame
  run.area_picked = 1;
  memset(area_map.text_buffer, 'x', sizeof area_map.text_buffer);  // the boss data typed
  for (int& p : area_map.typewriter_pos) p = 40;
  for (int f = 1; f <= 250; f++) {
    update_area_select_timers();
    ASSERT_EQ(loop.scene, scene_area_select) << f;
  }
  update_area_select_timers();
  EXPECT_EQ(loop.scene, scene_stage);
  EXPECT_EQ(run.area_index, 2);
  EXPECT_EQ(run.lives, 5);
  EXPECT_EQ(run.area_picked, 0);
  // The map's text starts over, to be typed afresh when the map is back.
  EXPECT_EQ(area_map.text_buffer[0][0], ' ');
  EXPECT_EQ(area_map.text_buffer[2][255], ' ');
  EXPECT_EQ(area_map.typewriter_pos[1], 0);
}

TEST_F(RunStateTest, NodeFourteenStartsTheTierArea) {
  for (int tier : {0, 3}) {
    reset_game_state();
    loop.scene = scene_area_select;
    run.map_cursor = 14;
    run.unlock_tier = tier;
    run.area_index = 6;
    run.area_picked = 1;
    timers.map_frame = 300;
    run.pick_time = 49;
    update_area_select_timers();
    EXPECT_EQ(loop.scene, scene_stage);
    EXPECT_EQ(run.area_index, tier ? 10 : 6);
    EXPECT_EQ(run.lives, 2);
  }
}

// The new game's intro ends on the map with the early areas' music (25, from
// the top and looping) and the map's text to be typed afresh.
TEST_F(RunStateTest, NewGameIntroCountsDownToTheMap) {
  fake_sound_handles(100, 200);
  area_map.map_page = 2;
  timers.new_game_intro = 2;
  memset(area_map.text_buffer, 'x', sizeof area_map.text_buffer);  // the character's data typed
  for (int& p : area_map.typewriter_pos) p = 12;
  headless_trace_enable(true);
  update_area_select_timers();
  EXPECT_EQ(area_map.map_page, 2);
  EXPECT_EQ(trace_find("play_sound("), -1);
  EXPECT_EQ(area_map.text_buffer[1][0], 'x');
  update_area_select_timers();
  EXPECT_EQ(area_map.map_page, 0);
  EXPECT_EQ(timers.character_page_frames, 2);
  EXPECT_EQ(trace_count("play_sound("), 1);
  EXPECT_GE(trace_find("play_sound(225, 3, 1)"), 0);
  EXPECT_EQ(area_map.text_buffer[0][0], ' ');
  EXPECT_EQ(area_map.text_buffer[1][0], ' ');
  EXPECT_EQ(area_map.typewriter_pos[2], 0);
}

// The opening gives way to the press-button screen and the title music
// (music 2, from the top and looping, after every music is stopped).
TEST_F(RunStateTest, OpeningEndsAt5933AndAnIdleTitleReturnsToTheLogo) {
  fake_sound_handles(100, 200);
  headless_trace_enable(true);
  loop.scene = scene_title;
  title.title_state = title_opening;
  timers.opening_frame = 5932;
  update_title_timers();
  EXPECT_EQ(title.title_state, title_opening);
  EXPECT_EQ(trace_find("play_sound("), -1);
  update_title_timers();
  EXPECT_EQ(title.title_state, title_press_button);
  EXPECT_EQ(trace_count("play_sound("), 1);
  EXPECT_GT(trace_find("play_sound(202, 3, 1)"), trace_find("stop_sound(202)"));
  EXPECT_GE(trace_find("stop_sound(202)"), 0);
  headless_trace_enable(false);
  EXPECT_EQ(timers.menu_cursor, 1);
  EXPECT_EQ(timers.opening_frame, 5934);

  timers.title_idle_frames = 0;
  for (int f = 0; f < 3000; f++) {
    update_title_timers();
    ASSERT_EQ(loop.scene, scene_title) << f;
  }
  EXPECT_EQ(timers.title_idle_frames, 3000);
  update_title_timers();
  EXPECT_EQ(loop.scene, scene_logo);
  EXPECT_EQ(title.title_state, title_opening);
  EXPECT_EQ(timers.title_idle_frames, 1);
  EXPECT_EQ(timers.opening_frame, 0);
}

// The run reset (at start-up, and whenever a stage is left) sends the
// press-button screen back to its first frame: the light through the title
// mask is 15 pixels wide on that frame and 15 more on each frame after, and
// the logo comes back only when 3000 frames of the screen have been shown.
TEST_F(RunStateTest, AfterARunResetThePressButtonScreenStartsFromItsFirstFrame) {
  for (bool idled_in_the_menu : {false, true}) {
    SCOPED_TRACE(idled_in_the_menu ? "reset after a wait in the main menu" : "start-up");
    headless_reset();
    reset_game_state();
    ASSERT_EQ(game_startup(), 0);
    if (idled_in_the_menu) {
      timers.title_idle_frames = 640;  // counted in the main menu before a slot was started
      reset_run_state();
    }
    loop.scene = scene_title;
    title.title_state = title_press_button;
    headless_trace_enable(true);
    for (const char* light : {"draw_image_stretched(625, 335, 655, 365, ", "draw_image_stretched(610, 320, 670, 380, "}) {
      headless_trace_clear();
      ASSERT_TRUE(game_frame());
      EXPECT_GE(trace_find(light), 0) << light;
    }
    headless_trace_enable(false);
    int frames = 2;
    while (loop.scene == scene_title && frames < 4000) {
      ASSERT_TRUE(game_frame());
      frames++;
    }
    EXPECT_EQ(frames, 3001) << "the frame that returns to the logo";
    EXPECT_EQ(loop.scene, scene_logo);
    platform_end();
  }
}

// The opening played to its end stops its own music and starts the title's
// (2, looping from the top); the idle return to the logo stops it again.
TEST_F(RunStateTest, TheOpeningsEndStartsTheTitleMusicAndTheIdleReturnStopsIt) {
  fake_sound_handles(100, 200);
  loop.scene = scene_title;
  title.title_state = title_opening;
  timers.opening_frame = 5933;
  headless_trace_enable(true);
  update_title_timers();
  const int stop = trace_find("stop_sound(200)");
  EXPECT_GE(stop, 0);
  EXPECT_GT(trace_find("play_sound(202, 3, 1)"), stop);

  headless_trace_clear();
  timers.title_idle_frames = 3000;
  update_title_timers();
  EXPECT_EQ(loop.scene, scene_logo);
  EXPECT_GE(trace_find("stop_sound(202)"), 0);
  EXPECT_EQ(trace_find("play_sound("), -1);
}

TEST_F(RunStateTest, KeyConfigurationCursorWraps) {
  title.title_state = title_key_config;
  timers.menu_cursor = -1;
  update_title_timers();
  EXPECT_EQ(timers.menu_cursor, 10);
  timers.menu_cursor = 11;
  update_title_timers();
  EXPECT_EQ(timers.menu_cursor, 0);
}

TEST_F(RunStateTest, ContinuingASlotPlaysTheMapMusicAndReseedsTheMeter) {
  fake_sound_handles(100, 200);
  run.save_slot = 2;
  save_data.slots[2].character = 1;
  // Left last from the character page: back to the title, then continued.
  area_map.map_page = map_page_character;
  headless_trace_enable(true);
  enter_area_select();
  EXPECT_EQ(loop.scene, scene_area_select);
  EXPECT_EQ(area_map.map_page, 0);
  EXPECT_GE(trace_find("set_run_while_inactive(0)"), 0);
  // The title music stops and the map's loops from the top: 25 until areas 0
  // to 7 are all cleared, then 20.
  EXPECT_EQ(map_music(), 25);
  EXPECT_GE(trace_find("stop_sound(202)"), 0);
  EXPECT_GT(trace_find("play_sound(225, 3, 1)"), trace_find("stop_sound(202)"));
  for (int a = 0; a < 8; a++) save_data.area_cleared[2][a] = 1;
  EXPECT_EQ(map_music(), 20);
  headless_trace_clear();
  enter_area_select();
  EXPECT_GE(trace_find("stop_sound(202)"), 0);
  EXPECT_GT(trace_find("play_sound(220, 3, 1)"), trace_find("stop_sound(202)"));
}

namespace {

TEST_F(RunStateTest, TheSlotCharacterIsZeroOrOneFromAnySlotIndex) {
  save_data.slots[0].character = 1;
  save_data.slots[1].character = 7;
  save_data.slots[2].character = 1;
  struct Case {
    int slot, character;
  } cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 1}, {-1, 1}, {1000, 1}};
  for (const Case& c : cases) {
    run.save_slot = c.slot;
    EXPECT_EQ(slot_character(), c.character) << c.slot;
  }
  save_data.slots[0].character = -3;
  run.save_slot = 9;
  EXPECT_EQ(slot_character(), 0);
}

// What the stage takes of a shop skill: the slot's level, within 0..3 however
// the save file holds it, and 0 for a skill or slot outside the tables.
TEST_F(RunStateTest, SkillLevelsAreReadWithinZeroToThree) {
  SaveSlot& s = save_data.slots[2];
  s.skill_levels[0] = 2;
  s.skill_levels[5] = -4;
  s.skill_levels[11] = 3;
  s.skill_levels[7] = 4;
  s.skill_levels[13] = 1;
  save_data.slots[0].skill_levels[0] = 1;
  struct Case {
    int slot, skill, level;
  } cases[] = {{2, 0, 2},  {2, 11, 3}, {2, 5, 0},  {2, 7, 3}, {2, 13, 1},
               {2, -1, 0}, {2, 14, 0}, {0, 0, 1},  {3, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    run.save_slot = c.slot;
    EXPECT_EQ(skill_level(c.skill), c.level) << c.slot << " " << c.skill;
  }
}

}  // namespace
