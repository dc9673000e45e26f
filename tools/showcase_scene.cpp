#include "showcase_scene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/file_write.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tool_options.h"

namespace {

// A 64 x 48 arrow pointing right on pure green, red tip, soft blue shadow.
int make_arrow() {
  const int w = 64, h = 48;
  std::vector<uint32_t> px(w * h, 0xFF00FF00u);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool shaft = x < 40 && y >= 18 && y < 30;
      bool head = x >= 40 && std::abs(y - 24) <= (63 - x) * 24 / 23;
      if (shaft || head) px[y * w + x] = x >= 52 ? 0xFFE02020u : 0xFFF0D040u;
      else if (y >= 40) px[y * w + x] = static_cast<uint32_t>((y - 40) * 28) << 24 | 0x2040C0u;
    }
  return add_image_pixels(w, h, px.data());
}

// A 256 x 144 gradient picture with a grid.
int make_picture() {
  const int w = 256, h = 144;
  std::vector<uint32_t> px(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool grid = x % 32 == 0 || y % 32 == 0;
      px[y * w + x] = grid ? 0xFFFFFFFFu : 0xFF000000u | (x << 16) | (y * 255 / h << 8) | 0x60;
    }
  return add_image_pixels(w, h, px.data());
}

// The ring of the mask screen as a 32-bit BMP file, top row first.
std::vector<uint8_t> ring_bmp(const std::vector<uint32_t>& ring, int w, int h) {
  std::vector<uint8_t> bmp(54 + w * h * 4, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size())), put32(10, 54), put32(14, 40), put32(18, w), put32(22, -h);
  bmp[26] = 1, bmp[28] = 32;
  memcpy(bmp.data() + 54, ring.data(), ring.size() * 4);
  return bmp;
}

// Writes the picture into a scratch directory of its own and loads it as a
// mask (its handle in `mask`, -1 when it does not load); the directory and
// all in it (the writer's temporary file too) are gone when this returns, or
// when a signal ends the tool meanwhile (see tool_scratch_dir). False (with
// the reason) when either cannot be made.
bool load_mask_through_scratch(const char* prefix, const std::vector<uint8_t>& bmp, int* mask,
                               std::string* reason) {
  *mask = -1;
  std::string why;
  const std::string dir = tool_scratch_dir(prefix, &why);
  if (dir.empty()) {
    if (reason) *reason = why;
    return false;
  }
  const std::string file = dir + "/mask.bmp";
  // A file that could not be written is left to the writer, which removes
  // what it began.
  const bool written = write_file_whole(file, bmp.data(), bmp.size(), &why);
  if (written)
    *mask = load_mask(file.c_str());
  else if (reason)
    *reason = file + ": " + why;
  tool_remove_scratch_dir(dir);
  return written;
}

}  // namespace

bool draw_showcase_scene(const char* scratch_prefix, std::string* reason) {
  set_transparent_colour(0, 255, 0);
  int arrow = make_arrow();
  int picture = make_picture();
  int white = make_colour(255, 255, 255);

  // Background and stretches.
  draw_box(0, 0, 1280, 720, make_colour(30, 34, 48), 1);
  draw_image(10, 10, picture, 0);
  draw_image_stretched(280, 10, 280 + 128, 10 + 72, picture, 0);
  draw_image_stretched(420, 10, 420 + 512, 10 + 72, picture, 0);
  draw_image_part(950, 10, 64, 32, 96, 64, picture, 0);
  draw_image_part(1060, 10, 200, 100, 96, 96, picture, 0);  // reaches past the image

  // Arrows: plain, mirrored, rotated clockwise by 30 degrees steps, scaled.
  for (int i = 0; i < 6; i++)
    draw_image_rotated(60 + 110 * i, 220, 1.0, i * M_PI / 6, arrow, 1, 0);
  draw_image_rotated(60, 320, 1.0, 0, arrow, 1, 1);
  draw_image_rotated(180, 320, 2.0, 0, arrow, 1, 0);
  draw_image_rotated(330, 320, 0.5, 0.3, arrow, 1, 1);
  draw_image_rotated_about(450, 300, 0, 0, 1.0, M_PI / 4, arrow, 1, 0);
  draw_circle(450, 300, 3, make_colour(255, 0, 255), 1);

  // Blend modes over the picture.
  int modes[4][2] = {{0, 0}, {1, 128}, {2, 200}, {10, 255}};
  for (int i = 0; i < 4; i++) {
    draw_image(700 + 140 * (i % 2) - 60, 160 + 100 * (i / 2), picture, 0);
    set_blend_mode(modes[i][0], modes[i][1]);
    draw_image(700 + 140 * (i % 2), 180 + 100 * (i / 2), arrow, 1);
    set_blend_mode(0, 0);
  }
  set_draw_brightness(255, 96, 96);
  draw_image(1000, 180, arrow, 1);
  set_draw_brightness(255, 255, 255);
  draw_image(1080, 180, arrow, 0);

  // Primitives.
  draw_box(40, 400, 140, 460, make_colour(200, 60, 60), 1);
  draw_box(160, 400, 260, 460, white, 0);
  set_blend_mode(1, 128);
  draw_box(90, 430, 210, 490, make_colour(60, 200, 60), 1);
  set_blend_mode(0, 0);
  for (int i = 0; i < 12; i++)
    draw_line(340, 460, 340 + static_cast<int>(80 * std::cos(i * M_PI / 6)),
              460 + static_cast<int>(80 * std::sin(i * M_PI / 6)), make_colour(255, 200, 0));
  draw_line(440, 400, 560, 500, make_colour(0, 200, 255), 5);
  draw_circle(620, 450, 40, make_colour(80, 120, 255), 1);
  draw_circle(720, 450, 40, white, 0);
  draw_triangle(780, 500, 840, 400, 900, 500, make_colour(255, 120, 0), 1);
  draw_triangle(910, 500, 970, 400, 1030, 500, white, 0);

  // Mask screen: a ring opened, a stretched picture seen through it.
  std::vector<uint32_t> ring(160 * 160);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 160; x++) {
      double d = std::hypot(x - 79.5, y - 79.5);
      ring[y * 160 + x] = d < 78 && d > 40 ? 0xFFFFFFFFu : 0xFF000000u;
    }
  draw_box(1080, 380, 1240, 540, make_colour(60, 60, 60), 0);
  create_mask_screen();
  int mask = -1;
  const bool ok = load_mask_through_scratch(scratch_prefix, ring_bmp(ring, 160, 160), &mask, reason);
  draw_mask(1080, 380, mask, 2);
  draw_image_stretched(1060, 360, 1260, 560, picture, 0);
  delete_mask_screen();

  // Text.
  set_font_thickness(9);
  set_font_size(20);
  draw_text(40, 540, cp932("既定の書体: Korrindal -Brasswyrm- 日本語テキスト"), white);
  int mincho = create_font_handle("HGS明朝B", 32, 1, 2);
  int edged = create_font_handle("HGS明朝B", 32, 1, 3);
  draw_text_with_font(40, 575, cp932("明朝体 アンチエイリアス"), make_colour(255, 230, 120), mincho);
  draw_text_with_font(40, 620, cp932("縁取りつき ABC 123"), white, edged, make_colour(200, 0, 0));
  set_blend_mode(1, 128);
  draw_formatted_text_with_font(560, 620, white, edged, "%s %d", cp932("半透明"), 42);
  set_blend_mode(0, 0);
  draw_formatted_text(560, 580, make_colour(120, 230, 255), "SCORE %07d", 1234567);
  std::string cut = cp932("切れた文字");
  cut += '\x93';  // a lead byte cut off at the end
  draw_text(900, 580, cut.c_str(), white);
  log_screen_text("on-screen log line 1\n");
  log_screen_text("ログの二行目\n");
  present_screen();
  return ok;
}
