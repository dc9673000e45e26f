#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

namespace {

// The line's two commands (between backquotes), as a shell parses them in
// `dir`: `bash SCRIPT` and `KORR_ASSETS=/path/to/tree bash SCRIPT`, SCRIPT
// the project's start script, there from `dir`.
void expect_advice_runs_from(const std::string& dir, const std::string& said, const std::string& project) {
  std::vector<std::string> commands;
  for (size_t open = said.find('`'); open != std::string::npos; open = said.find('`', open + 1)) {
    size_t close = said.find('`', open + 1);
    ASSERT_NE(close, std::string::npos) << said;
    commands.push_back(said.substr(open + 1, close - open - 1));
    open = close;
  }
  ASSERT_EQ(commands.size(), 2u) << said;
  const std::string script = project + "/scripts/play.sh";
  const std::string words[] = {"", "[ \"$1\" = KORR_ASSETS=/path/to/tree ] && shift && "};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(commands[i]);
    const std::string check = "cd '" + dir + "' && set -- " + commands[i] + " && " + words[i] +
                              "[ $# = 2 ] && [ \"$1\" = bash ] && [ -f \"$2\" ] && [ \"$2\" -ef \"$SCRIPT\" ]";
    ASSERT_EQ(setenv("SCRIPT", script.c_str(), 1), 0);
    EXPECT_EQ(std::system(check.c_str()), 0) << said;
    unsetenv("SCRIPT");
  }
}

}  // namespace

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
    const bool found = check_asset_tree(start.c_str(), project_root().c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, c.tree);
    if (c.tree) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("reads its files from " + start + ","), std::string::npos) << said;
    EXPECT_NE(said.find("they are not there"), std::string::npos) << said;
    expect_advice_runs_from(start, said, project_root());
  }
  // The demo tree the build writes, plain and packed, holds the game's files.
  for (const char* built : {"/demo", "/demo-packed"}) {
    const std::string tree = std::string(KORR_BUILD_DIR) + built;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(check_asset_tree(tree.c_str(), project_root().c_str())) << tree;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << tree;
  }
}

// The project's start script is named by its full path, quoted for the shell
// where it needs quotes, so that the advice works from wherever the player
// stands; where the project is not known, the words name it from the
// project's root.
TEST(AssetTreeCheck, TheAdviceNamesTheProjectsStartScript) {
  // This build's project is known: the tree the tests come from.
  const std::string here = project_root();
  ASSERT_FALSE(here.empty());
  EXPECT_TRUE(std::filesystem::equivalent(here, std::string(KORR_TEST_DATA) + "/../.."));

  TempDir root;
  root.write("project/scripts/play.sh", "#");
  root.write("project/build/korrindal", "");
  root.write("my game's (copy)/scripts/play.sh", "#");
  root.write("elsewhere/korrindal", "");
  root.write("moved/scripts/.keep", "");
  root.write("empty/.keep", "");
  std::filesystem::create_symlink(root.path() + "/project/build/korrindal", root.path() + "/elsewhere/link");
  const std::string r = root.path();
  struct Case {
    const char* name;
    std::string recorded, program, expected;
  } cases[] = {
      {"where the build was configured", r + "/project", r + "/elsewhere/korrindal", r + "/project"},
      {"the project moved: the program's build directory", r + "/gone", r + "/project/build/korrindal",
       r + "/project"},
      {"the program through a link", "", r + "/elsewhere/link", r + "/project"},
      {"the program moved away", r + "/gone", r + "/elsewhere/korrindal", ""},
      {"a root without the script", r + "/moved", r + "/moved/scripts/.keep", ""},
      {"no program", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(project_root_of(c.recorded.c_str(), c.program.c_str()), c.expected);
  }

  // From another directory, the script of a project whose path needs quotes.
  const std::string odd = r + "/my game's (copy)";
  const std::string empty = r + "/empty";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(check_asset_tree(empty.c_str(), odd.c_str()));
  expect_advice_runs_from(empty, testing::internal::GetCapturedStderr(), odd);
  // Unknown: today's words, from the project's root.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(check_asset_tree(empty.c_str(), ""));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("start it with `bash scripts/play.sh` on the demo tree, or "
                      "`KORR_ASSETS=/path/to/tree bash scripts/play.sh` on a tree of your own\n"),
            std::string::npos)
      << said;
}
