// The pause and weapon menus: cursor moves, confirmations, the exits to the
// map, the title and quitting, resuming with its music, and the weapon grid.
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "shell/area_map.h"
#include "shell/pad_input.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "stage/area_setup.h"
#include "stage/menus.h"
#include "stage/player.h"
#include "run_reset_support.h"
#include "stage_support.h"

namespace {

class MenusTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    fake_sound_handles(100, 200);
    loop.scene = scene_stage;
    stage.paused = 1;
    player.paused_bgm = 6;
    headless_trace_enable(true);
  }

  // One frame of the pause menu with these counters.
  static void pause_frame(int up, int down, int back, int decide, int pause) {
    pad.pad_hold[pad_up] = up;
    pad.pad_hold[pad_down] = down;
    pad.action_hold[2] = back;
    pad.action_hold[1] = decide;
    pad.action_hold[8] = pause;
    update_pause_menu();
  }

  static int sounds_played(int handle, int mode, int from_top) {
    std::string call = "play_sound(" + std::to_string(handle) + ", " + std::to_string(mode) + ", " +
                       std::to_string(from_top) + ")";
    int n = 0;
    for (const std::string& line : headless_trace())
      if (line == call) n++;
    return n;
  }
};

TEST_F(MenusTest, PauseCursorMovesWithoutWrapping) {
  struct Row {
    int start, confirm, up, down, decide, end, sound;
  } rows[] = {{0, 0, 0, 1, 0, 1, 1}, {3, 0, 0, 1, 0, 3, 0}, {0, 0, 1, 0, 0, 0, 0},
              {2, 0, 1, 0, 0, 1, 1}, {2, 0, 1, 2, 0, 2, 0}, {1, 0, 0, 1, 2, 1, 0},
              {1, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 1},
              // Only a fresh press moves: up or down held on stays put.
              {2, 0, 2, 0, 0, 2, 0}, {1, 0, 0, 2, 0, 1, 0}, {1, 1, 1, 0, 0, 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start * 100 + r.up * 10 + r.down);
    headless_trace_clear();
    menus = MenuState{};
    menus.pause_cursor = r.start;
    menus.confirm_map = r.confirm;
    pause_frame(r.up, r.down, 0, r.decide, 0);
    EXPECT_EQ(menus.pause_cursor, r.end);
    EXPECT_EQ(sounds_played(109, 1, 1), r.sound);
  }
}

TEST_F(MenusTest, ConfirmationsOpenCloseAndBackKeepsTheCursor) {
  menus.pause_cursor = 3;
  pause_frame(0, 0, 0, 1, 0);
  EXPECT_EQ(menus.confirm_quit, 1);
  EXPECT_EQ(menus.pause_cursor, 0);
  pause_frame(0, 1, 0, 0, 0);
  EXPECT_EQ(menus.pause_cursor, 1);
  // The pause action does nothing inside a confirmation.
  pause_frame(0, 0, 0, 0, 1);
  EXPECT_EQ(stage.paused, 1);
  // Back closes it with the decide sound; the cursor stays on the answer row.
  headless_trace_clear();
  pause_frame(0, 0, 1, 1, 0);
  EXPECT_EQ(menus.confirm_quit, 0);
  EXPECT_EQ(menus.pause_cursor, 1);
  EXPECT_EQ(sounds_played(102, 1, 1), 1);
  // Back in the list does nothing, silently; decide opens the map
  // confirmation, declining closes it.
  headless_trace_clear();
  pause_frame(0, 0, 1, 0, 0);
  EXPECT_EQ(menus.pause_cursor, 1);
  EXPECT_EQ(trace_find("play_sound("), -1);
  pause_frame(0, 0, 0, 1, 0);
  EXPECT_EQ(menus.confirm_map, 1);
  headless_trace_clear();
  pause_frame(0, 0, 0, 1, 0);
  EXPECT_EQ(menus.confirm_map, 0);
  EXPECT_EQ(sounds_played(102, 1, 1), 1);
  EXPECT_EQ(stage.paused, 1);
}

TEST_F(MenusTest, ExitsToTheMapAndTheTitle) {
  struct Row {
    int confirm;  // 1 map, 2 title
    int area, area_after, all_cleared, scene, music;
  } rows[] = {{1, 5, 5, 0, scene_area_select, 25}, {1, 20, 7, 1, scene_area_select, 20},
              {1, 26, 13, 0, scene_area_select, 25}, {2, 16, 3, 0, scene_title, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.area);
    headless_trace_clear();
    loop.scene = scene_stage;
    stage.paused = 1;
    run.area_index = r.area;
    run.carry_over = 1;
    play.talk_page = 3;
    area_map.map_page = 2;
    for (int a = 0; a < 8; a++) save_data.area_cleared[0][a] = r.all_cleared;
    menus = MenuState{};
    menus.confirm_map = r.confirm == 1;
    menus.confirm_title = r.confirm == 2;
    menus.pause_cursor = 1;
    title.title_state = title_slot_choice;  // where the title was left for this run
    leave_run_unreset();
    std::remove(save_file_path());
    // The pause action pressed in the same frame must not start the stage music.
    pause_frame(0, 0, 0, 1, 1);
    expect_run_reset(r.all_cleared, 3);
    // The exit sounds once, leaves the cursor on the first item for the next
    // pause and saves the game.
    EXPECT_EQ(sounds_played(102, 1, 1), 1);
    EXPECT_EQ(menus.pause_cursor, 0);
    FILE* saved = fopen(save_file_path(), "rb");
    EXPECT_NE(saved, nullptr);
    if (saved) fclose(saved);
    EXPECT_EQ(loop.scene, r.scene);
    EXPECT_EQ(run.area_index, r.area_after);
    EXPECT_EQ(stage.paused, 0);
    EXPECT_EQ(run.carry_over, 0);
    EXPECT_EQ(play.talk_page, 0);
    EXPECT_EQ(area_map.map_page, 0);
    EXPECT_EQ(menus.confirm_map + menus.confirm_title, 0);
    EXPECT_EQ(sounds_played(200 + r.music, 3, 1), 1);
    EXPECT_EQ(sounds_played(206, 3, 0), 0);
    EXPECT_EQ(sounds_played(114, 1, 1), 0);
    // The title opens at its press-button screen; the map leaves it alone.
    EXPECT_EQ(title.title_state, r.scene == scene_title ? title_press_button : title_slot_choice);
    // Every music stops before the new piece starts.
    for (int n = 0; n < 32; n++) {
      int stop = trace_find("stop_sound(" + std::to_string(200 + n) + ")");
      EXPECT_GE(stop, 0) << n;
      EXPECT_GT(trace_find("play_sound(" + std::to_string(200 + r.music)), stop) << n;
    }
  }
}

TEST_F(MenusTest, QuitAsksTheLoopToEndWithoutSaving) {
  menus.confirm_quit = 1;
  menus.pause_cursor = 1;
  uint64_t before = headless_clock();
  pause_frame(0, 0, 0, 1, 0);
  EXPECT_EQ(loop.quit_requested, 1);
  EXPECT_EQ(sounds_played(102, 1, 1), 1);
  EXPECT_EQ(headless_clock() - before, 30u);
  FILE* f = fopen(save_file_path(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
}

TEST_F(MenusTest, ResumingPlaysTheMusicOfThePlace) {
  struct Row {
    int area, reached, area_bgm, music;
  } rows[] = {{16, 1, 6, 17}, {3, 0, 6, 22}, {3, 1, 6, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.area * 10 + r.reached);
    headless_trace_clear();
    stage.paused = 1;
    menus.pause_cursor = 0;
    run.area_index = r.area;
    run.boss_area_reached = r.reached;
    area.area_bgm = r.area_bgm;
    player.paused_bgm = 26;
    pause_frame(0, 0, 0, 1, 0);
    EXPECT_EQ(stage.paused, 0);
    EXPECT_EQ(sounds_played(200 + r.music, 3, 0), 1);
    EXPECT_EQ(sounds_played(114, 1, 1), 1);
  }
  // The pause action from the list resumes the remembered music (music 0
  // too), or none when nothing was playing at the pause.
  for (int remembered : {26, 0, -1}) {
    SCOPED_TRACE(remembered);
    headless_trace_clear();
    stage.paused = 1;
    player.paused_bgm = remembered;
    pause_frame(0, 0, 0, 0, 1);
    EXPECT_EQ(stage.paused, 0);
    int music_calls = 0;
    for (const std::string& line : headless_trace())
      if (line.rfind("play_sound(", 0) == 0 && line.find(", 3, 0)") != std::string::npos) music_calls++;
    EXPECT_EQ(music_calls, remembered >= 0 ? 1 : 0);
    if (remembered >= 0) {
      EXPECT_EQ(sounds_played(200 + remembered, 3, 0), 1);
    }
    EXPECT_EQ(sounds_played(114, 1, 1), 1);
  }
}

// The press of the pause key that opened the menu is still held on the
// frames after: only a new press resumes, so holding it keeps the menu open
// and silent.
TEST_F(MenusTest, HoldingThePauseKeyKeepsTheMenuOpen) {
  for (int held : {2, 3, 31}) {
    SCOPED_TRACE(held);
    headless_trace_clear();
    pause_frame(0, 0, 0, 0, held);
    EXPECT_EQ(stage.paused, 1);
    EXPECT_EQ(trace_find("play_sound("), -1);
  }
}

TEST_F(MenusTest, WeaponGridMovesAndClosesOnlyOnAnAvailableCell) {
  stage.paused = 0;
  stage.weapon_menu_open = 1;
  struct Row {
    int start, up, down, left, right, end;
    int cursor_sounds;  // one per row or column moved
  } moves[] = {{4, 1, 0, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 0}, {6, 0, 1, 0, 0, 6, 0},
               {2, 0, 0, 0, 1, 2, 0}, {8, 0, 1, 0, 1, 8, 0}, {4, 0, 1, 0, 1, 8, 2},
               {4, 1, 1, 1, 1, 0, 2}, {4, 0, 0, 1, 0, 3, 1},
               // Each edge of the grid from both sides: the middle row's first
               // and last cells move up and down, the outer columns stop.
               {3, 1, 0, 0, 0, 0, 1}, {5, 1, 0, 0, 0, 2, 1}, {2, 1, 0, 0, 0, 2, 0},
               {3, 0, 1, 0, 0, 6, 1}, {5, 0, 1, 0, 0, 8, 1}, {6, 0, 1, 0, 0, 6, 0},
               {3, 0, 0, 1, 0, 3, 0}, {1, 0, 0, 1, 0, 0, 1}, {5, 0, 0, 1, 0, 4, 1},
               {3, 0, 0, 0, 1, 4, 1}, {5, 0, 0, 0, 1, 5, 0}, {7, 0, 0, 0, 1, 8, 1},
               // Only a fresh press moves.
               {4, 2, 0, 0, 0, 4, 0}, {4, 0, 2, 0, 0, 4, 0}, {4, 0, 0, 2, 0, 4, 0},
               {4, 0, 0, 0, 2, 4, 0}};
  for (const Row& m : moves) {
    SCOPED_TRACE(m.start * 10 + m.end);
    headless_trace_clear();
    player.weapon_cursor = m.start;
    player.weapon = 0;
    pad.pad_hold[pad_up] = m.up;
    pad.pad_hold[pad_down] = m.down;
    pad.pad_hold[pad_left] = m.left;
    pad.pad_hold[pad_right] = m.right;
    update_weapon_menu();
    EXPECT_EQ(player.weapon_cursor, m.end);
    EXPECT_EQ(player.weapon, m.start == m.end ? 0 : weapon_cells[m.end]);
    EXPECT_EQ(sounds_played(109, 1, 1), m.cursor_sounds);
  }
  for (int& h : pad.pad_hold) h = 0;
  // A locked cell: two refusals for two actions, the menu stays open with the
  // locked weapon current.
  headless_trace_clear();
  player.weapon_cursor = 5;
  player.weapon = 5;
  pad.action_hold[0] = 1;
  pad.action_hold[1] = 1;
  update_weapon_menu();
  EXPECT_EQ(stage.weapon_menu_open, 1);
  EXPECT_EQ(sounds_played(103, 1, 1), 1);
  EXPECT_EQ(sounds_played(118, 1, 1), 1);
  // Cell 5 needs area 4.
  save_data.area_cleared[0][4] = 1;
  pad.action_hold[0] = 0;
  update_weapon_menu();
  EXPECT_EQ(stage.weapon_menu_open, 0);
  EXPECT_EQ(sounds_played(102, 1, 1), 1);
}

TEST_F(MenusTest, EachOfTheFourActionsDecidesOrIsRefused) {
  stage.paused = 0;
  save_data.area_cleared[0][0] = 1;  // cell 0 open, cell 1 locked
  for (int action = 0; action <= 3; action++) {
    for (int cell : {0, 1}) {
      SCOPED_TRACE(action * 10 + cell);
      headless_trace_clear();
      stage.weapon_menu_open = 1;
      player.weapon_cursor = cell;
      for (int& h : pad.action_hold) h = 0;
      pad.action_hold[action] = 1;
      update_weapon_menu();
      EXPECT_EQ(stage.weapon_menu_open, cell == 0 ? 0 : 1);
      EXPECT_EQ(sounds_played(102, 1, 1), cell == 0 ? 1 : 0);
      EXPECT_EQ(sounds_played(118, 1, 1), cell == 1 && action == 1 ? 1 : 0);
      EXPECT_EQ(sounds_played(103, 1, 1), cell == 1 && action != 1 ? 1 : 0);
    }
  }
  // A held action decides nothing.
  headless_trace_clear();
  stage.weapon_menu_open = 1;
  player.weapon_cursor = 0;
  for (int& h : pad.action_hold) h = 2;
  update_weapon_menu();
  EXPECT_EQ(stage.weapon_menu_open, 1);
  EXPECT_EQ(trace_find("play_sound("), -1);
}


// Items 1 to 3 each open their own confirmation with the decide sound, on
// the answer that declines; the pause action from the list resumes with the
// cursor back on the first item for the next pause.
TEST_F(MenusTest, EachItemOpensItsConfirmationAndThePauseActionResetsTheCursor) {
  for (int item = 1; item <= 3; item++) {
    SCOPED_TRACE(item);
    headless_trace_clear();
    menus = MenuState{};
    menus.pause_cursor = item;
    pause_frame(0, 0, 0, 1, 0);
    EXPECT_EQ(menus.confirm_map, item == 1 ? 1 : 0);
    EXPECT_EQ(menus.confirm_title, item == 2 ? 1 : 0);
    EXPECT_EQ(menus.confirm_quit, item == 3 ? 1 : 0);
    EXPECT_EQ(menus.pause_cursor, 0);
    EXPECT_EQ(sounds_played(102, 1, 1), 1);
    EXPECT_EQ(stage.paused, 1);
  }
  menus = MenuState{};
  menus.pause_cursor = 2;
  pause_frame(0, 0, 0, 0, 1);
  EXPECT_EQ(stage.paused, 0);
  EXPECT_EQ(menus.pause_cursor, 0);
}

// Each cell of the weapon grid opens with the area of its own weapon: cells 0
// to 3 with areas 0 to 3, cells 5 to 8 with areas 4 to 7, the centre with
// none. Every other area cleared does not open it.
TEST_F(MenusTest, EachWeaponCellNeedsItsOwnArea) {
  stage.paused = 0;
  for (int cell = 0; cell < 9; cell++) {
    const int area = cell < 4 ? cell : cell - 1;
    for (bool own : {false, true}) {
      SCOPED_TRACE(testing::Message() << "cell " << cell << (own ? " own area" : " others"));
      for (int a = 0; a < 8; a++) save_data.area_cleared[0][a] = (a == area) == own ? 1 : 0;
      stage.weapon_menu_open = 1;
      player.weapon_cursor = cell;
      pad.action_hold[3] = 1;
      update_weapon_menu();
      pad.action_hold[3] = 0;
      EXPECT_EQ(stage.weapon_menu_open, own || cell == 4 ? 0 : 1);
    }
  }
}

}  // namespace
