// BMP decoding: every pixel depth, both row orders, row padding, colour
// masks and their scaling, decoding into wider rows, and the files that are
// refused. Each picture is built here byte by byte.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image_codec.h"

namespace {

// A BMP as the test lays it out. Rows are listed top row first and stored
// bottom-up unless top_down is set; each stored row is padded to four bytes
// with 0xEE, which no decoded pixel may show.
struct Bmp {
  int header = 40;  // 12 (core), 40, 56, 108 (V4) or 124 (V5)
  int w = 0, h = 0;
  bool top_down = false;
  int bpp = 24;
  uint32_t compression = 0;
  // Written from byte 54: inside a header of 56 bytes or more, after a
  // 40-byte one.
  std::vector<uint32_t> masks = {};
  std::vector<uint32_t> palette = {};  // 0x00RRGGBB
  uint32_t colours_used = 0;
  std::vector<std::string> rows = {};
};

void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>(v >> (8 * i));
}

std::string make_bmp(const Bmp& s) {
  const size_t masks_after = s.header == 40 ? s.masks.size() * 4 : 0;
  const size_t entry = s.header == 12 ? 3 : 4;
  const size_t offset = 14 + s.header + masks_after + s.palette.size() * entry;
  const size_t row_bytes = (static_cast<size_t>(s.w) * s.bpp + 31) / 32 * 4;
  std::string b(offset + row_bytes * s.rows.size(), '\0');
  b[0] = 'B', b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, static_cast<uint32_t>(offset));
  put32(b, 14, static_cast<uint32_t>(s.header));
  const int stored_h = s.top_down ? -s.h : s.h;
  if (s.header == 12) {
    put16(b, 18, static_cast<uint32_t>(s.w));
    put16(b, 20, static_cast<uint32_t>(stored_h));
    put16(b, 22, 1);
    put16(b, 24, static_cast<uint32_t>(s.bpp));
  } else {
    put32(b, 18, static_cast<uint32_t>(s.w));
    put32(b, 22, static_cast<uint32_t>(stored_h));
    put16(b, 26, 1);
    put16(b, 28, static_cast<uint32_t>(s.bpp));
    put32(b, 30, s.compression);
    put32(b, 46, s.colours_used);
    for (size_t i = 0; i < s.masks.size(); i++) put32(b, 54 + i * 4, s.masks[i]);
  }
  size_t at = 14 + s.header + masks_after;
  for (uint32_t c : s.palette) {
    b[at] = static_cast<char>(c), b[at + 1] = static_cast<char>(c >> 8);
    b[at + 2] = static_cast<char>(c >> 16);
    at += entry;
  }
  for (size_t y = 0; y < s.rows.size(); y++) {
    const size_t stored = s.top_down ? y : s.rows.size() - 1 - y;
    std::string row = s.rows[y];
    row.resize(row_bytes, '\xEE');
    b.replace(offset + stored * row_bytes, row_bytes, row);
  }
  return b;
}

// Little-endian 16- and 32-bit values, 24-bit B G R triples, raw bytes.
std::string le16(std::initializer_list<uint32_t> vs) {
  std::string s;
  for (uint32_t v : vs) s += {static_cast<char>(v), static_cast<char>(v >> 8)};
  return s;
}
std::string le32(std::initializer_list<uint32_t> vs) {
  std::string s;
  for (uint32_t v : vs)
    s += {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
  return s;
}
std::string bgr(std::initializer_list<uint32_t> vs) {
  std::string s;
  for (uint32_t v : vs) s += {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16)};
  return s;
}
std::string bytes(std::initializer_list<int> vs) {
  std::string s;
  for (int v : vs) s += static_cast<char>(v);
  return s;
}

bool decode(const std::string& file, DecodedImage& out) {
  return decode_bmp(reinterpret_cast<const uint8_t*>(file.data()), file.size(), out);
}

struct Case {
  const char* name;
  Bmp bmp;
  std::vector<uint32_t> pixels;  // top row first
};

void expect_pixels(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string file = make_bmp(c.bmp);
  DecodedImage img;
  ASSERT_TRUE(decode(file, img));
  ASSERT_EQ(img.w, c.bmp.w);
  ASSERT_EQ(img.h, c.bmp.h);
  ASSERT_EQ(img.pixels.size(), c.pixels.size());
  for (size_t i = 0; i < c.pixels.size(); i++)
    EXPECT_EQ(img.pixels[i], c.pixels[i]) << "pixel (" << i % img.w << ", " << i / img.w << ")";
  // Found by its signature as well.
  DecodedImage any;
  ASSERT_TRUE(decode_image(reinterpret_cast<const uint8_t*>(file.data()), file.size(), any));
  EXPECT_TRUE(std::equal(any.pixels.begin(), any.pixels.end(), img.pixels.begin()));
}

constexpr uint32_t pal[4] = {0x112233, 0xAABBCC, 0x405060, 0xF0E0D0};
constexpr uint32_t P0 = 0xFF112233, P1 = 0xFFAABBCC, P2 = 0xFF405060, P3 = 0xFFF0E0D0;

// A core header names no colour count: its palette has every entry.
std::vector<uint32_t> full_palette() {
  std::vector<uint32_t> p(256, 0);
  std::copy(std::begin(pal), std::end(pal), p.begin());
  return p;
}

}  // namespace

// Palette pictures: bits taken from the high end of each byte, rows padded,
// core headers with three-byte palette entries.
TEST(BmpDecode, PalettePixelsInPlace) {
  const Case cases[] = {
      {"1 bit, ten wide, bottom-up",
       {.w = 10, .h = 2, .bpp = 1, .palette = {pal[0], pal[1]}, .colours_used = 2,
        .rows = {bytes({0b10110010, 0b01000000}), bytes({0b01001101, 0b10111111})}},
       {P1, P0, P1, P1, P0, P0, P1, P0, P0, P1,  //
        P0, P1, P0, P0, P1, P1, P0, P1, P1, P0}},
      {"4 bits, odd width, bottom-up",
       {.w = 3, .h = 2, .bpp = 4, .palette = {pal[0], pal[1], pal[2]}, .colours_used = 3,
        .rows = {bytes({0x20, 0x1F}), bytes({0x12, 0x2F})}},
       {P2, P0, P1,  //
        P1, P2, P2}},
      {"8 bits, top-down",
       {.w = 3, .h = 2, .top_down = true, .bpp = 8, .palette = {pal[0], pal[1], pal[2], pal[3]},
        .colours_used = 4, .rows = {bytes({3, 1, 0}), bytes({2, 2, 3})}},
       {P3, P1, P0,  //
        P2, P2, P3}},
      {"8 bits, core header",
       {.header = 12, .w = 3, .h = 2, .bpp = 8, .palette = full_palette(),
        .rows = {bytes({3, 1, 0}), bytes({2, 2, 3})}},
       {P3, P1, P0,  //
        P2, P2, P3}},
  };
  for (const Case& c : cases) expect_pixels(c);
}

// Direct colour without masks: 16 bits as 5-5-5 with the top bit unused, 24
// bits as B G R, 32 bits with the fourth byte as straight alpha.
TEST(BmpDecode, DirectColourPixelsInPlace) {
  const Case cases[] = {
      {"16 bits, bottom-up",
       {.w = 3, .h = 2, .bpp = 16, .rows = {le16({0x7C00, 0x03E0, 0x801F}), le16({0x4210, 0x0000, 0x7FFF})}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  //
        0xFF848484, 0xFF000000, 0xFFFFFFFF}},
      {"16 bits, top-down",
       {.w = 3, .h = 2, .top_down = true, .bpp = 16,
        .rows = {le16({0x7C00, 0x03E0, 0x801F}), le16({0x4210, 0x0000, 0x7FFF})}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  //
        0xFF848484, 0xFF000000, 0xFFFFFFFF}},
      {"24 bits, bottom-up",
       {.w = 3, .h = 2, .bpp = 24, .rows = {bgr({0x123456, 0xABCDEF, 0x00FF00}), bgr({0xFFFFFF, 0x010203, 0x808080})}},
       {0xFF123456, 0xFFABCDEF, 0xFF00FF00,  //
        0xFFFFFFFF, 0xFF010203, 0xFF808080}},
      {"24 bits, top-down",
       {.w = 3, .h = 2, .top_down = true, .bpp = 24,
        .rows = {bgr({0x123456, 0xABCDEF, 0x00FF00}), bgr({0xFFFFFF, 0x010203, 0x808080})}},
       {0xFF123456, 0xFFABCDEF, 0xFF00FF00,  //
        0xFFFFFFFF, 0xFF010203, 0xFF808080}},
      {"24 bits, core header",
       {.header = 12, .w = 2, .h = 2, .bpp = 24, .rows = {bgr({0x123456, 0xABCDEF}), bgr({0x010203, 0x808080})}},
       {0xFF123456, 0xFFABCDEF,  //
        0xFF010203, 0xFF808080}},
      {"32 bits with alpha",
       {.w = 2, .h = 2, .bpp = 32, .rows = {le32({0x80FF0000, 0x00123456}), le32({0xFF00FF00, 0x40ABCDEF})}},
       {0x80FF0000, 0x00123456,  //
        0xFF00FF00, 0x40ABCDEF}},
      {"32 bits, fourth byte always zero: opaque",
       {.w = 2, .h = 2, .top_down = true, .bpp = 32,
        .rows = {le32({0x00FF0000, 0x00123456}), le32({0x0000FF00, 0x00ABCDEF})}},
       {0xFFFF0000, 0xFF123456,  //
        0xFF00FF00, 0xFFABCDEF}},
  };
  for (const Case& c : cases) expect_pixels(c);
}

// Colour masks: each channel from its own mask wherever the mask lies,
// scaled to 0..255; alpha only from an alpha mask, which a 40-byte header
// carries only with compression 6.
TEST(BmpDecode, MaskedPixelsTakeEachChannelFromItsMask) {
  const Case cases[] = {
      {"16 bits 5-6-5, no alpha mask",
       {.w = 3, .h = 1, .bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .rows = {le16({0xF800, 0x07E0, 0x8410})}},
       {0xFFFF0000, 0xFF00FF00, 0xFF848284}},
      {"16 bits 5-5-5 with masks",
       {.w = 3, .h = 1, .bpp = 16, .compression = 3, .masks = {0x7C00, 0x03E0, 0x001F},
        .rows = {le16({0x7FFF, 0x4210, 0x8000})}},
       {0xFFFFFFFF, 0xFF848484, 0xFF000000}},
      {"16 bits 4-4-4-4 with alpha, V4 header",
       {.header = 108, .w = 3, .h = 1, .bpp = 16, .compression = 3,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .rows = {le16({0xF8C1, 0x0F00, 0x7123})}},
       {0xFF88CC11, 0x00FF0000, 0x77112233}},
      {"32 bits, channels in R G B byte order, fourth byte not alpha",
       {.w = 2, .h = 2, .bpp = 32, .compression = 3, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
        .rows = {le32({0xEE332211, 0x000000FF}), le32({0x0000FF00, 0x7FFF0000})}},
       {0xFF112233, 0xFFFF0000,  //
        0xFF00FF00, 0xFF0000FF}},
      {"32 bits with alpha mask, V5 header",
       {.header = 124, .w = 2, .h = 2, .bpp = 32, .compression = 3,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
        .rows = {le32({0x80FF0000, 0x00123456}), le32({0xFF00FF00, 0x40ABCDEF})}},
       {0x80FF0000, 0x00123456,  //
        0xFF00FF00, 0x40ABCDEF}},
      {"32 bits with alpha mask, 56-byte header",
       {.header = 56, .w = 2, .h = 1, .bpp = 32, .compression = 3,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .rows = {le32({0x40ABCDEF, 0x00123456})}},
       {0x40ABCDEF, 0x00123456}},
      {"32 bits with alpha mask all zero: opaque",
       {.header = 108, .w = 2, .h = 1, .bpp = 32, .compression = 3,
        .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .rows = {le32({0x00123456, 0x00FFFFFF})}},
       {0xFF123456, 0xFFFFFFFF}},
      {"16 bits with alpha mask all zero: stays clear",
       {.header = 108, .w = 2, .h = 1, .bpp = 16, .compression = 3,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .rows = {le16({0x0F00, 0x0123})}},
       {0x00FF0000, 0x00112233}},
      {"32 bits, compression 6: four masks after a 40-byte header",
       {.w = 2, .h = 1, .bpp = 32, .compression = 6,
        .masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, .rows = {le32({0x11223380, 0xFFFFFF00})}},
       {0x80332211, 0x00FFFFFF}},
  };
  for (const Case& c : cases) expect_pixels(c);
}

// The game decodes into rows wider than the picture (a border around it):
// each row lands at its stride and nothing beside it is written, the
// opaque fix-up of a 32-bit picture included.
TEST(BmpDecode, IntoWiderRowsTouchesOnlyThePicture) {
  const Case c = {"32 bits opaque",
                  {.w = 2, .h = 2, .bpp = 32, .rows = {le32({0x00FF0000, 0x00123456}), le32({0x0000FF00, 0x00ABCDEF})}},
                  {}};
  const std::string file = make_bmp(c.bmp);
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  int w = 0, h = 0;
  ASSERT_TRUE(bmp_size(data, file.size(), w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  constexpr uint32_t untouched = 0x5A5A5A5A;
  std::vector<uint32_t> rows(4 * 3, untouched);
  ASSERT_TRUE(decode_bmp_into(data, file.size(), 2, 2, rows.data(), 4));
  const std::vector<uint32_t> want = {0xFFFF0000, 0xFF123456, untouched, untouched,  //
                                      0xFF00FF00, 0xFFABCDEF, untouched, untouched,  //
                                      untouched,  untouched,  untouched, untouched};
  EXPECT_EQ(rows, want);
  // A size other than the file's is refused and writes nothing.
  std::vector<uint32_t> other(16, untouched);
  EXPECT_FALSE(decode_bmp_into(data, file.size(), 2, 1, other.data(), 4));
  EXPECT_FALSE(decode_bmp_into(data, file.size(), 1, 2, other.data(), 4));
  EXPECT_EQ(other, std::vector<uint32_t>(16, untouched));
}

// Files the decoder does not take give false, and decode_image an empty
// picture.
TEST(BmpDecode, BrokenOrUnsupportedFilesAreRefused) {
  const Bmp good = {.w = 3, .h = 2, .bpp = 24, .rows = {bgr({1, 2, 3}), bgr({4, 5, 6})}};
  DecodedImage ok;
  ASSERT_TRUE(decode(make_bmp(good), ok));
  // The largest side with all its pixels, as small as a file of it can be.
  auto one_bit = [](int w, int h) {
    return Bmp{.w = w, .h = h, .bpp = 1, .palette = {0, 0xFFFFFF}, .colours_used = 2,
               .rows = std::vector<std::string>(h, std::string((w + 7) / 8, '\x80'))};
  };
  for (const Bmp& edge : {one_bit(max_image_side, 1), one_bit(1, max_image_side)}) {
    ASSERT_TRUE(decode(make_bmp(edge), ok));
    EXPECT_EQ(ok.w, edge.w);
    EXPECT_EQ(ok.pixels.front(), 0xFFFFFFFFu);
  }

  auto changed = [&](auto&& change) {
    Bmp b = good;
    change(b);
    return make_bmp(b);
  };
  auto patched = [&](size_t at, uint32_t v) {
    std::string f = make_bmp(good);
    put32(f, at, v);
    return f;
  };
  const std::string full = make_bmp(good);
  const struct {
    const char* why;
    std::string file;
  } cases[] = {
      {"no signature", "XM" + full.substr(2)},
      {"shorter than a header", full.substr(0, 25)},
      {"pixels cut short by a byte", full.substr(0, full.size() - 1)},
      {"unknown header size", patched(14, 20)},
      {"zero width", patched(18, 0)},
      {"zero height", patched(22, 0)},
      {"wider than the largest side", make_bmp(one_bit(max_image_side + 1, 1))},
      {"taller than the largest side", make_bmp(one_bit(1, max_image_side + 1))},
      {"pixel data past the end", patched(10, static_cast<uint32_t>(full.size()))},
      {"run-length compression", changed([](Bmp& b) { b.bpp = 8, b.compression = 1, b.rows = {"\1\1\1", "\1\1\1"}; })},
      {"masks on 24 bits", changed([](Bmp& b) { b.compression = 3, b.masks = {0xFF0000, 0xFF00, 0xFF}; })},
      {"2 bits a pixel", changed([](Bmp& b) { b.bpp = 2, b.palette = {1, 2, 3, 4}; })},
      {"masks missing", make_bmp({.w = 1, .h = 1, .bpp = 16, .compression = 3, .rows = {""}}).substr(0, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
    DecodedImage img;
    EXPECT_FALSE(decode(c.file, img));
    img.w = 5;
    EXPECT_FALSE(decode_image(data, c.file.size(), img));
    EXPECT_EQ(img.w, 0);
    EXPECT_EQ(img.h, 0);
    EXPECT_TRUE(img.pixels.empty());
    int w = 0, h = 0;
    EXPECT_FALSE(bmp_size(data, c.file.size(), w, h));
  }
}

// A PNG of the largest side decodes; one pixel more, either way, is refused
// before its pixels are read.
TEST(PngDecode, TheLargestSideDecodesAndOneMoreIsRefused) {
  struct Case {
    int w, h;
    bool decodes;
  } cases[] = {{max_image_side, 1, true},      {1, max_image_side, true},
               {max_image_side + 1, 1, false}, {1, max_image_side + 1, false}};
  for (const Case& c : cases) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.w);
    image.height = static_cast<png_uint_32>(c.h);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(c.w) * c.h * 3, 0x40);
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
    std::vector<uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr));
    DecodedImage img;
    EXPECT_EQ(decode_image(file.data(), size, img), c.decodes) << c.w << " x " << c.h;
    if (c.decodes) {
      EXPECT_EQ(img.w, c.w);
      EXPECT_EQ(img.h, c.h);
      EXPECT_EQ(img.pixels.back(), 0xFF404040u);
    }
  }
}
