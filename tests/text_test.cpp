// Text drawing: code page 932 decoding, glyph placement and cache, fonts,
// the on-screen log and cp932().
#include <cstring>
#include <string>
#include <vector>

#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/internal.h"
#include "platform/log.h"
#include "platform/text.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

const std::vector<uint32_t>& snapshot() {
  static std::vector<uint32_t> copy;
  copy.assign(frame_pixels(), frame_pixels() + frame_width * frame_height);
  return copy;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
};

// Bounding box of every pixel that is not black.
Box ink() {
  Box b;
  for (int y = 0; y < frame_height; y++)
    for (int x = 0; x < frame_width; x++)
      if (frame_pixels()[y * frame_pitch + x] != 0xFF000000u) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        b.count++;
      }
  return b;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    set_font_thickness(9);
    set_font_size(20);
  }
  // The frame after drawing `text` at (100, 100) in white.
  std::vector<uint32_t> drawn(const std::string& text, int font = 0) {
    clear_screen();
    if (font) draw_text_with_font(100, 100, text.c_str(), make_colour(255, 255, 255), font);
    else draw_text(100, 100, text.c_str(), make_colour(255, 255, 255));
    return snapshot();
  }
};

TEST_F(TextTest, JapaneseFromCodePage932LandsInItsBox) {
  // "日本語" in code page 932.
  const std::string text = "\x93\xfa\x96\x7b\x8c\xea";
  drawn(text);
  Box b = ink();
  ASSERT_GT(b.count, 100);
  EXPECT_GE(b.x0, 100);
  EXPECT_GE(b.y0, 100);
  // Three full-width glyphs of 20 pixels, each a little wider in bold.
  int width = text_width(text.c_str());
  EXPECT_GE(width, 60);
  EXPECT_LE(width, 66);
  EXPECT_LE(b.x1, 100 + width + 2);
  EXPECT_GE(b.x1, 100 + 2 * 20 + 10);
  EXPECT_LE(b.y1, 100 + 24);
}

TEST_F(TextTest, InvalidAndCutSequencesAreSkipped) {
  const std::string text = "\x93\xfa\x96\x7b";  // "日本"
  std::vector<uint32_t> plain = drawn(text);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut trailing lead byte", text + "\x8c"},
      {"lead byte before a line feed", text + "\x81\x0a"},
      {"undefined single byte", "\x80" + text + "\xa0"},
      {"lone 0xFF", text + "\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(drawn(c.bytes) == plain);
  }
  // ASCII around an invalid byte reads as the ASCII alone.
  std::vector<uint32_t> ab = drawn("AB");
  EXPECT_TRUE(drawn("A\x80" "B") == ab);
  drawn("");
  EXPECT_EQ(ink().count, 0);
}

TEST_F(TextTest, GlyphsAreRasterisedOnce) {
  const std::string text = "\x83\x65\x83\x58\x83\x67 123";  // "テスト 123"
  drawn(text);
  int after_first = text_rasterised_glyphs();
  for (int i = 0; i < 5; i++) drawn(text);
  EXPECT_EQ(text_rasterised_glyphs(), after_first);
  drawn("Z");
  EXPECT_EQ(text_rasterised_glyphs(), after_first + 1);
}

TEST_F(TextTest, FontHandlesFacesAndEdges) {
  int mincho = create_font_handle("HGS明朝B", 26, 1, 2);
  int edged = create_font_handle("HGS明朝B", 26, 1, 3);
  ASSERT_GT(mincho, 0);
  ASSERT_GT(edged, 0);
  EXPECT_NE(mincho, edged);
  const std::string text = "\x88\xa2";  // "亜"
  std::vector<uint32_t> gothic = drawn(text);
  std::vector<uint32_t> plain = drawn(text, mincho);
  EXPECT_FALSE(plain == gothic);  // a different face
  Box b = ink();
  EXPECT_GT(b.x1 - b.x0, 15);
  EXPECT_LE(b.y1, 100 + 32);

  auto red_pixels = [] {
    int n = 0;
    for (int i = 0; i < frame_width * frame_height; i++) {
      uint32_t p = frame_pixels()[i];
      n += ((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 60 ? 1 : 0;
    }
    return n;
  };
  clear_screen();
  draw_text_with_font(100, 100, text.c_str(), make_colour(255, 255, 255), mincho,
                      make_colour(255, 0, 0));
  EXPECT_EQ(red_pixels(), 0);  // type 2 has no edge
  clear_screen();
  draw_text_with_font(100, 100, text.c_str(), make_colour(255, 255, 255), edged,
                      make_colour(255, 0, 0));
  EXPECT_GT(red_pixels(), 20);

  // Invalid handles draw nothing.
  clear_screen();
  EXPECT_EQ(draw_text_with_font(0, 0, "A", -1, 0), -1);
  EXPECT_EQ(draw_text_with_font(0, 0, "A", -1, edged + 50), -1);
  EXPECT_EQ(ink().count, 0);
}

TEST_F(TextTest, TextFollowsTheBlendStateAndTheMaskScreen) {
  std::vector<uint32_t> white = drawn("W");
  set_blend_mode(1, 0);
  drawn("W");
  EXPECT_EQ(ink().count, 0);
  set_blend_mode(0, 0);
  create_mask_screen();
  drawn("W");
  EXPECT_EQ(ink().count, 0);
  delete_mask_screen();
  set_draw_brightness(255, 0, 0);
  drawn("W");
  for (int i = 0; i < frame_width * frame_height; i++)
    ASSERT_EQ(frame_pixels()[i] & 0xFFFFu, 0u);  // red only
  EXPECT_GT(ink().count, 0);
}

TEST_F(TextTest, FormattedTextMatchesPlainText) {
  int font = create_font_handle("HGS明朝B", 20, 1, 2);
  std::vector<uint32_t> plain = drawn("SCORE 0042 \x93\xfa");
  clear_screen();
  draw_formatted_text(100, 100, make_colour(255, 255, 255), "SCORE %04d %s", 42, "\x93\xfa");
  EXPECT_TRUE(snapshot() == plain);
  std::vector<uint32_t> with_font = drawn("x=7", font);
  clear_screen();
  draw_formatted_text_with_font(100, 100, make_colour(255, 255, 255), font, "x=%d", 7);
  EXPECT_TRUE(snapshot() == with_font);
}

TEST_F(TextTest, ScreenLogIsDrawnAtPresentUntilCleared) {
  log_screen_text("Slot read error\n");
  present_screen();
  Box b = ink();
  EXPECT_GT(b.count, 0);
  EXPECT_LT(b.y1, 40);  // top-left
  EXPECT_LT(b.x0, 10);
  // The log ignores the game's blend state.
  clear_screen();
  set_blend_mode(1, 0);
  present_screen();
  EXPECT_EQ(ink().count, b.count);
  set_blend_mode(0, 0);
  clear_screen_log();
  clear_screen();
  present_screen();
  EXPECT_EQ(ink().count, 0);
  // Many lines: the newest ones stay on screen.
  for (int i = 0; i < 200; i++) log_screen_text("line %d\n", i);
  present_screen();
  EXPECT_LT(ink().y1, frame_height);
}

// The on-screen log is copied to standard error with the error log; the quiet
// mode of the fuzz targets keeps both off it, the screen still shows the line.
TEST_F(TextTest, QuietLogKeepsMessagesOffStandardErrorOnly) {
  struct Quiet {
    ~Quiet() { error_log_set_quiet(false); }
  } restore;
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "loud");
    error_log_set_quiet(quiet);
    clear_screen_log();
    testing::internal::CaptureStderr();
    error_log("table %s line %d: %s\n", "img/x.csv", 3, "bad");
    log_screen_text("Slot read error\n");
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, quiet ? "" : "table img/x.csv line 3: bad\nSlot read error\n");
    clear_screen();
    present_screen();
    EXPECT_GT(ink().count, 0);
  }
}

TEST(Cp932, ConvertsOnceAndKeepsTheResult) {
  const char* literal = "テスト";
  const char* a = cp932(literal);
  EXPECT_STREQ(a, "\x83\x65\x83\x58\x83\x67");
  EXPECT_EQ(cp932(literal), a);
  EXPECT_STREQ(cp932("HGS明朝B"), "HGS\x96\xbe\x92\xa9" "B");
  EXPECT_STREQ(cp932("ASCII only"), "ASCII only");
  // Characters outside code page 932 are left out, the rest kept.
  EXPECT_STREQ(cp932("a\xF0\x9F\x98\x80z"), "az");
  // The same address with new contents converts the new contents.
  char buffer[16];
  strcpy(buffer, "あ");
  EXPECT_STREQ(cp932(buffer), "\x82\xa0");
  strcpy(buffer, "い");
  EXPECT_STREQ(cp932(buffer), "\x82\xa2");
}

}  // namespace
