// Window, system, time and chance: the device-independent part.
#include <cstdarg>
#include <cstdio>
#include <random>

#include "archive/routing.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/log.h"
#include "platform/timing.h"
#include "platform/window.h"

namespace {

// Holds all of the platform's state in one object. The generator starts at seed 1. random_seeded
// decides whether platform_init reseeds it from the clock. random_script holds up to 4096 results
// that random_int returns in order before it draws from the generator.
struct Core {
  PlatformSettings settings;
  DrawState draw;
  std::mt19937 random{1};
  bool random_seeded = false;
  // Tests and the runner can script the next results of random_int.
  int random_script[4096] = {};
  int random_script_count = 0;
  int random_script_next = 0;
  uint32_t frame[frame_width * frame_height] = {};
  bool tracing = false;
  std::vector<std::string> trace;
};

// The object is made on first use and never deleted, so calls made while other static objects are
// being torn down still find it.
Core& core() {
  static Core* instance = new Core;
  return *instance;
}

// vsnprintf truncates a message longer than the 512-byte buffer. With with_blend, the current
// blend mode, parameter and brightness are appended, e.g. " [blend 1 128 bright 255 255 255]", so
// a trace can be compared draw by draw.
void append_trace(const char* fmt, va_list args, bool with_blend) {
  char line[512];
  vsnprintf(line, sizeof line, fmt, args);
  std::string entry = line;
  if (with_blend) {
    const DrawState& d = core().draw;
    char state[96];
    snprintf(state, sizeof state, " [blend %d %d bright %d %d %d]", d.blend_mode, d.blend_param,
             d.bright_r, d.bright_g, d.bright_b);
    entry += state;
  }
  core().trace.push_back(std::move(entry));
}

}  // namespace

uint32_t* frame_pixels() { return core().frame; }
DrawState& draw_state() { return core().draw; }
PlatformSettings& platform_settings() { return core().settings; }

bool trace_on() { return core().tracing; }

void trace_call(const char* fmt, ...) {
  // Tracing is checked before va_start, so a disabled trace costs no formatting.
  if (!core().tracing) return;
  va_list args;
  va_start(args, fmt);
  append_trace(fmt, args, false);
  va_end(args);
}

void trace_draw(const char* fmt, ...) {
  if (!core().tracing) return;
  va_list args;
  va_start(args, fmt);
  append_trace(fmt, args, true);
  va_end(args);
}

void headless_trace_enable(bool on) { core().tracing = on; }
const std::vector<std::string>& headless_trace() { return core().trace; }
void headless_trace_clear() { core().trace.clear(); }

// Returns the core to a known start: default settings and draw state, seed 1, no script, an opaque
// black frame and an empty trace. Marking the generator as seeded keeps platform_init from
// replacing the fixed seed with the clock.
void platform_core_reset() {
  Core& c = core();
  c.settings = PlatformSettings{};
  c.draw = DrawState{};
  c.random.seed(1);
  c.random_seeded = true;  // headless: the seed is fixed, never the clock
  c.random_script_count = 0;
  c.random_script_next = 0;
  std::fill(std::begin(c.frame), std::end(c.frame), 0xFF000000u);
  c.trace.clear();
}

// ---- window and system ------------------------------------------------------

int set_window_mode(int windowed) {
  trace_call("set_window_mode(%d)", windowed);
  core().settings.windowed = windowed ? 1 : 0;
  return 0;
}

int set_log_file_enabled(int enabled) {
  trace_call("set_log_file_enabled(%d)", enabled);
  core().settings.log_file = enabled;  // there is no log file either way
  return 0;
}

int set_window_title(const char* title) {
  trace_call("set_window_title(%s)", title ? title : "");
  core().settings.title = title ? title : "";
  return 0;
}

int set_window_icon(int resource_id) {
  trace_call("set_window_icon(%d)", resource_id);
  core().settings.icon = resource_id;
  return 0;
}

int set_run_while_inactive(int enabled) {
  trace_call("set_run_while_inactive(%d)", enabled);
  core().settings.run_while_inactive = enabled;
  return 0;
}

int set_draw_filter(int filter) {
  trace_call("set_draw_filter(%d)", filter);
  core().draw.filter = filter;
  return 0;
}

int set_window_scale(double rate_x, double rate_y) {
  trace_call("set_window_scale(%g, %g)", rate_x, rate_y);
  // A failed start-up question leaves 0.0: show the window at full size.
  core().settings.scale = rate_x > 0.0 ? rate_x : 1.0;
  return 0;
}

int set_screen_mode(int width, int height, int bits, int refresh_hz) {
  trace_call("set_screen_mode(%d, %d, %d, %d)", width, height, bits, refresh_hz);
  // The frame is always 1280 x 720 x 32 bits; the window's refresh is its own.
  return width == frame_width && height == frame_height ? 0 : -1;
}

namespace {

int platform_init_untraced() {
  Core& c = core();
  DeviceWindowConfig config{c.settings.title.c_str(), c.settings.windowed, c.settings.scale,
                            c.draw.filter};
  if (!device_open_window(config)) {
    error_log("platform: the window could not be opened\n");
    return -1;
  }
  c.settings.window_open = true;
  // Start-up runs only on the first init after a reset or platform_end; a later call just reopens
  // or reconfigures the window. An earlier seed_random or platform_core_reset keeps its seed;
  // otherwise the clock seeds the generator.
  if (!c.settings.started) {
    c.settings.started = true;
    if (!c.random_seeded) {
      c.random.seed(static_cast<uint32_t>(device_ticks_ms()));
      c.random_seeded = true;
    }
    archive_platform_start();
    sound_platform_start();
    text_log_flush_pending();
  }
  return 0;
}

}  // namespace

int platform_init() {
  int result = platform_init_untraced();
  trace_call("platform_init() = %d", result);
  return result;
}

int platform_end() {
  trace_call("platform_end()");
  Core& c = core();
  // The subsystems are stopped only if init started them. Clearing started makes the next
  // platform_init run start-up again.
  if (c.settings.started) {
    sound_platform_end();
    archive_platform_end();
  }
  device_close_window();
  c.settings.window_open = false;
  c.settings.started = false;
  return 0;
}

int set_draw_target(int target) {
  // Only target -2 is accepted, and only while the window is open; anything else gives -1.
  int result = target == -2 && core().settings.window_open ? 0 : -1;
  trace_call("set_draw_target(%d) = %d", target, result);
  return result;
}

int process_messages() {
  // With run_while_inactive at 0, the device may block here until the window regains focus.
  bool closed = device_pump_events(core().settings.run_while_inactive == 0);
  trace_call("process_messages() = %d", closed ? 1 : 0);
  return closed ? 1 : 0;
}

int clear_screen() {
  trace_call("clear_screen()");
  std::fill(std::begin(core().frame), std::end(core().frame), 0xFF000000u);
  return 0;
}

int present_screen() {
  trace_call("present_screen()");
  // The on-screen log is drawn into the frame just before it is shown, so it lies over everything
  // else drawn in this frame.
  text_draw_screen_log();
  device_present(core().frame, frame_pitch);
  return 0;
}

int delete_all_images(int) {
  trace_call("delete_all_images()");
  draw_images_delete_all();
  return 0;
}

int ask_yes_no(const char* caption, const char* text) {
  int answer = device_ask_yes_no(caption, text);
  trace_call("ask_yes_no(%s, %s) = %d", caption, text, answer);
  return answer;
}

// ---- time and chance ----------------------------------------------------------

uint32_t now_ms() { return static_cast<uint32_t>(device_ticks_ms()); }

int wait_ms(int ms) {
  trace_call("wait_ms(%d)", ms);
  if (ms > 0) device_sleep_ms(ms);
  return 0;
}

void sleep_ms(int ms) {
  if (ms > 0) device_sleep_ms(ms);
}

int random_int(int n) {
  Core& c = core();
  // Scripted values win over the generator and are clamped to [0, n]. For example, v = 7 with n =
  // 5 gives 5, v = -3 gives 0, and any v > n gives 0 when n is negative.
  if (c.random_script_next < c.random_script_count) {
    int v = c.random_script[c.random_script_next++];
    return v < 0 ? 0 : (v > n ? (n < 0 ? 0 : n) : v);
  }
  if (n <= 0) return 0;
  // Multiply-shift keeps the result in range with one draw per call.
  uint64_t r = core().random();
  // r lies in [0, 2^32), so r (n + 1) >> 32 lies in [0, n] inclusive. For example, n = 5 and r =
  // 2^31 give 6 * 2^31 >> 32 = 3.
  return static_cast<int>((r * (static_cast<uint64_t>(n) + 1)) >> 32);
}

void script_random(const int* values, int count) {
  Core& c = core();
  // A new script replaces any earlier one and restarts at its first value. Values past 4096 are
  // dropped.
  if (count < 0) count = 0;
  if (count > 4096) count = 4096;
  for (int i = 0; i < count; ++i) c.random_script[i] = values[i];
  c.random_script_count = count;
  c.random_script_next = 0;
}

int scripted_random_left() { return core().random_script_count - core().random_script_next; }

void seed_random(uint32_t seed) {
  // Marking the generator as seeded makes platform_init keep this seed instead of the clock.
  core().random.seed(seed);
  core().random_seeded = true;
}

// ---- input ----------------------------------------------------------------------

uint32_t read_pad(int source) {
  uint32_t bits = 0;
  // source is a bit set, so both sources can be read at once and their bits ORed together.
  if (source & pad_source_pad) bits |= device_pad_bits();
  if (source & pad_source_keyboard) bits |= device_keyboard_bits();
  return bits;
}
