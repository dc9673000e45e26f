// Scene 1, drawing: the scripted opening, the press-button screen, the menus
// with the save-slot panels, and the timed fades shared with the ending.
//
// An image drawn "at" a point honours the transparent colour; "opaque" draws
// ignore it. Every position is truncated to whole pixels where it is passed.
#include <cstdint>

#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/timing.h"
#include "platform/window.h"
#include "shell/anim_tables.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "shell/loading.h"

TitleDrawState title_draw;

namespace {

// Entry n of a handle table, 0 (nothing drawn) outside it.
template <int N>
int pick(const int (&table)[N], int n) {
  // N is the array's length taken from its type, so a bad index from a cursor or save value gives
  // handle 0 instead of reading past the table.
  return n >= 0 && n < N ? table[n] : 0;
}

int demo(int n) { return pick(images.demo_images, n); }
int demo_text(int n) { return pick(images.demo_text_images, n); }
int title_image(int n) { return pick(images.title_images, n); }
// Column 0 of title_menu_images is an item's picture, and column 1 is its description text.
int menu_item(int n) { return n >= 0 && n < 16 ? images.title_menu_images[n][0] : 0; }
int menu_text(int n) { return n >= 0 && n < 16 ? images.title_menu_images[n][1] : 0; }

void at(int x, int y, int image) { draw_image(x, y, image, 1); }
void opaque(int x, int y, int image) { draw_image(x, y, image, 0); }
void part(int dx, int dy, int sx, int sy, int w, int h, int image) {
  draw_image_part(dx, dy, sx, sy, w, h, image, 1);
}
void stretch(int x1, int y1, int x2, int y2, int image) {
  draw_image_stretched(x1, y1, x2, y2, image, 1);
}
void blend_none() { set_blend_mode(0, 0); }
void blend_alpha(int a) { set_blend_mode(1, a); }
void blend_add(int a) { set_blend_mode(2, a); }

// sin_table at a whole number of degrees of any size.
double sine_deg(int64_t degrees) {
  // C++ % keeps the dividend's sign, so -30 % 360 is -30 and the correction makes it 330;
  // sin_table is indexed 0..359.
  int64_t i = degrees % 360;
  if (i < 0) i += 360;
  return sin_table[i];
}

const char* const title_mask_path = "img/title/TitleMask.png";

void ensure_title_mask() {
  // 0 marks the mask as not loaded. The handle lives in images, so after the image reload forgets
  // it, the next call loads it again.
  if (images.title_mask == 0) images.title_mask = load_mask(title_mask_path);
}

// The light seen through the title mask, radius r around (640, 350). The
// press-button screen ends it with blend none; the opening leaves the
// additive blend in force.
void mask_light(int r, bool press_screen) {
  // Loaded when first needed: skipping the opening on its first frame must
  // not leave the press-button screen without its light.
  ensure_title_mask();
  create_mask_screen();
  draw_mask(0, 0, images.title_mask, 1);
  blend_add(255);
  // The light picture is stretched to a 2r square centred on (640, 350). As r runs up to 1279, the
  // light grows past the screen and then restarts small.
  stretch(640 - r, 350 - r, 640 + r, 350 + r, title_image(10));
  if (press_screen) blend_none();
  delete_mask_screen();
}

// --- The opening ------------------------------------------------------------

void opening_cues(int f) {
  // Cues fire on exact frames, so each runs once as long as opening_frame passes through every
  // value. Frame 1 also scatters the motes at random over 1280 by 820.
  if (f == 1) {
    play_sound(sounds.bgm_handles[0], 1, 1);
    ensure_title_mask();
    for (int i = 0; i < opening_particle_count; i++) {
      title_draw.opening_particle_x[i] = static_cast<float>(random_int(1280));
      title_draw.opening_particle_y[i] = static_cast<float>(random_int(820));
    }
  } else if (f == 2900) {
    stop_all_bgm();
    play_sound(sounds.bgm_handles[1], 1, 1);
  } else if (f == 5400) {
    stop_all_bgm();
  } else if (f == 5833) {
    play_sound(sounds.se_handles[16], 1, 1);
  }
}

// Frames 1 to 2859: the first picture fading in and out under rising motes.
// Between the fades the picture is drawn once more, under the blend left in
// force, before the pass that every frame makes.
void opening_first_part(int f) {
  // Alpha rises from 4 at frame 1 to 240 at 60. It falls from 252 at 2801 to 20 at 2859, because 4
  // * (2864 - 2859) = 20.
  if (f <= 60) blend_alpha(4 * f);
  else if (f <= 2800) at(0, 0, demo(0));
  else blend_alpha(4 * (2864 - f));
  at(0, 0, demo(0));

  blend_add(128);
  for (int i = 0; i < opening_particle_count; i++) {
    float& x = title_draw.opening_particle_x[i];
    float& y = title_draw.opening_particle_y[i];
    // Each mote's half width pulses between 0 and 16 pixels: its sine advances 10 degrees per
    // frame, with each mote offset by 20 degrees.
    double w = (sine_deg(10LL * f + 20 * i) + 1) * 8;
    stretch(static_cast<int>(x - w), static_cast<int>(y), static_cast<int>(x + w),
            static_cast<int>(y + 30), images.hp_image);
    // The three kinds of mote drift right and up at different speeds. One leaving the top moves
    // back to y 820, and one leaving the right moves to x -40, each keeping its other coordinate.
    switch (i % 3) {
      case 0: x += 1.0f, y -= 1.0f; break;
      case 1: x += 0.5f, y -= 1.0f; break;
      default: x += 1.0f, y -= 2.0f; break;
    }
    if (y < -40) y = 820;
    if (x > 1280) x = -40;
  }
  blend_none();
}

// Frames 2900 on: the panels of the story, the curtains and the title.
void opening_second_part(int f) {
  int& left_y = title_draw.curtain_left_y;
  int& right_y = title_draw.curtain_right_y;
  auto each_part = [](int dx, int dy, int sx, int sy, int w, int h, int a, int b, int c) {
    part(dx, dy, sx, sy, w, h, demo(a));
    part(dx, dy, sx, sy, w, h, demo(b));
    part(dx, dy, sx, sy, w, h, demo(c));
  };
  auto each_at = [](int x, int y, int a, int b, int c) {
    at(x, y, demo(a));
    at(x, y, demo(b));
    at(x, y, demo(c));
  };

  // Each band of frames draws one step of the script, with k counting frames from the band's
  // start. For example, at f 2905, k is 5 and a strip 100 pixels high is shown centred on y 360.
  if (f <= 2909) {
    int k = f - 2900;
    part(0, 360 - 10 * k, 0, 100 - 10 * k, 1280, 20 * k, demo(15));
    part(40, 360 - 10 * k, 0, 100 - 10 * k, 1200, 20 * k, demo_text(5));
  } else if (f <= 3189) {
    at(0, 260, demo(15));
    at(40, 260, demo_text(5));
  } else if (f <= 3199) {
    int k = f - 3190;
    part(0, 260 + 10 * k, 0, 10 * k, 1280, 200 - 20 * k, demo(15));
    part(40, 260 + 10 * k, 0, 10 * k, 1200, 200 - 20 * k, demo_text(5));
  } else if (f <= 3220) {
    int k = f - 3200;
    // One panel stretches in from the left while another slides in from the right, 64 pixels a
    // frame; at f 3210 both edges reach x 640.
    stretch(0, 0, 64 * k, 360, demo(1));
    at(1280 - 64 * k, 0, demo(3));
  } else if (f <= 3240) {
    each_at(0, 0, 1, 3, 2);
  } else if (f <= 3250) {
    at(0, 0, demo(1));
    at(0, 0, demo(3));
    // y falls 36 pixels a frame, so demo(4) is revealed from the bottom of the top half upward; at
    // f 3250, y is 0 and the picture shows whole.
    int y = 36 * (3250 - f);
    part(0, y, 0, y, 1280, 360, demo(4));
    at(0, 0, demo(2));
  } else if (f <= 3474) {
    each_at(0, 0, 1, 4, 2);
  } else if (f <= 3495) {
    int k = f - 3475;
    stretch(1280 - 64 * k, 360, 1280, 720, demo(1));
    at(64 * k - 1280, 360, demo(6));
  } else if (f <= 3514) {
    each_at(0, 360, 1, 6, 5);
  } else if (f <= 3525) {
    at(0, 360, demo(1));
    at(0, 360, demo(6));
    int y = 36 * (3525 - f);
    part(0, 360 + y, 0, y, 1280, 360, demo(7));
    at(0, 360, demo(5));
  } else if (f <= 3744) {
    each_at(0, 360, 1, 7, 5);
  } else if (f <= 3754) {
    // The bands up to 4635 open and close the top half (y 0) and the bottom half (y 360) with
    // 36-pixel-a-frame wipes. Each half is a stack of three demo pictures drawn in the order
    // given.
    each_part(0, 360, 0, 0, 1280, 36 * (3755 - f), 1, 7, 5);
  } else if (f <= 3764) {
    int k = f - 3755, y = 36 * (3765 - f);
    each_part(0, y, 0, y, 1280, 36 * k, 1, 4, 8);
  } else if (f <= 4039) {
    each_at(0, 0, 1, 4, 8);
  } else if (f <= 4049) {
    int k = f - 4040;
    each_part(0, 36 * k, 0, 36 * k, 1280, 36 * (4050 - f), 1, 4, 8);
  } else if (f <= 4059) {
    each_part(0, 360, 0, 0, 1280, 36 * (f - 4050), 1, 7, 9);
  } else if (f <= 4329) {
    each_at(0, 360, 1, 7, 9);
  } else if (f <= 4339) {
    each_part(0, 360, 0, 0, 1280, 36 * (4340 - f), 1, 7, 9);
  } else if (f <= 4349) {
    int k = f - 4340, y = 36 * (4350 - f);
    each_part(0, y, 0, y, 1280, 36 * k, 1, 4, 10);
  } else if (f <= 4625) {
    each_at(0, 0, 1, 4, 10);
  } else if (f <= 4635) {
    each_at(0, 0, 1, 4, 10);
    each_part(0, 360, 0, 0, 1280, 36 * (f - 4626), 1, 7, 11);
  } else if (f <= 4909) {
    each_at(0, 0, 1, 4, 10);
    each_at(0, 360, 1, 7, 11);
  } else if (f <= 4919) {
    int k = f - 4910;
    at(-128 * k, 0, demo(1));
    at(128 * k, 0, demo(4));
    at(128 * k, 360, demo(7));
    at(-128 * k, 360, demo(11));
    // The curtains are placed off screen, left at -800 and right at 800, before they close.
    left_y = -800;
    right_y = 800;
  } else if (f <= 4929) {
    int k = f - 4920;
    part(640 - 64 * k, 0, 640 - 64 * k, 0, 128 * k, 720, demo(14));
    at(0, left_y, demo(12));
    at(640, right_y, demo(13));
    part(static_cast<int>(640 - 10.5 * k), 0, static_cast<int>(105 - 10.5 * k), 0,
         static_cast<int>(21.0 * k), 720, demo(17));
    part(static_cast<int>(640 - 7.5 * k), 0, static_cast<int>(75 - 7.5 * k), 0,
         static_cast<int>(15.0 * k), 720, demo(16));
    // Over frames 4920..4929 the curtains move 75 pixels a frame, from -800 and 800 to -50 and 50.
    left_y += 75;
    right_y -= 75;
  } else if (f <= 5481) {
    at(0, 0, demo(14));
    at(0, left_y, demo(12));
    at(640, right_y, demo(13));
    at(535, 0, demo(17));
    at(565, 0, demo(16));
    // While closed they creep one pixel every eighth frame: the 69 multiples of 8 from 4936 to
    // 5480 bring them to 19 and -19.
    if (f % 8 == 0) {
      left_y += 1;
      right_y -= 1;
    }
  } else if (f <= 5491) {
    int k = f - 5482;
    part(64 * k, 0, 64 * k, 0, 1280 - 128 * k, 720, demo(14));
    at(0, left_y, demo(12));
    at(640, right_y, demo(13));
    part(static_cast<int>(535 + 10.5 * k), 0, static_cast<int>(10.5 * k), 0,
         static_cast<int>(210 - 21.0 * k), 720, demo(17));
    part(static_cast<int>(565 + 7.5 * k), 0, static_cast<int>(7.5 * k), 0,
         static_cast<int>(150 - 15.0 * k), 720, demo(16));
    // In the last ten frames the curtains leave at 100 pixels a frame while the middle strips
    // narrow toward x 640.
    left_y += 100;
    right_y -= 100;
  } else if (f <= 5619) {
    // Alpha rises 2 a frame, from 0 at 5492 to 254 at 5619.
    blend_alpha(2 * (f - 5492));
    at(0, 0, title_image(1));
  } else if (f <= 5747) {
    blend_alpha(2 * (f - 5620));
    at(0, 0, title_image(0));
    blend_none();
    at(0, 0, title_image(1));
  } else if (f <= 5832) {
    blend_none();
    at(0, 0, title_image(0));
    at(0, 0, title_image(1));
    // The radius grows 15 pixels a frame from 0 at 5748 and reaches 1260 at 5832, so the modulo
    // never wraps here. The additive blend is left on, which is why each later band starts with
    // blend_none.
    mask_light((15 * (f - 5748)) % 1280, false);
  } else if (f <= 5872) {
    int k = f - 5833;
    blend_none();
    at(0, 0, title_image(0));
    at(0, 0, title_image(1));
    // The last two pictures wipe in from the left at 32 pixels a frame. At 5872 they are 1248
    // wide, and from 5873 on they are drawn whole.
    part(0, 0, 0, 0, 32 * k, 720, title_image(2));
    part(0, 0, 0, 0, 32 * k, 720, title_image(7));
  } else {
    blend_none();
    at(0, 0, title_image(0));
    at(0, 0, title_image(1));
    at(0, 0, title_image(2));
    at(0, 0, title_image(7));
  }
}

void draw_opening() {
  // The frame counter is advanced elsewhere. The parts overlap in time: the five captions fill
  // frames 0..2850 in 570-frame windows over the first picture.
  int f = timers.opening_frame;
  opening_cues(f);
  if (f >= 1 && f <= 2859) opening_first_part(f);
  draw_opening_text_fade(0, 570, 0);
  draw_opening_text_fade(570, 1140, 1);
  draw_opening_text_fade(1140, 1710, 2);
  draw_opening_text_fade(1710, 2280, 3);
  draw_opening_text_fade(2280, 2850, 4);
  if (f >= 2900) opening_second_part(f);
}

// --- The screens after the opening -----------------------------------------

void draw_press_button() {
  opaque(0, 0, title_image(0));
  at(0, 0, title_image(1));
  // The light's radius follows the idle frames at 15 pixels a frame, modulo 1280; for example,
  // idle 100 gives 1500 % 1280 = 220.
  mask_light(static_cast<int>((15LL * timers.title_idle_frames) % 1280), true);
  at(0, 0, title_image(2));
  at(0, 0, title_image(7));
  // The prompt's alpha swings between 0 and 254 with a period of 72 frames, at 5 degrees a frame.
  blend_alpha(static_cast<int>((sine_deg(5LL * title_draw.press_pulse) + 1) * 127));
  at(343, 600, title_image(8));
  blend_none();
  title_draw.press_pulse += 1;
}

void draw_backdrop() {
  opaque(0, 0, title_image(0));
  at(0, 0, title_image(1));
  at(0, 0, title_image(2));
  at(0, 0, title_image(7));
}

void draw_main_menu() {
  bool main_menu = title.title_state == title_main_menu;
  // On the main menu the slot panels and title_image(9) are drawn before the items. On the slot
  // choice they are drawn after, so they lie on top of the list.
  if (main_menu) {
    draw_save_slots();
    at(68, 25, title_image(9));
  }
  bool dim_continue = !any_slot_used();
  for (int i = 0; i <= 6; i++) {
    // Continue (item 1) is dimmed to 64 while no slot holds a game. The brightness left in force
    // after the loop is 255, from item 6.
    int b = i == 1 && dim_continue ? 64 : 255;
    set_draw_brightness(b, b, b);
    opaque(120, 80 + 80 * i, menu_item(i));
  }
  if (!main_menu) {
    at(68, 25, title_image(9));
    draw_save_slots();
  }
  opaque(700, 578, title_image(3));
  if (main_menu) {
    // Item i sits at y 80 + 80 i. The slot choice shows description 7 instead of the cursor's.
    at(120, 80 + 80 * timers.menu_cursor, title_image(4));
    at(700, 578, menu_text(timers.menu_cursor));
  } else {
    at(700, 578, menu_text(7));
  }
}

int button_image(int n) { return pick(images.button_images, n); }

void draw_key_config() {
  at(68, 25, title_image(9));
  opaque(700, 578, title_image(3));
  opaque(85, 40, button_image(0));
  opaque(495, 110, button_image(1));
  opaque(695, 110, button_image(2));
  for (int i = 0; i <= 4; i++) at(255, 217 + 72 * i, button_image(29));
  for (int i = 0; i <= 5; i++) opaque(120, 190 + 72 * i, button_image(3 + i));
  static const int row_actions[5] = {0, 1, 2, 3, 8};
  // The five rows show the buttons of actions 0, 1, 2, 3 and 8, matching cursor rows 0..3 and 8.
  // Save row 10 has no binding.
  for (int row = 0; row < 5; row++) {
    int b = pad.button_bindings[row_actions[row]].button;
    // Only buttons 1 to 10 have pictures (and can be bound here).
    if (b < 1 || b > 10) continue;
    int y = 190 + 72 * row;
    opaque(553, y, button_image(8 + b));
    opaque(753, y, button_image(18 + b));
  }
  int c = timers.menu_cursor;
  // keyconfig_row keeps its last value when the cursor holds any other number, so the highlight
  // stays on one of the six rows.
  if (c >= 0 && c <= 3) title_draw.keyconfig_row = c;
  else if (c == 8) title_draw.keyconfig_row = 4;
  else if (c == 10) title_draw.keyconfig_row = 5;
  at(120, 190 + 72 * title_draw.keyconfig_row, title_image(4));
  at(700, 578, button_image(30));
}

int system_image(int n) { return pick(images.system_images, n); }

void draw_options() {
  at(68, 25, title_image(9));
  opaque(700, 578, title_image(3));
  opaque(85, 40, system_image(0));
  for (int i = 0; i <= 4; i++) opaque(120, 180 + 72 * i, system_image(1 + i));
  if (save_data.window_mode == 1) {
    opaque(495, 180, system_image(6));
    opaque(795, 180, system_image(9));
  } else {
    opaque(495, 180, system_image(8));
    opaque(795, 180, system_image(7));
  }
  // The marker sits over the window option (0) or the full-screen option (1), 300 pixels apart.
  at(495 + 300 * title.window_choice, 180, system_image(10));
  for (int i = 0; i <= 2; i++) at(490, 262 + 72 * i, system_image(11));
  // The knob moves 5 pixels per volume step, so 0..100 spans x 484 to 984.
  at(484 + 5 * save_data.bgm_volume, 267, system_image(12));
  at(484 + 5 * save_data.se_volume, 339, system_image(12));
  at(484 + 5 * save_data.voice_volume, 411, system_image(12));
  int c = timers.menu_cursor;
  at(120, 180 + 72 * c, title_image(4));
  // Rows 0, 1..3 and 4 show texts 13, 14 and 15. Any other cursor value gives -1, which pick turns
  // into no image.
  int text = c == 0 ? 13 : c >= 1 && c <= 3 ? 14 : c == 4 ? 15 : -1;
  at(700, 578, system_image(text));
}

void shade_box(int x, int y) { draw_box(x, y, x + 340, y + 53, loop.color_black, 1); }

void draw_sound_test() {
  at(68, 25, title_image(9));
  opaque(85, 40, pick(images.music_images, 0));
  for (int r = 0; r < 8; r++) {
    for (int c = 0; c < 3; c++) {
      // Entry e is at row e / 3 and column e % 3, with cells 355 pixels across and 72 down; its
      // label is music_images[e + 2].
      int e = 3 * r + c, x = 120 + 355 * c, y = 110 + 72 * r;
      opaque(x, y, pick(images.music_images, 1));
      // A locked entry is covered with a half-transparent black box instead of its label. Entry 23
      // (back) is never locked.
      if (sound_test_entry_locked(e)) {
        blend_alpha(128);
        shade_box(x, y);
        blend_none();
      } else {
        at(x, y, pick(images.music_images, e + 2));
      }
    }
  }
  int cur = timers.menu_cursor;
  // For example, cursor 7 lands at column 1, row 2.
  at(120 + 355 * (cur % 3), 110 + 72 * (cur / 3), title_image(4));
}

void draw_gallery() {
  int cur = timers.menu_cursor;
  at(68, 25, title_image(9));
  opaque(700, 578, title_image(3));
  at(700, 578, pick(images.title_trophy_images, 12 + cur));
  opaque(85, 40, pick(images.title_trophy_images, 26));
  for (int c = 0; c < 2; c++) {
    for (int r = 0; r < 6; r++) {
      int n = 6 * c + r, x = 120 + 390 * c, y = 110 + 72 * r;
      opaque(x, y, pick(images.title_trophy_images, n));
      // Trophy n is shaded while save_data.trophies[n] is 0, and the blend is then set to alpha
      // 255 rather than to none.
      if (save_data.trophies[n] == 0) {
        blend_alpha(128);
        shade_box(x, y);
        blend_alpha(255);
      }
    }
  }
  at(120, 560, pick(images.title_trophy_images, 25));
  // Entry 12 is back, below the grid. Any other entry sits at column cur / 6, row cur % 6.
  if (cur == 12) at(120, 560, title_image(4));
  else at(120 + 390 * (cur / 6), 110 + 72 * (cur % 6), title_image(4));
}

// The timed fades: alpha rising over the first `in` frames of the window and
// falling over its last `in` frames.
bool fade_alpha(int counter, int start, int end, int span, int step, int out_bias) {
  // The window runs from start inclusive to end exclusive. Alpha rises by step a frame for the
  // first span frames and falls over the last span frames with out_bias added; in between the
  // blend is left as it is. For the opening captions, start + 10 gives 40 and end - 10 gives 4 *
  // 10 + 15 = 55.
  if (counter < start || counter >= end) return false;
  if (counter - start < span) blend_alpha(step * (counter - start));
  else if (end - counter <= span) blend_alpha(step * (end - counter) + out_bias);
  return true;
}

}  // namespace

void reset_title_draw_state() { title_draw = TitleDrawState{}; }

void draw_opening_text_fade(int start, int end, int n) {
  if (!fade_alpha(timers.opening_frame, start, end, 60, 4, 15)) return;
  at(40, 260, demo_text(n));
  // After the caption the blend is set to alpha 255, not to none.
  blend_alpha(255);
}

void draw_ending_text_fade(int row, int start, int end, int character, int line) {
  if (!fade_alpha(loop.ending_frames, start, end, 10, 25, 5)) return;
  // Character 0 or 1 selects that character's ending text table; any other value draws nothing.
  int image = character >= 0 && character < 2 ? pick(images.ending_text_images[character], line) : 0;
  // A 640-wide text is centred across frame_width; row 0 sits at y 550 and each further row 250
  // pixels higher.
  at(static_cast<int>((frame_width - 640) * 0.5), 550 - 250 * row, image);
  blend_alpha(255);
}

void draw_ending_picture_fade(int start, int end, int n) {
  if (!fade_alpha(loop.ending_frames, start, end, 25, 10, 5)) return;
  // A 680-wide picture is centred across frame_width, 50 pixels from the top.
  at(static_cast<int>((frame_width - 680) * 0.5), 50, pick(images.ending_images, n));
  blend_alpha(255);
}

void draw_save_slots() {
  // Created on first use and then kept, so each later frame reuses the same handle.
  if (title_draw.slot_panel_font == 0)
    title_draw.slot_panel_font = create_font_handle("HGS明朝B", 20, 1, 2);
  const int font = title_draw.slot_panel_font;
  const int black = loop.color_black;
  const int idle = timers.title_idle_frames;
  // The treasure dots pulse with the idle frames: the radius runs 0..6, and green and blue both
  // run 0..128 with red held at 255.
  const double s5 = sine_deg(5LL * idle);
  const int dot_radius = static_cast<int>((s5 + 1) * 3);
  const int dot_e = static_cast<int>((s5 + 1) * 64);
  const int dot_colour = make_colour(255, dot_e, dot_e);
  const int pip = pick(images.slot_menu_images, 34);

  for (int s = 0; s < save_slot_count; s++) {
    // Each slot panel is 180 pixels high, so slot s starts at y 180 s.
    int y = 180 * s;
    // The panel picture is item 8 once the slot's game is cleared, and item 7 otherwise.
    at(648, y + 40, menu_item(save_data.game_cleared[s] != 0 ? 8 : 7));
    if (save_data.slot_used[s] == 0) {
      draw_text_with_font(700, y + 119, "NO DATA", black, font);
    } else {
      const SaveSlot& slot = save_data.slots[s];
      // The character and the skill levels come from the save file: an
      // unknown character shows no figure, and no skill shows more than its
      // three levels.
      if (slot.character >= 0 && slot.character <= 1) {
        // The figure cycles through four animation frames, changing every 8 idle frames.
        int frame = (idle / 8) % 4;
        at(1096, y + 100, anim.animation_table[1][slot.character][0][frame].image);
      }
      for (int k = 0; k <= 12; k++) {
        if (save_data.area_cleared[s][k] == 0) continue;
        // Cleared areas 0..12 show a face in a row of 36-pixel steps, with a 10-pixel gap before
        // area 8.
        int x = 668 + 36 * k + (k >= 8 ? 10 : 0);
        stretch(x, y + 56, x + 32, y + 88, images.area_back_images[0]);
        stretch(x, y + 56, x + 32, y + 88, pick(images.area_face_images, k));
      }
      for (int k = 0; k < 8; k++) {
        // Treasure flags come in pairs: flags 2k and 2k + 1 draw two dots 16 pixels apart in
        // column k.
        if (save_data.treasure_found[s][2 * k] != 0)
          draw_circle(676 + 36 * k, y + 96, dot_radius, dot_colour, 1);
        if (save_data.treasure_found[s][2 * k + 1] != 0)
          draw_circle(692 + 36 * k, y + 96, dot_radius, dot_colour, 1);
      }
      for (int k = 0; k < used_skill_count; k++) {
        // Skill icons: 0..7 once their area is cleared, 8..11 always.
        int level = slot.skill_levels[k];
        // A negative level makes the pip loop run zero times.
        if (level > 3) level = 3;
        // Skills from 8 on sit 10 pixels further right, matching the area gap. Pips are 12 pixels
        // apart, so level 3 spans pip_x to pip_x + 34.
        int pip_x = k < 8 ? 666 + 36 * k : 676 + 36 * k;
        if (k < 8) {
          if (save_data.area_cleared[s][k] != 0)
            stretch(668 + 36 * k, y + 106, 700 + 36 * k, y + 138, pick(images.slot_menu_images, 10 + k));
        } else {
          // Skills 8 and up use slot_menu_images from index 4, and skills 0..7 use them from index
          // 10.
          stretch(678 + 36 * k, y + 106, 710 + 36 * k, y + 138, pick(images.slot_menu_images, k - 4));
        }
        for (int n = 0; n < level; n++)
          stretch(pip_x + 12 * n, y + 138, pip_x + 10 + 12 * n, y + 150, pip);
      }
      draw_text_with_font(668, y + 151, "DAMAGE", black, font);
      draw_text_with_font(860, y + 151, "INSTALL", black, font);
      draw_text_with_font(668, y + 176, "BLOCKING", black, font);
      draw_text_with_font(860, y + 176, "TIME", black, font);
      draw_text_with_font(773, y + 151, "...", black, font);
      draw_text_with_font(960, y + 151, "...", black, font);
      draw_text_with_font(773, y + 176, "...", black, font);
      draw_text_with_font(960, y + 176, "...", black, font);
      draw_formatted_text_with_font(797, y + 151, black, font, "%d", save_data.damage_count[s]);
      draw_formatted_text_with_font(984, y + 151, black, font, "%d", save_data.install_count[s]);
      draw_formatted_text_with_font(797, y + 176, black, font, "%d", save_data.blocking_count[s]);
      // Time shows play_frames / 3600, truncated toward zero.
      draw_formatted_text_with_font(984, y + 176, black, font, "%d", save_data.play_frames[s] / 3600);
    }
    if (title.title_state == title_slot_choice) at(120, 80 + 80 * title.slot_mode, title_image(4));
    // Outside the main menu, the slot frame marks slot timers.menu_cursor at y 39 + 180 times the
    // cursor. Both markers are drawn inside the slot loop, so each is drawn once per slot at the
    // same place.
    if (title.title_state != title_main_menu)
      at(647, 39 + 180 * timers.menu_cursor, menu_item(9));
  }
}

void draw_title() {
  // Only the opening and the press-button screen draw without the shared backdrop. States 4 and 8
  // and any unknown value draw nothing.
  switch (title.title_state) {
    case title_opening:
      draw_opening();
      break;
    case title_press_button:
      draw_press_button();
      break;
    case title_main_menu:
    case title_slot_choice:
      draw_backdrop();
      draw_main_menu();
      break;
    case title_key_config:
      draw_backdrop();
      draw_key_config();
      break;
    case title_options:
      draw_backdrop();
      draw_options();
      break;
    case title_sound_test:
      draw_backdrop();
      draw_sound_test();
      break;
    case title_gallery:
      draw_backdrop();
      draw_gallery();
      break;
    default:
      break;
  }
}
