// Boss behaviours (category 3): the dispatcher, the lock-on search that
// follows every boss routine, the pattern skeleton the routines share and one
// routine per kind.
//
// A boss runs a cycle of idle phases and attack patterns: `state` is the
// pattern now running (0 idle), `prev_state` the last one that ran to its end,
// `timer` the frames since the phase began. A pattern's script runs its steps
// in order and stops at its end step: nothing more of that pattern runs in
// that call (boss 13's vertical step is the one exception).
#pragma once
#include "stage/objects.h"

// State of the boss routines kept outside the records. Set before it is read,
// so it carries over from one fight to the next; `boss6_phase`,
// `satellite_angle`, `boss7_fade_timer` and `mortar_target_x` are shared with
// other modules and live in PlayState.
struct BossState {
  int boss2_next_pattern = 0;
  int boss2_shot_count = 0;
  int boss2_drift = 0;
  int laser_end_x = 0;
  int laser_end_y = 0;
  int boss6_quadrant = 0;
  int boss7_dash_left = 0;
  int boss8_pair_step = 0;
  int boss8_spiral_step = 0;
  int boss11_last_hp = 0;
  int boss13_rise = 0;
  double final_aim_angle[3] = {};  // radians; 0.0 means not aimed yet
  int final_phase = 0;
  int final_ring_angle = 0;
};
extern BossState boss_state;

void run_boss_behaviour(int kind);
void reset_boss_state();

// Puts a boss of `kind` (1 to 14) in place of the boss of the boss room in
// play, as the room's set-up would have spawned it: the runner's and the
// tests' way to fight a boss that no room places. With kind 14 and variant 1
// the final boss's last form is placed as the fall of its first form places
// it, with the talk over and the fight started. Nothing happens outside a boss room (slot 8 holds no boss) or for
// another kind.
void replace_room_boss(int kind, int variant = 0);
// The animation row a boss of `kind` is spawned with.
int boss_spawn_variant(int kind);

void update_boss_01();
void update_boss_02();
void update_boss_03();
void update_boss_04();
void update_boss_05();
void update_boss_06();
void update_boss_07();
void update_boss_08();
void update_boss_09();
void update_boss_10();
void update_boss_11();
void update_boss_12();
void update_boss_13();
void update_boss_14();
void update_boss_14_form2();

// ---- the skeleton's shared pieces ----

// The standard choice of the next pattern from the hit points and the last
// pattern that ended; 0 when no pattern starts (hp 0 or less).
int choose_standard(int hp, int prev);
// The skeleton's choice step: every 120 frames while no pattern runs, the
// next pattern by hit points, its timer from 0. True when it chose.
inline bool standard_choice(GameObject& o) {
  if (o.timer % 120 != 119 || o.state != 0) return false;
  o.state = choose_standard(o.hp, o.prev_state);
  o.timer = 0;
  return true;
}
// Runs the script of the pattern in `state` (1 to the number given); no
// pattern runs for any other state.
using BossPattern = void (*)(GameObject&);
template <int N>
inline void run_pattern(GameObject& o, const BossPattern (&patterns)[N]) {
  if (o.state >= 1 && o.state <= N) patterns[o.state - 1](o);
}

// Spawn arguments other than category, kind and position; the defaults are
// the ones nearly every boss spawn uses.
struct BossSpawn {
  int variant = 0;
  int dir = 0;
  int aux = 0;
  int param = 0;
  int alpha = 255;
  double scale = 1.0;
  int angle = 0;
  int traces = 1;
  int start = 8;
};
void boss_spawn_effect(int kind, float x, float y, const BossSpawn& a = {});
void boss_spawn_enemy(int kind, float x, float y, const BossSpawn& a = {});
// Sound effect n, once, from the top.
void boss_sound(int n);

// atan2 on doubles of differences taken in single precision, as every aim
// of the boss routines takes it.
double aim_atan2(float dy, float dx);

// The record of the boss whose routine runs, and the player's.
GameObject& current_boss();
// dir = 1 when the player's centre x is not left of the boss's.
void face_player(GameObject& o);
// A pose: the animation row, restarted.
void set_pose(GameObject& o, int variant);
// The charge flash (effect 3, half transparent).
void charge_flash(float x, float y);
// The dust puff (effect 6).
void dust_puff(float x, float y);
// The charge pose (row 1, restarted) with its flash at (x, y).
inline void charge_pose(GameObject& o, float x, float y) {
  set_pose(o, 1);
  charge_flash(x, y);
}
// Back to idle: `timer` = new_timer, `state` 0, `prev_state` = the pattern
// that ended unless keep_prev.
void end_pattern(GameObject& o, int new_timer = 0, bool keep_prev = false);
// The same end with the boss back in its rest pose (row 0).
inline void end_pattern_at_rest(GameObject& o, int new_timer = 0, bool keep_prev = false) {
  end_pattern(o, new_timer, keep_prev);
  set_pose(o, 0);
}
// The start of a jump: upward speed vy, airborne, the jump sound.
inline void leap(GameObject& o, float vy) {
  o.vy[0] = vy;
  o.jump_count = 1;
  boss_sound(0);
}
