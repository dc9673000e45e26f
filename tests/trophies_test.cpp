/*
 * Tests of awarding trophies, saving them and showing their on-screen notices. The TrophyTest
 * fixture gives every test, and every table case via fresh_start, a reset game state and a fresh
 * default save file. Each test sets save counters, calls a check or award function and reads
 * save_data, trophy_state and the headless trace. The trace helpers count entries and pull out
 * their numeric arguments. notice_runs turns frame-by-frame state into runs of a trophy number and
 * the frames its notice lasted. saved_trophies rereads the file to compare it with memory.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "shell/image_catalogue.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/trophies.h"
#include "test_support.h"

namespace {

// The trace entry a failed save logs; EndingSavesOnce expects exactly one of it.
const char* const save_error = "log_screen_text(ファイルオープンエラー\n)";

// Each search resumes one past the last match, so every matching entry is counted once; with no
// match the loop never runs and 0 is returned.
int count_trace(const std::string& prefix) {
  int n = 0;
  for (int at = trace_find(prefix); at >= 0; at = trace_find(prefix, at + 1)) n++;
  return n;
}

// The numbers between the parentheses of a trace entry.
std::vector<double> trace_args(const std::string& entry) {
  // Only the text between the first '(' and the first ')' is read, so a trailing note such as
  // "[blend 1 255" is ignored.
  std::vector<double> out;
  size_t open = entry.find('('), close = entry.find(')');
  if (open == std::string::npos || close == std::string::npos) return out;
  std::string inner = entry.substr(open + 1, close - open - 1);
  const char* p = inner.c_str();
  while (*p) {
    char* end;
    double v = strtod(p, &end);
    // A character strtod cannot start a number from, such as a comma or space, is skipped one at a
    // time; "set_blend_mode(1, 255)" gives {1, 255}.
    if (end == p) {
      p++;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

// Runs the notice for `frames` frames.
void run_notices(int frames) {
  for (int f = 0; f < frames; f++) update_trophy_popup();
}

// The order in which notices showed, each with the frames it lasted.
std::vector<std::pair<int, int>> notice_runs(int frames) {
  // Reads the state before each update: the notice taken to be showing is the highest queued
  // trophy, or, with none queued, the highest new one. A change of that value closes the previous
  // run.
  std::vector<std::pair<int, int>> runs;
  int current = -1, length = 0;
  for (int f = 0; f < frames; f++) {
    int before = -1;
    for (int i = 0; i < trophy_count; i++)
      if (trophy_state.trophy_queue[i]) before = i;
    if (before < 0) {
      for (int i = trophy_count - 1; i >= 0; i--)
        if (trophy_state.trophy_new[i]) {
          before = i;
          break;
        }
    }
    update_trophy_popup();
    if (before != current) {
      if (current >= 0) runs.push_back({current, length});
      current = before;
      length = 0;
    }
    // Frames with nothing showing add to no run, and a final -1 is never pushed, so idle frames
    // after the last notice leave the result unchanged.
    if (before >= 0) length++;
  }
  if (current >= 0) runs.push_back({current, length});
  return runs;
}

class TrophyTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fresh_start();
  }
  // Game state reset, and a fresh save file with the defaults.
  void fresh_start() {
    reset_game_state();
    // Removing the file makes load_game start from defaults, so earlier tests' trophies never
    // carry over.
    std::remove(save_file_path());
    load_game();
    // The notice's x positions are measured from this width, as in 1280 - 374 below.
    loop.screen_w = 1280;
  }
  void hold(std::initializer_list<int> trophies) {
    for (int n : trophies) save_data.trophies[n] = 1;
  }
  std::vector<int> obtained() const {
    std::vector<int> out;
    for (int n = 0; n < trophy_count; n++)
      if (save_data.trophies[n]) out.push_back(n);
    return out;
  }
  std::vector<int> saved_trophies() const {
    // The in-memory data is kept and restored around the reload, so the comparison sees only what
    // reached the file.
    SaveData kept = save_data;
    load_game();
    std::vector<int> out = obtained();
    save_data = kept;
    return out;
  }
};

}  // namespace

TEST_F(TrophyTest, EndingAwardsItsTrophiesAndShowsThemHighestFirst) {
  run.save_slot = 2;
  save_data.slots[2].character = 1;
  save_data.special_install_count[2] = 0;
  save_data.damage_count[2] = 5;
  save_data.install_count[2] = 3;
  // 80 minutes, at the 3600 frames a minute that EndingConditions also uses.
  save_data.play_frames[2] = 80 * 3600;
  check_ending_trophies();
  EXPECT_EQ(obtained(), (std::vector<int>{2, 5, 8, 10}));
  EXPECT_EQ(saved_trophies(), obtained());

  // Four notices of 140 frames, plus 10 spare frames that must start no fifth run.
  auto runs = notice_runs(4 * 140 + 10);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{10, 140}, {8, 140}, {5, 140}, {2, 140}}));
  for (int n = 0; n < trophy_count; n++) EXPECT_EQ(trophy_state.trophy_new[n], 0);
}

TEST_F(TrophyTest, EndingConditions) {
  struct Case {
    int character, damage, installs, special, minutes;
    std::vector<int> held, expected;
  } cases[] = {
      {0, 11, 1, 1, 91, {}, {1}},
      {0, 10, 0, 0, 90, {}, {1, 4, 5, 8, 9}},
      {1, 0, 0, 2, 200, {}, {2, 4, 5}},
      {1, 50, 1, 0, 100, {}, {2, 10}},
      {1, 50, 1, 1, 100, {1}, {1, 2}},   // the other character's trophy stays as it is
      {0, 50, 1, 1, 100, {1}, {1}},      // held already: nothing new
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.character << " damage " << c.damage);
    // Each case starts from a fresh save file, so the held trophies are exactly those listed.
    fresh_start();
    for (int n : c.held) save_data.trophies[n] = 1;
    save_data.slots[0].character = c.character;
    save_data.damage_count[0] = c.damage;
    save_data.install_count[0] = c.installs;
    save_data.special_install_count[0] = c.special;
    save_data.play_frames[0] = c.minutes * 3600;
    check_ending_trophies();
    EXPECT_EQ(obtained(), c.expected);
    // A trophy held before the check gets no new notice.
    for (int n : c.held) EXPECT_EQ(trophy_state.trophy_new[n], 0) << n;
  }
}

TEST_F(TrophyTest, EndingSavesOnce) {
  // A file inside a directory that does not exist, so opening it for the save fails.
  set_save_file_path((save_dir.path() + "/gone/SaveData.dat").c_str());
  headless_trace_enable(true);
  check_ending_trophies();
  EXPECT_EQ(count_trace(save_error), 1);
  // A failed save keeps the trophies in memory for the next save.
  EXPECT_EQ(save_data.trophies[1], 1);
}

// Trophy 0 follows the other eleven in the commit that completes them, and
// its notice comes after theirs.
TEST_F(TrophyTest, TrophyZeroFollowsTheOtherEleven) {
  struct Case {
    const char* name;
    std::vector<int> held_before;
    bool trophy_zero;
  } cases[] = {
      {"the last one", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
      {"one still missing", {1, 2, 3, 4, 6, 7, 8, 9, 10}, false},
      {"already held", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_start();
    for (int n : c.held_before) save_data.trophies[n] = 1;
    // Twelve skill levels at 3 meet the condition for trophy 11.
    for (int k = 0; k < 12; k++) save_data.slots[0].skill_levels[k] = 3;
    check_skill_trophy();
    EXPECT_EQ(save_data.trophies[11], 1);
    EXPECT_EQ(trophy_state.trophy_new[0], c.trophy_zero ? 1 : 0);
    if (c.trophy_zero) {
      // Trophies 0 through 11 all reached the file in the same commit.
      EXPECT_EQ(saved_trophies().size(), 12u);
      auto runs = notice_runs(2 * 140);
      EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{11, 140}, {0, 140}}));
    }
  }
  // Eleven held from an older file: the next commit completes the set.
  fresh_start();
  // Trophy 0 is granted by commit_trophies itself, with no check that awards another trophy.
  hold({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  commit_trophies();
  EXPECT_EQ(save_data.trophies[0], 1);
  EXPECT_EQ(trophy_state.trophy_new[0], 1);
}

TEST_F(TrophyTest, CountedTrophiesAwardAtTheirThreshold) {
  struct Case {
    int trophy;
    int* counter;
    int value;
    bool awarded;
  } cases[] = {
      {3, &save_data.blocking_count[1], 29, false},  {3, &save_data.blocking_count[1], 30, true},
      {3, &save_data.blocking_count[1], 45, true},   {7, &save_data.kill_count[1], 1499, false},
      {7, &save_data.kill_count[1], 1500, true},     {7, &save_data.kill_count[1], 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "trophy " << c.trophy << " at " << c.value);
    fresh_start();
    // The counters below are indexed by this slot, [1].
    run.save_slot = 1;
    *c.counter = c.value;
    if (c.trophy == 3)
      check_blocking_trophy();
    else
      check_kill_trophy();
    EXPECT_EQ(save_data.trophies[c.trophy], c.awarded ? 1 : 0);
    EXPECT_EQ(trophy_state.trophy_new[c.trophy], c.awarded ? 1 : 0);
    if (c.awarded) {
      EXPECT_EQ(saved_trophies(), std::vector<int>{c.trophy});
    }
  }
}

TEST_F(TrophyTest, TreasureTrophyNeedsAllSixteen) {
  run.save_slot = 1;
  for (int t = 0; t < 15; t++) set_treasure_found(1, t);
  // Slot 0 finding treasure 15 leaves slot 1 one short, so trophy 6 stays unawarded.
  set_treasure_found(0, 15);  // another slot's treasure does not count
  check_treasure_trophy();
  EXPECT_EQ(save_data.trophies[6], 0);
  set_treasure_found(1, 15);
  check_treasure_trophy();
  EXPECT_EQ(save_data.trophies[6], 1);
  EXPECT_EQ(saved_trophies(), std::vector<int>{6});
}

TEST_F(TrophyTest, HeldTrophyIsNeverAnnouncedAgain) {
  EXPECT_TRUE(award_trophy(4));
  run_notices(140);
  // award_trophy returns false for a trophy already held, and for 12 and -1, which lie outside the
  // trophies these tests use.
  EXPECT_FALSE(award_trophy(4));
  EXPECT_FALSE(award_trophy(12));
  EXPECT_FALSE(award_trophy(-1));
  headless_trace_enable(true);
  run_notices(10);
  // No blend call at all means no notice is drawn for the rejected awards.
  EXPECT_EQ(trace_find("set_blend_mode("), -1);
}

// The notice's frames: alpha per frame, the sound on the second frame, and
// the blend left at alpha 255.
TEST_F(TrophyTest, NoticeTiming) {
  sounds.se_handles[16] = 77;
  award_trophy(5);
  headless_trace_enable(true);
  std::vector<int> alpha;
  // Frame 141 only checks that nothing is drawn after the 140 frames of the notice.
  for (int frame = 1; frame <= 141; frame++) {
    headless_trace_clear();
    update_trophy_popup();
    int first = trace_find("set_blend_mode(");
    if (frame == 141) {
      EXPECT_EQ(first, -1);  // the notice is over
      break;
    }
    ASSERT_GE(first, 0) << frame;
    std::vector<double> a = trace_args(headless_trace()[first]);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], 1);
    alpha.push_back(static_cast<int>(a[1]));
    int last = trace_find("set_blend_mode(", first + 1);
    ASSERT_GE(last, 0);
    // Whatever alpha the frame used, its last blend call restores alpha 255.
    EXPECT_EQ(headless_trace()[last], "set_blend_mode(1, 255)");
    EXPECT_EQ(count_trace("play_sound(77, 1, 1)"), frame == 2 ? 1 : 0) << frame;
  }
  ASSERT_EQ(alpha.size(), 140u);
  // Fade-in of 25 per frame from 0 to 225, full alpha through frame 131, then a fade-out of 25 per
  // frame from 230 down to 30.
  EXPECT_EQ(alpha[0], 0);
  EXPECT_EQ(alpha[1], 25);
  EXPECT_EQ(alpha[9], 225);
  for (int f = 10; f <= 130; f++) EXPECT_EQ(alpha[f], 255) << "frame " << f + 1;
  EXPECT_EQ(alpha[131], 230);
  EXPECT_EQ(alpha[139], 30);
  EXPECT_EQ(trophy_state.trophy_new[5], 0);
  EXPECT_EQ(trophy_state.trophy_popup_timer, 0);
}

// A trophy obtained while another's notice shows waits for it, whatever its
// number.
TEST_F(TrophyTest, NoticeInProgressIsNotInterrupted) {
  award_trophy(2);
  // After 50 frames trophy 2 has 90 left, and trophy 9 waits for them even though its number is
  // higher.
  run_notices(50);
  award_trophy(9);
  auto runs = notice_runs(300);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{2, 90}, {9, 140}}));
}

// The pictures of the notice, where the drawing operations record their calls.
TEST_F(TrophyTest, NoticeDrawsRingFramesAndName) {
  images.trophy_frame_images[0] = 201;
  images.trophy_frame_images[1] = 202;
  images.trophy_frame_images[2] = 203;
  images.trophy_name_images[3] = 303;
  headless_trace_enable(true);
  draw_image(0, 0, 201, 1);
  // The test is skipped when the drawing operations write nothing to the trace.
  if (trace_find("draw_image(") < 0) GTEST_SKIP() << "the drawing operations record no calls";

  award_trophy(3);
  run_notices(10);  // to t = 10
  headless_trace_clear();
  update_trophy_popup();
  int ring = trace_find("draw_image_rotated(");
  ASSERT_GE(ring, 0);
  std::vector<double> r = trace_args(headless_trace()[ring]);
  ASSERT_GE(r.size(), 6u);
  EXPECT_DOUBLE_EQ(r[0], 1280 - 374);
  EXPECT_DOUBLE_EQ(r[1], 65);
  EXPECT_DOUBLE_EQ(r[2], 1.0);
  // The ring's angle is the frame count t = 10 times a fixed step per frame.
  EXPECT_NEAR(r[3], 10 * 0.10471975803375244, 1e-5);
  EXPECT_EQ(r[4], 202);
  EXPECT_EQ(r[5], 1);
  // After the rotated ring come three plain draws in this order: frame images 0 and 2, then the
  // name image, each drawn with blend mode 1 at 255.
  const double plain[][3] = {{1280 - 401, 38, 201}, {1280 - 335, 40, 203}, {1280 - 348, 36, 303}};
  int at = ring;
  for (const auto& p : plain) {
    at = trace_find("draw_image(", at + 1);
    ASSERT_GE(at, 0);
    std::vector<double> a = trace_args(headless_trace()[at]);
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], p[0]);
    EXPECT_EQ(a[1], p[1]);
    EXPECT_EQ(a[2], p[2]);
    EXPECT_EQ(a[3], 1);
    EXPECT_NE(headless_trace()[at].find("[blend 1 255"), std::string::npos);
  }
}
