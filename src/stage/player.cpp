// Player control: the pad turned into walking, dashing, hovering, jumping,
// shooting, meter installs, talk pages and the menus; the player's pose.
#include "stage/player.h"

#include "platform/sound.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/stage.h"

// Holds the levels, windows and remembered track that the control routines read;
// reset_player_state restores its defaults.
PlayerState player;

namespace {


// The walking speed of one frame with a direction held (0 left, 1 right).
void walk(GameObject& p, int d) {
  // Off ice the speed is set outright each frame. With speed_x 4, no wind and dash_level 1, a
  // dashing right walk gives vx 8 and a plain one 4. Wind is subtracted in both directions.
  const float s = static_cast<float>(p.speed_x);
  const float w = static_cast<float>(fixed.wind_strength) * p.wind;
  if (p.on_ice != 1) {
    const float dash = static_cast<float>(1 + player.dash_level * p.dashing);
    p.vx[0] = (d == 0 ? -s - w : s - w) * dash;
    return;
  }
  // On ice the speed builds up by 3 % of the walk speed and is held at 1.3
  // times it once past 1.2 times.
  if (d == 0) {
    // Example with speed_x 4 and no wind: each frame adds 0.12, so the 41st frame passes 4.8 and
    // vx jumps to the cap of 5.2.
    p.vx[0] = static_cast<float>(p.vx[0] - (0.03 * s + w));
    if (p.vx[0] < -1.2 * s) p.vx[0] = static_cast<float>(-1.3 * s);
  } else {
    p.vx[0] = static_cast<float>(p.vx[0] + (0.03 * s - w));
    if (p.vx[0] > 1.2 * s) p.vx[0] = static_cast<float>(1.3 * s);
  }
}

// One frame without a direction held.
void release(GameObject& p) {
  const float w = static_cast<float>(fixed.wind_strength) * p.wind;
  if (p.dashing != 0 && p.jump_count == 0) {
    // A ground dash runs on with no direction held, at twice speed_x toward dir: dir 1 gives +2 *
    // speed_x and dir 0 gives -2 * speed_x.
    p.vx[0] = static_cast<float>(2 * (2 * p.dir - 1) * p.speed_x);
    return;
  }
  if (p.frozen != 0) return;
  player.blocking_window = 0;
  float& vx = p.vx[0];
  if (p.state == player_standing || p.state == player_in_air) {
    if (p.on_ice != 1) {
      vx = -w;
    } else if (vx > 0.1) {
      vx -= 0.1f;
    } else if (vx < -0.1) {
      vx += 0.1f;
    } else {
      vx = -w;
    }
  } else if (p.state == player_walking || p.state == player_dashing) {
    p.state = player_standing;
    if (p.on_ice != 1) {
      vx = -w;
    } else if (vx > 0.0f) {
      vx -= 0.1f;
    } else if (vx < 0.0f) {
      vx += 0.1f;
    }
  }
}

void control_dash(GameObject& p) {
  // Counts of 1 mean the first held frame, so a dash starts only on a fresh press of down, on the
  // ground. Its effect appears 30 behind the player's centre: cx - 30 when facing right, cx + 30
  // when facing left.
  const int down = pad.pad_hold[pad_down];
  if (down != 0) {
    if (p.jump_count == 0 && player.dash_level != 0 && down == 1 && p.dashing == 0 &&
        (p.state == player_standing || p.state == player_walking)) {
      p.state = player_dashing;
      p.dashing = 1;
      play_se(20);
      const int d = p.dir;
      spawn_object(category_effect, 8, p.cx[0] - static_cast<float>(60 * d - 30),
                   p.cy[0] + 10.0f, 80, 0, d, 0, 0, 255, 1.0, 0, 1, 999);
    }
  } else if (p.jump_count == 0) {
    p.dashing = 0;
    if (p.dash_time != 0) p.state = player_walking;
    p.dash_time = 0;
  }
}

void control_direction(GameObject& p) {
  int h = 0;
  int d = -1;
  if (pad.pad_hold[pad_left] != 0) {
    h = pad.pad_hold[pad_left];
    d = 0;
  } else if (pad.pad_hold[pad_right] != 0) {
    h = pad.pad_hold[pad_right];
    d = 1;
  }
  if (d < 0) {
    release(p);
    return;
  }
  // A hit counts as blocked during the first two frames of a press.
  player.blocking_window = h < 3 ? 1 : 0;
  if (!player_control_allowed() || p.captured != 0) return;
  // The opposite direction, pressed on its first frame, cancels a ground dash.
  if (p.dashing != 0 && p.jump_count == 0 && h == 1 && p.dir != d) {
    p.dashing = 0;
    p.dash_time = 0;
  }
  // A hurt or frozen player keeps its speed and facing.
  if (p.state == player_hurt || p.frozen != 0) return;
  if ((p.state == player_standing || p.state == player_shooting) && p.dashing == 0)
    p.state = player_walking;
  p.dir = d;
  walk(p, d);
}

void control_hover_and_jump(GameObject& p) {
  const int a = pad.action_hold[2];
  if (a == 0) return;
  // Falling faster than 1 with action 2 held slows the fall to 1.5 a frame for up to (hover_level
  // + 1) * 30 frames, 90 at level 2. land resets hover_time.
  if (p.vy[0] > 1.0f && p.hover_time < (player.hover_level + 1) * 30 &&
      (p.state == player_in_air || p.state == player_shooting_in_air) &&
      player.hover_level != 0) {
    p.vy[0] = 1.5f;
    p.hover_time += 1;
    p.hovering = 1;
  } else {
    p.hovering = 0;
    p.on_ice = 0;
  }
  // A jump needs a fresh press (a == 1), so holding the button afterwards only hovers. Each jump
  // counts toward max_jumps.
  if (player_control_allowed() && p.captured == 0 && p.frozen == 0 && p.state != player_hurt &&
      a == 1 && p.jump_count < p.max_jumps) {
    p.jump_count += 1;
    p.vy[0] = static_cast<float>(-p.speed_y);
    play_se(0);
  }
}


// The conversation of the current boss room (-1 outside the rooms).
int talk_conversation() {
  // Area 13 is conversation 0.
  int c = run.area_index - 13;
  return c >= 0 && c < talk_conversations ? c : -1;
}

}  // namespace

// Areas 0..12 and 26 always allow control; the boss rooms allow it only once the fight has
// started.
bool player_control_allowed() {
  return play.boss_fight_started == 1 || run.area_index < 13 || run.area_index == 26;
}

void turn_talk_page() {
  // Example: turning to page 3 stops voice 3, which page 2 started, and starts voice 4 if page 3
  // has text.
  play.talk_page += 1;
  const int page = play.talk_page;
  // Page p speaks voice p + 1: the previous page's voice stops.
  if (page >= 0 && page < 32) stop_sound(sounds.voice_handles[page]);
  play_se(9);
  const int conv = talk_conversation();
  // A page past the table is the empty closing page: no voice.
  if (conv < 0 || page < 0 || page >= talk_pages) return;
  if (texts.talk_text[slot_character()][conv][page][0][0] != '\0' && page + 1 < 32)
    play_sound(sounds.voice_handles[page + 1], 1, 1);
}

void update_player_control() {
  GameObject& p = player_obj();
  if (play.death_timer != 0 || play.awaiting_player != 0 || p.frozen != 0) return;
  // Nothing to steer before the player stands in slot 0.
  if (p.category != category_player) return;

  if (pad.pad_hold[pad_up] == 0) p.hovering = 0;
  // Dash is read before direction, so a dash begun this frame already multiplies walk's speed.
  control_dash(p);
  control_direction(p);

  const bool allowed = player_control_allowed();
  if (pad.action_hold[0] == 1 && allowed && p.captured == 0) {
    if (p.traces != 0) {
      stage.weapon_menu_open = 1;
      play_se(16);
    } else {
      // With no traces the menu stays shut and only sound 14 plays.
      play_se(14);
    }
  }
  if (pad.action_hold[1] == 1 && allowed && p.captured == 0 && player.meter_selection != -1 &&
      player.installable == 1 && p.frozen == 0)
    install_meter_segment();
  // A page turns on a fresh press or, after 30 held frames, every frame, but only once talk_frames
  // exceeds 60.
  if (play.talk_mode == 1 && (pad.action_hold[1] == 1 || pad.action_hold[1] > 30) &&
      play.talk_frames > 60)
    turn_talk_page();
  control_hover_and_jump(p);
  if (pad.action_hold[3] == 1 && allowed && p.captured == 0 && p.frozen == 0 &&
      p.state != player_hurt)
    fire_player_weapon();
  if (pad.action_hold[8] == 1 &&
      ((play.talk_mode == 0 && play.boss_fight_started == 1) || run.area_index < 13 ||
       run.area_index == 26)) {
    play_se(14);
    stage.paused = 1;
    // The playing track is noted before stop_all_bgm silences it.
    remember_playing_bgm();
    stop_all_bgm();
  }
}

void select_player_pose() {
  GameObject& p = player_obj();
  if (p.category != category_player) return;
  if (p.state != p.prev_state) {
    p.timer = 0;
    p.anim_tick = 0;
    p.anim_frame = 0;
    switch (p.state) {
      case player_standing: p.variant = 0; break;
      case player_walking: p.variant = 4; break;
      case player_dashing: p.variant = 6; break;
      case player_in_air: p.variant = 2; break;
      case player_shooting: p.variant = 1; break;
      case player_shooting_in_air: p.variant = 3; break;
      case player_hurt: p.variant = 5; break;
      default: break;
    }
  }
  p.prev_state = p.state;
  // Shooting poses return to standing or in the air once timer passes 4 or 10.
  if (p.timer > 4 && p.state == player_shooting) {
    p.state = player_standing;
    return;
  }
  if (p.timer > 10 && p.state == player_shooting_in_air) {
    p.state = player_in_air;
    return;
  }
  // While action 7 is held the state is left as it is.
  if (pad.action_hold[7] != 0) return;
  if (p.jump_count != 0 && p.state != player_shooting_in_air && p.state != player_hurt)
    p.state = player_in_air;
}

void remember_playing_bgm() {
  player.paused_bgm = -1;
  // Only the lowest-numbered playing track is kept; paused_bgm stays -1 when none plays.
  for (int i = 0; i < 64; ++i) {
    if (sound_is_playing(sounds.bgm_handles[i])) {
      player.paused_bgm = i;
      return;
    }
  }
}

void reset_player_state() { player = PlayerState{}; }
