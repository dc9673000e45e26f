// The device side of the platform: the one seam between the SDL2 backend
// (device_sdl.cpp, linked into the game) and the headless backend
// (device_null.cpp, linked into tests, tools and benchmarks). Only the
// platform layer includes this header.
#pragma once
#include <cstdint>

struct DeviceWindowConfig {
  const char* title;    // UTF-8
  int windowed;         // 0 full screen
  double scale;         // > 0
  int filter;           // 1 bilinear presentation
};

// Opens or reconfigures the window. false on failure.
bool device_open_window(const DeviceWindowConfig& config);
void device_close_window();
// Pumps events; true when the window was closed. With wait_while_inactive set
// it blocks (pumping) while the window is not focused.
bool device_pump_events(bool wait_while_inactive);
// Shows the 1280 x 720 frame (0xAARRGGBB pixels, pitch in pixels).
void device_present(const uint32_t* pixels, int pitch);
// read_pad's bits from the pad and from the keyboard.
uint32_t device_pad_bits();
uint32_t device_keyboard_bits();
uint64_t device_ticks_ms();
void device_sleep_ms(int ms);
int device_ask_yes_no(const char* caption, const char* text);

// Audio: the mixer callback fills `frames` stereo 16-bit frames at
// device_audio_rate. It runs on the device's audio thread (SDL) or inline
// when the virtual clock advances (headless).
constexpr int device_audio_rate = 44100;
using DeviceAudioCallback = void (*)(int16_t* out, int frames);
bool device_audio_open(DeviceAudioCallback callback);
void device_audio_close();
void device_audio_lock();
void device_audio_unlock();
