// The game read from the packed demo tree (archives only) runs exactly as it
// does from the plain tree: same state, same pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/routing.h"
#include "pad_script.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/save_file.h"
#include "summary.h"
#include "test_support.h"

namespace {

struct RunResult {
  std::string summary;
  std::vector<std::vector<uint32_t>> frames;
};

// Runs the game in `tree` for `frames` frames with `script`, keeping the
// frame drawn at every 50th frame.
RunResult run_game(const std::string& tree, const PadScript& script, int frames,
                   const std::string& save_path) {
  RunResult result;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(tree.c_str()) != 0) return result;
  headless_reset();
  archive_routing_reset();
  reset_game_state();
  set_save_file_path(save_path.c_str());
  std::remove(save_path.c_str());
  if (game_startup() == 0) {
    for (int f = 0; f < frames && process_messages() == 0; f++) {
      uint32_t keyboard, pad;
      script.bits_at(f, keyboard, pad);
      headless_set_input(pad, keyboard);
      if (!game_frame()) break;
      if (f % 50 == 49)
        result.frames.emplace_back(frame_pixels(), frame_pixels() + frame_width * frame_height);
    }
    platform_end();
  }
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  write_state_summary(out);
  fclose(out);
  result.summary.assign(text, size);
  free(text);
  if (chdir(cwd) != 0) result.summary += "(working directory lost)";
  return result;
}

}  // namespace

TEST(PackedTree, RunsLikeThePlainTree) {
  std::string plain = std::string(KORR_BUILD_DIR) + "/demo";
  std::string packed = std::string(KORR_BUILD_DIR) + "/demo-packed";
  if (!std::filesystem::exists(packed + "/img.vrk") || !std::filesystem::exists(plain + "/img"))
    GTEST_SKIP() << "no demo trees in the build directory";
  // Only archives in the packed tree: every file the game reads comes from them.
  for (const auto& e : std::filesystem::directory_iterator(packed)) {
    if (e.path().filename() != "SaveData.dat") {
      ASSERT_EQ(e.path().extension(), ".vrk") << e.path();
    }
  }

  // Logo, opening skipped, new game on slot 0, character 1, map.
  PadScript script;
  std::string error;
  ASSERT_TRUE(parse_pad_script("80 Z\n84 Z\n88 X\n92 X\n120 RIGHT\n130 X\n", script, error));
  TempDir saves;
  RunResult a = run_game(plain, script, 600, saves.path() + "/plain.dat");
  RunResult b = run_game(packed, script, 600, saves.path() + "/packed.dat");
  ASSERT_EQ(a.frames.size(), 12u);
  EXPECT_EQ(a.summary, b.summary);
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); i++)
    EXPECT_TRUE(a.frames[i] == b.frames[i]) << "frame " << (i + 1) * 50 - 1;
  EXPECT_NE(a.summary.find("\"scene\": 2"), std::string::npos) << a.summary;
}
