// Pad scripts for the headless runner: which keys and pad bits are down on
// which frame.
//
//   # comment
//   FIRST[-LAST] KEY[+KEY...]
//   FIRST-LAST/EVERY[:HOLD] KEY[+KEY...]
//
// Frames count from 0 (the first frame the loop runs). A line with /EVERY
// repeats a press: the keys go down on FIRST, FIRST + EVERY, ... up to LAST,
// each time for HOLD frames (1 when left out; never past LAST), so
// "100-400/8 A" taps A every 8 frames and "100-400/44:30 C" holds C for 30
// frames of every 44. Keys: UP DOWN LEFT RIGHT Z X C A S D Q W ESC SPACE
// (keyboard), PAD1..PAD24 (controller buttons), or a number of raw keyboard
// bits up to 0xffffffff (0x.. hex or decimal; a leading 0 reads as octal, as
// in C). Every frame number is a whole decimal number up to 2147483647. What
// is down during frame f is read at its end, so the game reacts on frame f + 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PadScriptLine {
  int first = 0;
  int last = 0;
  int every = 0;  // 0: down on every frame of first..last
  int hold = 1;   // with every: frames down from each start
  uint32_t keyboard = 0;
  uint32_t pad = 0;
};

struct PadScript {
  std::vector<PadScriptLine> lines;
  // Bits down on a frame.
  void bits_at(int frame, uint32_t& keyboard, uint32_t& pad) const;
};

// Parses the text of a script; false on the first bad line, with `error`
// naming the line (from 1), the line as written and what is wrong with it,
// quoting the part at fault (control characters but the tab written out as
// \r or \xNN).
bool parse_pad_script(const std::string& text, PadScript& out, std::string& error);
