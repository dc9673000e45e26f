// Shared set-up of the logo and title tests: known sound handles (sound
// effect n is 100 + n, music n is 200 + n), the sine table, the call trace,
// and one title frame driven by given hold counters.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/pad_input.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "shell/loading.h"
#include "test_support.h"

// Hold counters seen by one title frame.
struct Holds {
  int up = 0, down = 0, left = 0, right = 0;
  int a0 = 0, a1 = 0, a2 = 0, a3 = 0;
};

class TitleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fake_sound_handles(100, 200);
    for (int i = 0; i < 360; i++) sin_table[i] = std::sin(i * 0.017453293005625408);
    headless_trace_enable(true);
  }

  // One run of update_title with these counters; the trace holds its calls.
  void step(const Holds& h) {
    pad.pad_hold[pad_up] = h.up;
    pad.pad_hold[pad_down] = h.down;
    pad.pad_hold[pad_left] = h.left;
    pad.pad_hold[pad_right] = h.right;
    pad.action_hold[0] = h.a0;
    pad.action_hold[1] = h.a1;
    pad.action_hold[2] = h.a2;
    pad.action_hold[3] = h.a3;
    headless_trace_clear();
    update_title();
  }

  // Sounds started in the trace: "se N" (once), "bgm N" (once) or
  // "bgm N loop"; "stop all" for a stop of music 0.
  static std::vector<std::string> sound_events() {
    std::vector<std::string> out;
    for (const std::string& line : headless_trace()) {
      int handle = 0, mode = 0, top = 0;
      if (sscanf(line.c_str(), "play_sound(%d, %d, %d)", &handle, &mode, &top) == 3) {
        char text[32];
        if (handle >= 200 && handle < 264)
          snprintf(text, sizeof text, "bgm %d%s", handle - 200, mode == 3 ? " loop" : "");
        else if (handle >= 100 && handle < 164)
          snprintf(text, sizeof text, "se %d", handle - 100);
        else
          snprintf(text, sizeof text, "sound %d", handle);
        out.push_back(text);
      } else if (line == "stop_sound(200)") {
        out.push_back("stop all");
      }
    }
    return out;
  }
  static std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : ", ") + e;
    return s;
  }
};
