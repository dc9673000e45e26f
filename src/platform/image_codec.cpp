// PNG through libpng's simplified reader, BMP by hand.
#include "platform/image_codec.h"

#include <png.h>

#include <cstring>

namespace {

uint32_t rd16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t rd32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Value of the bits of `mask` in `v`, scaled to 0..255.
int field(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t m = mask >> shift;
  uint32_t x = (v & mask) >> shift;
  return static_cast<int>((static_cast<uint64_t>(x) * 255 + m / 2) / m);
}

}  // namespace

namespace {

// Starts reading a PNG; false for a file that is not one or whose size is
// out of bounds.
bool begin_png(png_image& image, const uint8_t* data, size_t size) {
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (image.width == 0 || image.height == 0 || image.width > max_image_side ||
      image.height > max_image_side) {
    png_image_free(&image);
    return false;
  }
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  // A 16-bit file without gamma information holds the same colours as an
  // 8-bit one, not linear light: keep its values (high byte) as they are.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  return true;
}

}  // namespace

namespace {

// A whole picture into its own buffer: the size, then the pixels.
bool decode_whole(const uint8_t* data, size_t size, DecodedImage& out,
                  bool (*sized)(const uint8_t*, size_t, int&, int&),
                  bool (*into)(const uint8_t*, size_t, int, int, uint32_t*, size_t)) {
  int w = 0, h = 0;
  if (!sized(data, size, w, h)) return false;
  out.w = w;
  out.h = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  if (!into(data, size, w, h, out.pixels.data(), static_cast<size_t>(w))) {
    out = DecodedImage{};
    return false;
  }
  return true;
}

}  // namespace

bool is_png(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

bool png_size(const uint8_t* data, size_t size, int& w, int& h) {
  png_image image;
  if (!begin_png(image, data, size)) return false;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

bool decode_png_into(const uint8_t* data, size_t size, int w, int h, uint32_t* rows,
                     size_t stride) {
  png_image image;
  if (!begin_png(image, data, size)) return false;
  if (static_cast<int>(image.width) != w || static_cast<int>(image.height) != h) {
    png_image_free(&image);
    return false;
  }
  // The row stride counts components: four per pixel.
  if (!png_image_finish_read(&image, nullptr, rows, static_cast<png_int_32>(stride * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

bool decode_png(const uint8_t* data, size_t size, DecodedImage& out) {
  return decode_whole(data, size, out, png_size, decode_png_into);
}

namespace {

// Reads a BMP's header and checks it; with rows, decodes the pixels into
// rows of `stride` pixels.
bool bmp_decode(const uint8_t* data, size_t size, int& w, int& h, uint32_t* rows, size_t stride) {
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offset = rd32(data + 10);
  uint32_t header = rd32(data + 14);
  int64_t width, height;
  int bpp;
  uint32_t compression = 0, colours_used = 0;
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  int palette_entry = 4;
  if (header == 12) {  // OS/2 core header
    width = rd16(data + 18);
    height = static_cast<int16_t>(rd16(data + 20));
    bpp = static_cast<int>(rd16(data + 24));
    palette_entry = 3;
  } else if (header >= 40 && size >= 14 + static_cast<size_t>(header)) {
    width = static_cast<int32_t>(rd32(data + 18));
    height = static_cast<int32_t>(rd32(data + 22));
    bpp = static_cast<int>(rd16(data + 28));
    compression = rd32(data + 30);
    colours_used = rd32(data + 46);
    if (compression == 3 || compression == 6) {  // bit fields (in the header or after it)
      const uint8_t* m = data + 54;
      if (size < 54 + 12) return false;
      masks[0] = rd32(m), masks[1] = rd32(m + 4), masks[2] = rd32(m + 8);
      masks[3] = (header >= 56 || compression == 6) && size >= 54 + 16 ? rd32(m + 12) : 0;
    }
  } else {
    return false;
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > max_image_side || height > max_image_side) return false;
  if (compression != 0 && !((compression == 3 || compression == 6) && (bpp == 16 || bpp == 32)))
    return false;  // run-length and embedded JPEG/PNG are not used
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (bpp == 16 && compression == 0) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;

  uint32_t palette[256] = {};
  if (bpp <= 8) {
    uint32_t count = colours_used ? colours_used : (1u << bpp);
    if (count > 256) count = 256;
    size_t at = 14 + header;
    for (uint32_t i = 0; i < count; i++, at += palette_entry) {
      if (at + 3 > size) return false;
      palette[i] = 0xFF000000u | (data[at + 2] << 16) | (data[at + 1] << 8) | data[at];
    }
  }
  size_t row_bytes = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  if (offset > size || row_bytes * static_cast<size_t>(height) > size - offset) return false;

  w = static_cast<int>(width);
  h = static_cast<int>(height);
  if (!rows) return true;
  bool any_alpha = false;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = data + offset + row_bytes * (top_down ? y : h - 1 - y);
    uint32_t* dst = rows + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; x++) {
      uint32_t c;
      switch (bpp) {
        case 1: c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: c = palette[row[x]]; break;
        case 24:
          c = 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
          break;
        default: {
          uint32_t v = bpp == 16 ? rd16(row + x * 2) : rd32(row + x * 4);
          int a = 255;
          if (bpp == 32 && compression == 0) {
            a = static_cast<int>(v >> 24);
            v &= 0xFFFFFF;
          } else if (masks[3]) {
            a = field(v, masks[3]);
          }
          if (a) any_alpha = true;
          c = (static_cast<uint32_t>(a) << 24) | (field(v, masks[0]) << 16) |
              (field(v, masks[1]) << 8) | field(v, masks[2]);
        }
      }
      dst[x] = c;
    }
  }
  // Most 32-bit files leave the fourth byte at zero: then it is no alpha.
  if (bpp == 32 && !any_alpha)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) rows[static_cast<size_t>(y) * stride + x] |= 0xFF000000u;
  return true;
}

}  // namespace

bool is_bmp(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool bmp_size(const uint8_t* data, size_t size, int& w, int& h) {
  return bmp_decode(data, size, w, h, nullptr, 0);
}

bool decode_bmp_into(const uint8_t* data, size_t size, int w, int h, uint32_t* rows,
                     size_t stride) {
  int bw = 0, bh = 0;
  if (!bmp_size(data, size, bw, bh) || bw != w || bh != h) return false;
  return bmp_decode(data, size, bw, bh, rows, stride);
}

bool decode_bmp(const uint8_t* data, size_t size, DecodedImage& out) {
  return decode_whole(data, size, out, bmp_size, decode_bmp_into);
}



bool decode_image(const uint8_t* data, size_t size, DecodedImage& out) {
  out = DecodedImage{};
  if (is_png(data, size)) return decode_png(data, size, out);
  if (is_bmp(data, size)) return decode_bmp(data, size, out);
  return false;
}
