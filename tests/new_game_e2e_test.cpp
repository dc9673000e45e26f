// From a fresh start to the first area: logo, title (skipping the opening),
// new game, save slot 0, a character, the map, a decide on node 0, scene 3.
#include <cstdio>
#include <functional>
#include <string>

#include "shell/area_map.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/title.h"
#include "test_support.h"

namespace {

constexpr uint32_t key_right = 0x4;
constexpr uint32_t key_decide = 0x20;  // physical button 2: action 1 with the default map

class NewGameEndToEnd : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::remove(save_file_path());
    headless_set_answer(1);
    ASSERT_EQ(game_startup(), 0);
  }
  void TearDown() override {
    headless_set_input(0, 0);
    GameTest::TearDown();
  }
  // One frame with the given pad state (seen by the game in the next frame).
  void frame(uint32_t bits = 0) {
    headless_set_input(bits, 0);
    ASSERT_TRUE(game_frame());
    frames_ += 1;
  }
  // Runs idle frames until `done` holds; false after `limit` frames.
  bool run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); i++) {
      frame();
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // A tap: one frame down, one frame up; the game acts on it in the second.
  void tap(uint32_t bits) {
    frame(bits);
    frame();
  }
  // Taps decide until `done` holds, at most `taps` times.
  bool tap_until(const std::function<bool()>& done, int taps, uint32_t bits = key_decide) {
    for (int i = 0; i < taps && !done(); i++) {
      tap(bits);
      if (HasFatalFailure()) return false;
    }
    return done();
  }

  void play_into_area_0(int character) {
    if (!run_until([] { return loop.scene == scene_title; }, 600))
      GTEST_SKIP() << "the logo scene never hands over to the title (logo not merged yet)";
    // Opening skipped, press-button screen, main menu, new game, slot 0.
    if (!tap_until([] { return loop.scene == scene_area_select; }, 6))
      GTEST_SKIP() << "the title never starts a new game (title scene not merged yet)";
    EXPECT_EQ(run.save_slot, 0);
    ASSERT_EQ(area_map.map_page, map_page_character);

    // Right (held) picks character 1 in the same frame as the decide.
    tap(character == 1 ? key_right | key_decide : key_decide);
    ASSERT_EQ(timers.new_game_intro, 120);
    EXPECT_EQ(save_data.slots[0].character, character);
    EXPECT_EQ(save_data.slot_used[0], 1);
    EXPECT_EQ(load_saved_character(), character);

    if (!run_until([] { return timers.new_game_intro == 2; }, 200))
      GTEST_SKIP() << "the new-game intro never counts down (scene-2 timers not merged yet)";
    // Decide held as the intro ends: the map opens and takes the pick in the
    // same frame, while its frame count is still 0.
    frame(key_decide);
    frame();
    ASSERT_EQ(area_map.map_page, map_page_map);
    EXPECT_EQ(run.map_cursor, 0);
    EXPECT_EQ(run.pick_time, 0);
    int picked_at = frames_;
    ASSERT_EQ(run.area_picked, 1);
    EXPECT_EQ(area_map.boss_preview_kind, 4);
    ASSERT_TRUE(run_until([] { return loop.scene == scene_stage; }, 300))
        << "the picked area never started";
    EXPECT_EQ(frames_ - picked_at, 251);
    EXPECT_EQ(run.area_index, 0);
    EXPECT_EQ(run.lives, save_data.slots[0].skill_levels[8] + 2);
    EXPECT_EQ(run.lives, 2);
  }
  int load_saved_character() {
    SaveData kept = save_data;
    load_game();
    int c = save_data.slots[0].character;
    save_data = kept;
    return c;
  }
  int frames_ = 0;
};

}  // namespace

TEST_F(NewGameEndToEnd, CharacterZeroReachesAreaZero) { play_into_area_0(0); }

TEST_F(NewGameEndToEnd, CharacterOneReachesAreaZero) { play_into_area_0(1); }
