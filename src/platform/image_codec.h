// Image decoding from bytes in memory: PNG (libpng) and BMP (1, 4, 8, 24 and
// 32 bits, uncompressed or with bit fields). The result is straight-alpha
// 0xAARRGGBB pixels, rows top-down, stride = width.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedImage {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
};

// Largest width or height accepted: larger files are treated as broken
// rather than allowed to ask for gigabytes.
constexpr int max_image_side = 16384;

bool decode_png(const uint8_t* data, size_t size, DecodedImage& out);
bool decode_bmp(const uint8_t* data, size_t size, DecodedImage& out);
// Picks the decoder by the file's signature. false for anything else.
bool decode_image(const uint8_t* data, size_t size, DecodedImage& out);
