#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_test_support.h"
#include "platform/draw.h"
#include "platform/sound_internal.h"
#include "platform/window.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "sound_mp3_maker.h"
#include "title_support.h"

namespace {

int count_prefix(const std::string& prefix) { return trace_count(prefix); }

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

constexpr const char* bar_path = "img/title/CPLG/CampanyLogoBar.bmp";
constexpr const char* tick_path = "img/title/CPLG/Sound.mp3";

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

// The bar is looked for in every draw of its picture, wherever it lands: it
// stands once under the next piece and nowhere once all twelve are shown.
TEST_F(LogoTest, BarStandsUnderTheNextPieceUntilAllAreShown) {
  images.logo_bar_image = 299;
  for (int f = 0; f <= 77; f++) {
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
    snprintf(bar, sizeof bar, "draw_image(%d, 400, 299, 1)", 310 + 50 * before);
    EXPECT_EQ(trace_find(bar) >= 0, before < 12) << f;
    int bars = 0;
    for (const std::string& line : headless_trace())
      if (line.rfind("draw_image(", 0) == 0 && line.find(", 299, ") != std::string::npos) bars++;
    EXPECT_EQ(bars, before < 12 ? 1 : 0) << f;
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

// The bar and the tick are files the game always has: one that is missing is
// named on the error log, once, and one that is there but damaged is named
// once too (by its loader), whatever the frames after do.
TEST_F(LogoTest, MissingOrDamagedBarAndTickAreEachNamedOnce) {
  struct Case {
    const char* name;
    bool damaged;  // false: neither file is there
  } cases[] = {{"missing", false}, {"damaged", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TableDir dir;
    ASSERT_TRUE(dir.entered());
    if (c.damaged) {
      dir.write(bar_path, "not a picture");
      dir.write(tick_path, "not a sound");
    }
    ASSERT_EQ(platform_init(), 0);
    testing::internal::CaptureStderr();
    for (int f = 0; f <= 12; f++) frame(f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(images.logo_bar_image, -1);
    EXPECT_EQ(logo.logo_tick_sound, -1);
    EXPECT_EQ(count_of(err, bar_path), 1) << err;
    EXPECT_EQ(count_of(err, tick_path), 1) << err;
    if (!c.damaged) {
      EXPECT_NE(err.find(std::string("picture ") + bar_path + " cannot be read: no such file"),
                std::string::npos)
          << err;
      EXPECT_NE(err.find(std::string("sound ") + tick_path + " cannot be read: no such file"),
                std::string::npos)
          << err;
    }
    EXPECT_EQ(logo.logo_step, 2);  // the timing goes on without them
  }
}

// The tick plays at the sound-effect volume, once and from the top for each
// piece.
TEST_F(LogoTest, TickPlaysOnceAtTheSoundEffectVolume) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write(tick_path, as_string(make_test_mp3(2205)));
  ASSERT_EQ(platform_init(), 0);
  save_data.bgm_volume = 80;
  save_data.se_volume = 37;
  save_data.voice_volume = 90;
  testing::internal::CaptureStderr();
  frame(0);
  const std::string err = testing::internal::GetCapturedStderr();
  const int tick = logo.logo_tick_sound;
  ASSERT_GT(tick, 0) << err;
  EXPECT_EQ(err.find(tick_path), std::string::npos) << err;
  const std::string volume = "set_sound_volume(37, " + std::to_string(tick) + ")";
  EXPECT_EQ(count_prefix(volume), 1);
  EXPECT_EQ(count_prefix("set_sound_volume("), 1);
  for (int f = 1; f <= 12; f++) {
    frame(f);
    EXPECT_EQ(count_prefix("set_sound_volume("), 0) << f;
    const std::vector<std::string> want =
        f % 6 == 0 ? std::vector<std::string>{"play_sound(" + std::to_string(tick) + ", 1, 1)"}
                   : std::vector<std::string>{};
    std::vector<std::string> played;
    for (const std::string& line : headless_trace())
      if (line.rfind("play_sound(", 0) == 0) played.push_back(line);
    EXPECT_EQ(played, want) << f;
  }
}

// The tick has three copies: a tick longer than the gap between pieces
// overlaps the ones before it, three at a time, and the fourth starts over
// the oldest.
TEST_F(LogoTest, ALongTickSoundsThreeTimesAtOnceAtMost) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  dir.write(tick_path, as_string(make_test_mp3(44100)));  // a second long
  ASSERT_EQ(platform_init(), 0);
  frame(0);
  const int tick = logo.logo_tick_sound;
  ASSERT_GT(tick, 0);
  const size_t sounding[] = {1, 2, 3, 3, 3};
  for (int k = 1; k <= 5; k++) {
    for (int f = 6 * k - 5; f <= 6 * k; f++) frame(f);
    EXPECT_EQ(sound_copy_positions(tick).size(), sounding[k - 1]) << k;
  }
}
