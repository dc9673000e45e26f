// Pad scripts for the headless runner: which keys and pad bits are down on
// which frame.
//
//   # comment
//   FIRST[-LAST[/EVERY]] KEY[+KEY...]
//
// Frames count from 0 (the first frame the loop runs). With /EVERY the keys
// are down only on FIRST, FIRST + EVERY, ... up to LAST: a button tapped
// over and over (actions react to the first frame of a press). Keys: UP DOWN LEFT
// RIGHT Z X C A S D Q W ESC SPACE (keyboard), PAD1..PAD24 (controller
// buttons), or a number (0x.. or decimal) of raw keyboard bits. What is down
// during frame f is read at its end, so the game reacts on frame f + 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PadScriptLine {
  int first = 0;
  int last = 0;
  int every = 1;
  uint32_t keyboard = 0;
  uint32_t pad = 0;
};

struct PadScript {
  std::vector<PadScriptLine> lines;
  // Bits down on a frame.
  void bits_at(int frame, uint32_t& keyboard, uint32_t& pad) const;
};

// Parses the text of a script; false with a message on a bad line.
bool parse_pad_script(const std::string& text, PadScript& out, std::string& error);
