// State shared inside the platform layer. Only platform sources include this.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

// The frame: 1280 x 720 pixels, 0xAARRGGBB (alpha always 0xFF).
uint32_t* frame_pixels();
constexpr int frame_pitch = 1280;

// Draw state kept across calls and frames.
struct DrawState {
  int blend_mode = 0;
  int blend_param = 255;
  int bright_r = 255, bright_g = 255, bright_b = 255;
  int filter = 1;
  int trans_r = -1, trans_g = -1, trans_b = -1;  // no transparent colour yet
};
DrawState& draw_state();

// Trace of platform calls (headless only records when enabled).
bool trace_on();
void trace_call(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Same, with the blend state appended.
void trace_draw(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Hooks of the drawing, text and sound units, called by the core.
void draw_reset_all();          // headless_reset: forget images, masks
void text_reset_all();          // headless_reset: forget fonts, log
void sound_reset_all();         // headless_reset: forget sounds
void text_draw_screen_log();    // present_screen: the on-screen log on top
void sound_platform_start();    // platform_init: open the audio device once
void sound_platform_end();      // platform_end
void draw_images_delete_all();  // delete_all_images
void text_log_flush_pending();  // platform_init: lines logged before it

// Handle table: handles are base + 1, base + 2, ... in order of creation and
// never reused, so 0 and -1 are never valid and stale handles stay invalid.
// Each kind of handle has its own base, so a handle of one kind never names
// an object of another (a mask handle given to draw_image draws nothing).
constexpr int image_handle_base = 0;
constexpr int mask_handle_base = 1 << 24;
constexpr int sound_handle_base = 2 << 24;
constexpr int font_handle_base = 3 << 24;

template <class T>
class HandleTable {
 public:
  explicit HandleTable(int base = 0) : base_(base) {}
  int add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return base_ + static_cast<int>(items_.size());
  }
  T* get(int handle) const {
    if (handle <= base_ || handle - base_ > static_cast<int>(items_.size())) return nullptr;
    return items_[handle - base_ - 1].get();
  }
  void remove(int handle) {
    if (get(handle)) items_[handle - base_ - 1].reset();
  }
  // Frees every item; numbers handed out so far stay used.
  void remove_all() {
    for (auto& item : items_) item.reset();
  }
  // Forgets everything, numbers included (headless reset only).
  void clear() { items_.clear(); }
  template <class F>
  void for_each(F f) {
    for (auto& item : items_)
      if (item) f(*item);
  }

 private:
  int base_;
  std::vector<std::unique_ptr<T>> items_;
};

// Settings given before and after platform_init.
struct PlatformSettings {
  int windowed = 0;
  int run_while_inactive = 1;
  double scale = 1.0;
  std::string title;
  int icon = 0;
  int log_file = 0;
  bool started = false;   // platform_init succeeded at least once
  bool window_open = false;
};
PlatformSettings& platform_settings();
