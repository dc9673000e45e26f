// Logo and title scenes: the state of the logo, of the title's menus and of
// the title drawing (the opening, the press-button screen, the menus).
//
// The title's cursor is timers.menu_cursor (run_state.h); the opening's
// frame and the idle frames of the title screens are timers too. The logo
// bar and the title mask, loaded when first needed, are images.logo_bar_image
// and images.title_mask (the image reload forgets them).
#pragma once

// Title sub-states (title.title_state). 4 and 8 are not used.
enum TitleStateNumber {
  title_opening = 0,
  title_press_button = 1,
  title_main_menu = 2,
  title_slot_choice = 3,
  title_key_config = 5,
  title_options = 6,
  title_sound_test = 7,
  title_gallery = 9,
};

// The last frame of the opening; the frame that starts with opening_frame at
// this value already shows the press-button screen.
constexpr int opening_last_frame = 5933;
// Frames on the press-button screen before the game goes back to the logo.
constexpr int title_idle_limit = 3000;

struct LogoState {
  int logo_step = 0;        // pieces shown, 0..12
  int logo_step_frame = 0;  // frame_counter at the last step
  int logo_tick_sound = 0;  // 0 until the scene first runs
};
extern LogoState logo;

struct TitleState {
  int title_state = title_opening;
  int slot_mode = 0;           // 0 opened from new game, 1 from continue
  int window_choice = 0;       // options: 0 window, 1 full screen
  int remap_armed = 0;         // key configuration: 1 once no key is down
  int sound_test_changed = 0;  // a piece was chosen in the sound test
  int sound_test_bgm = 0;      // music number chosen last
  int voice_sample = 0;        // the options' voice sample in voice slot 0, 0 if none
};
extern TitleState title;

constexpr int opening_particle_count = 16;

struct TitleDrawState {
  float opening_particle_x[opening_particle_count] = {};
  float opening_particle_y[opening_particle_count] = {};
  int curtain_left_y = -800;
  int curtain_right_y = 720;
  int press_pulse = 0;      // frames of the press-button screen, never reset
  int keyconfig_row = 0;    // key-configuration row of the cursor, 0..5
  int slot_panel_font = 0;  // font handle, 0 until first needed
};
extern TitleDrawState title_draw;

// Back to the first values (tests, the runner). Handles are forgotten, not
// freed: the platform is reset with them.
void reset_logo_state();
void reset_title_state();
void reset_title_draw_state();

// The sound test's entries: the music number an entry plays (-1 for the back
// entry and entries out of range), and whether an entry is a locked piece
// now. Locked pieces open once an ending has been seen (trophy 1 or 2).
int sound_test_entry_bgm(int entry);
bool sound_test_entry_locked(int entry);

// Whether any of the three save slots holds a game.
bool any_slot_used();

// Title drawing pieces (see draw_title).
void draw_save_slots();
void draw_opening_text_fade(int start, int end, int n);
void draw_ending_text_fade(int row, int start, int end, int character, int line);
void draw_ending_picture_fade(int start, int end, int n);
