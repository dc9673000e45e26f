// The pause menu (resume, area map, title, quit, the last three behind a
// confirmation) and the weapon menu (a 3 x 3 grid of weapons).
#include "stage/menus.h"

#include "platform/sound.h"
#include "platform/timing.h"
#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/title.h"
#include "stage/area_setup.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

MenuState menus;

namespace {

constexpr int se_decide = 2;
constexpr int se_refuse = 3;
constexpr int se_cursor = 9;
constexpr int se_pause = 14;
constexpr int se_refuse_decide = 18;
constexpr int bgm_title = 2;

// True while any of the three confirmations is open.
bool confirming() { return menus.confirm_map != 0 || menus.confirm_title != 0 || menus.confirm_quit != 0; }

void close_confirmations() {
  menus.confirm_map = 0;
  menus.confirm_title = 0;
  menus.confirm_quit = 0;
}

// Leaves the stage for the area map or the title; the run starts over and
// the game is saved.
void leave_stage(int scene) {
  loop.scene = scene;
  area_map.map_page = 0;
  if (scene == scene_title) title.title_state = title_press_button;
  stage.paused = 0;
  // An index of 13 or more is brought back by 13, so 15 becomes 2.
  if (run.area_index >= 13) run.area_index -= 13;
  menus.pause_cursor = 0;
  play.talk_page = 0;
  play_se(se_decide);
  stop_all_bgm();
  play_sound(sounds.bgm_handles[scene == scene_title ? bgm_title : map_music()], 3, 1);
  run.carry_over = 0;
  close_confirmations();
  // The run state is reset before save_game is called.
  reset_run_state();
  save_game();
}

void resume_by_place() {
  int bgm = place_music();
  // Place music is played only for an index in 0..63.
  if (bgm >= 0 && bgm < 64) play_sound(sounds.bgm_handles[bgm], 3, 0);
  stage.paused = 0;
  close_confirmations();
  menus.pause_cursor = 0;
  play_se(se_pause);
}

void decide() {
  // Acts only on the first frame that action 1 is held.
  if (pad.action_hold[1] != 1) return;
  if (confirming()) {
    // Inside a confirmation, cursor 0 declines and closes it; 1 carries out the open choice.
    if (menus.pause_cursor == 0) {
      play_se(se_decide);
      close_confirmations();
      return;
    }
    if (menus.confirm_map == 1) {
      leave_stage(scene_area_select);
    } else if (menus.confirm_title == 1) {
      leave_stage(scene_title);
    } else {
      play_se(se_decide);
      wait_ms(30);
      loop.quit_requested = 1;
    }
    return;
  }
  switch (menus.pause_cursor) {
    case 0:
      resume_by_place();
      break;
    case 1:
    case 2:
    case 3:
      play_se(se_decide);
      // Items 1, 2 and 3 open exactly one confirmation: map, title or quit. The cursor goes back
      // to 0, so the answer starts on decline.
      menus.confirm_map = menus.pause_cursor == 1;
      menus.confirm_title = menus.pause_cursor == 2;
      menus.confirm_quit = menus.pause_cursor == 3;
      menus.pause_cursor = 0;
      break;
    default:
      break;
  }
}

void move_cursor() {
  int last = confirming() ? 1 : 3;
  // While down is held past its first frame, nothing moves and up is ignored. The cursor stays
  // within 0..last: 0..3, or 0..1 when answering.
  if (pad.pad_hold[pad_down] != 0) {
    if (pad.pad_hold[pad_down] == 1 && menus.pause_cursor < last) {
      menus.pause_cursor += 1;
      play_se(se_cursor);
    }
  } else if (pad.pad_hold[pad_up] == 1 && menus.pause_cursor > 0) {
    menus.pause_cursor -= 1;
    play_se(se_cursor);
  }
}

bool cell_available(int cell) {
  if (cell == 4) return true;
  // Cells 0..3 map to areas 0..3 and cells 5..8 to areas 4..7, matching weapon − 1 of
  // weapon_cells. Cell 6 holds weapon 6 and needs area 5.
  int area = cell < 4 ? cell : cell - 1;
  return save_data.area_cleared[run.save_slot][area] == 1;
}

}  // namespace

void update_pause_menu() {
  // Only one of cancel, decide or cursor movement runs in a frame, in that priority.
  if (pad.action_hold[2] == 1) {
    if (confirming()) {
      play_se(se_decide);
      close_confirmations();
    }
  } else if (pad.action_hold[1] != 0) {
    decide();
  } else {
    move_cursor();
  }
  // The pause action resumes only a menu that is still open: after an exit
  // or a resume in this frame it must not start the stage music again.
  if (stage.paused != 1 || loop.scene != scene_stage) return;
  // The pause action closes the menu only when no confirmation is open, and restarts the player's
  // stored music if its index is 0..63.
  if (pad.action_hold[8] == 1 && !confirming()) {
    play_se(se_pause);
    if (player.paused_bgm >= 0 && player.paused_bgm < 64)
      play_sound(sounds.bgm_handles[player.paused_bgm], 3, 0);
    stage.paused = 0;
    menus.pause_cursor = 0;
  }
}

void update_weapon_menu() {
  int& c = player.weapon_cursor;
  // A cursor outside 0..8 is reset to the centre cell.
  if (c < 0 || c > 8) c = 4;
  int before = c;
  const int* d = pad.pad_hold;
  // The vertical and horizontal moves are applied one after the other, so a diagonal press moves
  // both ways in one frame. The weapon follows each move even onto a cell whose area is not
  // cleared.
  if (d[pad_up] == 1) {
    if (c >= 3) c -= 3;
  } else if (d[pad_down] == 1 && c < 6) {
    c += 3;
  }
  if (before != c) {
    player.weapon = static_cast<int8_t>(weapon_cells[c]);
    play_se(se_cursor);
  }
  before = c;
  if (d[pad_left] == 1) {
    if (c % 3 != 0) c -= 1;
  } else if (d[pad_right] == 1 && c % 3 != 2) {
    c += 1;
  }
  if (before != c) {
    player.weapon = static_cast<int8_t>(weapon_cells[c]);
    play_se(se_cursor);
  }
  // Each of actions 0..3 pressed this frame is handled on its own. The menu closes only on an
  // available cell; a locked cell plays a refusal, a different one for action 1.
  for (int action = 0; action <= 3; action++) {
    if (pad.action_hold[action] != 1) continue;
    if (cell_available(c)) {
      stage.weapon_menu_open = 0;
      play_se(se_decide);
    } else {
      play_se(action == 1 ? se_refuse_decide : se_refuse);
    }
  }
}

void reset_menu_state() { menus = MenuState{}; }
