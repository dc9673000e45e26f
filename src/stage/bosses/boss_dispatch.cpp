// The boss dispatcher, the lock-on search and the skeleton's shared pieces.
#include <cmath>

#include "platform/sound.h"
#include "shell/main_loop.h"
#include "shell/sound_catalogue.h"
#include "stage/area_setup.h"
#include "stage/bosses/bosses.h"
#include "stage/play_state.h"
#include "stage/player.h"

// Shared by every boss routine; reset_boss_state overwrites it with the defaults declared in
// BossState.
BossState boss_state;

namespace {

using Routine = void (*)();

// Indexed by kind - 1, so the order must follow kinds 1 to 14; the final boss's last form is
// dispatched separately.
constexpr Routine routines[14] = {update_boss_01, update_boss_02, update_boss_03, update_boss_04,
                                  update_boss_05, update_boss_06, update_boss_07, update_boss_08,
                                  update_boss_09, update_boss_10, update_boss_11, update_boss_12,
                                  update_boss_13, update_boss_14};

}  // namespace

void reset_boss_state() { boss_state = BossState{}; }

// Cycles through patterns by hit-point band. At 51 or more it alternates 2 and 1; from 21 to 50 it
// runs 2, 3, 1, 2; from 1 to 20 it runs 2, 3, 4, 1, 2. For example, hp 30 with prev 3 gives 1. At
// hp 0 or less it returns 0, so the boss stays idle.
int choose_standard(int hp, int prev) {
  if (hp >= 51) return prev == 2 ? 1 : 2;
  if (hp >= 21) {
    if (prev == 2) return 3;
    if (prev == 3) return 1;
    return 2;
  }
  if (hp >= 1) {
    if (prev == 2) return 3;
    if (prev == 3) return 4;
    if (prev == 4) return 1;
    return 2;
  }
  return 0;
}

void run_boss_behaviour(int kind) {
  const int slot = objects.current_slot;
  // A slot out of range skips both the routine and the lock-on offer.
  if (slot < 0 || slot >= object_count) return;
  GameObject& o = obj(slot);
  if (kind == 14 && o.variant == 1)
    update_boss_14_form2();
  else if (kind >= 1 && kind <= 14)
    routines[kind - 1]();
  // Runs even for kinds outside 1 to 14, which get no routine.
  offer_lock_on(slot);
}

int boss_spawn_variant(int kind) {
  return (kind >= 1 && kind <= 5) || kind == 7 || kind == 8 ? 4 : 0;
}

void replace_room_boss(int kind, int variant) {
  if (kind < 1 || kind > 14 || obj(8).category != category_boss) return;
  free_object(8);
  if (kind == 14 && variant == 1) {
    place_object(category_boss, 1, loop.screen_w * 0.5f, loop.screen_h * 0.5f - 16, 14, 0, 8, 0, 0,
                 1.0);
    area.final_form_placed = 1;
    // As after the first form's fall: the talk over, the fight on, the music
    // stopped until the last form starts its own.
    play.talk_mode = 0;
    play.boss_fight_started = 1;
    stop_all_bgm();
    return;
  }
  // For example, with screen_w 1280, kind 13 stands at 1020 and the others at 1040.
  const float x = static_cast<float>(loop.screen_w - (kind == 13 ? 260 : 240));
  spawn_object(category_boss, 8, x, 580, kind, boss_spawn_variant(kind), 0, 0, 0, 255, 1.0, 0, 1,
               999);
}

void boss_spawn_effect(int kind, float x, float y, const BossSpawn& a) {
  // The trailing 999 marks the spawn as not tied to a placement row, so killing it never changes a
  // row's spawn state.
  spawn_object(category_effect, a.start, x, y, kind, a.variant, a.dir, a.aux, a.param, a.alpha,
               a.scale, a.angle, a.traces, 999);
}

void boss_spawn_enemy(int kind, float x, float y, const BossSpawn& a) {
  spawn_object(category_enemy, a.start, x, y, kind, a.variant, a.dir, a.aux, a.param, a.alpha,
               a.scale, a.angle, a.traces, 999);
}

void boss_sound(int n) { play_sound(sounds.se_handles[n], 1, 1); }

double aim_atan2(float dy, float dx) {
  return std::atan2(static_cast<double>(dy), static_cast<double>(dx));
}

GameObject& current_boss() { return obj(objects.current_slot); }

// On equal centres the boss faces right (dir 1).
void face_player(GameObject& o) { o.dir = player_obj().cx[0] >= o.cx[0] ? 1 : 0; }

void set_pose(GameObject& o, int variant) {
  o.variant = variant;
  o.anim_tick = 0;
  o.anim_frame = 0;
}

void charge_flash(float x, float y) {
  boss_spawn_effect(3, x, y, {.alpha = 128});
}

void dust_puff(float x, float y) { boss_spawn_effect(6, x, y, {.alpha = 256, .scale = 0.0}); }

void end_pattern(GameObject& o, int new_timer, bool keep_prev) {
  // prev_state drives choose_standard's rotation. With new_timer 0, the next choice comes when
  // timer reaches 119.
  if (!keep_prev) o.prev_state = o.state;
  o.timer = new_timer;
  o.state = 0;
}
