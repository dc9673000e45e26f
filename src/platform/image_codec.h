// Image decoding from bytes in memory: PNG (libpng) and BMP (1, 4, 8, 24 and
// 32 bits, uncompressed or with bit fields). The result is straight-alpha
// 0xAARRGGBB pixels, rows top-down, stride = width.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Allocates pixel rows without clearing them: every pixel is written by
// whoever fills the rows, so a clearing pass would only cost time and the
// first touch of the memory twice.
template <class T>
struct UninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelRows = std::vector<uint32_t, UninitAllocator<uint32_t>>;

struct DecodedImage {
  int w = 0, h = 0;
  PixelRows pixels;
};

// Largest width or height accepted: larger files are treated as broken
// rather than allowed to ask for gigabytes.
constexpr int max_image_side = 16384;

bool decode_png(const uint8_t* data, size_t size, DecodedImage& out);
// The size from a PNG file's header, checked as decode_png checks it.
bool png_size(const uint8_t* data, size_t size, int& w, int& h);
// Decodes a PNG of size w x h (as png_size gave) into rows of `stride`
// pixels starting at `rows`.
bool decode_png_into(const uint8_t* data, size_t size, int w, int h, uint32_t* rows,
                     size_t stride);
bool is_png(const uint8_t* data, size_t size);
// The same for BMP files.
bool bmp_size(const uint8_t* data, size_t size, int& w, int& h);
bool decode_bmp_into(const uint8_t* data, size_t size, int w, int h, uint32_t* rows,
                     size_t stride);
bool is_bmp(const uint8_t* data, size_t size);
bool decode_bmp(const uint8_t* data, size_t size, DecodedImage& out);
// Picks the decoder by the file's signature. false for anything else.
bool decode_image(const uint8_t* data, size_t size, DecodedImage& out);
