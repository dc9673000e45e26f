/*
 * Keeps an RGB picture as a flat byte buffer and draws into it with rectangles, ellipses, thick
 * lines, gradients and text in a built-in 5x7 font. The finished picture is encoded as PNG or BMP
 * bytes. Every drawing routine ends in set or fill_rect, which drop pixels outside the picture, so
 * shapes may hang off any edge. label builds on wrap and text_width to choose the largest text
 * scale that fits a box. png streams rows through libpng into a string, while bmp writes the
 * header and the padded bottom-up rows itself.
 */
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct Glyph {
  char ch;
  // Seven rows, top first; each row uses the low five bits.
  uint8_t rows[7];
};

// 5x7 glyphs, bit 4 is the left column.
constexpr Glyph kGlyphs[] = {
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},
    {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

const uint8_t* glyph_rows(char ch) {
  // Lower case is folded to upper case, since the table holds only capitals.
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return g.rows;
  // Any character not in the table, a newline or tab included, draws as '?'. This index depends on
  // the table order, so entries inserted before '?' would shift it.
  return kGlyphs[49].rows;  // '?'
}

std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> words;
  std::string cur;
  for (char ch : s) {
    // Only spaces and newlines separate words. Runs of separators yield no empty words, and empty
    // input gives an empty list.
    if (ch == ' ' || ch == '\n') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

// Greedy word wrap to lines of at most `max_chars` characters.
std::vector<std::string> wrap(const std::string& s, size_t max_chars) {
  std::vector<std::string> lines;
  std::string cur;
  for (const std::string& w : split_words(s)) {
    // A new line starts only when cur holds something, so a word longer than max_chars stays whole
    // on a line of its own. With max 10, "ab cde fghij" becomes "ab cde" and "fghij", because
    // adding " fghij" would make 12 characters.
    if (!cur.empty() && cur.size() + 1 + w.size() > max_chars) {
      lines.push_back(cur);
      cur.clear();
    }
    cur += (cur.empty() ? "" : " ") + w;
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

void png_append(png_structp png, png_bytep data, png_size_t len) {
  // The io pointer is the output string registered by png().
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), len);
}
void png_no_flush(png_structp) {}

void put_le(std::string& out, uint32_t v, int bytes) {
  // Least significant byte first; for example, 54 in 4 bytes gives 0x36, 0, 0, 0.
  for (int i = 0; i < bytes; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Canvas::Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 3) {
  fill_rect(0, 0, w, h, fill);
}

void Canvas::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // The index is computed in size_t so that large pictures do not overflow int.
  uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void Canvas::fill_rect(int x, int y, int w, int h, Rgb c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The rectangle is clipped to the picture; x -5 with w 10 fills only columns 0 to 4, and zero or
  // negative sizes fill nothing.
  int x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
  for (int yy = y0; yy < y1; yy++)
    for (int xx = x0; xx < x1; xx++) set(xx, yy, c);
}

void Canvas::frame_rect(int x, int y, int w, int h, int t, Rgb c) {
  // The four strips lie inside the rectangle, and the corners are painted twice.
  fill_rect(x, y, w, t, c);
  fill_rect(x, y + h - t, w, t, c);
  fill_rect(x, y, t, h, c);
  fill_rect(x + w - t, y, t, h, c);
}

void Canvas::fill_ellipse(int x, int y, int w, int h, Rgb c) {
  if (w <= 0 || h <= 0) return;
  // Integer test against the ellipse through the pixel centres.
  const int64_t a = w, b = h;
  for (int yy = 0; yy < h; yy++) {
    for (int xx = 0; xx < w; xx++) {
      // Doubling the coordinates puts the pixel centres and the ellipse centre on integers. The
      // test (dx/a)² + (dy/b)² ≤ 1 is multiplied through by a²b² and kept in int64, since a²b²
      // reaches 10^12 for a 1000 × 1000 ellipse. In a 4 × 4 box, corner pixel (0,0) gives 288 >
      // 256 and stays unpainted.
      int64_t dx = 2 * xx + 1 - a, dy = 2 * yy + 1 - b;
      if (dx * dx * b * b + dy * dy * a * a <= a * a * b * b) set(x + xx, y + yy, c);
    }
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, int t, Rgb c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // This is a Bresenham error term that covers every direction, and both endpoints are drawn.
  int err = dx + dy;
  for (;;) {
    // Each step stamps a t × t square centred on the point; a t of 0 draws nothing.
    fill_rect(x0 - t / 2, y0 - t / 2, t, t, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::gradient(Rgb top, Rgb bottom) {
  for (int y = 0; y < h_; y++) {
    // The divisor makes the last row exactly the bottom colour and avoids dividing by zero for a
    // one-row picture.
    int d = h_ > 1 ? h_ - 1 : 1;
    // The channels are promoted to int, so a falling channel works; with top.r 200, bottom.r 0 and
    // 101 rows, row 50 gets 100.
    Rgb c{static_cast<uint8_t>(top.r + (bottom.r - top.r) * y / d),
          static_cast<uint8_t>(top.g + (bottom.g - top.g) * y / d),
          static_cast<uint8_t>(top.b + (bottom.b - top.b) * y / d)};
    fill_rect(0, y, w_, 1, c);
  }
}

int Canvas::text_width(const std::string& s, int scale) {
  // Each character takes 6 columns (5 plus a gap) and the trailing gap is dropped; "AB" at scale 2
  // is 22 pixels wide.
  return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * scale - scale;
}

void Canvas::text(int x, int y, const std::string& s, int scale, Rgb c, bool edge) {
  // Pass 0 paints black squares one pixel larger on every side under each lit font pixel, and pass
  // 1 paints the colour on top, so only a rim of black shows. With edge false, the first pass is
  // skipped.
  for (int pass = edge ? 0 : 1; pass < 2; pass++) {
    int cx = x;
    for (char ch : s) {
      const uint8_t* rows = glyph_rows(ch);
      for (int r = 0; r < 7; r++)
        for (int col = 0; col < 5; col++)
          if (rows[r] & (0x10 >> col)) {
            if (pass == 0)
              fill_rect(cx + col * scale - 1, y + r * scale - 1, scale + 2, scale + 2, kBlack);
            else
              fill_rect(cx + col * scale, y + r * scale, scale, scale, c);
          }
      cx += 6 * scale;
    }
  }
}

void Canvas::label(int x, int y, int w, int h, const std::string& s, Rgb c) {
  for (int scale = 8; scale >= 1; scale--) {
    // A 1-pixel margin is kept on each side; at w 200 and scale 8, (198) / 48 allows 4 characters
    // per line.
    size_t max_chars = static_cast<size_t>(std::max(1, (w - 2) / (6 * scale)));
    std::vector<std::string> lines = wrap(s, max_chars);
    int line_h = 9 * scale;
    // Lines are 9 × scale apart, 7 rows plus a 2-row gap, and the last gap is not counted.
    int total_h = static_cast<int>(lines.size()) * line_h - 2 * scale;
    bool fits = total_h <= h - 2;
    for (const std::string& l : lines)
      if (text_width(l, scale) > w - 2) fits = false;
    // Scales are tried from 8 down; scale 1 is drawn even if it overflows the box. Empty text fits
    // at scale 8 and draws nothing.
    if (!fits && scale > 1) continue;
    int ty = y + (h - total_h) / 2;
    for (const std::string& l : lines) {
      text(x + (w - text_width(l, scale)) / 2, ty, l, scale, c, scale > 1);
      ty += line_h;
    }
    return;
  }
}

std::string Canvas::png() const {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error during writing, and the caller then gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, png_append, png_no_flush);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h_; y++)
    png_write_row(png, const_cast<png_bytep>(&px_[static_cast<size_t>(y) * w_ * 3]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string Canvas::bmp() const {
  // Each BMP row is padded to a multiple of 4 bytes; a width of 5 gives 15 bytes padded to 16.
  const uint32_t row = static_cast<uint32_t>((w_ * 3 + 3) & ~3);
  const uint32_t data = row * static_cast<uint32_t>(h_);
  std::string out = "BM";
  put_le(out, 54 + data, 4);
  put_le(out, 0, 4);
  // Pixel data starts after the 14-byte file header and the 40-byte info header.
  put_le(out, 54, 4);
  put_le(out, 40, 4);  // BITMAPINFOHEADER
  put_le(out, static_cast<uint32_t>(w_), 4);
  put_le(out, static_cast<uint32_t>(h_), 4);  // bottom-up
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);  // no compression
  put_le(out, data, 4);
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  // A positive height marks the rows as bottom-up, so the last row is written first, each pixel as
  // blue, green, red.
  for (int y = h_ - 1; y >= 0; y--) {
    const uint8_t* p = &px_[static_cast<size_t>(y) * w_ * 3];
    for (int x = 0; x < w_; x++) {
      out += static_cast<char>(p[x * 3 + 2]);
      out += static_cast<char>(p[x * 3 + 1]);
      out += static_cast<char>(p[x * 3 + 0]);
    }
    out.append(row - static_cast<uint32_t>(w_) * 3, '\0');
  }
  return out;
}

Rgb palette_colour(int n) {
  static constexpr Rgb kColours[] = {
      {220, 60, 60},  {60, 110, 220}, {230, 160, 40}, {150, 80, 200}, {40, 170, 170},
      {200, 90, 150}, {120, 120, 120}, {190, 190, 60}, {90, 60, 30},  {60, 60, 140},
      {240, 120, 90}, {30, 130, 90},
  };
  constexpr int count = sizeof kColours / sizeof kColours[0];
  // The double modulo keeps negative numbers in range: -1 maps to entry 11 and 13 maps to entry 1.
  return kColours[((n % count) + count) % count];
}

Rgb darker(Rgb c) {
  // Each channel is halved and rounded down, so 255 becomes 127.
  return Rgb{static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2), static_cast<uint8_t>(c.b / 2)};
}
