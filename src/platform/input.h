// Pad 1 with the keyboard folded in.
//
// Bit layout of read_pad's result:
//   0 down, 1 left, 2 right, 3 up   arrows, numeric pad 2 4 6 8, left stick, d-pad
//   4..13  buttons 1..10             keys Z X C A S D Q W Escape Space
//   4..27  pad buttons 1..24         see device_sdl.cpp for the controller map
#pragma once
#include <cstdint>

constexpr int pad_source_pad = 0x1;
constexpr int pad_source_keyboard = 0x1000;

// source: pad_source_pad, pad_source_keyboard or both (0x1001).
uint32_t read_pad(int source);
