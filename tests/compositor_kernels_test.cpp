// The compositor's kernel sets (plain C++, SSE2, AVX2) must give the same
// pixels: each set is forced in turn on random inputs and compared pixel for
// pixel with the plain one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/compositor.h"
#include "platform/draw.h"
#include "platform/headless.h"
#include "platform/internal.h"

namespace {

// Fixture for every test below: SetUp resets the headless platform and keeps what
// comp_force_kernel_level(-1) returns as best, the highest level the loops force; the first test
// reads 0 as only the plain set.
class CompositorKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    best = comp_force_kernel_level(-1);
  }
  // Forcing -1 again keeps a lower level that a test left forced from carrying into the next test.
  void TearDown() override { comp_force_kernel_level(-1); }
  int best = 0;
};

// Premultiplied pixels: a quarter clear, a quarter opaque, runs of each so
// that whole steps of four and eight are skipped or copied too.
std::vector<uint32_t> random_premultiplied(std::mt19937& rng, size_t n) {
  // Builds the pixels in runs of 1 to 12 of one kind: kind 0 gives alpha 0, kind 1 gives alpha
  // 255, and kinds 2 and 3 give a random alpha.
  std::vector<uint32_t> px(n);
  for (size_t i = 0; i < n;) {
    size_t run = 1 + rng() % 12;
    int kind = static_cast<int>(rng() % 4);
    for (; run > 0 && i < n; run--, i++) {
      uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
      uint32_t p = a << 24;
      // Each colour channel is drawn from 0..a, so it never exceeds alpha; for example a = 128
      // gives channels in 0..128, and a = 0 gives a pixel of all zero bits.
      for (int c = 0; c < 3; c++) p |= (a ? rng() % (a + 1) : 0) << (8 * c);
      px[i] = p;
    }
  }
  return px;
}

std::vector<uint32_t> random_opaque(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> px(n);
  // Setting the top byte makes every destination pixel opaque, whatever the random colour.
  for (uint32_t& p : px) p = rng() | 0xFF000000u;
  return px;
}

TEST_F(CompositorKernels, RowKernelsAgreeWithPlainOnRandomRows) {
  // With best at 0 there is no other set to compare against the plain one.
  if (best == 0) GTEST_SKIP() << "only the plain kernels are available";
  struct Case {
    int mode, param, br, bg, bb;
  };
  // Fields run in BlendOp's order: mode, param, then the three per-channel values.
  const Case cases[] = {
      {0, 255, 255, 255, 255}, {0, 90, 255, 255, 255},  {0, 255, 255, 128, 64},
      {1, 255, 255, 255, 255}, {1, 128, 255, 255, 255}, {1, 255, 200, 100, 0},
      {1, 77, 128, 128, 255},  {2, 255, 255, 255, 255}, {2, 128, 64, 255, 128},
      {10, 255, 255, 255, 255}, {10, 200, 255, 160, 64}, {7, 300, 255, 255, 255},
  };
  // A fixed seed gives the same rows on every run, so a failing pixel can be reproduced.
  std::mt19937 rng(12345);
  for (const Case& c : cases) {
    for (bool covered : {false, true}) {
      // Lengths straddle the vector steps: 4, 8 and 16 are whole steps, 1 and 3 fall short of one,
      // and 7, 9, 15, 17 leave ragged ends.
      for (int n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 64, 97}) {
        std::vector<uint32_t> src = random_premultiplied(rng, n);
        std::vector<uint32_t> dst = random_opaque(rng, n);
        std::vector<uint8_t> cover(n);
        // A third of the coverage values are 0; of the rest, a third are 255 and the others
        // random.
        for (uint8_t& v : cover) v = rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng() % 256;
        BlendOp op{c.mode, c.param, c.br, c.bg, c.bb};
        std::vector<uint32_t> want = dst;
        // The reference is the plain set applied to a copy of dst; each forced level then starts
        // from its own fresh copy of the same dst.
        comp_force_kernel_level(0);
        comp_blend_row(want.data(), src.data(), covered ? cover.data() : nullptr, n, op);
        for (int level = 1; level <= best; level++) {
          // Checking the returned level shows the set really switched before the row is blended.
          ASSERT_EQ(comp_force_kernel_level(level), level);
          std::vector<uint32_t> got = dst;
          comp_blend_row(got.data(), src.data(), covered ? cover.data() : nullptr, n, op);
          for (int i = 0; i < n; i++)
            ASSERT_EQ(got[i], want[i]) << "level " << level << " mode " << c.mode << " param "
                                       << c.param << " cover " << covered << " n " << n
                                       << " pixel " << i;
        }
      }
    }
  }
}

// Whole draws through every kernel set, into a frame with a mask screen or
// without: unscaled (plain and mirrored, whole and in parts), and affine
// with and without filtering, rotated, scaled and partly off the frame. The
// reference is the plain set without the images' row spans (every column
// combined one by one).
TEST_F(CompositorKernels, ImageDrawsAgreeWithPlainOnRandomImages) {
  std::mt19937 rng(777);
  // One random background is copied into the frame at the start of every draw_all, so every level
  // starts from the same pixels.
  std::vector<uint32_t> background = random_opaque(rng, frame_pitch * frame_height);
  std::vector<uint8_t> mask_values(frame_pitch * frame_height);
  // A quarter of the mask values are 0, about half of the rest 255, and the others random.
  for (uint8_t& v : mask_values) v = rng() % 4 == 0 ? 0 : rng() % 2 ? 255 : rng() % 256;
  struct Sprite {
    int w, h;
    std::vector<uint32_t> straight;
  };
  std::vector<Sprite> sprites;
  for (int i = 0; i < 8; i++) {
    // Widths run 1..70 and heights 5..70.
    Sprite s{1 + static_cast<int>(rng() % 70), 5 + static_cast<int>(rng() % 70), {}};
    s.straight.resize(static_cast<size_t>(s.w) * s.h);
    for (uint32_t& p : s.straight) {
      uint32_t a = rng() % 3 == 0 ? 255 : rng() % 256;
      p = (a << 24) | (rng() & 0xFFFFFFu);
      if (rng() % 5 == 0) p = 0xFF00FF00u;  // the transparent colour
      if (i == 7) p = rng() | 0xFF000000u;  // one without transparency
    }
    sprites.push_back(std::move(s));
  }
  const BlendOp ops[] = {{0, 255, 255, 255, 255}, {1, 255, 255, 255, 255},
                         {1, 128, 255, 255, 255}, {2, 255, 255, 255, 255},
                         {1, 255, 255, 128, 64},  {10, 200, 255, 255, 255}};
  // Each call forces one level, sets up or removes the mask and replays the same 80 draws,
  // returning a copy of the whole frame.
  auto draw_all = [&](int level, bool masked, bool spans) {
    comp_force_kernel_level(level);
    memcpy(frame_pixels(), background.data(), background.size() * 4);
    if (masked) {
      mask_screen_create();
      memcpy(mask_screen(), mask_values.data(), mask_values.size());
    } else {
      mask_screen_delete();
    }
    // Reseeding pick on every call makes each level see the very same sprites, ops, positions and
    // angles.
    std::mt19937 pick(99);
    for (int round = 0; round < 80; round++) {
      const Sprite& s = sprites[pick() % sprites.size()];
      auto img = make_image(s.w, s.h, s.straight.data(), 0, 255, 0);
      if (!spans) img->spans.clear();
      const BlendOp& op = ops[pick() % std::size(ops)];
      bool trans = pick() % 4 != 0;
      // x runs from -60 to 1339 and y from -60 to 779, so some draws lie partly off the frame.
      int x = static_cast<int>(pick() % 1400) - 60, y = static_cast<int>(pick() % 840) - 60;
      // Even rounds draw unscaled, every fourth the whole sprite and the others a part of it; odd
      // rounds draw through an affine map.
      if (round % 2 == 0) {
        bool mirror = pick() % 2 == 0;
        if (round % 4 == 0) {
          comp_image(*img, x, y, 0, 0, s.w, s.h, trans, mirror, op);
        } else {
          int sx = static_cast<int>(pick() % s.w), sy = static_cast<int>(pick() % s.h);
          // sx and sy lie inside the sprite and w and h run from 1 to what is left, so the part
          // never leaves the source.
          int w = 1 + static_cast<int>(pick() % (s.w - sx)), h = 1 + static_cast<int>(pick() % (s.h - sy));
          comp_image(*img, x, y, sx, sy, w, h, trans, mirror, op);
        }
      } else {
        double angle = (pick() % 6283) / 1000.0, scale = 0.3 + (pick() % 2500) / 1000.0;
        // inv maps a frame point back to the sprite: frame point (x, y) lands on the sprite's
        // centre, and dividing by scale shows the sprite scale times larger; at angle 0 and scale
        // 2, one frame pixel moves half a sprite pixel.
        double c = std::cos(angle) / scale, sn = std::sin(angle) / scale;
        double inv[6] = {c, sn, s.w / 2.0 - (c * x + sn * y),
                         -sn, c, s.h / 2.0 - (-sn * x + c * y)};
        // The rotated sprite reaches at most half its diagonal times scale from (x, y), and that
        // is below (w + h) * scale, so the box holds the whole draw.
        int r = static_cast<int>((s.w + s.h) * scale);
        comp_image_affine(*img, inv, x - r, y - r, x + r, y + r, trans, pick() % 3 != 0, op);
      }
    }
    // Removing the mask here means the next call, and the masked=false pass, start without one.
    mask_screen_delete();
    return std::vector<uint32_t>(frame_pixels(), frame_pixels() + frame_pitch * frame_height);
  };
  for (bool masked : {false, true}) {
    std::vector<uint32_t> want = draw_all(0, masked, false);
    // The loop starts at level 0, so the plain set with row spans is also checked against the
    // span-less reference.
    for (int level = 0; level <= best; level++) {
      std::vector<uint32_t> got = draw_all(level, masked, true);
      int differing = 0, first = -1;
      for (size_t i = 0; i < want.size(); i++)
        if (got[i] != want[i] && differing++ == 0) first = static_cast<int>(i);
      EXPECT_EQ(differing, 0) << "level " << level << " masked " << masked << " first at ("
                              << first % frame_pitch << ", " << first / frame_pitch << ")";
    }
  }
}

// Affine draws at extreme scales: rows of one to a few samples, steps of
// many pixels (the vector fetch computes eight positions a step and must
// keep those past a row's end inside the picture), and huge magnification.
TEST_F(CompositorKernels, AffineDrawsAtExtremeScalesAgreeWithPlain) {
  std::mt19937 rng(4242);
  std::vector<uint32_t> background = random_opaque(rng, frame_pitch * frame_height);
  const int w = 37, h = 23;
  std::vector<uint32_t> straight(w * h);
  for (uint32_t& p : straight) p = (rng() % 3 == 0 ? 0u : 0xFF000000u) | (rng() & 0xFFFFFFu);
  auto img = make_image(w, h, straight.data(), -1, -1, -1);
  // At 0.004 the 37x23 picture covers well under a pixel: r is (60 * 0.004 = 0.24 truncated to 0)
  // + 2 = 2; at 41, r is 2462, so the box reaches far past the frame.
  const double scales[] = {0.004, 0.03, 0.2, 0.9, 7.5, 41.0};
  auto draw_all = [&](int level) {
    comp_force_kernel_level(level);
    memcpy(frame_pixels(), background.data(), background.size() * 4);
    std::mt19937 pick(5);
    for (double scale : scales) {
      for (int round = 0; round < 6; round++) {
        double angle = (pick() % 6283) / 1000.0;
        double c = std::cos(angle) / scale, sn = std::sin(angle) / scale;
        int x = static_cast<int>(pick() % 1280), y = static_cast<int>(pick() % 720);
        double inv[6] = {c, sn, w / 2.0 - (c * x + sn * y), -sn, c, h / 2.0 - (-sn * x + c * y)};
        // The added 2 keeps a box of a few pixels at the smallest scales, where the product
        // truncates to 0.
        int r = static_cast<int>((w + h) * scale) + 2;
        // Every third round uses mode 2 and the others mode 1, with param 128 on odd rounds and
        // 255 on even ones.
        BlendOp op{round % 3 == 2 ? 2 : 1, round % 2 ? 128 : 255, 255, 255, 255};
        comp_image_affine(*img, inv, x - r, y - r, x + r, y + r, true, true, op);
      }
    }
    return std::vector<uint32_t>(frame_pixels(), frame_pixels() + frame_pitch * frame_height);
  };
  std::vector<uint32_t> want = draw_all(0);
  for (int level = 1; level <= best; level++) {
    std::vector<uint32_t> got = draw_all(level);
    int differing = 0;
    for (size_t i = 0; i < want.size(); i++) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0) << "level " << level;
  }
}

// A mirrored draw reads each row backwards straight from the picture: it
// must give what the unmirrored draw of the mirrored picture gives, in every
// kernel set, blend state and length (whole steps and the ragged ends).
TEST_F(CompositorKernels, MirroredDrawsMatchDrawsOfTheMirroredPicture) {
  std::mt19937 rng(31337);
  std::vector<uint32_t> background = random_opaque(rng, frame_pitch * frame_height);
  const BlendOp ops[] = {{1, 255, 255, 255, 255}, {1, 128, 255, 255, 255},
                         {2, 255, 255, 255, 255}, {1, 255, 255, 128, 64},
                         {10, 200, 255, 255, 255}, {2, 90, 200, 255, 30}};
  for (int w : {1, 3, 8, 13, 29, 64}) {
    const int h = 4;
    std::vector<uint32_t> straight(static_cast<size_t>(w) * h), flipped(straight.size());
    for (uint32_t& p : straight) p = ((rng() % 3 == 0 ? 0u : 255u) << 24) | (rng() & 0xFFFFFFu);
    // flipped holds each row of straight in reverse order, the picture the mirrored draw should
    // reproduce.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) flipped[y * w + x] = straight[y * w + (w - 1 - x)];
    auto img = make_image(w, h, straight.data(), -1, -1, -1);
    auto mirrored = make_image(w, h, flipped.data(), -1, -1, -1);
    for (int level = 0; level <= best; level++) {
      comp_force_kernel_level(level);
      for (size_t o = 0; o < std::size(ops); o++) {
        // Each op is drawn at its own x, and the frame is restored before both draws, so want and
        // the mirrored draw start alike.
        int x = 100 + static_cast<int>(o) * 70, y = 50 + w;
        memcpy(frame_pixels(), background.data(), background.size() * 4);
        comp_image(*mirrored, x, y, 0, 0, w, h, true, false, ops[o]);
        std::vector<uint32_t> want(frame_pixels(), frame_pixels() + frame_pitch * frame_height);
        memcpy(frame_pixels(), background.data(), background.size() * 4);
        comp_image(*img, x, y, 0, 0, w, h, true, true, ops[o]);
        int differing = 0;
        for (size_t i = 0; i < want.size(); i++) differing += frame_pixels()[i] != want[i];
        EXPECT_EQ(differing, 0) << "level " << level << " width " << w << " op " << o;
      }
    }
  }
}

// Boxes and spans of one colour (the vector sets prepare the colour once)
// agree with the plain set in every blend state, with ragged ends.
TEST_F(CompositorKernels, SolidFillsAgreeWithPlain) {
  std::mt19937 rng(2024);
  std::vector<uint32_t> background = random_opaque(rng, frame_pitch * frame_height);
  const BlendOp ops[] = {{1, 128, 255, 255, 255}, {1, 77, 200, 100, 0},  {1, 255, 90, 255, 30},
                         {2, 255, 255, 255, 255}, {2, 128, 64, 255, 128}, {10, 255, 255, 255, 255},
                         {10, 200, 255, 160, 64}, {0, 255, 10, 20, 30}};
  auto draw_all = [&](int level) {
    comp_force_kernel_level(level);
    memcpy(frame_pixels(), background.data(), background.size() * 4);
    std::mt19937 pick(17);
    for (int round = 0; round < 120; round++) {
      const BlendOp& op = ops[round % std::size(ops)];
      // Only the low 24 bits are random; the colour carries no alpha byte.
      uint32_t colour = pick() & 0xFFFFFFu;
      // x runs -60..1339 and y -40..759, so fills cross the frame's edges.
      int x = static_cast<int>(pick() % 1400) - 60, y = static_cast<int>(pick() % 800) - 40;
      int w = 1 + static_cast<int>(pick() % 40), h = 1 + static_cast<int>(pick() % 30);
      // Every third round fills a one-row span from x to x + w on row y; the others fill a w by h
      // box.
      if (round % 3 == 0) comp_fill_span(y, x, x + w, colour, op);
      else comp_fill_rect(x, y, x + w, y + h, colour, op);
    }
    return std::vector<uint32_t>(frame_pixels(), frame_pixels() + frame_pitch * frame_height);
  };
  std::vector<uint32_t> want = draw_all(0);
  for (int level = 1; level <= best; level++) {
    std::vector<uint32_t> got = draw_all(level);
    int differing = 0;
    for (size_t i = 0; i < want.size(); i++) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0) << "level " << level;
  }
}

}  // namespace
