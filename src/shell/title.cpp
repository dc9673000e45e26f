// Scene 1, input and logic: the opening's skip, the press-button screen, the
// main menu, the save-slot choice, the key configuration, the options, the
// sound test and the trophy gallery.
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/area_map.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"

TitleState title;

namespace {

// Sound effects of the menus.
constexpr int se_sample = 1;
constexpr int se_decide = 2;
constexpr int se_refused = 3;
constexpr int se_back = 5;
constexpr int se_cursor = 9;
constexpr int se_empty_slot = 18;
constexpr int bgm_title = 2;

constexpr int sound_test_entries = 24;  // 8 rows of 3; the last is back
constexpr int sound_test_back = 23;
constexpr int gallery_back = 12;
constexpr int key_config_save_row = 10;
constexpr int volume_max = 100;
constexpr int rebindable_buttons = 10;  // only buttons 1..10 have hold counters

const char* const options_voice_path = "voice/00/01/08.mp3";

void loop_bgm(int n) { play_sound(sounds.bgm_handles[n], 3, 1); }

// A hold counter of exactly 1 marks the frame the control went down, so menus act once per press
// rather than on every held frame.
bool pressed(int hold) { return hold == 1; }

// All title screens share this one cursor in timers, so each screen change sets it to the item the
// new screen should start on.
int& cursor() { return timers.menu_cursor; }

// One step up (-1) or down (+1) within 0..last, wrapping at both ends.
int wrap_step(int value, int step, int last) {
  value += step;
  if (value < 0) value = last;
  if (value > last) value = 0;
  return value;
}

// Leaves the opening for the press-button screen. It resets the opening's frame, replaces whatever
// music is playing with the title music, and sets the cursor to 1.
void skip_opening() {
  title.title_state = title_press_button;
  timers.opening_frame = 0;
  stop_all_bgm();
  play_se(se_decide);
  loop_bgm(bgm_title);
  cursor() = 1;
}

void open_main_menu() {
  title.title_state = title_main_menu;
  play_se(se_decide);
  // Starts on continue (1) when any slot holds a game, otherwise on new game (0).
  cursor() = any_slot_used() ? 1 : 0;
}

// Action 0, 1, 2 or 3 on the opening or the press-button screen.
bool leave_front_screen() {
  if (title.title_state == title_opening) {
    skip_opening();
    return true;
  }
  if (title.title_state == title_press_button) {
    open_main_menu();
    return true;
  }
  return false;
}

// --- Directions ---------------------------------------------------------

void handle_up() {
  int& c = cursor();
  switch (title.title_state) {
    case title_main_menu:
      // The main menu has items 0..6 and the slot choice has slots 0..2, both wrapping.
      c = wrap_step(c, -1, 6);
      play_se(se_cursor);
      break;
    case title_slot_choice:
      c = wrap_step(c, -1, 2);
      play_se(se_cursor);
      break;
    case title_key_config:
      // The key configuration cursor visits only rows 0, 1, 2, 3, 8 and 10, where 10 is the save
      // row. Up from 0 wraps to 10, and any other value is left unchanged.
      if (c == 0) c = 10;
      else if (c >= 1 && c <= 3) c -= 1;
      else if (c == 8) c = 3;
      else if (c == 10) c = 8;
      play_se(se_cursor);
      break;
    case title_options:
      play_se(se_cursor);
      c = wrap_step(c, -1, 4);
      break;
    case title_sound_test:
      // The sound test is a grid of 8 rows by 3 columns. Up moves one row and wraps to the same
      // column of the last row: from entry 1, 1 - 3 = -2, plus 24 gives 22.
      c -= 3;
      if (c < 0) c += sound_test_entries;
      play_se(se_cursor);
      break;
    case title_gallery:
      play_se(se_cursor);
      // The gallery is two columns, 0..5 and 6..11, plus back at 12. Up from the top of either
      // column goes to back, and up from back lands on 5, the bottom of the left column.
      if (c == gallery_back) c = 5;
      else if (c == 0 || c == 6) c = gallery_back;
      else c -= 1;
      break;
    default:
      break;
  }
}

void handle_down() {
  int& c = cursor();
  switch (title.title_state) {
    case title_main_menu:
      c = wrap_step(c, 1, 6);
      play_se(se_cursor);
      break;
    case title_slot_choice:
      c = wrap_step(c, 1, 2);
      play_se(se_cursor);
      break;
    case title_key_config:
      // Mirrors handle_up over the same six key-configuration rows: 3 goes to 8, 8 to 10, and 10
      // wraps to 0.
      if (c >= 0 && c <= 2) c += 1;
      else if (c == 3) c = 8;
      else if (c == 8) c = 10;
      else if (c == 10) c = 0;
      play_se(se_cursor);
      break;
    case title_options:
      play_se(se_cursor);
      c = wrap_step(c, 1, 4);
      break;
    case title_sound_test:
      c += 3;
      // For example, from entry 22, 22 + 3 = 25 becomes 1, the same column at the top.
      if (c > sound_test_entries - 1) c -= sound_test_entries;
      play_se(se_cursor);
      break;
    case title_gallery:
      play_se(se_cursor);
      // Down from back goes to 0, and down from the bottom of either column (5 or 11) goes to
      // back.
      if (c == gallery_back) c = 0;
      else if (c == 5 || c == 11) c = gallery_back;
      else c += 1;
      break;
    default:
      break;
  }
}

// Sets a volume on every handle of a table up to its first failed entry.
void apply_volume(const int* handles, int count, int volume) {
  // Stops at the first entry equal to -1, so entries placed after a -1 keep their previous volume.
  for (int i = 0; i < count && handles[i] != -1; i++) set_sound_volume(volume, handles[i]);
}

// The voice sample of the options is loaded once into voice slot 0 and
// played again at each step; whatever the slot held before is released.
void play_voice_sample() {
  int& slot = sounds.voice_handles[0];
  // The handle is reused only when slot 0 holds the sample this code loaded. Otherwise both the
  // slot's handle and the remembered sample are released, and the file is loaded afresh into the
  // slot.
  if (slot == 0 || slot != title.voice_sample) {
    release_sound(slot);
    if (title.voice_sample != slot) release_sound(title.voice_sample);
    slot = load_sound(options_voice_path, 3, -1);
    title.voice_sample = slot;
  }
  set_sound_volume(save_data.voice_volume, slot);
  play_sound(slot, 1, 1);
}

void step_volume(int row, int step) {
  // Row 1 is the music, row 2 the sound effects, and any other row the voices; handle_sideways
  // passes only rows 1 to 3.
  int* volume = row == 1 ? &save_data.bgm_volume : row == 2 ? &save_data.se_volume : &save_data.voice_volume;
  int next = *volume + step;
  // A step that would leave 0..100 is ignored entirely, so holding left at 0 changes nothing and
  // plays no sample.
  if (next < 0 || next > volume_max) return;
  // Stops any voice sample still playing before the volume changes and the sample restarts.
  if (row == 3) stop_sound(sounds.voice_handles[0]);
  *volume = next;
  if (row == 1) {
    // The new volume goes to every loaded handle of the category at once. The sound-effect and
    // voice rows then play a sample at the new level.
    apply_volume(sounds.bgm_handles, 64, next);
  } else if (row == 2) {
    apply_volume(sounds.se_handles, 64, next);
    play_se(se_sample);
  } else {
    play_voice_sample();
  }
}

// Left, or right only while left is not held at all.
void handle_sideways() {
  // Left wins whenever it is held, so holding both moves left. The chosen hold counter says both
  // the direction and whether this frame counts as a press or a repeat.
  int left = pad.pad_hold[pad_left];
  int hold = left != 0 ? left : pad.pad_hold[pad_right];
  int step = left != 0 ? -1 : 1;
  if (hold == 0) return;
  int& c = cursor();
  switch (title.title_state) {
    case title_options:
      // On the window row, a press picks 0 with left or 1 with right. The choice only takes effect
      // when decide is pressed.
      if (c == 0) {
        if (!pressed(hold)) break;
        int choice = step < 0 ? 0 : 1;
        if (title.window_choice != choice) {
          title.window_choice = choice;
          play_se(se_cursor);
        }
      } else if (c >= 1 && c <= 3) {
        // A press steps once; holding repeats every frame from the 21st.
        if (hold == 1 || hold > 20) step_volume(c, step);
      }
      break;
    case title_sound_test:
      if (!pressed(hold) || c < 0 || c >= sound_test_entries) break;
      // Left and right wrap within the row of three. Left from column 0 goes to column 2 (entry 3
      // to 5), and right from column 2 goes to column 0 (entry 5 to 3).
      if (step < 0) c = c % 3 == 0 ? c + 2 : c - 1;
      else c = c % 3 == 2 ? c - 2 : c + 1;
      play_se(se_cursor);
      break;
    case title_gallery:
      if (!pressed(hold)) break;
      play_se(se_cursor);
      // Sideways jumps between the two columns by six. Back (12) and moves off either edge are
      // ignored, though the cursor sound still plays.
      if (step < 0 && c >= 6 && c <= 11) c -= 6;
      else if (step > 0 && c >= 0 && c <= 5) c += 6;
      break;
    default:
      break;
  }
}

// --- Decide -----------------------------------------------------------------

void start_save_slot() {
  // On the slot-choice screen the cursor is the slot number, 0..2.
  int slot = cursor();
  if (slot < 0 || slot >= save_slot_count) return;
  run.save_slot = slot;
  run.unlock_tier = 0;
  run.map_cursor = 0;
  // Counts cleared areas from area 0 in order and stops at the first uncleared one. Each cleared
  // area from 7 to 11 raises the unlock tier by one and puts the map cursor on 14. For example,
  // areas 0..8 cleared and 9 not gives tier 2.
  for (int k = 0; k <= 11 && save_data.area_cleared[slot][k] != 0; k++) {
    if (k >= 7) {
      run.unlock_tier += 1;
      run.map_cursor = 14;
    }
  }
  // slot_mode 0 (new game) starts in any slot, used or not, on the character page of the area
  // select. slot_mode 1 (continue) opens only a used slot and plays the empty-slot effect
  // otherwise.
  if (title.slot_mode == 0) {
    loop.scene = scene_area_select;
    area_map.map_page = 2;  // the character page starts the new game
    set_run_while_inactive(0);
    play_se(se_decide);
    cursor() = 0;
  } else if (save_data.slot_used[slot] == 1) {
    enter_area_select();
    play_se(se_decide);
    cursor() = 1;
  } else {
    play_se(se_empty_slot);
  }
}

void apply_window_mode() {
  // Acts only when the choice differs from the current mode. Choice 0 with mode 0 switches to
  // windowed (1), and choice 1 with mode 1 switches to full screen (0); the other combinations
  // return silently.
  int windowed;
  if (title.window_choice == 0 && save_data.window_mode == 0) windowed = 1;
  else if (title.window_choice == 1 && save_data.window_mode == 1) windowed = 0;
  else return;
  play_se(se_decide);
  set_window_mode(windowed);
  if (platform_init() == -1 || set_draw_target(-2) != 0)
    log_screen_text("ERRORが発生しました。ゲームを再起動してください。");
  // After the platform is set up again, every image is deleted and load_graphics loads them anew
  // before the mode is stored in the save data.
  delete_all_images(0);
  load_graphics();
  save_data.window_mode = windowed;
}

void main_menu_decide() {
  switch (cursor()) {
    // The cursor stays at 0, the item just chosen, so the slot choice opens on slot 0.
    case 0:
      title.title_state = title_slot_choice;
      title.slot_mode = 0;
      play_se(se_decide);
      break;
    case 1:
      // The refusal resets the cursor to new game and leaves the screen unchanged.
      if (any_slot_used()) {
        title.title_state = title_slot_choice;
        title.slot_mode = 1;
        cursor() = 0;
        play_se(se_decide);
      } else {
        play_se(se_refused);
        cursor() = 0;
      }
      break;
    case 2:
    case 3:
    case 4: {
      // Items 2, 3 and 4 map in order to the key configuration, the options and the sound test,
      // each opening with the cursor at 0.
      static const int states[] = {title_key_config, title_options, title_sound_test};
      title.title_state = states[cursor() - 2];
      cursor() = 0;
      timers.title_idle_frames = 0;
      play_se(se_decide);
      break;
    }
    case 5:
      title.title_state = title_gallery;
      cursor() = 0;
      play_se(se_decide);
      break;
    case 6:
      loop.quit_requested = 1;
      play_se(se_decide);
      break;
    default:
      break;
  }
}

// item returns the cursor to the main-menu entry that opened the sub-screen: 2 key configuration,
// 3 options, 4 sound test, 5 gallery.
void back_to_main_menu(int item) {
  title.title_state = title_main_menu;
  cursor() = item;
}

void restart_title_music() {
  stop_all_bgm();
  loop_bgm(bgm_title);
}

void sound_test_decide() {
  play_se(se_decide);
  int entry = cursor();
  // Leaving restarts the title music only when a piece was chosen; otherwise the title music has
  // kept playing.
  if (entry == sound_test_back) {
    if (title.sound_test_changed == 1) restart_title_music();
    back_to_main_menu(4);
    title.sound_test_changed = 0;
    return;
  }
  int bgm = sound_test_entry_bgm(entry);
  // Entries without music (-1) do nothing beyond the decide sound.
  if (bgm < 0) return;
  title.sound_test_changed = 1;
  title.sound_test_bgm = bgm;
  // A locked entry still marks the sound test as changed and records the piece, but its music is
  // not started, so the current music continues.
  if (sound_test_entry_locked(entry)) return;
  stop_all_bgm();
  loop_bgm(bgm);
}

void handle_decide() {
  switch (title.title_state) {
    case title_opening:
    case title_press_button:
      leave_front_screen();
      break;
    case title_main_menu:
      main_menu_decide();
      break;
    case title_slot_choice:
      start_save_slot();
      break;
    case title_key_config:
      // The key configuration is left only from its save row. The bindings are written with
      // save_game, and capture is disarmed so the next visit must first see no key held.
      if (cursor() == key_config_save_row) {
        save_game();
        back_to_main_menu(2);
        title.remap_armed = 0;
        play_se(se_back);
      }
      break;
    case title_options:
      if (cursor() == 0) {
        apply_window_mode();
      } else if (cursor() == 4) {
        play_se(se_back);
        back_to_main_menu(3);
        save_game();
      }
      break;
    case title_sound_test:
      sound_test_decide();
      break;
    case title_gallery:
      if (cursor() == gallery_back) {
        back_to_main_menu(5);
        play_se(se_back);
      }
      break;
    default:
      break;
  }
}

void handle_back() {
  switch (title.title_state) {
    case title_opening:
    case title_press_button:
      leave_front_screen();
      break;
    case title_main_menu:
      title.title_state = title_press_button;
      timers.title_idle_frames = 0;
      play_se(se_back);
      break;
    case title_slot_choice:
      // Back from the slot choice returns the cursor to new game or continue, whichever opened the
      // screen.
      back_to_main_menu(title.slot_mode);
      play_se(se_back);
      break;
    case title_options:
      play_se(se_back);
      back_to_main_menu(3);
      save_game();
      break;
    case title_sound_test:
      play_se(se_back);
      if (title.sound_test_changed == 1) restart_title_music();
      back_to_main_menu(4);
      break;
    case title_gallery:
      back_to_main_menu(5);
      play_se(se_back);
      break;
    default:  // the key configuration is left only through its save row
      break;
  }
}

// The key configuration binds the button that is down alone to the action of
// the cursor's row; the action that had that button takes the row's old one.
void capture_button() {
  int row = cursor();
  // Rows 9 and 10 are excluded, so the save row never takes a button.
  if (title.title_state != title_key_config || title.remap_armed != 1) return;
  if (row < 0 || row >= 9) return;
  uint32_t bits = read_pad(pad_source_pad | pad_source_keyboard);
  // Readings below 16 use only the low four bits, which never bind. The rebindable buttons are
  // bits 4 to 13, so button n is bit n + 3.
  if (bits < 16) return;
  for (int i = 0; i < rebindable_buttons; i++) {
    // Only a reading with exactly one button bit matches. Two buttons held together match no i and
    // bind nothing. For example, bits 0x40 is 1 << 6, so i is 2 and the button is 3.
    if (bits != (1u << (i + 4))) continue;
    int n = i + 1;
    // The decide sound plays only when some action already has the button and this row does not.
    // rebind_action runs on every frame the button stays held, but after the first frame the row
    // already has it, so the sound plays once.
    for (int e = 0; e < binding_count; e++) {
      if (pad.button_bindings[e].button != n) continue;
      if (pad.button_bindings[row].button != n) play_se(se_decide);
      break;
    }
    rebind_action(row, n);
  }
}

}  // namespace

void reset_title_state() { title = TitleState{}; }

bool any_slot_used() {
  for (int s = 0; s < save_slot_count; s++)
    if (save_data.slot_used[s] == 1) return true;
  return false;
}

int sound_test_entry_bgm(int entry) {
  // Entries 0..15 play the music of the same number, and 16..22 map through late_pieces (entry 18
  // gives 22). Entry 23 (back) and anything else give -1.
  static const int late_pieces[] = {17, 25, 22, 23, 24, 20, 26};  // entries 16..22
  if (entry >= 0 && entry <= 15) return entry;
  if (entry >= 16 && entry <= 22) return late_pieces[entry - 16];
  return -1;
}

bool sound_test_entry_locked(int entry) {
  // Only entries 11..15 and 19..22 can be locked.
  bool lockable = (entry >= 11 && entry <= 15) || (entry >= 19 && entry <= 22);
  if (!lockable) return false;
  // Open once an ending has been seen.
  return save_data.trophies[1] == 0 && save_data.trophies[2] == 0;
}

void update_title() {
  // Arming of the capture: nothing down on the pad or the keyboard, so the
  // key that opened the key configuration is not taken as the new binding.
  if (title.remap_armed == 0 && title.title_state == title_key_config &&
      read_pad(pad_source_pad | pad_source_keyboard) == 0)
    title.remap_armed = 1;

  // Each handler acts on its control's press frame. Several can run in one frame, in this order,
  // each seeing the state the one before left; actions 0 and 3 only leave the opening or the
  // press-button screen.
  if (pressed(pad.pad_hold[pad_up])) handle_up();
  if (pressed(pad.pad_hold[pad_down])) handle_down();
  handle_sideways();
  if (pressed(pad.action_hold[0])) leave_front_screen();
  if (pressed(pad.action_hold[1])) handle_decide();
  if (pressed(pad.action_hold[2])) handle_back();
  if (pressed(pad.action_hold[3])) leave_front_screen();
  // Arming needs no key down and capture needs one, so a binding happens no earlier than the frame
  // after arming.
  capture_button();
}
