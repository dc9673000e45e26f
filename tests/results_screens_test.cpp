// Pictures of the result screens drawn from the demo asset tree, compared
// with the reference images under tests/data/results/. Set
// KORR_UPDATE_REFERENCES=1 to write the references anew (then look at them).
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "test_support.h"

namespace {

// Decodes a PNG into 0xAARRGGBB pixels; false when it cannot be read.
bool read_png(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  pixels.assign(static_cast<size_t>(w) * h, 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// Pixels whose colour differs by more than a little in any channel (text
// edges may shift slightly between font library versions).
int differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i++) {
    for (int shift = 0; shift < 24; shift += 8) {
      int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      if (d > 8 || d < -8) {
        n++;
        break;
      }
    }
  }
  return n;
}

class ResultScreensTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    demo_ = std::string(KORR_BUILD_DIR) + "/demo";
    if (!std::filesystem::exists(demo_ + "/img/end/StageEnd/00.png")) return;
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    cwd_ = cwd;
    ASSERT_EQ(chdir(demo_.c_str()), 0);
    headless_set_answer(1);
    ASSERT_EQ(game_startup(), 0);
    ready_ = true;
  }
  void TearDown() override {
    if (!cwd_.empty()) {
      EXPECT_EQ(chdir(cwd_.c_str()), 0);
    }
    GameTest::TearDown();
  }
  std::string demo_, cwd_;
  bool ready_ = false;
};

TEST_F(ResultScreensTest, ScreensMatchTheirReferencePictures) {
  if (!ready_) GTEST_SKIP() << "no demo asset tree in the build directory";
  struct Shot {
    const char* name;
    int scene, area, character, phase, frame;
    bool cleared_before;
  } shots[] = {
      {"area_clear_reward", scene_area_clear, 16, 0, 0, 220, false},
      {"area_clear_advice", scene_area_clear, 16, 0, 0, 220, true},
      {"area_clear_banner", scene_area_clear, 21, 0, 0, 100, false},
      {"game_over_banner", scene_game_over, 3, 0, 0, 90, false},
      {"game_over_advice", scene_game_over, 3, 0, 0, 220, false},
      {"epilogue_0", scene_ending, 12, 0, ending_epilogue, 640, false},
      {"epilogue_1", scene_ending, 12, 1, ending_epilogue, 3000, false},
      {"staff_roll", scene_ending, 12, 0, ending_staff_roll, 2300, false},
      {"staff_roll_overlay", scene_ending, 12, 0, ending_staff_roll, 6200, false},
      {"staff_roll_end", scene_ending, 12, 0, ending_staff_roll, 7800, false},
  };
  const bool update = getenv("KORR_UPDATE_REFERENCES") != nullptr;
  const std::string data = std::string(KORR_TEST_DATA) + "/results/";
  const std::string drawn = save_dir.path() + "/drawn.png";
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    save_data.slots[0].character = s.character;
    save_data.area_cleared[0][3] = s.cleared_before ? 1 : 0;
    loop.area_clear_frames = loop.ending_frames = loop.game_over_frames = 0;
    results.ending_phase = s.phase;
    loop.scene = s.scene;
    run.area_index = s.area;
    int* counter = s.scene == scene_area_clear ? &loop.area_clear_frames
                   : s.scene == scene_ending   ? &loop.ending_frames
                                               : &loop.game_over_frames;
    // The first frame of a screen, then straight to the frame wanted.
    ASSERT_TRUE(game_frame());
    *counter = s.frame - 1;
    ASSERT_TRUE(game_frame());
    ASSERT_EQ(*counter, s.frame);
    ASSERT_EQ(loop.scene, s.scene);
    const std::string reference = data + s.name + ".png";
    if (update) {
      std::filesystem::create_directories(data);
      ASSERT_TRUE(headless_save_frame_png(reference.c_str()));
      continue;
    }
    ASSERT_TRUE(headless_save_frame_png(drawn.c_str()));
    int w = 0, h = 0, rw = 0, rh = 0;
    std::vector<uint32_t> got, want;
    ASSERT_TRUE(read_png(drawn, w, h, got));
    ASSERT_TRUE(read_png(reference, rw, rh, want)) << reference;
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    EXPECT_LE(differing_pixels(got, want), w * h / 200);
  }
}

}  // namespace
