// Pictures of the result screens drawn from the demo asset tree, compared
// with the reference images under tests/data/results/. Set
// KORR_UPDATE_REFERENCES=1 to write the references anew (then look at them).
#include "reference_images.h"
#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"

namespace {

using ResultScreensTest = DemoTreeTest;

TEST_F(ResultScreensTest, ScreensMatchTheirReferencePictures) {
  if (!ready()) GTEST_SKIP() << "no demo asset tree in the build directory";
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
      {"epilogue_0_last_line", scene_ending, 12, 0, ending_epilogue, 3480, false},
      {"epilogue_1", scene_ending, 12, 1, ending_epilogue, 3000, false},
      {"staff_roll", scene_ending, 12, 0, ending_staff_roll, 2300, false},
      {"staff_roll_overlay", scene_ending, 12, 0, ending_staff_roll, 6200, false},
      {"staff_roll_end", scene_ending, 12, 0, ending_staff_roll, 7800, false},
  };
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
    check_frame("results", s.name);
  }
}

}  // namespace
