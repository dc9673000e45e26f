// A small RGB picture with solid shapes, outlines and a built-in 5x7 font,
// written as PNG (libpng) or as a 24-bit BMP. Used for the demo tree's
// placeholder art.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kKeyGreen{0, 255, 0};  // transparent colour of every sprite
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

class Canvas {
 public:
  Canvas(int w, int h, Rgb fill);
  int width() const { return w_; }
  int height() const { return h_; }

  void set(int x, int y, Rgb c);
  void fill_rect(int x, int y, int w, int h, Rgb c);
  // Outline `t` pixels thick inside the rectangle.
  void frame_rect(int x, int y, int w, int h, int t, Rgb c);
  void fill_ellipse(int x, int y, int w, int h, Rgb c);
  void line(int x0, int y0, int x1, int y1, int t, Rgb c);
  // Vertical gradient over the whole picture.
  void gradient(Rgb top, Rgb bottom);

  // Text in the built-in font (upper case, digits, common punctuation), each
  // font pixel drawn as a `scale` x `scale` square, with a 1-pixel dark edge
  // when `edge` is set. Lower case prints as upper case.
  void text(int x, int y, const std::string& s, int scale, Rgb c, bool edge = true);
  static int text_width(const std::string& s, int scale);
  static int text_height(int scale) { return 7 * scale; }
  // Word-wrapped, centred label as large as fits in the box (scale 1 to 8).
  void label(int x, int y, int w, int h, const std::string& s, Rgb c);

  // Encoded files.
  std::string png() const;
  std::string bmp() const;

 private:
  int w_, h_;
  std::vector<uint8_t> px_;  // RGB, row-major, top row first
};

// A colour picked from a number, bright enough to read labels on, never the
// transparent green.
Rgb palette_colour(int n);
Rgb darker(Rgb c);
