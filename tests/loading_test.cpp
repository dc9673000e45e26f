#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "csv_test_support.h"
#include "platform/headless.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "shell/loading.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "sound_mp3_maker.h"
#include "test_support.h"

using LoadingTest = GameTest;

TEST(TrigTables, UseTheSinglePrecisionDegree) {
  fill_trig_tables();
  for (int i = 0; i < 360; i++) {
    ASSERT_EQ(sin_table[i], std::sin(i * (3.1415927410125732 / 180.0))) << i;
    ASSERT_EQ(cos_table[i], std::cos(i * (3.1415927410125732 / 180.0))) << i;
  }
  EXPECT_EQ(cos_table[0], 1.0);
  EXPECT_NEAR(sin_table[90], 0.999999999999999, 1e-15);
  EXPECT_NEAR(cos_table[90], -4.371139e-08, 1e-13);
  EXPECT_LT(cos_table[90], 0.0);
  EXPECT_NEAR(cos_table[180], -0.9999999999999962, 1e-16);
}

TEST_F(LoadingTest, StartUpReadsTheTablesInOrder) {
  TableDir dir;  // an empty tree: every open fails, in order
  ASSERT_TRUE(dir.entered());
  headless_trace_enable(true);
  load_all_data();
  const char* order[] = {
      "file_open(img/slotsetting/SlotSetting/SlotMenuText.csv)",
      "file_open(img/Block/BlockAnime.csv)",
      "file_open(img/slotsetting/Slot/Slot.csv)",
      "file_open(img/chara/player/Player0Anime.csv)",
      "file_open(img/chara/player/Player1Anime.csv)",
      "file_open(img/item/ItemPosition.csv)",
      "file_open(img/etc/TalkImg/TalkText.csv)",
      "file_open(script/AdviceText.csv)",
      "file_open(img/chara/enemy/Enemy00Anime.csv)",
      "file_open(img/chara/enemy/Enemy255Anime.csv)",
      "file_open(img/chara/Boss/Boss00Anime.csv)",
      "file_open(img/chara/Boss/Boss127Anime.csv)",
      "file_open(img/effect/Effect00Anime.csv)",
      "file_open(img/item/Item00Anime.csv)",
      "file_open(img/systemeffect/systemeffect127Anime.csv)",
      "load_image(img/etc/Blocking.png)",
      "load_image(img/etc/ExtraAura.png)",
  };
  int at = 0;
  for (const char* step : order) {
    int found = trace_find(step, at);
    ASSERT_GE(found, 0) << step;
    at = found + 1;
  }
  EXPECT_EQ(trace_find("file_open(img/chara/Boss/Boss128Anime.csv)"), -1);
  EXPECT_EQ(fixed.gravity, 0.5f);
  EXPECT_EQ(fixed.wind_strength, 3);
  EXPECT_EQ(fixed.meter_x, 20);
  EXPECT_EQ(fixed.meter_y, 694);
}

TEST_F(LoadingTest, SoundSeriesEndAtTheirFirstMissingFile) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::vector<uint8_t> mp3 = make_test_mp3(4410);
  std::string bytes(mp3.begin(), mp3.end());
  for (const char* name : {"sound/bgm00.mp3", "sound/bgm01.mp3", "sound/bgm02.mp3",
                           "sound/bgm04.mp3", "sound/se00.mp3", "sound/se01.mp3"})
    dir.write(name, bytes);
  ASSERT_EQ(platform_init(), 0);
  save_data.bgm_volume = 20;
  save_data.se_volume = 25;
  headless_trace_enable(true);
  load_sounds();
  for (int n = 0; n < 3; n++) EXPECT_GT(sounds.bgm_handles[n], 0) << n;
  EXPECT_EQ(sounds.bgm_handles[3], -1);
  EXPECT_EQ(sounds.bgm_handles[4], 0);
  EXPECT_GT(sounds.se_handles[1], 0);
  EXPECT_EQ(sounds.se_handles[2], -1);
  EXPECT_GE(trace_find("set_sound_volume(20, " + std::to_string(sounds.bgm_handles[0]) + ")"), 0);
  EXPECT_GE(trace_find("set_sound_volume(25, " + std::to_string(sounds.se_handles[0]) + ")"), 0);

  // Every later end of the logo waits instead of loading again.
  headless_trace_clear();
  uint64_t before = headless_clock();
  load_sounds();
  EXPECT_EQ(headless_clock() - before, 1200u);
  EXPECT_EQ(trace_find("load_sound("), -1);
  platform_end();
}

TEST_F(LoadingTest, RoomVoicesComeFromTheRoomAndCharacterAndReplaceTheLastRoom) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::vector<uint8_t> mp3 = make_test_mp3(2205);
  std::string bytes(mp3.begin(), mp3.end());
  dir.write("voice/01/01/00.mp3", bytes);
  dir.write("voice/01/01/01.mp3", bytes);
  dir.write("voice/02/01/00.mp3", bytes);
  ASSERT_EQ(platform_init(), 0);
  run.area_index = 14;
  save_data.slots[run.save_slot].character = 1;
  load_area_voices();
  int first = sounds.voice_handles[0];
  EXPECT_GT(first, 0);
  EXPECT_GT(sounds.voice_handles[1], 0);
  EXPECT_EQ(sounds.voice_handles[2], -1);
  EXPECT_EQ(sounds.voice_handles[3], 0);

  run.area_index = 15;
  headless_trace_enable(true);
  load_area_voices();
  // The earlier room's samples are released, not left behind.
  EXPECT_GE(trace_find("release_sound(" + std::to_string(first) + ")"), 0);
  EXPECT_EQ(sound_is_playing(first), 0);
  EXPECT_GT(sounds.voice_handles[0], 0);
  EXPECT_EQ(sounds.voice_handles[1], -1);
  platform_end();
}

TEST_F(LoadingTest, ARoomLoadsUpToThirtyTwoVoices) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::vector<uint8_t> mp3 = make_test_mp3(1152);
  std::string bytes(mp3.begin(), mp3.end());
  char name[32];
  for (int n = 0; n <= 32; n++) {
    snprintf(name, sizeof name, "voice/03/00/%02d.mp3", n);
    dir.write(name, bytes);
  }
  ASSERT_EQ(platform_init(), 0);
  save_data.voice_volume = 30;
  run.area_index = 16;
  headless_trace_enable(true);
  load_area_voices();
  for (int n = 0; n < 32; n++) {
    EXPECT_GT(sounds.voice_handles[n], 0) << n;
    EXPECT_GE(trace_find("set_sound_volume(30, " + std::to_string(sounds.voice_handles[n]) + ")"), 0)
        << n;
  }
  EXPECT_EQ(trace_find("load_sound(voice/03/00/32.mp3"), -1);
  platform_end();
}

// Where the game starts decides whether it finds any of its files: the tree's
// directories, archives in their stead, or an archive of the whole tree beside
// it or above it. Anywhere else it says so in one line, with where it reads
// its files and how to start it on a tree, before the files fail one by one.
TEST(AssetTreeCheck, OneLineWhereTheGameFindsNoneOfItsFiles) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // written below a fresh directory
    const char* start;               // the working directory, below it
    bool tree;
  } cases[] = {
      {"an empty directory", {"run/.keep"}, "run", false},
      {"a project's root", {"run/src/main.cpp", "run/README.md", "run/build/korrindal"}, "run", false},
      {"a file called img", {"run/img", "run/sound.mp3"}, "run", false},
      {"archives of other names", {"run/pictures.vrk", "run/img.zip", "run/img.vrk.old"}, "run", false},
      {"an archive of a sibling", {"run/.keep", "other.vrk"}, "run", false},
      {"the tree's img directory", {"run/img/title/TitleGraph00.png"}, "run", true},
      {"a directory in another case", {"run/Sound/bgm00.mp3"}, "run", true},
      {"script alone", {"run/script/AdviceText.csv"}, "run", true},
      {"an archive in voice's stead", {"run/VOICE.VRK"}, "run", true},
      {"the tree's own archive beside it", {"run/.keep", "Run.vrk"}, "run", true},
      {"an archive of a directory above", {"run/deep/.keep", "RUN.VRK"}, "run/deep", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    for (const char* file : c.files) root.write(file, "x");
    const std::string start = root.path() + "/" + c.start;
    testing::internal::CaptureStderr();
    const bool found = check_asset_tree(start.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, c.tree);
    if (c.tree) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("reads its files from " + start + ","), std::string::npos) << said;
    EXPECT_NE(said.find("they are not there"), std::string::npos) << said;
    EXPECT_NE(said.find("`bash scripts/play.sh` on the demo tree"), std::string::npos) << said;
    EXPECT_NE(said.find("`KORR_ASSETS=/path/to/tree bash scripts/play.sh`"), std::string::npos) << said;
  }
  // The demo tree the build writes, plain and packed, holds the game's files.
  for (const char* built : {"/demo", "/demo-packed"}) {
    const std::string tree = std::string(KORR_BUILD_DIR) + built;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(check_asset_tree(tree.c_str())) << tree;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << tree;
  }
}
