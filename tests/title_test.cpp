/*
 * Tests update_title, the title's per-frame input handler, one call at a time through
 * TitleTest::step with chosen hold counters. Each test writes the title state, menu cursor and
 * save data directly, runs one or a few steps, then checks the resulting state, cursor, scene,
 * save file and the sound starts decoded from the headless trace. The tables give states as bare
 * numbers, and their case names tie them to screens: 0 opening, 1 press button, 2 main menu, 3
 * slot choice, 5 key configuration, 6 options, 7 sound test, 9 gallery. KeyConfigTest drives key
 * capture with raw input bits instead of hold counters.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/input.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "title_support.h"

namespace {

// Failure messages print a Dir as its number, so 0 is up and 3 is right.
enum Dir { up, down, left, right };

// A counter of 1 stands for the first frame of a press; counters above 1 are treated as holds,
// which move nothing outside the volume rows.
Holds one_press(Dir d) {
  Holds h;
  if (d == up) h.up = 1;
  if (d == down) h.down = 1;
  if (d == left) h.left = 1;
  if (d == right) h.right = 1;
  return h;
}

}  // namespace

// Each case gives a state, a starting cursor, one pressed direction, the expected cursor and
// whether the cursor sound (se 9) plays. In key configuration (5), up from 3 lands on 2, from 8 on
// 3 and from 0 wraps to 10. The sound test (7) and gallery (9) have their own layouts, checked
// point by point; 12 is the gallery's back cell. Left on options row 2, and any press in states 0
// and 1, leave the cursor as it is and play nothing.
TEST_F(TitleTest, CursorMovesAndWrapsOnEveryScreen) {
  struct Case {
    int state, cursor;
    Dir dir;
    int expect;
    bool sound;
  } cases[] = {
      {2, 0, up, 6, true},     {2, 6, down, 0, true},    {2, 3, up, 2, true},
      {3, 0, up, 2, true},     {3, 2, down, 0, true},    {3, 1, down, 2, true},
      {5, 0, up, 10, true},    {5, 10, up, 8, true},     {5, 8, up, 3, true},
      {5, 3, up, 2, true},     {5, 3, down, 8, true},    {5, 8, down, 10, true},
      {5, 10, down, 0, true},  {5, 2, down, 3, true},    {6, 0, up, 4, true},
      {6, 4, down, 0, true},   {6, 2, left, 2, false},   {7, 1, up, 22, true},
      {7, 22, down, 1, true},  {7, 23, down, 2, true},   {7, 4, up, 1, true},
      {7, 20, down, 23, true}, {7, 21, down, 0, true},   {7, 3, up, 0, true},
      {7, 2, up, 23, true},
      {7, 3, left, 5, true},   {7, 5, right, 3, true},   {7, 4, right, 5, true},
      {7, 4, left, 3, true},   {9, 12, up, 5, true},     {9, 0, up, 12, true},
      {9, 6, up, 12, true},    {9, 7, up, 6, true},      {9, 12, down, 0, true},
      {9, 5, down, 12, true},  {9, 11, down, 12, true},  {9, 3, right, 9, true},
      {9, 9, left, 3, true},   {9, 3, left, 3, true},    {9, 9, right, 9, true},
      {9, 12, left, 12, true}, {1, 1, up, 1, false},     {0, 1, down, 1, false},
  };
  // There is no reset between cases; only the state and cursor are written before each step.
  for (const Case& c : cases) {
    title.title_state = c.state;
    timers.menu_cursor = c.cursor;
    step(one_press(c.dir));
    EXPECT_EQ(timers.menu_cursor, c.expect) << "state " << c.state << " cursor " << c.cursor << " dir " << c.dir;
    // The trace is cleared at the start of each step, so only this case's sounds are decoded.
    EXPECT_EQ(joined(sound_events()), c.sound ? "se 9" : "") << "state " << c.state << " cursor " << c.cursor;
  }
}

// Rows 4 to 7 and 9 are never visited: down runs 0, 1, 2, 3, 8, 10 and wraps back to 0, and up
// walks the same rows in reverse.
TEST_F(TitleTest, KeyConfigurationCursorCyclesThroughItsRows) {
  title.title_state = title_key_config;
  timers.menu_cursor = 0;
  int downwards[6];
  for (int& v : downwards) {
    step(one_press(down));
    v = timers.menu_cursor;
  }
  EXPECT_EQ(std::vector<int>(downwards, downwards + 6), (std::vector<int>{1, 2, 3, 8, 10, 0}));
  int upwards[6];
  for (int& v : upwards) {
    step(one_press(up));
    v = timers.menu_cursor;
  }
  EXPECT_EQ(std::vector<int>(upwards, upwards + 6), (std::vector<int>{10, 8, 3, 2, 1, 0}));
}

// Counters of 2 and 25 are later frames of a held key, so on the main menu they neither move the
// cursor nor make a sound.
TEST_F(TitleTest, HeldKeysDoNotRepeatOutsideTheVolumeRows) {
  title.title_state = title_main_menu;
  timers.menu_cursor = 2;
  step(Holds{.down = 2});
  step(Holds{.down = 25});
  EXPECT_EQ(timers.menu_cursor, 2);
  EXPECT_TRUE(sound_events().empty());
}

// One update_title call can pass through several states: a state consumes its input and the next
// state still sees the remaining holds. For example, from press button (1) with a0 and a1 down,
// the menu opens and the decide picks the item under the cursor. With slot 1 used, that item is
// continue, so the slot choice opens in mode 1. Without a used slot it is new game, which gives
// mode 0.
TEST_F(TitleTest, InputsChainWithinOneFrame) {
  struct Case {
    const char* name;
    int state;
    bool slot_used;
    Holds holds;
    int expect_state, expect_cursor, expect_slot_mode;
  } cases[] = {
      // Opening the menu and deciding in one frame picks the item under the cursor.
      {"open + decide, used slot", 1, true, Holds{.a0 = 1, .a1 = 1}, 3, 0, 1},
      {"open + decide, no slot", 1, false, Holds{.a0 = 1, .a1 = 1}, 3, 0, 0},
      {"open + back", 1, false, Holds{.a1 = 1, .a2 = 1}, 1, 0, 0},
      {"skip + open", 0, false, Holds{.a0 = 1, .a1 = 1}, 2, 0, 0},
      {"skip + open, used slot", 0, true, Holds{.a2 = 1, .a3 = 1}, 2, 1, 0},
      {"skip alone", 0, true, Holds{.a3 = 1}, 1, 1, 0},
      {"down then decide", 2, true, Holds{.down = 1, .a1 = 1}, 3, 0, 1},
  };
  for (const Case& c : cases) {
    // Clears the title state so that no slot mode or flag is carried over from the previous case.
    reset_title_state();
    title.title_state = c.state;
    timers.menu_cursor = 0;
    save_data.slot_used[1] = c.slot_used ? 1 : 0;
    step(c.holds);
    EXPECT_EQ(title.title_state, c.expect_state) << c.name;
    EXPECT_EQ(timers.menu_cursor, c.expect_cursor) << c.name;
    EXPECT_EQ(title.slot_mode, c.expect_slot_mode) << c.name;
  }
}

// Frame 1200 is in the middle of the opening. The skip clears the frame count and puts the cursor
// on 1. The trace shows music 0 stopped first, then se 2, then music 2 started looping.
TEST_F(TitleTest, SkippingTheOpeningStartsTheTitleMusic) {
  timers.opening_frame = 1200;
  step(Holds{.a0 = 1});
  EXPECT_EQ(title.title_state, title_press_button);
  EXPECT_EQ(timers.opening_frame, 0);
  EXPECT_EQ(timers.menu_cursor, 1);
  EXPECT_EQ(joined(sound_events()), "stop all, se 2, bgm 2 loop");
}

// Each case decides (a1) or goes back (a2) on one screen and checks the new state, cursor and
// sounds, and whether a save file was written. The cursor returned on going back marks the menu
// item that led there, for example 4 for the sound test.
TEST_F(TitleTest, DecideAndBackOnEveryMenu) {
  struct Case {
    const char* name;
    int state, cursor;
    Holds holds;
    int expect_state, expect_cursor;
    const char* sounds;
    bool saves;
  } cases[] = {
      {"new game", 2, 0, Holds{.a1 = 1}, 3, 0, "se 2", false},
      {"continue refused", 2, 1, Holds{.a1 = 1}, 2, 0, "se 3", false},
      {"key configuration", 2, 2, Holds{.a1 = 1}, 5, 0, "se 2", false},
      {"options", 2, 3, Holds{.a1 = 1}, 6, 0, "se 2", false},
      {"sound test", 2, 4, Holds{.a1 = 1}, 7, 0, "se 2", false},
      {"gallery", 2, 5, Holds{.a1 = 1}, 9, 0, "se 2", false},
      {"main menu back", 2, 4, Holds{.a2 = 1}, 1, 4, "se 5", false},
      {"slot choice back", 3, 2, Holds{.a2 = 1}, 2, 0, "se 5", false},
      {"key config save row", 5, 10, Holds{.a1 = 1}, 2, 2, "se 5", true},
      {"key config other row", 5, 3, Holds{.a1 = 1}, 5, 3, "", false},
      {"key config back", 5, 3, Holds{.a2 = 1}, 5, 3, "", false},
      {"options back row", 6, 4, Holds{.a1 = 1}, 2, 3, "se 5", true},
      {"options back", 6, 2, Holds{.a2 = 1}, 2, 3, "se 5", true},
      {"sound test back entry", 7, 23, Holds{.a1 = 1}, 2, 4, "se 2", false},
      {"sound test back", 7, 5, Holds{.a2 = 1}, 2, 4, "se 5", false},
      {"gallery back cell", 9, 12, Holds{.a1 = 1}, 2, 5, "se 5", false},
      {"gallery trophy cell", 9, 4, Holds{.a1 = 1}, 9, 4, "", false},
      {"gallery back", 9, 4, Holds{.a2 = 1}, 2, 5, "se 5", false},
  };
  for (const Case& c : cases) {
    reset_title_state();
    title.title_state = c.state;
    timers.menu_cursor = c.cursor;
    // 77 is a marker: entering key configuration, options, the sound test or press button from
    // another state resets the idle counter to 0, and staying on the same screen keeps 77.
    timers.title_idle_frames = 77;
    save_data.bgm_volume = 33;
    // With the file removed, its presence after the step shows that this step saved. Only the key
    // configuration save row and leaving options save.
    std::remove(save_file_path());
    step(c.holds);
    EXPECT_EQ(title.title_state, c.expect_state) << c.name;
    EXPECT_EQ(timers.menu_cursor, c.expect_cursor) << c.name;
    EXPECT_EQ(joined(sound_events()), c.sounds) << c.name;
    FILE* saved = fopen(save_file_path(), "rb");
    EXPECT_EQ(saved != nullptr, c.saves) << c.name;
    if (saved) fclose(saved);
    if (c.expect_state == 5 || c.expect_state == 6 || c.expect_state == 7 || c.expect_state == 1) {
      EXPECT_EQ(timers.title_idle_frames, c.state == c.expect_state ? 77 : 0) << c.name;
    }
  }
}

// With slot 2 used, continue opens the slot choice in mode 1 with the cursor on the first slot.
TEST_F(TitleTest, ContinueOpensTheSlotChoiceOnlyWithAUsedSlot) {
  save_data.slot_used[2] = 1;
  title.title_state = title_main_menu;
  timers.menu_cursor = 1;
  step(Holds{.a1 = 1});
  EXPECT_EQ(title.title_state, title_slot_choice);
  EXPECT_EQ(title.slot_mode, 1);
  EXPECT_EQ(timers.menu_cursor, 0);
  // Back returns to the item that opened the choice.
  step(Holds{.a2 = 1});
  EXPECT_EQ(title.title_state, title_main_menu);
  EXPECT_EQ(timers.menu_cursor, 1);
}

// Row 6 of the main menu is the quit item. It sets the loop's quit request and plays the decide
// sound.
TEST_F(TitleTest, QuitItemRequestsTheEnd) {
  title.title_state = title_main_menu;
  timers.menu_cursor = 6;
  step(Holds{.a1 = 1});
  EXPECT_EQ(loop.quit_requested, 1);
  EXPECT_EQ(joined(sound_events()), "se 2");
}

// Starting slot 1 sets the unlock tier and map cursor from slot 1's cleared areas. Areas 0 to 6
// give tier 0 and cursor 0. Adding 7 gives tier 1 and cursor 14, 0 to 9 give tier 3, and all 13
// give tier 5. Areas 1 to 11 without area 0 give tier 0. The preset 9 and 4 show that both values
// are overwritten, even to 0.
TEST_F(TitleTest, StartingASlotWorksOutTheUnlockTier) {
  struct Case {
    std::vector<int> cleared;
    int tier, map_cursor;
  } cases[] = {
      {{}, 0, 0},
      {{0, 1, 2, 3, 4, 5, 6}, 0, 0},
      {{0, 1, 2, 3, 4, 5, 6, 7}, 1, 14},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 14},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 5, 14},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 0},
  };
  for (const Case& c : cases) {
    reset_game_state();
    save_data.slot_used[1] = 1;
    for (int a : c.cleared) save_data.area_cleared[1][a] = 1;
    run.map_cursor = 9;
    run.unlock_tier = 4;
    title.title_state = title_slot_choice;
    title.slot_mode = 0;
    timers.menu_cursor = 1;
    step(Holds{.a1 = 1});
    EXPECT_EQ(run.save_slot, 1);
    EXPECT_EQ(run.unlock_tier, c.tier) << c.cleared.size();
    EXPECT_EQ(run.map_cursor, c.map_cursor) << c.cleared.size();
  }
}

// Mode 0 on slot 0 ignores the saved game and opens page 2 of the area select scene. It also
// traces set_run_while_inactive(0).
TEST_F(TitleTest, NewGameOpensTheCharacterPageEvenOnAUsedSlot) {
  save_data.slot_used[0] = 1;
  title.title_state = title_slot_choice;
  title.slot_mode = 0;
  timers.menu_cursor = 0;
  step(Holds{.a1 = 1});
  EXPECT_EQ(loop.scene, scene_area_select);
  EXPECT_EQ(area_map.map_page, 2);
  EXPECT_EQ(timers.menu_cursor, 0);
  EXPECT_GE(trace_find("set_run_while_inactive(0)"), 0);
  EXPECT_EQ(joined(sound_events()), "se 2");
}

// The scene stays at scene_logo, the state and cursor are unchanged, and only se 18 plays.
TEST_F(TitleTest, ContinueOnAnEmptySlotOnlyRefuses) {
  title.title_state = title_slot_choice;
  title.slot_mode = 1;
  timers.menu_cursor = 2;
  step(Holds{.a1 = 1});
  EXPECT_EQ(loop.scene, scene_logo);
  EXPECT_EQ(title.title_state, title_slot_choice);
  EXPECT_EQ(timers.menu_cursor, 2);
  EXPECT_EQ(joined(sound_events()), "se 18");
}

// A substring search, since the map entry can start more sounds after se 2.
TEST_F(TitleTest, ContinueOnAUsedSlotEntersTheMap) {
  save_data.slot_used[2] = 1;
  title.title_state = title_slot_choice;
  title.slot_mode = 1;
  timers.menu_cursor = 2;
  step(Holds{.a1 = 1});
  EXPECT_EQ(run.save_slot, 2);
  EXPECT_EQ(timers.menu_cursor, 1);
  EXPECT_NE(joined(sound_events()).find("se 2"), std::string::npos);
}

// window_choice and window_mode run opposite ways: choice 0 goes with mode 1 (windowed) and choice
// 1 with mode 0 (full screen). A decide acts only when the two disagree.
TEST_F(TitleTest, WindowModeSwitchReloadsTheImages) {
  title.title_state = title_options;
  timers.menu_cursor = 0;
  save_data.window_mode = 1;  // windowed
  // A nonzero marker, so its reset to 0 shows that the image handles were dropped on the switch.
  images.logo_bar_image = 7;

  // The chosen mode is the one in force: nothing happens.
  title.window_choice = 0;
  save_data.window_mode = 1;
  step(Holds{.a1 = 1});
  EXPECT_EQ(trace_find("set_window_mode("), -1);
  EXPECT_TRUE(sound_events().empty());

  // Right picks full screen; decide switches.
  step(Holds{.right = 1});
  EXPECT_EQ(title.window_choice, 1);
  EXPECT_EQ(joined(sound_events()), "se 9");
  step(Holds{.a1 = 1});
  int at = 0;
  // Ordered search: each call must appear after the one found before it, so the switch goes decide
  // sound, mode change, platform init, draw target, delete, reload.
  for (const char* call : {"play_sound(102, 1, 1)", "set_window_mode(0)", "platform_init()",
                           "set_draw_target(-2)", "delete_all_images()", "load_image(img/"}) {
    int found = trace_find(call, at);
    ASSERT_GE(found, 0) << call;
    at = found + 1;
  }
  EXPECT_EQ(save_data.window_mode, 0);
  EXPECT_EQ(images.logo_bar_image, 0);  // loaded again when next needed
  // Left goes back to the window choice, and a decide switches back.
  step(Holds{.left = 1});
  EXPECT_EQ(title.window_choice, 0);
  step(Holds{.a1 = 1});
  EXPECT_GE(trace_find("set_window_mode(1)"), 0);
  EXPECT_EQ(save_data.window_mode, 1);
  // A press that changes nothing is silent.
  step(Holds{.left = 1});
  EXPECT_TRUE(sound_events().empty());
}

// Left held for frames 1 to 30 on the music row steps the volume on frame 1 and on frames 21 to
// 30. That is 11 steps, so 50 falls to 39. Each step sets the volume of music 0, 1 and 2, because
// the run stops at the failed handle 3: 33 calls.
TEST_F(TitleTest, VolumeStepsRepeatFromTheTwentyFirstHeldFrame) {
  title.title_state = title_options;
  timers.menu_cursor = 1;
  save_data.bgm_volume = 50;
  sounds.bgm_handles[3] = -1;  // music 3 failed: the volume stops there
  int volume_calls = 0;
  for (int held = 1; held <= 30; held++) {
    step(Holds{.left = held});
    for (const std::string& line : headless_trace())
      if (line.rfind("set_sound_volume(", 0) == 0) volume_calls++;
  }
  EXPECT_EQ(save_data.bgm_volume, 39);  // frames 1 and 21..30
  EXPECT_EQ(volume_calls, 11 * 3);      // music 0, 1 and 2 each step
}

// Row 1 is music and row 2 is sound effects. At 0 with left, or 100 with right, the volume does
// not move and nothing plays. A change on the sound-effect row plays se 1, while the music row
// stays silent.
TEST_F(TitleTest, VolumeStopsAtItsLimitsWithoutASound) {
  struct Case {
    int row, start;
    Holds holds;
    int expect;
    const char* sounds;
  } cases[] = {
      {1, 0, Holds{.left = 1}, 0, ""},
      {1, 100, Holds{.right = 1}, 100, ""},
      {2, 100, Holds{.right = 1}, 100, ""},
      {2, 40, Holds{.right = 1}, 41, "se 1"},
      {2, 40, Holds{.left = 1}, 39, "se 1"},
      {1, 40, Holds{.right = 1}, 41, ""},
      // Left held: right is ignored, and both pressed act as left.
      {1, 40, Holds{.left = 5, .right = 1}, 40, ""},
      {1, 40, Holds{.left = 1, .right = 1}, 39, ""},
  };
  for (const Case& c : cases) {
    title.title_state = title_options;
    timers.menu_cursor = c.row;
    // Points at whichever volume the row edits, so one check covers both rows.
    int& volume = c.row == 1 ? save_data.bgm_volume : save_data.se_volume;
    volume = c.start;
    step(c.holds);
    EXPECT_EQ(volume, c.expect) << c.row << " " << c.start;
    EXPECT_EQ(joined(sound_events()), c.sounds) << c.row << " " << c.start;
  }
}

// Row 3 is the voice volume. Right held for frames 1 to 25 steps on frames 1 and 21 to 25, six
// steps from 30 to 36. A fresh press then makes 37 without loading the sample again, and the voice
// handle slot now holds the sample.
TEST_F(TitleTest, VoiceVolumeReusesOneSampleAndReleasesWhatItReplaces) {
  TempDir assets;
  title.title_state = title_options;
  timers.menu_cursor = 3;
  save_data.voice_volume = 30;
  sounds.voice_handles[0] = 555;  // a voice left over from a boss room
  for (int held = 1; held <= 25; held++) step(Holds{.right = held});
  EXPECT_EQ(save_data.voice_volume, 36);
  // The sample is loaded on the first step only; the old voice is released.
  int loads = 0;
  headless_trace_clear();
  step(Holds{.right = 1});
  for (const std::string& line : headless_trace())
    if (line.rfind("load_sound(voice/00/01/08.mp3)", 0) == 0) loads++;
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(title.voice_sample, sounds.voice_handles[0]);
  EXPECT_EQ(save_data.voice_volume, 37);
}

// The old voice 555 is stopped and released before the sample is loaded, and the new volume (30 −
// 1 = 29) is set before it plays.
TEST_F(TitleTest, VoiceVolumeFirstStepLoadsTheSample) {
  title.title_state = title_options;
  timers.menu_cursor = 3;
  save_data.voice_volume = 30;
  sounds.voice_handles[0] = 555;
  step(Holds{.left = 1});
  int at = 0;
  for (const char* call : {"stop_sound(555)", "release_sound(555)", "load_sound(voice/00/01/08.mp3)",
                           "set_sound_volume(29, ", "play_sound("}) {
    int found = trace_find(call, at);
    ASSERT_GE(found, 0) << call;
    at = found + 1;
  }
}

// Entry 23 maps to no music (−1); it is the back entry, which returns to the main menu. With
// trophy 2 held, entry 17 stops all music and loops music 25, and records the piece and the
// changed flag.
TEST_F(TitleTest, SoundTestEntriesPlayTheirPieces) {
  const int expect[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 25, 22, 23, 24, 20, 26};
  for (int e = 0; e < 23; e++) EXPECT_EQ(sound_test_entry_bgm(e), expect[e]) << e;
  EXPECT_EQ(sound_test_entry_bgm(23), -1);

  save_data.trophies[2] = 1;  // an ending seen: every piece plays
  title.title_state = title_sound_test;
  timers.menu_cursor = 17;
  step(Holds{.a1 = 1});
  EXPECT_EQ(joined(sound_events()), "se 2, stop all, bgm 25 loop");
  EXPECT_EQ(title.sound_test_bgm, 25);
  EXPECT_EQ(title.sound_test_changed, 1);
}

// Without trophies, entries 11, 15, 19 and 22 are locked and 10, 16 and 18 are not. Trophy 0 does
// not unlock entry 12, trophy 1 does, and trophy 2 unlocks entry 21.
TEST_F(TitleTest, LockedPiecesOpenWithAnEndingTrophy) {
  struct Case {
    int trophy;  // -1 none
    int entry;
    bool locked;
  } cases[] = {{-1, 11, true}, {-1, 15, true}, {-1, 19, true}, {-1, 22, true}, {-1, 10, false},
               {-1, 16, false}, {-1, 18, false}, {0, 12, true}, {1, 12, false}, {2, 21, false}};
  for (const Case& c : cases) {
    reset_game_state();
    if (c.trophy >= 0) save_data.trophies[c.trophy] = 1;
    EXPECT_EQ(sound_test_entry_locked(c.entry), c.locked) << c.trophy << " " << c.entry;
  }
  // A locked entry still plays the decide sound and records the choice.
  reset_game_state();
  title.title_state = title_sound_test;
  timers.menu_cursor = 12;
  // Known handles, so that any music start on the locked entry would show as "bgm N" and the check
  // would fail.
  sounds.se_handles[2] = 102;
  for (int n = 0; n < 64; n++) sounds.bgm_handles[n] = 200 + n;
  step(Holds{.a1 = 1});
  EXPECT_EQ(joined(sound_events()), "se 2");
  EXPECT_EQ(title.sound_test_changed, 1);
  EXPECT_EQ(title.sound_test_bgm, 12);
}

// While the changed flag is set, leaving restarts music 2 after the leave sound. Back keeps the
// flag, the back entry clears it, and with the flag clear back plays only se 5.
TEST_F(TitleTest, LeavingTheSoundTestRestartsTheTitleMusicWhileAPieceWasChosen) {
  title.title_state = title_sound_test;
  title.sound_test_changed = 1;
  timers.menu_cursor = 4;
  // Back keeps the flag: the next visit restarts the music even without a choice.
  step(Holds{.a2 = 1});
  EXPECT_EQ(joined(sound_events()), "se 5, stop all, bgm 2 loop");
  EXPECT_EQ(title.sound_test_changed, 1);
  title.title_state = title_sound_test;
  timers.menu_cursor = 23;
  step(Holds{.a1 = 1});
  EXPECT_EQ(joined(sound_events()), "se 2, stop all, bgm 2 loop");
  EXPECT_EQ(title.sound_test_changed, 0);
  title.title_state = title_sound_test;
  step(Holds{.a2 = 1});
  EXPECT_EQ(joined(sound_events()), "se 5");
}

// --- Key configuration ------------------------------------------------------

class KeyConfigTest : public TitleTest {
 protected:
  // Armed from the start, so the first frame's buttons are captured at once.
  void SetUp() override {
    TitleTest::SetUp();
    title.title_state = title_key_config;
    title.remap_armed = 1;
    timers.menu_cursor = 0;
  }
  // One frame with these bits down (keyboard), no hold counters.
  void with_keys(uint32_t bits) {
    // The second argument carries the keyboard bits, as in the screen tests. Empty holds keep the
    // menu itself from acting on the frame.
    headless_set_input(0, bits);
    step(Holds{});
  }
  // In these cases action n starts bound to button n+1, and keyboard bit b+3 is button b: 0x40 is
  // button 3 and 0x2000 is button 10.
  int bound(int action) { return pad.button_bindings[action].button; }
};

// A lone button goes to the row's action, and the action that had it takes the row's old button.
// For example, button 3 on row 0 leaves action 0 on 3 and action 2 on 1. A button already owned, a
// direction, two buttons at once or the save row change nothing and stay silent.
TEST_F(KeyConfigTest, ButtonPressedAloneSwapsWithTheActionThatHadIt) {
  struct Case {
    const char* name;
    int row;
    uint32_t bits;
    int row_button, other_action, other_button;
    const char* sounds;
  } cases[] = {
      {"button 3 on row 0", 0, 0x40, 3, 2, 1, "se 2"},
      {"own button", 0, 0x10, 1, 1, 2, ""},
      {"button 6 on row 8", 8, 0x200, 6, 5, 9, "se 2"},
      {"button 10 on row 3", 3, 0x2000, 10, 9, 4, "se 2"},
      {"direction with a button", 0, 0x40 | 0x1, 1, 2, 3, ""},
      {"two buttons", 0, 0x40 | 0x80, 1, 2, 3, ""},
      {"direction alone", 0, 0x8, 1, 2, 3, ""},
      {"save row", 10, 0x40, 1, 2, 3, ""},
  };
  for (const Case& c : cases) {
    // Restores the default bindings so that each case swaps from the same start.
    reset_pad_state();
    timers.menu_cursor = c.row;
    with_keys(c.bits);
    // The save row binds nothing, so action 0 is checked for staying on its default.
    int action = c.row == 10 ? 0 : c.row;
    EXPECT_EQ(bound(action), c.row_button) << c.name;
    EXPECT_EQ(bound(c.other_action), c.other_button) << c.name;
    EXPECT_EQ(joined(sound_events()), c.sounds) << c.name;
  }
}

// The first frame swaps buttons 1 and 3. The second, with the same key still down, leaves them
// swapped and plays nothing.
TEST_F(KeyConfigTest, HeldButtonChangesNothingAfterItsFirstFrame) {
  with_keys(0x40);
  with_keys(0x40);
  EXPECT_EQ(bound(0), 3);
  EXPECT_EQ(bound(2), 1);
  EXPECT_TRUE(sound_events().empty());
}

TEST_F(KeyConfigTest, ButtonsWithoutHoldCountersAreNotTaken) {
  // Pad buttons 11 to 16 (bits 14 to 19) would leave the action dead.
  for (int b = 11; b <= 16; b++) {
    // Here the first argument carries the bits, one button per frame, and action 0 must keep
    // button 1.
    headless_set_input(1u << (b + 3), 0);
    step(Holds{});
    EXPECT_EQ(bound(0), 1) << b;
  }
}

// A frame with the decide key still down leaves capture unarmed. A frame with nothing down arms
// it, after which button 2 swaps actions 0 and 1.
TEST_F(KeyConfigTest, CaptureArmsOnlyOnceNothingIsDown) {
  // Entered with the decide key still down: not armed, nothing captured.
  title.remap_armed = 0;
  with_keys(0x20);
  EXPECT_EQ(title.remap_armed, 0);
  EXPECT_EQ(bound(0), 1);
  EXPECT_EQ(bound(1), 2);
  with_keys(0);
  EXPECT_EQ(title.remap_armed, 1);
  with_keys(0x20);
  EXPECT_EQ(bound(0), 2);
  EXPECT_EQ(bound(1), 1);
  // Leaving through the save row disarms.
  timers.menu_cursor = 10;
  with_keys(0);
  step(Holds{.a1 = 1});
  EXPECT_EQ(title.remap_armed, 0);
  EXPECT_EQ(title.title_state, title_main_menu);
}
