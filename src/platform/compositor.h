// The software compositor: every picture of the game is made here, into the
// 1280 x 720 frame, with one set of span kernels for images, primitives and
// glyphs. Platform-internal.
//
// Pixels are 0xAARRGGBB. Sources are premultiplied; the frame stays opaque.
// A draw goes row by row: the source row is fetched (copied, mirrored or
// sampled through an affine map), limited by a coverage row (glyph coverage
// and the mask screen) and combined into the frame by the blend state:
//   mode 0   s + d (1 - sa)              (the parameter is ignored)
//   mode 1   s' = s p;  s' + d (1 - s'a)
//   mode 2   d + s p, saturating
//   mode 10  s' = (sa - s) p with alpha sa p;  s' + d (1 - s'a)
// The brightness multiplies the source's red, green and blue first.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image_codec.h"


// Decoding of a picture that was loaded but not decoded yet (draw.cpp).
struct ImageDecode;

// A loaded image. Its pixel sets carry a one-pixel transparent border so
// that bilinear sampling needs no bounds checks: pixel (x, y) is at
// (y + 1) * stride + x + 1.
struct Image {
  int w = 0, h = 0, stride = 0;
  // Transparent colour and alpha applied, premultiplied (transparent flag 1).
  PixelRows keyed;
  // The stored colours, fully opaque (transparent flag 0). Only an image
  // with transparent pixels needs it, and it is made on its first draw with
  // the flag 0 (most pictures are never drawn so): until then it is empty.
  PixelRows opaque;
  bool has_transparent = false;
  // Every pixel is either of the transparent colour or fully opaque, so the
  // opaque set follows from the keyed one.
  bool keyed_only = true;
  // Per row of `keyed`: the columns [lo, hi) from the first to the last
  // pixel that is not clear, and the longest run [opaque_lo, opaque_hi) of
  // opaque pixels within them (empty when there is none).
  struct RowSpan {
    int lo = 0, hi = 0, opaque_lo = 0, opaque_hi = 0;
  };
  std::vector<RowSpan> spans;
  // Set while the pixels are still to be decoded; a broken picture (its
  // data failed to decode) keeps its size and draws nothing.
  std::shared_ptr<ImageDecode> pending;
  bool broken = false;
  // The file, kept only when the opaque set cannot follow from the keyed
  // one (pixels of partial alpha) and has not been made yet.
  std::shared_ptr<std::vector<uint8_t>> source;
  int trans_r = -1, trans_g = -1, trans_b = -1;
  const uint32_t* pixels(bool trans) const {
    return (trans || !has_transparent ? keyed : opaque).data();
  }
};

// Builds an image from straight-alpha pixels (stride w). Pixels exactly
// equal to (trans_r, trans_g, trans_b) become transparent (-1: none).
std::unique_ptr<Image> make_image(int w, int h, const uint32_t* straight, int trans_r,
                                  int trans_g, int trans_b);
// The image's pixel rows hold straight-alpha pixels (border not yet set):
// applies the transparent colour and premultiplies them in place, sets the
// border, the spans and the flags.
void finish_image(Image& img);
// Sets up the size and an uncleared keyed set for finish_image.
void allocate_image(Image& img, int w, int h);
// Makes the opaque set of an image with keyed_only set.
void make_opaque_from_keyed(Image& img);

// Adds an image made from straight-alpha pixels to the image handles, as
// load_image would from a file (tools and benchmarks). Handle or -1.
int add_image_pixels(int w, int h, const uint32_t* straight);

// The blend state of one draw, taken from draw_state().
struct BlendOp {
  int mode = 0;      // 0, 1, 2 or 10
  int param = 255;   // 0..255
  int bright_r = 255, bright_g = 255, bright_b = 255;
};
BlendOp current_blend();

// Clip rectangle of every draw (the frame).
constexpr int clip_x0 = 0, clip_y0 = 0, clip_x1 = 1280, clip_y1 = 720;

// Unscaled copy of the source rectangle (sx, sy, w, h), already clipped to
// the image, to (dx, dy); mirrored horizontally when asked.
void comp_image(const Image& img, int dx, int dy, int sx, int sy, int w, int h, bool trans,
                bool mirror, const BlendOp& op);

// Affine draw: `inv` maps a frame point to an image point,
//   u = inv[0] x + inv[1] y + inv[2],  v = inv[3] x + inv[4] y + inv[5],
// evaluated at pixel centres. Only frame pixels inside the box
// [bx0, bx1) x [by0, by1) are considered. `bilinear` filters, otherwise the
// nearest pixel is taken.
void comp_image_affine(const Image& img, const double inv[6], int bx0, int by0, int bx1,
                       int by1, bool trans, bool bilinear, const BlendOp& op);

// Solid colour (0xRRGGBB, opaque) over x0 <= x < x1 of row y, clipped.
void comp_fill_span(int y, int x0, int x1, uint32_t colour, const BlendOp& op);

// Solid colour over x0 <= x < x1, y0 <= y < y1, clipped: the same pixels as
// comp_fill_span row by row.
void comp_fill_rect(int x0, int y0, int x1, int y1, uint32_t colour, const BlendOp& op);

// Solid colour through an 8-bit coverage bitmap placed at (x, y) (glyphs).
void comp_coverage(int x, int y, const uint8_t* cover, int pitch, int w, int h, uint32_t colour,
                   const BlendOp& op);

// The mask screen: one coverage byte per frame pixel, or null when there is
// none. 0 blocks drawing, 255 lets it through, values between let part of
// it through.
uint8_t* mask_screen();
void mask_screen_create();   // all closed
void mask_screen_delete();
// Lets overlays that belong to no game draw (the on-screen log) ignore the
// mask screen for a moment without losing it.
void mask_screen_suspend(bool suspended);

// Kernel sets: 0 plain C++, 1 SSE2, 2 AVX2. Every set gives the same pixels;
// the compositor uses the best one the build and the machine offer. Tests
// force a lower one to compare them: the level is clamped to what is
// available, -1 restores the best. Returns the level now in use.
int comp_kernel_level();
int comp_force_kernel_level(int level);
// Combines n premultiplied pixels of s into d (no mask screen) as a draw
// with `op` would, through a coverage row when `cover` is not null.
void comp_blend_row(uint32_t* d, const uint32_t* s, const uint8_t* cover, int n,
                    const BlendOp& op);

// Glyphs rasterised so far (the glyph cache's misses), for tests.
int text_rasterised_glyphs();
