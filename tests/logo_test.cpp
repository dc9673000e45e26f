#include <gtest/gtest.h>

#include "platform/draw.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "title_support.h"

namespace {

int count_prefix(const std::string& prefix) { return trace_count(prefix); }

class LogoTest : public TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    for (int i = 0; i < 12; i++) {
      LogoPiece& p = images.logo_pieces[i];
      p.image = 300 + i;
      p.x = 310 + 50 * i;
      p.y = 320;
    }
    for (int n = 0; n < 64; n++) sounds.bgm_handles[n] = sounds.se_handles[n] = 0;
    loop.screen_w = 1280;
    loop.screen_h = 720;
  }
  // Runs the scene on frame f as the main loop would.
  void frame(int f) {
    loop.frame_counter = f;
    headless_trace_clear();
    update_logo_scene();
  }
};

}  // namespace

TEST_F(LogoTest, PiecesAppearEverySixFramesThenTheTitleBegins) {
  std::vector<int> tick_frames;
  int loads_at = -1;
  for (int f = 0; f <= 78; f++) {
    frame(f);
    if (f == 0) {
      EXPECT_EQ(count_prefix("load_image(img/title/CPLG/CampanyLogoBar.bmp)"), 1);
      EXPECT_EQ(count_prefix("load_sound(img/title/CPLG/Sound.mp3)"), 1);
    } else {
      EXPECT_EQ(count_prefix("load_image("), 0) << f;
    }
    if (count_prefix("play_sound(") > 0) tick_frames.push_back(f);
    if (count_prefix("load_sound(sound/bgm00.mp3)") > 0) loads_at = f;
    ASSERT_EQ(loop.scene, f < 78 ? scene_logo : scene_title) << f;
  }
  std::vector<int> expect;
  for (int k = 1; k <= 12; k++) expect.push_back(6 * k);
  EXPECT_EQ(tick_frames, expect);
  EXPECT_EQ(loads_at, 78);
  EXPECT_EQ(title.title_state, title_opening);
  EXPECT_EQ(logo.logo_step, 0);
}

TEST_F(LogoTest, BarStandsUnderTheNextPieceUntilAllAreShown) {
  for (int f = 0; f <= 72; f++) {
    frame(f);
    int shown = logo.logo_step;
    // What was drawn this frame used the step before this frame's change.
    int drawn_pieces = 0;
    for (int i = 0; i < 12; i++) {
      char call[64];
      snprintf(call, sizeof call, "draw_image(%d, 320, %d, 1)", 310 + 50 * i, 300 + i);
      if (trace_find(call) >= 0) drawn_pieces++;
    }
    int before = f > 0 && f % 6 == 0 ? shown - 1 : shown;
    EXPECT_EQ(drawn_pieces, before) << f;
    char bar[64];
    snprintf(bar, sizeof bar, "draw_image(%d, 400, %d, 1)", 310 + 50 * before, images.logo_bar_image);
    EXPECT_EQ(trace_find(bar) >= 0, before < 12) << f;
    EXPECT_GE(trace_find("draw_text(1100, 660, NOW LOADING"), 0);
  }
}

TEST_F(LogoTest, LaterVisitStartsAtOnceAndOnlyWaits) {
  for (int f = 0; f <= 78; f++) frame(f);
  sounds.bgm_handles[0] = 201;  // the sounds are loaded now
  loop.scene = scene_logo;
  headless_trace_clear();
  int first = 3082;
  frame(first);
  EXPECT_EQ(logo.logo_step, 1);  // the first piece at once
  int loads = 0, waits = 0;
  for (int f = first + 1; f <= first + 72; f++) {
    frame(f);
    loads += count_prefix("load_sound(") + count_prefix("load_image(");
    waits += count_prefix("wait_ms(1200)");
  }
  EXPECT_EQ(loop.scene, scene_title);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(waits, 1);
}

TEST_F(LogoTest, MissingPiecesKeepTheTiming) {
  images.logo_pieces[4].image = -1;
  for (int f = 0; f <= 78; f++) frame(f);
  EXPECT_EQ(loop.scene, scene_title);
}

// The scene before the logo may leave any blend state behind (the ending's
// fades end at alpha 0): the logo draws the same whatever it finds.
TEST_F(LogoTest, DrawsOpaqueWhateverBlendStateThePreviousSceneLeft) {
  struct Left {
    int mode, param, r, g, b;
  };
  const Left cases[] = {{1, 0, 255, 255, 255}, {2, 255, 255, 255, 255}, {0, 0, 40, 40, 40},
                        {10, 128, 0, 0, 0}};
  headless_trace_enable(true);
  for (const Left& left : cases) {
    reset_logo_state();
    set_blend_mode(left.mode, left.param);
    set_draw_brightness(left.r, left.g, left.b);
    int draws = 0;
    for (int f = 0; f <= 30; f++) {
      frame(f);
      for (const std::string& line : headless_trace()) {
        if (line.rfind("draw_", 0) != 0) continue;
        draws++;
        EXPECT_NE(line.find("[blend 0 "), std::string::npos) << line;
        EXPECT_NE(line.find("bright 255 255 255]"), std::string::npos) << line;
      }
    }
    EXPECT_GT(draws, 30) << left.mode;
  }
}
