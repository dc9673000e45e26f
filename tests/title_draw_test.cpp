/*
 * Checks what draw_title and the ending fade helpers write to the headless platform's trace. This
 * covers the opening frame by frame (sound cues, fades, rising particles, sliding story panels,
 * curtains and the title's layers) and then each menu screen. The fixture gives every image a
 * recognisable handle, sets title.title_state (and timers.opening_frame for the opening), clears
 * the trace and draws one frame, so each check reads only that frame's calls. Particles and
 * curtains live in title_draw and carry over from one draw to the next, so tests that depend on
 * them either draw consecutive frames or set them first. An image draw is traced as "draw_image(x,
 * y, handle, transparent) [blend mode alpha bright r g b]".
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "title_support.h"

namespace {

// Image handles the tests recognise: Demo n is 400 + n, Text n 450 + n,
// Title n 500 + n, menu item n 600 + n, description n 620 + n, Button n
// 700 + n.
class TitleDrawTest : public TitleTest {
 protected:
  // TitleTest::SetUp runs first so these handles are written over the state it resets.
  void SetUp() override {
    TitleTest::SetUp();
    for (int n = 0; n < 32; n++) {
      images.demo_images[n] = 400 + n;
      images.demo_text_images[n] = 450 + n;
      images.title_images[n] = 500 + n;
      images.button_images[n] = 700 + n;
    }
    for (int n = 0; n < 16; n++) {
      images.title_menu_images[n][0] = 600 + n;
      images.title_menu_images[n][1] = 620 + n;
    }
    images.hp_image = 399;
    loop.color_black = make_colour(0, 0, 0);
  }
  // Clearing the trace before the draw leaves only this frame's calls; title_draw state is not
  // reset here.
  void opening_frame(int f) {
    title.title_state = title_opening;
    timers.opening_frame = f;
    headless_trace_clear();
    draw_title();
  }
  void draw(int state) {
    title.title_state = state;
    headless_trace_clear();
    draw_title();
  }
  static int count_prefix(const std::string& prefix) { return trace_count(prefix); }
  // The image draws of the trace in order: each call with its arguments, and
  // with the blend in force too when `with_blend` is set.
  static std::vector<std::string> drawn_images(bool with_blend = false) {
    std::vector<std::string> drawn;
    for (const std::string& line : headless_trace())
      if (line.rfind("draw_image", 0) == 0)
        drawn.push_back(line.substr(0, with_blend ? line.find(" bright") : line.find(')') + 1));
    return drawn;
  }
  // Sums every kind of drawing call, so 0 means a blank frame.
  static int draws() {
    return count_prefix("draw_image") + count_prefix("draw_box") + count_prefix("draw_circle") +
           count_prefix("draw_text");
  }
};

}  // namespace

TEST_F(TitleDrawTest, OpeningSoundCuesFallOnTheirFrames) {
  std::map<int, std::string> cues;
  // Every frame from 1 to opening_last_frame is drawn, and frames with no sound are left out of
  // the map; the equality therefore also proves that no other frame plays anything.
  for (int f = 1; f <= opening_last_frame; f++) {
    opening_frame(f);
    std::string s = joined(sound_events());
    if (!s.empty()) cues[f] = s;
  }
  std::map<int, std::string> expect = {
      {1, "bgm 0"}, {2900, "stop all, bgm 1"}, {5400, "stop all"}, {5833, "se 16"}};
  EXPECT_EQ(cues, expect);
}

TEST_F(TitleDrawTest, OpeningFadesTheFirstPictureInAndOut) {
  // The fade-in gives alpha 4 × frame (4 at frame 1, 240 at frame 60). The fade-out falls 4 a
  // frame, from 252 at 2801 to 20 at 2859.
  struct Case {
    int f;
    const char* demo0;  // the draw of Demo 0 with its blend state
  } cases[] = {
      {1, "draw_image(0, 0, 400, 1) [blend 1 4 "},
      {60, "draw_image(0, 0, 400, 1) [blend 1 240 "},
      {2801, "draw_image(0, 0, 400, 1) [blend 1 252 "},
      {2859, "draw_image(0, 0, 400, 1) [blend 1 20 "},
  };
  for (const Case& c : cases) {
    opening_frame(c.f);
    EXPECT_GE(trace_find(c.demo0), 0) << c.f;
  }
  // Between the fades the picture is drawn twice, under the blend in force.
  struct Count {
    int f, demo0_draws;
  } counts[] = {{60, 1}, {61, 2}, {2800, 2}, {2801, 1}};
  for (const Count& c : counts) {
    opening_frame(c.f);
    EXPECT_EQ(count_prefix("draw_image(0, 0, 400, 1)"), c.demo0_draws) << c.f;
  }
  opening_frame(61);
  // The first blend-mode-1 call in frame 61 must already be the 255 one, so no faded mode is set
  // before the text.
  EXPECT_EQ(trace_find("set_blend_mode(1, "), trace_find("set_blend_mode(1, 255)"));  // only after text
  // Frames 2860 to 2899 are the blank gap before the cue at 2900.
  for (int f = 2860; f <= 2899; f++) {
    opening_frame(f);
    EXPECT_EQ(draws(), 0) << f;
  }
}

TEST_F(TitleDrawTest, OpeningTextsFadeOverTheirWindows) {
  // Text 1 fades in at 4 a frame, from 0 at 570 to 236 at 629, and fades out to 19 at 1139; text 4
  // reaches the same 19 at 2849.
  struct Case {
    int f;
    int text;
    int alpha;  // -1: drawn under the blend left in force
  } cases[] = {{570, 1, 0}, {629, 1, 236}, {630, 1, -1}, {1080, 1, 255}, {1139, 1, 19}, {2849, 4, 19}};
  for (const Case& c : cases) {
    opening_frame(c.f);
    char call[64];
    snprintf(call, sizeof call, "draw_image(40, 260, %d, 1)", 450 + c.text);
    int at = trace_find(call);
    ASSERT_GE(at, 0) << c.f;
    if (c.alpha >= 0) {
      char blend[32];
      snprintf(blend, sizeof blend, "[blend 1 %d ", c.alpha);
      EXPECT_NE(headless_trace()[at].find(blend), std::string::npos) << c.f << " " << headless_trace()[at];
    }
    // Every case's frame must end by setting blend mode 1 at 255.
    EXPECT_EQ(headless_trace().back(), "set_blend_mode(1, 255)") << c.f;
  }
}

TEST_F(TitleDrawTest, ParticlesRiseAndWrap) {
  opening_frame(1);
  // Frame 1 draws 16 stretched particles.
  EXPECT_EQ(count_prefix("draw_image_stretched("), 16);
  title_draw.opening_particle_x[0] = 100;
  title_draw.opening_particle_y[0] = -40;  // rises to -41: back to the bottom
  title_draw.opening_particle_x[1] = 1280;  // drifts to 1280.5: back to the left
  title_draw.opening_particle_y[1] = 300;
  // Particle 0 moves right 1 and rises past the top, so it wraps to 820. Particle 1 passes 1280,
  // wraps to −40 and rises 1.
  opening_frame(2);
  EXPECT_EQ(title_draw.opening_particle_x[0], 101);
  EXPECT_EQ(title_draw.opening_particle_y[0], 820);
  EXPECT_EQ(title_draw.opening_particle_x[1], -40);
  EXPECT_EQ(title_draw.opening_particle_y[1], 299);
}

TEST_F(TitleDrawTest, CurtainsCloseCreepAndLeave) {
  // The curtain positions build up in title_draw, so every frame from 4910 to 5491 is drawn in
  // order instead of jumping to the checked frames.
  for (int f = 4910; f <= 5491; f++) {
    opening_frame(f);
    if (f == 4929) {
      // At 4929, a 189-pixel-wide strip of image 417 is drawn at x 545.
      EXPECT_GE(trace_find("draw_image_part(545, 0, 10, 0, 189, 720, 417, 1)"), 0);
    }
    if (f == 4929) {
      EXPECT_EQ(title_draw.curtain_left_y, -50);
      EXPECT_EQ(title_draw.curtain_right_y, 50);
    }
    if (f == 5481) {
      EXPECT_EQ(title_draw.curtain_left_y, 19);
      EXPECT_EQ(title_draw.curtain_right_y, -19);
    }
  }
  // After the loop, the left curtain has moved on to 1019.
  EXPECT_EQ(title_draw.curtain_left_y, 1019);
}

// The panels of the story come and go in bands of 36 pixels a frame, then the
// curtains close over the middle picture and leave it.
TEST_F(TitleDrawTest, OpeningPanelsSlideByTheFrame) {
  // Cases are not in frame order; each sets the curtains before its frame, so the order does not
  // matter. Only the last two need non-zero curtains.
  struct Case {
    int f;
    int left_y, right_y;  // the curtains before the frame
    // Example bands: the first panel's window is 100 high around y 360 at 2905 and 180 high at
    // 2909, so it grows 20 a frame. At 3210 the stretch ends at x 640 and at 3220 at 1280, while
    // image 403 moves from x 640 to 0, 64 a frame. Image 404's top goes from y 180 at 3245 to 0 at
    // 3250, 36 a frame.
    std::vector<std::string> drawn;
  } cases[] = {
      {2905, 0, 0,
       {"draw_image_part(0, 310, 0, 50, 1280, 100, 415, 1)",
        "draw_image_part(40, 310, 0, 50, 1200, 100, 455, 1)"}},
      // Between the slides each panel holds, the story text over the first.
      {3000, 0, 0, {"draw_image(0, 260, 415, 1)", "draw_image(40, 260, 455, 1)"}},
      {3230, 0, 0, {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 403, 1)", "draw_image(0, 0, 402, 1)"}},
      {3300, 0, 0, {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 404, 1)", "draw_image(0, 0, 402, 1)"}},
      {3505, 0, 0, {"draw_image(0, 360, 401, 1)", "draw_image(0, 360, 406, 1)", "draw_image(0, 360, 405, 1)"}},
      {3600, 0, 0, {"draw_image(0, 360, 401, 1)", "draw_image(0, 360, 407, 1)", "draw_image(0, 360, 405, 1)"}},
      {3900, 0, 0, {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 404, 1)", "draw_image(0, 0, 408, 1)"}},
      {4200, 0, 0, {"draw_image(0, 360, 401, 1)", "draw_image(0, 360, 407, 1)", "draw_image(0, 360, 409, 1)"}},
      {4500, 0, 0, {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 404, 1)", "draw_image(0, 0, 410, 1)"}},
      {4800, 0, 0,
       {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 404, 1)", "draw_image(0, 0, 410, 1)",
        "draw_image(0, 360, 401, 1)", "draw_image(0, 360, 407, 1)", "draw_image(0, 360, 411, 1)"}},
      {3193, 0, 0,
       {"draw_image_part(0, 290, 0, 30, 1280, 140, 415, 1)",
        "draw_image_part(40, 290, 0, 30, 1200, 140, 455, 1)"}},
      {3210, 0, 0,
       {"draw_image_stretched(0, 0, 640, 360, 401, 1)", "draw_image(640, 0, 403, 1)"}},
      {3245, 0, 0,
       {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 403, 1)",
        "draw_image_part(0, 180, 0, 180, 1280, 360, 404, 1)", "draw_image(0, 0, 402, 1)"}},
      {3485, 0, 0,
       {"draw_image_stretched(640, 360, 1280, 720, 401, 1)", "draw_image(-640, 360, 406, 1)"}},
      {3495, 0, 0,
       {"draw_image_stretched(0, 360, 1280, 720, 401, 1)", "draw_image(0, 360, 406, 1)"}},
      {3520, 0, 0,
       {"draw_image(0, 360, 401, 1)", "draw_image(0, 360, 406, 1)",
        "draw_image_part(0, 540, 0, 180, 1280, 360, 407, 1)", "draw_image(0, 360, 405, 1)"}},
      {3750, 0, 0,
       {"draw_image_part(0, 360, 0, 0, 1280, 180, 401, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 180, 407, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 180, 405, 1)"}},
      {3760, 0, 0,
       {"draw_image_part(0, 180, 0, 180, 1280, 180, 401, 1)",
        "draw_image_part(0, 180, 0, 180, 1280, 180, 404, 1)",
        "draw_image_part(0, 180, 0, 180, 1280, 180, 408, 1)"}},
      {4043, 0, 0,
       {"draw_image_part(0, 108, 0, 108, 1280, 252, 401, 1)",
        "draw_image_part(0, 108, 0, 108, 1280, 252, 404, 1)",
        "draw_image_part(0, 108, 0, 108, 1280, 252, 408, 1)"}},
      {4055, 0, 0,
       {"draw_image_part(0, 360, 0, 0, 1280, 180, 401, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 180, 407, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 180, 409, 1)"}},
      {4337, 0, 0,
       {"draw_image_part(0, 360, 0, 0, 1280, 108, 401, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 108, 407, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 108, 409, 1)"}},
      {4347, 0, 0,
       {"draw_image_part(0, 108, 0, 108, 1280, 252, 401, 1)",
        "draw_image_part(0, 108, 0, 108, 1280, 252, 404, 1)",
        "draw_image_part(0, 108, 0, 108, 1280, 252, 410, 1)"}},
      {4630, 0, 0,
       {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 404, 1)", "draw_image(0, 0, 410, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 144, 401, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 144, 407, 1)",
        "draw_image_part(0, 360, 0, 0, 1280, 144, 411, 1)"}},
      {4915, 0, 0,
       {"draw_image(-640, 0, 401, 1)", "draw_image(640, 0, 404, 1)",
        "draw_image(640, 360, 407, 1)", "draw_image(-640, 360, 411, 1)"}},
      {4925, -425, 425,
       {"draw_image_part(320, 0, 320, 0, 640, 720, 414, 1)", "draw_image(0, -425, 412, 1)",
        "draw_image(640, 425, 413, 1)", "draw_image_part(587, 0, 52, 0, 105, 720, 417, 1)",
        "draw_image_part(602, 0, 37, 0, 75, 720, 416, 1)"}},
      {5486, 19, -19,
       {"draw_image_part(256, 0, 256, 0, 768, 720, 414, 1)", "draw_image(0, 19, 412, 1)",
        "draw_image(640, -19, 413, 1)", "draw_image_part(577, 0, 42, 0, 126, 720, 417, 1)",
        "draw_image_part(595, 0, 30, 0, 90, 720, 416, 1)"}},
  };
  // SCOPED_TRACE tags each failure with its frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    title_draw.curtain_left_y = c.left_y;
    title_draw.curtain_right_y = c.right_y;
    opening_frame(c.f);
    EXPECT_EQ(drawn_images(), c.drawn);
  }
}

// The first panels' windows each hold to their last frame, then the next
// begins.
TEST_F(TitleDrawTest, OpeningPanelWindowsEndOnTheirLastFrame) {
  struct Case {
    int f;
    std::vector<std::string> drawn;
  } cases[] = {
      {2909,
       {"draw_image_part(0, 270, 0, 10, 1280, 180, 415, 1)",
        "draw_image_part(40, 270, 0, 10, 1200, 180, 455, 1)"}},
      {3189, {"draw_image(0, 260, 415, 1)", "draw_image(40, 260, 455, 1)"}},
      {3199,
       {"draw_image_part(0, 350, 0, 90, 1280, 20, 415, 1)",
        "draw_image_part(40, 350, 0, 90, 1200, 20, 455, 1)"}},
      {3220, {"draw_image_stretched(0, 0, 1280, 360, 401, 1)", "draw_image(0, 0, 403, 1)"}},
      {3240, {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 403, 1)", "draw_image(0, 0, 402, 1)"}},
      {3250,
       {"draw_image(0, 0, 401, 1)", "draw_image(0, 0, 403, 1)",
        "draw_image_part(0, 0, 0, 0, 1280, 360, 404, 1)", "draw_image(0, 0, 402, 1)"}},
  };
  // Frames 3189 and 3240 are each the last frame a panel holds still; the frame after starts the
  // next movement.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    opening_frame(c.f);
    EXPECT_EQ(drawn_images(), c.drawn);
  }
}

// After the curtains the title comes in a layer at a time: the picture
// behind the logo, the backdrop under it, then the last layers wiped in from
// the left.
TEST_F(TitleDrawTest, OpeningTitleComesInLayerByLayer) {
  // At 5550 only Title 1 is drawn, at alpha 116. By 5700 Title 0 fades in at alpha 160 under a
  // fully drawn Title 1. By 5850 all four layers are drawn without blending, with Title 2 and
  // Title 7 cut at 544 pixels wide.
  struct Case {
    int f;
    std::vector<std::string> drawn;  // with the blend in force
  } cases[] = {
      {5550, {"draw_image(0, 0, 501, 1) [blend 1 116"}},
      {5700, {"draw_image(0, 0, 500, 1) [blend 1 160", "draw_image(0, 0, 501, 1) [blend 0 0"}},
      {5850,
       {"draw_image(0, 0, 500, 1) [blend 0 0", "draw_image(0, 0, 501, 1) [blend 0 0",
        "draw_image_part(0, 0, 0, 0, 544, 720, 502, 1) [blend 0 0",
        "draw_image_part(0, 0, 0, 0, 544, 720, 507, 1) [blend 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    opening_frame(c.f);
    EXPECT_EQ(drawn_images(true), c.drawn);
  }
}

TEST_F(TitleDrawTest, OpeningEndsOnTheFullTitleWithTheLightOn) {
  opening_frame(5760);  // k = 12: r = 180
  // The light, Title 10, is stretched over a 360-pixel square centred on (640, 350) with blend
  // mode 2.
  EXPECT_GE(trace_find("draw_image_stretched(460, 170, 820, 530, 510, 1) [blend 2 255"), 0);
  // No reset to blend mode 0 follows the light within this frame.
  EXPECT_EQ(trace_find("set_blend_mode(0, 0)", trace_find("draw_image_stretched(")), -1);
  opening_frame(5900);
  for (int n : {0, 1, 2, 7}) {
    char call[64];
    snprintf(call, sizeof call, "draw_image(0, 0, %d, 1) [blend 0", 500 + n);
    EXPECT_GE(trace_find(call), 0) << n;
  }
}

TEST_F(TitleDrawTest, PressButtonScreenLoadsItsMaskWhenTheOpeningWasSkipped) {
  EXPECT_EQ(images.title_mask, 0);
  // The radius that wraps to 10 gives the square 630..650 by 340..360 around the same centre.
  timers.title_idle_frames = 86;  // r = 1290 mod 1280
  draw(title_press_button);
  int load = trace_find("load_mask(img/title/TitleMask.png)");
  ASSERT_GE(load, 0);
  // The mask must be loaded before it is drawn in the same frame.
  EXPECT_LT(load, trace_find("draw_mask(0, 0, "));
  EXPECT_GE(trace_find("draw_image_stretched(630, 340, 650, 360, 510, 1) [blend 2 255"), 0);
  EXPECT_GT(trace_find("set_blend_mode(0, 0)"), trace_find("draw_image_stretched("));
  // One draw advances the pulse from 0 to 1.
  EXPECT_EQ(title_draw.press_pulse, 1);
  // Loaded once: a failed load is not retried every frame.
  draw(title_press_button);
  EXPECT_EQ(trace_find("load_mask("), -1);
}

TEST_F(TitleDrawTest, PressPromptPulses) {
  // The prompt's alpha is 127 at pulse 0, 253 at 18 and 0 at 54.
  struct Case {
    int pulse, alpha;
  } cases[] = {{0, 127}, {18, 253}, {54, 0}};
  for (const Case& c : cases) {
    title_draw.press_pulse = c.pulse;
    draw(title_press_button);
    char call[64];
    snprintf(call, sizeof call, "draw_image(343, 600, 508, 1) [blend 1 %d ", c.alpha);
    EXPECT_GE(trace_find(call), 0) << c.pulse;
  }
}

TEST_F(TitleDrawTest, ContinueItemIsDimmedWhileNoSlotIsUsed) {
  timers.menu_cursor = 0;
  draw(title_main_menu);
  auto brightness = [](const char* call) {
    int at = trace_find(call);
    if (at < 0) return std::string("not drawn");
    const std::string& line = headless_trace()[at];
    return line.substr(line.find("bright"));
  };
  // Continue is item 1 at y 160, drawn at brightness 64 until some slot is used; item 2 stays at
  // full brightness.
  EXPECT_EQ(brightness("draw_image(120, 160, 601, 0)"), "bright 64 64 64]");
  EXPECT_EQ(brightness("draw_image(120, 240, 602, 0)"), "bright 255 255 255]");
  save_data.slot_used[0] = 1;
  draw(title_main_menu);
  EXPECT_EQ(brightness("draw_image(120, 160, 601, 0)"), "bright 255 255 255]");
}

// The main menu lays the save panels under its heading (Title 9) and its
// items over them; the save-slot choice lays the heading and the panels over
// the items, with the cursor on the item that opened it and the frame on the
// chosen slot.
TEST_F(TitleDrawTest, MainMenuAndSlotChoiceDrawInOrder) {
  // Builds the exact text of a traced draw_image call.
  auto at = [](int x, int y, int image, int transparent = 1) {
    return "draw_image(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(image) + ", " + std::to_string(transparent) + ")";
  };
  const std::vector<std::string> backdrop = {at(0, 0, 500, 0), at(0, 0, 501), at(0, 0, 502),
                                             at(0, 0, 507)};
  std::vector<std::string> items;
  // Items 0 to 6 sit 80 pixels apart from y 80, with handles 600 to 606.
  for (int i = 0; i <= 6; i++) items.push_back(at(120, 80 + 80 * i, 600 + i, 0));

  std::vector<std::string> main_menu = backdrop;
  // Save panels sit at x 648 and y 40, 220 and 400.
  for (int s = 0; s < 3; s++) main_menu.push_back(at(648, 40 + 180 * s, 607));
  main_menu.push_back(at(68, 25, 509));
  main_menu.insert(main_menu.end(), items.begin(), items.end());
  // With the cursor on 3, the cursor image is at y 80 + 80 × 3 = 320 and the description is 620 +
  // 3.
  for (const std::string& d : {at(700, 578, 503, 0), at(120, 320, 504), at(700, 578, 623)})
    main_menu.push_back(d);

  std::vector<std::string> slot_choice = backdrop;
  slot_choice.insert(slot_choice.end(), items.begin(), items.end());
  slot_choice.push_back(at(68, 25, 509));
  // Each panel is followed by the cursor on item 1 at y 160 and by the frame at (647, 399), one
  // pixel off slot 2's panel.
  for (int s = 0; s < 3; s++)
    for (const std::string& d : {at(648, 40 + 180 * s, 607), at(120, 160, 504), at(647, 399, 609)})
      slot_choice.push_back(d);
  slot_choice.push_back(at(700, 578, 503, 0));
  slot_choice.push_back(at(700, 578, 627));

  struct Case {
    const char* name;
    int state, cursor;
    const std::vector<std::string>& drawn;
  } cases[] = {{"main menu, cursor on options", title_main_menu, 3, main_menu},
               {"slot choice from continue, on slot 2", title_slot_choice, 2, slot_choice}};
  // slot_mode is set once for both cases; in the slot choice it puts the cursor on item 1.
  title.slot_mode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timers.menu_cursor = c.cursor;
    draw(c.state);
    EXPECT_EQ(drawn_images(), c.drawn);
  }
}

// The other menu screens open with the heading at (68, 25) over the
// backdrop; all but the sound test have the description box at (700, 578).
TEST_F(TitleDrawTest, MenuScreensShowTheHeadingAndTheDescriptionBox) {
  struct Case {
    int state;
    bool description_box;
  } cases[] = {{title_key_config, true},
               {title_options, true},
               {title_sound_test, false},
               {title_gallery, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    timers.menu_cursor = 0;
    draw(c.state);
    const int heading = trace_find("draw_image(68, 25, 509, 1)");
    // The heading must come directly after Title 7, the backdrop's last layer.
    EXPECT_EQ(heading, trace_find("draw_image(0, 0, 507, 1)") + 1);
    EXPECT_EQ(count_prefix("draw_image(68, 25, 509, 1)"), 1);
    EXPECT_EQ(count_prefix("draw_image(700, 578, 503, 0)"), c.description_box ? 1 : 0);
    if (c.description_box) {
      // The description box follows the heading directly.
      EXPECT_EQ(trace_find("draw_image(700, 578, 503, 0)"), heading + 1);
    }
  }
}

TEST_F(TitleDrawTest, SavePanelsShowTheSlotsStatistics) {
  save_data.slot_used[1] = 1;
  save_data.slots[1].character = 1;
  save_data.play_frames[1] = 3599;
  save_data.damage_count[1] = 12;
  save_data.area_cleared[1][8] = 1;
  save_data.game_cleared[2] = 1;
  timers.menu_cursor = 0;
  draw(title_main_menu);
  // Slot 0 empty, slot 2 empty but cleared panel.
  EXPECT_GE(trace_find("draw_image(648, 40, 607, 1)"), 0);
  // NO DATA is drawn at the panel's y + 79: 119 for slot 0 and 479 for slot 2. Slot 2 is cleared,
  // so its panel is 608 instead of 607.
  EXPECT_GE(trace_find("draw_text_with_font(700, 119, NO DATA"), 0);
  EXPECT_GE(trace_find("draw_image(648, 400, 608, 1)"), 0);
  EXPECT_GE(trace_find("draw_text_with_font(700, 479, NO DATA"), 0);
  EXPECT_EQ(trace_find("draw_text_with_font(700, 299, NO DATA"), -1);
  // Slot 1: the area-8 face 10 pixels further right, TIME in whole minutes.
  EXPECT_GE(trace_find("draw_image_stretched(966, 236, 998, 268, "), 0);
  // 3599 frames shows 0 and 3600 shows 1, so TIME counts whole 3600-frame blocks.
  EXPECT_GE(trace_find("draw_text_with_font(984, 356, 0,"), 0);
  EXPECT_GE(trace_find("draw_text_with_font(797, 331, 12,"), 0);
  save_data.play_frames[1] = 3600;
  draw(title_main_menu);
  EXPECT_GE(trace_find("draw_text_with_font(984, 356, 1,"), 0);
}

TEST_F(TitleDrawTest, SavePanelsIgnoreOutOfRangeValues) {
  save_data.slot_used[0] = 1;
  save_data.slots[0].character = 77;
  save_data.slots[0].skill_levels[0] = 1000000;
  draw(title_main_menu);
  // Only the three owned-level pips of a full skill are drawn.
  EXPECT_EQ(count_prefix("draw_image_stretched(666, 138, ") + count_prefix("draw_image_stretched(678, 138, ") +
                count_prefix("draw_image_stretched(690, 138, ") + count_prefix("draw_image_stretched(702, 138, "),
            3);
  // Character 77 draws nothing at (1096, 100).
  EXPECT_EQ(trace_find("draw_image(1096, 100, "), -1);
  // The reserved skills after the twelfth show nothing, whatever the file holds.
  save_data.slots[0].skill_levels[12] = 2;
  draw(title_main_menu);
  EXPECT_EQ(count_prefix("draw_image_stretched(1110, 106, "), 0);
  EXPECT_EQ(count_prefix("draw_image_stretched(1108, 138, "), 0);
}

TEST_F(TitleDrawTest, KeyConfigurationShowsBoundButtonsWithinItsPictures) {
  timers.menu_cursor = 8;
  pad.button_bindings[2].button = 16;  // from a save file: no picture for it
  pad.button_bindings[15].button = 3;
  draw(title_key_config);
  EXPECT_GE(trace_find("draw_image(553, 190, 709, 0)"), 0);  // action 0 on button 1
  EXPECT_GE(trace_find("draw_image(753, 478, 727, 0)"), 0);  // action 8 on button 9
  // Action 2's row draws no picture for button 16.
  EXPECT_EQ(trace_find("draw_image(553, 334, "), -1);
  // The row is cursor / 2: cursor 8 gives row 4, with the cursor image at y 190 + 72 × 4 = 478,
  // and cursor 10 gives row 5.
  EXPECT_EQ(title_draw.keyconfig_row, 4);
  EXPECT_GE(trace_find("draw_image(120, 478, 504, 1)"), 0);
  timers.menu_cursor = 10;
  draw(title_key_config);
  EXPECT_EQ(title_draw.keyconfig_row, 5);
}

TEST_F(TitleDrawTest, GalleryDarkensMissingTrophiesAndKeepsTheirDescription) {
  for (int n = 0; n < 32; n++) images.title_trophy_images[n] = 800 + n;
  save_data.trophies[3] = 1;
  timers.menu_cursor = 2;
  draw(title_gallery);
  EXPECT_GE(trace_find("draw_image(700, 578, 814, 1)"), 0);
  // Trophy rows are 72 apart; trophy 2's row at y 254 gets a black box at alpha 128, while trophy
  // 3 is held and gets none.
  EXPECT_GE(trace_find("draw_box(120, 254, 460, 307, 0x000000, 1) [blend 1 128"), 0);
  EXPECT_EQ(trace_find("draw_box(120, 326, "), -1);  // trophy 3 held
  // Eleven rows are shaded in all.
  EXPECT_EQ(count_prefix("draw_box("), 11);
  EXPECT_GE(trace_find("draw_image(120, 254, 504, 1)"), 0);
}

// Each volume's knob stands 5 pixels along its bar per step.
TEST_F(TitleDrawTest, OptionsVolumeKnobsFollowTheVolumes) {
  for (int n = 0; n < 16; n++) images.system_images[n] = 900 + n;
  save_data.bgm_volume = 20;
  save_data.se_volume = 0;
  save_data.voice_volume = 100;
  draw(title_options);
  // The knob's x is 484 + 5 × volume: BGM 20 gives 584, SE 0 gives 484 and voice 100 gives 984.
  // The rows are 72 apart.
  EXPECT_GE(trace_find("draw_image(584, 267, 912, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(484, 339, 912, 1)"), 0);
  EXPECT_GE(trace_find("draw_image(984, 411, 912, 1)"), 0);
  EXPECT_EQ(count_prefix("draw_image(490, "), 3);  // the bars
}

TEST_F(TitleDrawTest, SoundTestShadesLockedPieces) {
  for (int n = 0; n < 32; n++) images.music_images[n] = 900 + n;
  draw(title_sound_test);
  // With no trophies, nine pieces are shaded; trophy 1 removes every box.
  EXPECT_EQ(count_prefix("draw_box("), 9);
  save_data.trophies[1] = 1;
  draw(title_sound_test);
  EXPECT_EQ(count_prefix("draw_box("), 0);
  EXPECT_GE(trace_find("draw_image(830, 614, 925, 1)"), 0);  // entry 23 (back)
}

TEST_F(TitleDrawTest, EndingFadesFollowTheEndingCounter) {
  images.ending_images[3] = 950;
  images.ending_text_images[1][2] = 960;
  // Picture fade between frames 100 and 200: alpha rises 10 a frame from 0 at 100, holds at 255,
  // is 15 at 199, and nothing is drawn at 99 or 200.
  struct Case {
    int frame;
    int alpha;  // -1: nothing drawn
  } cases[] = {{99, -1}, {100, 0}, {109, 90}, {124, 240}, {150, 255}, {175, 255}, {199, 15}, {200, -1}};
  for (const Case& c : cases) {
    loop.ending_frames = c.frame;
    // The blend is reset before each case so that a state left over from the previous case cannot
    // match the expected blend.
    set_blend_mode(1, 255);
    headless_trace_clear();
    draw_ending_picture_fade(100, 200, 3);
    int at = trace_find("draw_image(300, 50, 950, 1)");
    EXPECT_EQ(at >= 0, c.alpha >= 0) << c.frame;
    if (at >= 0) {
      char blend[32];
      snprintf(blend, sizeof blend, "[blend 1 %d ", c.alpha);
      EXPECT_NE(headless_trace()[at].find(blend), std::string::npos) << c.frame;
    }
  }
  loop.ending_frames = 19;
  headless_trace_clear();
  // With ending_frames 19, text 2 of character 1 is drawn at (320, 300) at alpha 30.
  draw_ending_text_fade(1, 0, 20, 1, 2);
  EXPECT_GE(trace_find("draw_image(320, 300, 960, 1) [blend 1 30 "), 0);
  headless_trace_clear();
  draw_ending_text_fade(1, 0, 20, 5, 2);  // no such character: nothing shown
  // Character 5 has no image, so handle 0 is drawn.
  EXPECT_GE(trace_find("draw_image(320, 300, 0, 1)"), 0);
}
