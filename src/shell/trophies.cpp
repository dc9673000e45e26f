/*
 * Awards trophies into the save data and shows their notices. Each check function tests a feat
 * against the current slot's counters, calls award_trophy to set the saved flag and a
 * pending-notice flag, then calls commit_trophies, which grants trophy 0 once 1 to 11 are held and
 * saves. Once per frame, update_trophy_popup picks the queued notice or else the highest pending
 * one, draws it with a fade and a turning ring, and clears its flags after trophy_notice_frames.
 */
#include "shell/trophies.h"

#include "platform/draw.h"
#include "platform/sound.h"
#include "shell/image_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/scenes.h"
#include "shell/sound_catalogue.h"

TrophyState trophy_state;

namespace {

bool held(int n) { return save_data.trophies[n] != 0; }

SaveSlot& current_slot() { return save_data.slots[run.save_slot]; }

// Six degrees per frame, as the single-precision constant the ring always
// turned by.
constexpr double ring_turn_per_frame = 0.10471975803375244;

}  // namespace

bool award_trophy(int n) {
  // Out-of-range or already held trophies change nothing, so a check may run again without a
  // second notice.
  if (n < 0 || n >= trophy_count || held(n)) return false;
  save_data.trophies[n] = 1;
  trophy_state.trophy_new[n] = 1;
  return true;
}

void commit_trophies() {
  if (!held(0)) {
    bool all = true;
    for (int n = 1; n < trophy_count; n++) all = all && held(n);
    if (all) award_trophy(0);
  }
  save_game();
}

void check_ending_trophies() {
  const int s = run.save_slot;
  const int character = current_slot().character;
  // At most one of trophies 1 and 2 is awarded, chosen by the slot's character.
  if (!held(1) && character == 0)
    award_trophy(1);
  else if (!held(2) && character == 1)
    award_trophy(2);
  // award_trophy skips held trophies itself, so these lines need no held test.
  if (save_data.damage_count[s] <= 10) award_trophy(5);
  if (save_data.install_count[s] == 0) award_trophy(4);
  if (save_data.special_install_count[s] == 0 && character == 0) award_trophy(9);
  if (save_data.special_install_count[s] == 0 && character == 1) award_trophy(10);
  if (save_data.play_frames[s] <= fast_ending_frames) award_trophy(8);
  commit_trophies();
}

void check_skill_trophy() {
  if (held(11)) return;
  for (int k = 0; k < used_skill_count; k++)
    if (current_slot().skill_levels[k] != 3) return;
  award_trophy(11);
  commit_trophies();
}

void check_treasure_trophy() {
  if (held(6)) return;
  for (int t = 0; t < treasure_flag_count; t++)
    if (save_data.treasure_found[run.save_slot][t] == 0) return;
  award_trophy(6);
  commit_trophies();
}

void check_blocking_trophy() {
  if (held(3) || save_data.blocking_count[run.save_slot] < blocking_trophy_count) return;
  award_trophy(3);
  commit_trophies();
}

void check_kill_trophy() {
  if (held(7) || save_data.kill_count[run.save_slot] < kill_trophy_count) return;
  award_trophy(7);
  commit_trophies();
}

int trophy_notice_alpha(int t) {
  // Fades in over ten frames and out over the last ten: t=135 gives 3505-3375=130, and t=139 gives
  // 30.
  if (t < 10) return 25 * t;
  if (t > 130) return 3505 - 25 * t;
  return 255;
}

void update_trophy_popup() {
  TrophyState& ts = trophy_state;
  int n = -1;
  // A notice already in the queue keeps showing until its timer runs out.
  for (int i = 0; i < trophy_count; i++)
    if (ts.trophy_queue[i]) n = i;
  if (n < 0) {
    // Several pending notices show one after another, the highest first.
    for (int i = trophy_count - 1; i >= 0; i--) {
      if (ts.trophy_new[i]) {
        n = i;
        ts.trophy_queue[i] = 1;
        break;
      }
    }
    if (n < 0) return;
  }

  const int t = ts.trophy_popup_timer;
  if (t == 1) play_sound(sounds.se_handles[16], 1, 1);
  set_blend_mode(1, trophy_notice_alpha(t));
  const int w = loop.screen_w;
  draw_image_rotated(w - 374, 65, 1.0, t * ring_turn_per_frame, images.trophy_frame_images[1], 1);
  draw_image(w - 401, 38, images.trophy_frame_images[0], 1);
  draw_image(w - 335, 40, images.trophy_frame_images[2], 1);
  draw_image(w - 348, 36, images.trophy_name_images[n], 1);
  ts.trophy_popup_timer = t + 1;
  set_blend_mode(1, 255);
  // After 140 frames both flags and the timer reset, so the next pending notice starts on the
  // following frame at t=0.
  if (ts.trophy_popup_timer >= trophy_notice_frames) {
    ts.trophy_new[n] = 0;
    ts.trophy_queue[n] = 0;
    ts.trophy_popup_timer = 0;
  }
}
