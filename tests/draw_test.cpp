// Compositor and drawing operations: blending, transforms, clipping,
// primitives, masks and image loading.
#include <png.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/internal.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

constexpr uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu,
                   green_key = 0xFF00FF00u;

// Rows lie frame_pitch words apart, so the index uses frame_pitch rather than frame_width.
uint32_t pixel(int x, int y) { return frame_pixels()[y * frame_pitch + x]; }

// Pixels of the frame for which `pred` holds.
int count_where(const std::function<bool(uint32_t)>& pred) {
  int n = 0;
  // Counts over the whole visible frame, so each expectation built on these helpers is a
  // whole-screen count.
  for (int i = 0; i < frame_width * frame_height; i++) n += pred(frame_pixels()[i]) ? 1 : 0;
  return n;
}
int count_colour(uint32_t c) {
  return count_where([c](uint32_t p) { return p == c; });
}
// Opaque black is what the frame holds where nothing was drawn, so this counts the pixels that any
// draw changed.
int count_not_black() {
  return count_where([](uint32_t p) { return p != 0xFF000000u; });
}

// Builds a w x h image with every pixel set to colour and returns the handle that add_image_pixels
// gives for it.
int solid_image(int w, int h, uint32_t colour) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, colour);
  return add_image_pixels(w, h, px.data());
}

class DrawTest : public ::testing::Test {
 protected:
  // Each test starts from a reset headless frame with the draw filter set to 1, so state left by
  // earlier tests cannot leak in.
  void SetUp() override {
    headless_reset();
    set_draw_filter(1);
  }
};

// ---- blending -------------------------------------------------------------------

struct BlendCase {
  const char* name;
  // Passed to set_blend_mode; the cases use 0 for none, 1 for alpha, 2 for additive and 10 for
  // inverted.
  int mode, param;
  // Per-channel brightness passed to set_draw_brightness, which scales the source before blending.
  int br, bg, bb;
  // The transparency flag given to draw_image.
  int trans;
  uint32_t source;    // straight ARGB
  uint32_t expected;  // over background (100, 150, 200)
};

TEST_F(DrawTest, BlendModesBrightnessAndTransparentFlag) {
  const uint32_t src = 0xFFC82800u;   // (200, 40, 0)
  const uint32_t half = 0x80C82800u;  // same colour at alpha 128
  // Worked from src (200,40,0) over (100,150,200): alpha 128 gives 100+100*128/255≈150,
  // 150-110*128/255≈95 and 200-200*128/255≈100, so 0x965F64. Additive saturates 100+200 to 255 and
  // gives 190 and 200. Inverted at 255 shows 255 minus each source channel (55,215,255), and at
  // 128 blends that halfway toward the background.
  const BlendCase cases[] = {
      {"none", 0, 0, 255, 255, 255, 1, src, 0xFFC82800u},
      {"none ignores parameter", 0, 7, 255, 255, 255, 1, src, 0xFFC82800u},
      {"alpha 128", 1, 128, 255, 255, 255, 1, src, 0xFF965F64u},
      {"alpha 0", 1, 0, 255, 255, 255, 1, src, 0xFF6496C8u},
      {"alpha clamped above", 1, 300, 255, 255, 255, 1, src, 0xFFC82800u},
      {"alpha clamped below", 1, -5, 255, 255, 255, 1, src, 0xFF6496C8u},
      {"additive saturates", 2, 255, 255, 255, 255, 1, src, 0xFFFFBEC8u},
      {"additive 128", 2, 128, 255, 255, 255, 1, src, 0xFFC8AAC8u},
      {"inverted", 10, 255, 255, 255, 255, 1, src, 0xFF37D7FFu},
      {"inverted 128", 10, 128, 255, 255, 255, 1, src, 0xFF4DB7E4u},
      {"brightness per channel", 1, 255, 255, 128, 0, 1, src, 0xFFC81400u},
      {"brightness with additive", 2, 255, 128, 128, 128, 1, src, 0xFFC8AAC8u},
      {"image alpha", 0, 0, 255, 255, 255, 1, half, 0xFF965F64u},
      {"image alpha, flag 0 opaque", 0, 0, 255, 255, 255, 0, half, 0xFFC82800u},
      {"transparent colour", 0, 0, 255, 255, 255, 1, green_key, 0xFF6496C8u},
      {"transparent colour, flag 0", 0, 0, 255, 255, 255, 0, green_key, green_key},
      {"transparent colour, additive", 2, 255, 255, 255, 255, 1, green_key, 0xFF6496C8u},
  };
  // Set before any image is added, so every case's image is created with green as the transparent
  // colour; the flag 0 case shows green still drawn when the flag is off.
  set_transparent_colour(0, 255, 0);
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> px(8 * 8, c.source);  // 8 x 8: the SIMD body and the tail
    int img = add_image_pixels(8, 8, px.data());
    // The previous case left its own mode and tint in place, so plain full-brightness drawing is
    // restored before painting the background.
    set_blend_mode(0, 0);
    set_draw_brightness(255, 255, 255);
    // The background 0xFF6496C8 is (100,150,200).
    draw_box(0, 0, 20, 20, make_colour(100, 150, 200), 1);
    set_blend_mode(c.mode, c.param);
    set_draw_brightness(c.br, c.bg, c.bb);
    // Placed at (3,3), so the 8 x 8 image covers x and y from 3 to 10, which the loops below
    // check.
    draw_image(3, 3, img, c.trans);
    for (int y = 3; y < 11; y++)
      for (int x = 3; x < 11; x++) {
        uint32_t got = pixel(x, y);
        // Compares all four bytes, alpha included, with a tolerance of 1 for rounding in the blend
        // arithmetic.
        for (int k = 0; k < 32; k += 8)
          ASSERT_NEAR(static_cast<int>((got >> k) & 255), static_cast<int>((c.expected >> k) & 255),
                      1)
              << std::hex << got << " at " << std::dec << x << "," << y;
      }
    EXPECT_EQ(pixel(2, 2), 0xFF6496C8u);  // outside the image: untouched
  }
}

TEST_F(DrawTest, BlendStateAppliesToPrimitivesAndPersists) {
  draw_box(0, 0, 10, 10, make_colour(100, 100, 100), 1);
  set_blend_mode(2, 255);
  set_draw_brightness(255, 0, 255);
  draw_box(0, 0, 5, 10, make_colour(50, 50, 50), 1);
  // Presenting and clearing between draws shows that blend mode and brightness survive both calls.
  present_screen();
  clear_screen();
  draw_box(0, 0, 10, 10, make_colour(100, 100, 100), 1);  // still additive, still tinted
  // Brightness (255,0,255) tints the grey to (100,0,100), which additive mode adds onto the
  // cleared black frame.
  EXPECT_EQ(pixel(1, 1), 0xFF640064u);
  EXPECT_EQ(draw_state().blend_mode, 2);
}

// ---- transforms -------------------------------------------------------------------

// 20 x 10, white with its right end (columns 14 to 19) red.
int arrow_image() {
  // Only the right end is red, so where red lands shows the image's orientation after a transform.
  std::vector<uint32_t> px(20 * 10, white);
  for (int y = 0; y < 10; y++)
    for (int x = 14; x < 20; x++) px[y * 20 + x] = red;
  return add_image_pixels(20, 10, px.data());
}

TEST_F(DrawTest, RotationIsClockwiseAndMirroringComesFirst) {
  struct Case {
    double angle;
    int mirror;
    int rx, ry;  // a pixel that must be red (the image's right end)
    int wx, wy;  // a pixel that must be white
  };
  // The expectations assume the image is centred at (100,100), spanning x 90 to 109 with red at
  // 104 to 109. A positive quarter turn moves red below the centre, which is clockwise with y
  // pointing down. Mirroring flips left-right before the turn, so mirror plus a quarter turn puts
  // red above.
  const Case cases[] = {
      {0, 0, 107, 100, 93, 100},           {0, 1, 92, 100, 106, 100},
      {M_PI / 2, 0, 100, 107, 100, 93},    {M_PI / 2, 1, 100, 92, 100, 106},
      {M_PI, 0, 92, 100, 106, 100},        {-M_PI / 2, 0, 100, 92, 100, 106},
  };
  int img = arrow_image();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " mirror " << c.mirror);
    clear_screen();
    draw_image_rotated(100, 100, 1.0, c.angle, img, 1, c.mirror);
    EXPECT_EQ(pixel(c.rx, c.ry), red);
    EXPECT_EQ(pixel(c.wx, c.wy), white);
  }
}

TEST_F(DrawTest, RotatedDrawsScaleAndPlaceTheirPivot) {
  int img = solid_image(10, 10, red);
  draw_image_rotated(100, 100, 2.0, 0.3, img, 1);
  // Area grows by the square of the scale (edges are filtered).
  int n = count_where([](uint32_t p) { return ((p >> 16) & 255) > 128; });
  EXPECT_NEAR(n, 400, 30);
  clear_screen();
  // Top-left corner at (200, 200), turned a quarter clockwise: the image
  // hangs to the lower left of the pivot.
  draw_image_rotated_about(200, 200, 0, 0, 1.0, M_PI / 2, img, 1);
  EXPECT_EQ(pixel(195, 205), red);
  EXPECT_EQ(pixel(205, 205), 0xFF000000u);
  EXPECT_EQ(pixel(195, 195), 0xFF000000u);
}

TEST_F(DrawTest, DegenerateTransformsDrawNothing) {
  int img = solid_image(10, 10, red);
  // Zero, negative, NaN and infinite scales, each tried on both rotated entry points.
  for (double scale : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
    draw_image_rotated(100, 100, scale, 0.5, img, 1);
    draw_image_rotated_about(100, 100, 5, 5, scale, 0.5, img, 1);
  }
  draw_image_rotated(static_cast<double>(NAN), 100, 1.0, 0.5, img, 1);
  draw_image_rotated(100, 100, 1.0, static_cast<double>(NAN), img, 1);
  // Both corners share x 10, giving a zero-width stretch.
  draw_image_stretched(10, 10, 10, 50, img, 1);
  // None of the calls above may touch a pixel.
  EXPECT_EQ(count_not_black(), 0);
}

// ---- clipping -----------------------------------------------------------------------

TEST_F(DrawTest, ClippingAtEveryEdge) {
  struct Case {
    int x, y, visible;
  };
  // The cases imply a 1280 x 720 frame. A 10 x 10 draw at x -5 keeps 5 columns of 10 rows (50),
  // corner cases keep 5 x 5 (25), and at -10 or 1280 nothing is left. Far-out coordinates must
  // also clip to zero.
  const Case cases[] = {{-5, 100, 50},   {1275, 100, 50}, {100, -5, 50},  {100, 715, 50},
                        {-5, -5, 25},    {1275, 715, 25}, {-10, 100, 0},  {1280, 100, 0},
                        {100, -10, 0},   {100, 720, 0},   {-100000, 5, 0}, {5, 100000, 0}};
  int img = solid_image(10, 10, red);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    clear_screen();
    draw_image(c.x, c.y, img, 1);
    EXPECT_EQ(count_colour(red), c.visible);
    clear_screen();
    // The image centre is at c.x+5, so this covers the same pixels as draw_image but goes through
    // the mirrored drawing path.
    draw_image_rotated(c.x + 5, c.y + 5, 1.0, 0, img, 1, 1);  // mirrored copy path
    EXPECT_EQ(count_colour(red), c.visible);
    clear_screen();
    // The box excludes its end corner, so (x,y) to (x+10,y+10) covers 10 x 10 like the image.
    draw_box(c.x, c.y, c.x + 10, c.y + 10, static_cast<int>(red), 1);
    EXPECT_EQ(count_colour(red), c.visible);
  }
}

TEST_F(DrawTest, HugeStretchIsClippedNotScaledWhole) {
  // 29 x 29: left half red, right half blue.
  std::vector<uint32_t> px(29 * 29);
  for (int y = 0; y < 29; y++)
    for (int x = 0; x < 29; x++) px[y * 29 + x] = x < 14 ? red : blue;
  int img = add_image_pixels(29, 29, px.data());
  // Each source pixel becomes about 2100/29 ≈ 72.4 screen pixels. Screen x 0 maps to source x
  // 800/72.4 ≈ 11 (red), and x 1279 maps to 2079/72.4 ≈ 28.7 (blue). The stretch spans the whole
  // frame, so no pixel stays black.
  draw_image_stretched(-800, -800, 2100, 2100, img, 1);
  EXPECT_EQ(count_where([](uint32_t p) { return p == 0xFF000000u; }), 0);
  EXPECT_EQ(pixel(0, 0), red);
  EXPECT_EQ(pixel(0, 719), red);
  EXPECT_EQ(pixel(1279, 0), blue);
  EXPECT_EQ(pixel(1279, 719), blue);
  // Reversed corners mirror.
  clear_screen();
  // The first corner lies right of the second, so the image is mirrored: screen x 10 samples near
  // column 28 (blue) and x 280 near column 1 (red).
  draw_image_stretched(290, 0, 0, 290, img, 1);
  EXPECT_EQ(pixel(10, 100), blue);
  EXPECT_EQ(pixel(280, 100), red);
}

TEST_F(DrawTest, PartIsClippedToTheImage) {
  int img = solid_image(4, 4, red);
  // The 6 x 6 source rectangle from (-2,-2) is cut to the 4 x 4 image, and the destination shifts
  // by the cut-off 2, so the image lands at 52 to 55.
  draw_image_part(50, 50, -2, -2, 6, 6, img, 1);
  EXPECT_EQ(count_colour(red), 16);
  EXPECT_EQ(pixel(52, 52), red);
  EXPECT_EQ(pixel(55, 55), red);
  EXPECT_EQ(pixel(51, 51), 0xFF000000u);
  clear_screen();
  // Starting at (3,1), only column 3 and rows 1 to 3 exist, giving 3 pixels.
  draw_image_part(0, 0, 3, 1, 100, 100, img, 1);
  EXPECT_EQ(count_colour(red), 3);
  clear_screen();
  // The source rectangle lies wholly outside the image, and the next call has a negative width;
  // neither draws.
  draw_image_part(0, 0, 10, 10, 5, 5, img, 1);
  draw_image_part(0, 0, 0, 0, -5, 5, img, 1);
  EXPECT_EQ(count_not_black(), 0);
}

// ---- primitives ---------------------------------------------------------------------

TEST_F(DrawTest, PrimitivesCoverTheirPixels) {
  const int c = static_cast<int>(white);
  struct Case {
    const char* name;
    std::function<void()> draw;
    int pixels;
  };
  // Box and line ends are exclusive. The box (10,10)-(13,12) is 3 x 2 = 6, and the 5 x 4 outline
  // is 2*5+2*4-4 = 14. Lines cover max(|dx|,|dy|) pixels. A disc of radius 10 is near π·10² ≈ 314.
  // A right triangle with legs of 10 covers 10+9+…+1 = 55 in either winding. A collinear triangle
  // is empty.
  const Case cases[] = {
      {"box", [&] { draw_box(10, 10, 13, 12, c, 1); }, 6},
      {"box outline", [&] { draw_box(20, 20, 25, 24, c, 0); }, 14},
      {"thin outline", [&] { draw_box(20, 20, 21, 24, c, 0); }, 4},
      {"empty box", [&] { draw_box(20, 20, 20, 24, c, 1); }, 0},
      {"reversed box", [&] { draw_box(25, 20, 20, 24, c, 1); }, 0},
      {"line without its end", [&] { draw_line(5, 5, 15, 5, c); }, 10},
      {"diagonal line", [&] { draw_line(5, 5, 15, 15, c); }, 10},
      {"steep line", [&] { draw_line(5, 5, 8, 25, c); }, 20},
      {"point line", [&] { draw_line(5, 5, 5, 5, c); }, 0},
      {"disc r 10", [&] { draw_circle(100, 100, 10, c, 1); }, 317},
      {"disc r 0", [&] { draw_circle(100, 100, 0, c, 1); }, 1},
      {"triangle", [&] { draw_triangle(0, 0, 10, 0, 0, 10, c, 1); }, 55},
      {"triangle, other winding", [&] { draw_triangle(0, 0, 0, 10, 10, 0, c, 1); }, 55},
      {"flat triangle", [&] { draw_triangle(0, 0, 5, 0, 10, 0, c, 1); }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    clear_screen();
    k.draw();
    EXPECT_EQ(count_colour(white), k.pixels);
  }
  // A circle outline is a closed ring inside the disc.
  clear_screen();
  // The outline must be a thin ring: an empty centre, with set points at radius 10 on both axes.
  draw_circle(100, 100, 10, c, 0);
  int ring = count_colour(white);
  EXPECT_GT(ring, 50);
  EXPECT_LT(ring, 90);
  EXPECT_EQ(pixel(100, 100), 0xFF000000u);
  EXPECT_EQ(pixel(110, 100), white);
  EXPECT_EQ(pixel(100, 90), white);
  // Huge and off-screen primitives are clipped.
  clear_screen();
  // Primitives far larger than the frame must still draw their clipped visible part.
  draw_circle(640, 360, 100000, c, 1);
  draw_line(-100000, -5, 100000, 5, c);
  draw_triangle(-100000, -100000, 100000, -100000, 0, 100000, c, 1);
  EXPECT_GT(count_colour(white), 0);
}

// ---- masks ------------------------------------------------------------------------------

// 4 x 4 mask file: columns 0 and 1 white, 2 and 3 black.
std::string write_mask_bmp(const TempDir& dir) {
  // A 54-byte header (14-byte file header plus 40-byte info header) is followed by 4 x 4 pixels of
  // 3 bytes. Each 12-byte row is already a multiple of 4, so no padding is needed.
  std::string bytes(54 + 4 * 4 * 3, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  bytes[0] = 'B', bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  // Little-endian BMP fields: pixel data offset 54, info header size 40, width 4 and height 4;
  // planes 1 and 24 bits per pixel follow.
  put32(10, 54), put32(14, 40), put32(18, 4), put32(22, 4);
  bytes[26] = 1, bytes[28] = 24;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      for (int k = 0; k < 3; k++) bytes[54 + (y * 4 + x) * 3 + k] = x < 2 ? '\xFF' : '\0';
  dir.write("mask.bmp", bytes);
  return dir.path() + "/mask.bmp";
}

TEST_F(DrawTest, MaskScreenLimitsEveryDraw) {
  TempDir dir;
  int mask = load_mask(write_mask_bmp(dir).c_str());
  ASSERT_GT(mask, 0);
  int img = solid_image(50, 50, red);

  create_mask_screen();  // starts closed
  draw_box(0, 0, 50, 50, static_cast<int>(white), 1);
  draw_image(0, 0, img, 1);
  EXPECT_EQ(count_not_black(), 0);

  // Mode 2 copies: the mask's white columns 0 and 1 open screen columns 10 and 11 over rows 10 to
  // 13, giving 8 pixels.
  draw_mask(10, 10, mask, 2);  // copy: opens 2 x 4 pixels
  draw_image(0, 0, img, 1);
  EXPECT_EQ(count_colour(red), 8);
  EXPECT_EQ(pixel(10, 10), red);
  EXPECT_EQ(pixel(12, 10), 0xFF000000u);

  clear_screen();
  draw_mask(12, 10, mask, 1);  // OR: opens 2 x 4 more beside them
  // The slight rotation keeps the 50 x 50 image over every open pixel, so the rotated path is
  // limited to the same 16.
  draw_image_rotated(25, 25, 1.0, 0.01, img, 1);
  EXPECT_EQ(count_colour(red), 16);

  clear_screen();
  // AND inside the mask's rectangle (columns 11 to 14): 11 and 12 stay
  // open, 13 closes; column 10 lies outside it and stays open.
  draw_mask(11, 10, mask, 0);
  draw_box(0, 0, 50, 50, static_cast<int>(red), 1);
  // Columns 10, 11 and 12 stay open over 4 rows, giving 12.
  EXPECT_EQ(count_colour(red), 12);
  EXPECT_EQ(pixel(13, 10), 0xFF000000u);

  delete_mask_screen();
  clear_screen();
  draw_box(0, 0, 50, 50, static_cast<int>(red), 1);
  // Without a mask screen the whole 50 x 50 box lands.
  EXPECT_EQ(count_colour(red), 2500);

  // Masks outlive delete_all_images; invalid masks and no screen fail.
  delete_all_images();
  EXPECT_EQ(draw_mask(0, 0, mask, 2), -1);  // no mask screen
  create_mask_screen();
  // Placing the mask partly off screen succeeds.
  EXPECT_EQ(draw_mask(-2, -2, mask, 2), 0);  // partly off screen
  EXPECT_EQ(draw_mask(0, 0, 0, 2), -1);
  // Handles 0 and mask + 100 name no mask and are rejected.
  EXPECT_EQ(draw_mask(0, 0, mask + 100, 2), -1);
  delete_mask_screen();
  EXPECT_EQ(load_mask((dir.path() + "/none.bmp").c_str()), -1);
}

// ---- image files ----------------------------------------------------------------------

bool write_png(const std::string& path, int w, int h, uint32_t format, const void* pixels,
               const void* colormap = nullptr, int colormap_entries = 0) {
  png_image image;
  memset(&image, 0, sizeof image);
  // Uses libpng's simplified API, which needs the zeroed struct with version set before writing.
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  image.colormap_entries = colormap_entries;
  // Passes convert_to_8_bit as 0 and a row stride of 0, so libpng computes the row length from
  // width and format; nonzero means success.
  return png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap) != 0;
}

// A 16-bit RGB PNG without gamma information, rows of big-endian samples.
bool write_png16(const std::string& path, int w, int h, const std::vector<uint16_t>& rgb) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Each pixel takes 6 bytes: 3 samples of 2 bytes.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 6);
  // If a libpng error long-jumps back here, setjmp returns nonzero, so ok becomes false and the
  // writing is skipped, going straight to cleanup.
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, f);
    // No gAMA chunk is ever written, so the file carries no gamma information.
    png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
      for (int i = 0; i < w * 3; i++) {
        // PNG stores 16-bit samples big-endian, so the high byte goes first.
        row[i * 2] = static_cast<uint8_t>(rgb[y * w * 3 + i] >> 8);
        row[i * 2 + 1] = static_cast<uint8_t>(rgb[y * w * 3 + i]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  fclose(f);
  return ok;
}

std::string bmp(int w, int h, int bpp, const std::function<uint32_t(int, int)>& colour) {
  // Rows are padded to a multiple of 4 bytes: w 6 at 24 bpp gives (144+31)/32*4 = 20, which is 18
  // bytes of pixels plus 2 of padding.
  int stride = (w * bpp + 31) / 32 * 4;
  // 8-bit files carry a 256-entry palette of 4 bytes per entry.
  int palette = bpp == 8 ? 256 * 4 : 0;
  std::string b(54 + palette + stride * h, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54 + palette), put32(14, 40), put32(18, w), put32(22, h);
  b[26] = 1, b[28] = static_cast<char>(bpp);
  // Entry i is grey (i,i,i), so an index value equals its grey level.
  for (int i = 0; i < (bpp == 8 ? 256 : 0); i++) put32(54 + i * 4, i * 0x010101u);  // grey ramp
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t c = colour(x, y);
      // BMP rows are stored bottom-up, so image row y goes to file row h-1-y.
      char* row = &b[54 + palette + (h - 1 - y) * stride];  // bottom-up
      if (bpp == 8) row[x] = static_cast<char>(c & 255);
      else
        for (int k = 0; k < bpp / 8; k++) row[x * (bpp / 8) + k] = static_cast<char>(c >> (8 * k));
    }
  return b;
}

TEST_F(DrawTest, ImagesLoadWithTheirSizes) {
  TempDir dir;
  std::vector<uint8_t> rgba(7 * 5 * 4, 0xFF), rgb(9 * 3 * 3, 0x80), grey(3 * 11, 0x40),
      indices(6 * 2, 1);
  // Two RGB entries; every index is 1, selecting (10,20,30).
  const uint8_t colormap[2 * 3] = {0, 0, 0, 10, 20, 30};
  ASSERT_TRUE(write_png(dir.path() + "/rgba.png", 7, 5, PNG_FORMAT_RGBA, rgba.data()));
  ASSERT_TRUE(write_png(dir.path() + "/rgb.png", 9, 3, PNG_FORMAT_RGB, rgb.data()));
  ASSERT_TRUE(write_png(dir.path() + "/grey.png", 3, 11, PNG_FORMAT_GRAY, grey.data()));
  ASSERT_TRUE(write_png(dir.path() + "/palette.png", 6, 2,
                        PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP, indices.data(), colormap, 2));
  ASSERT_TRUE(write_png16(dir.path() + "/rgb16.png", 2, 1,
                          {0x8080, 0x4040, 0xC0C0, 0x0000, 0xFFFF, 0x0000}));
  dir.write("b8.bmp", bmp(5, 3, 8, [](int x, int) { return x * 10u; }));
  dir.write("b24.bmp", bmp(6, 4, 24, [](int x, int y) { return y == 0 && x == 0 ? 0x123456u : 0u; }));
  dir.write("b32.bmp", bmp(2, 9, 32, [](int, int) { return 0x00ABCDEFu; }));
  dir.write("broken.png", "\x89PNG\r\n\x1a\n and then nothing");
  dir.write("broken.bmp", "BM short");
  dir.write("text.png", "not an image at all");
  std::string png_bytes;
  {
    FILE* f = fopen((dir.path() + "/rgba.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) png_bytes.append(buf, n);
    fclose(f);
  }
  // The valid rgba.png cut to half its bytes makes a truncated file.
  dir.write("cut.png", png_bytes.substr(0, png_bytes.size() / 2));

  struct Case {
    const char* file;
    int w, h;
  };
  // A width of 0 marks files that load_image must reject with -1.
  const Case cases[] = {{"rgba.png", 7, 5},   {"rgb.png", 9, 3},  {"grey.png", 3, 11},
                        {"palette.png", 6, 2}, {"b8.bmp", 5, 3},   {"b24.bmp", 6, 4},
                        {"b32.bmp", 2, 9},     {"rgb16.png", 2, 1},   {"missing.png", 0, 0},
                        {"broken.png", 0, 0},
                        {"broken.bmp", 0, 0},  {"text.png", 0, 0},    {"cut.png", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int h = load_image((dir.path() + "/" + c.file).c_str());
    if (c.w == 0) {
      EXPECT_EQ(h, -1);
      continue;
    }
    ASSERT_GT(h, 0);
    int w = -1, hh = -1;
    // For a valid handle, image_size returns 0 and fills both outputs.
    EXPECT_EQ(image_size(h, &w, &hh), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(hh, c.h);
  }
  // Colours arrive as stored: palette entry 1, grey ramp, the 24-bit corner,
  // 32-bit with a zero fourth byte is opaque, 16-bit samples by their high
  // byte (no gamma conversion), pure green staying the transparent colour.
  clear_screen();
  draw_image(0, 0, load_image((dir.path() + "/palette.png").c_str()), 1);
  draw_image(10, 0, load_image((dir.path() + "/b8.bmp").c_str()), 1);
  draw_image(20, 0, load_image((dir.path() + "/b24.bmp").c_str()), 1);
  draw_image(30, 0, load_image((dir.path() + "/b32.bmp").c_str()), 1);
  // 0x0A141E is palette entry (10,20,30), and x 13 is column 3 of b8.bmp, whose index 30 is grey
  // 0x1E.
  EXPECT_EQ(pixel(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(pixel(13, 0), 0xFF1E1E1Eu);
  // Row 0 was written last in the file, so this checks the bottom-up order; the bottom row (20,3)
  // is black.
  EXPECT_EQ(pixel(20, 0), 0xFF123456u);
  EXPECT_EQ(pixel(20, 3), 0xFF000000u);
  EXPECT_EQ(pixel(31, 8), 0xFFABCDEFu);
  int h16 = load_image((dir.path() + "/rgb16.png").c_str());
  draw_image(40, 0, h16, 0);
  // Each channel takes the high byte of its 16-bit sample: 0x80, 0x40, 0xC0.
  EXPECT_EQ(pixel(40, 0), 0xFF8040C0u);
  // With the flag 0, the pure green pixel is drawn as is.
  EXPECT_EQ(pixel(41, 0), green_key);
}

TEST_F(DrawTest, TransparentColourAppliesToLaterLoadsAndHandlesStayUnique) {
  TempDir dir;
  // Pixel 0 is pure green and pixel 1 red (bytes 00 00 FF read as blue, green, red).
  dir.write("g.bmp", bmp(2, 1, 24, [](int x, int) { return x == 0 ? 0x00FF00u : 0xFF0000u; }));
  std::string path = dir.path() + "/g.bmp";
  int before = load_image(path.c_str());
  set_transparent_colour(0, 255, 0);
  int after = load_image(path.c_str());
  draw_image(0, 0, before, 1);
  draw_image(0, 1, after, 1);
  // The transparent colour applies at load time: the image loaded before it keeps green, while the
  // later one leaves its green pixel undrawn.
  EXPECT_EQ(pixel(0, 0), green_key);
  EXPECT_EQ(pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(pixel(1, 1), red);

  delete_all_images();
  int w = 1, h = 1;
  // A stale handle returns -1 and sets both outputs to 0.
  EXPECT_EQ(image_size(after, &w, &h), -1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  int again = load_image(path.c_str());
  // Handles are not reused after delete_all_images.
  EXPECT_NE(again, before);
  EXPECT_NE(again, after);
  clear_screen();
  // Drawing with a stale handle returns -1 and touches nothing.
  EXPECT_EQ(draw_image(0, 0, after, 1), -1);
  EXPECT_EQ(count_not_black(), 0);
}

TEST_F(DrawTest, DrawCallsAreTraced) {
  headless_trace_enable(true);
  int img = solid_image(2, 2, red);
  set_blend_mode(1, 99);
  draw_image(3, 4, img, 1);
  EXPECT_GE(trace_find("set_blend_mode(1, 99)"), 0);
  // trace_find gives an index into headless_trace(); the assertion requires a match.
  int at = trace_find("draw_image(3, 4, ");
  ASSERT_GE(at, 0);
  // Draw entries record the blend mode and parameter in force when the call was made.
  EXPECT_NE(headless_trace()[at].find("[blend 1 99"), std::string::npos);
  headless_trace_enable(false);
}

}  // namespace
