// Headless device: no window, no audio device, a virtual clock that sleeps
// advance at once, scripted input and a fixed random seed. Tests, tools and
// benchmarks link this instead of device_sdl.cpp.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/routing.h"
#include "platform/device.h"
#include "platform/file_write.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/timing.h"

void platform_core_reset();

namespace {

struct NullDevice {
  uint64_t clock = 1000;
  uint32_t pad = 0;
  uint32_t keyboard = 0;
  int answer = 1;
  bool close_requested = false;
  bool focused = true;
  bool window_open = false;
  std::vector<uint32_t> presented = std::vector<uint32_t>(frame_width * frame_height, 0xFF000000u);
  DeviceAudioCallback audio = nullptr;
  uint64_t audio_frames_done = 0;  // frames mixed since the audio device opened
  uint64_t audio_start_clock = 0;
};

NullDevice device;

// Mixes as many audio frames as the virtual clock has advanced.
void pump_audio() {
  if (!device.audio) return;
  uint64_t due = (device.clock - device.audio_start_clock) * device_audio_rate / 1000;
  static int16_t scratch[2 * 1024];
  while (device.audio_frames_done < due) {
    int n = static_cast<int>(std::min<uint64_t>(1024, due - device.audio_frames_done));
    device.audio(scratch, n);
    device.audio_frames_done += n;
  }
}

}  // namespace

bool device_open_window(const DeviceWindowConfig&) {
  device.window_open = true;
  return true;
}
void device_close_window() { device.window_open = false; }

bool device_pump_events(bool) {
  // Headless never waits for focus: nothing could give it back.
  return device.close_requested;
}

void device_present(const uint32_t* pixels, int pitch) {
  for (int y = 0; y < frame_height; y++)
    memcpy(&device.presented[y * frame_width], pixels + y * pitch, frame_width * 4);
}

uint32_t device_pad_bits() { return device.pad; }
uint32_t device_keyboard_bits() { return device.keyboard; }
uint64_t device_ticks_ms() { return device.clock; }

void device_sleep_ms(int ms) {
  if (ms <= 0) return;
  device.clock += static_cast<uint64_t>(ms);
  pump_audio();
}

int device_ask_yes_no(const char*, const char*) { return device.answer; }

bool device_audio_open(DeviceAudioCallback callback) {
  device.audio = callback;
  device.audio_frames_done = 0;
  device.audio_start_clock = device.clock;
  return true;
}
void device_audio_close() { device.audio = nullptr; }
void device_audio_lock() {}
void device_audio_unlock() {}

// ---- control ----------------------------------------------------------------

void headless_reset(uint64_t clock_start) {
  platform_core_reset();
  draw_reset_all();
  text_reset_all();
  sound_reset_all();
  archive_platform_end();
  set_stream_functions(disk_stream_functions());
  device = NullDevice{};
  device.clock = clock_start;
}

void headless_set_input(uint32_t pad_bits, uint32_t keyboard_bits) {
  device.pad = pad_bits;
  device.keyboard = keyboard_bits;
}
void headless_set_answer(int answer) { device.answer = answer; }
void headless_request_close() { device.close_requested = true; }
void headless_set_clock(uint64_t ms) {
  device.clock = ms;
  device.audio_start_clock = ms;
  device.audio_frames_done = 0;
}
void headless_set_focus(bool focused) { device.focused = focused; }
uint64_t headless_clock() { return device.clock; }
void headless_set_seed(uint32_t seed) { seed_random(seed); }

bool headless_save_frame_png(const char* path, bool drawn, std::string* reason) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = frame_width;
  image.height = frame_height;
  // The frame's alpha is always opaque: write RGB.
  image.format = PNG_FORMAT_RGB;
  const uint32_t* pixels = drawn ? frame_pixels() : device.presented.data();
  std::vector<uint8_t> rgb(static_cast<size_t>(frame_width) * frame_height * 3);
  for (size_t i = 0; i < static_cast<size_t>(frame_width) * frame_height; i++) {
    rgb[i * 3 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  // Encoded in memory first, then written whole: a write that fails leaves
  // the file that stood there, and a device or a pipe is written in place.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> encoded(size);
  if (png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), frame_width * 3, nullptr) == 0) {
    if (reason) *reason = std::string("the PNG could not be encoded: ") + image.message;
    return false;
  }
  return write_file_whole(path, encoded.data(), size, reason);
}
