// Enemy behaviours (category 2): the dispatcher, one routine per kind and the
// helpers and memories the routines share.
//
// Random draws inside one combined condition are made left to right as the
// condition is written, and only while the tests before them hold (the usual
// short-circuit), so a scripted random source sees them in that order.
#pragma once
#include <cmath>

#include "shell/anim_tables.h"
#include "stage/objects.h"

void run_enemy_behaviour(int kind);
// The stage frame calls this before its behaviour pass: the chains whose
// frozen anchor or link a shot killed this frame end here, before any routine
// runs. The dispatcher's own check (a slot at or below the last one dispatched
// starts a pass) misses a frame whose lower enemies are all frozen, or one in
// which no enemy runs at all; the dead chain's triangle would hurt and show
// for a frame more.
void start_enemy_pass();
void reset_enemy_state();

// Memories that outlive the records: per-slot tables (not cleared when a
// record is freed, so a new occupant inherits them) and the counters shared by
// every enemy of a kind (kept across areas).
struct EnemyState {
  int hop_side[object_count] = {};        // kind 74: 1 while it hops to the left
  int volley_variant[object_count] = {};  // kind 34: variant of its next shot
  int seen_hp[object_count] = {};         // kind 61: hit points at the end of its last run
  // Links a chain anchor found when it launched (0, 1 or 2), to notice a link
  // that died where its own routine could not run.
  int chain_links[object_count] = {};

  int bouncer_count = 0;  // kind 50
  double bouncer_saved_vx = 0.0;
  int dasher_count = 0;  // kind 53
  int burst_count = 0;   // kind 56

  // The organ (kind 118 and its pipes): one set for the whole game.
  int organ_next = 0;
  int organ_fire_timer = 0;
  int organ_sweep_down = 0;

  // Slot of the last dispatch; a lower or equal slot starts a new pass.
  int last_dispatch_slot = object_count;
};
extern EnemyState enemies;

// A record in `slot` that a part may treat as its owner: a slot of the enemy
// range holding an enemy of the owner's kind. Anything else counts as a dead
// owner (the part ends itself).
inline bool enemy_owner_valid(int slot, int owner_kind) {
  return slot >= 8 && slot < object_count && obj(slot).category == category_enemy &&
         obj(slot).kind == owner_kind;
}

// Ends a chain whose anchor sits in `anchor`: kills the live links with a
// basic-shot kill, forgets them and clears the anchor's triangle and timers.
void end_chain(int anchor);
// Tears down the chains whose anchor or link died where no routine of theirs
// ran (a frozen record killed by a shot). Run once at the start of each pass.
void sweep_dead_chains();

// ---- helpers of the routines ----
// In a namespace of their own: other stage modules have helpers of the same
// names and other meanings.
namespace enemy {

inline GameObject& self_obj() { return obj(objects.current_slot); }
inline GameObject& boss_obj() { return obj(8); }
// The record of boss kind 6 (slot 0's record when the slot is out of range).
GameObject& boss6_obj();

inline void anim_reset(GameObject& o) {
  o.anim_tick = 0;
  o.anim_frame = 0;
}
// Frame 0 of an enemy kind's variant (the table values).
inline const AnimFrame& enemy_row(int kind, int variant) {
  if (kind < 0 || kind >= anim_kinds) kind = 0;
  if (variant < 0 || variant >= anim_variants) variant = 0;
  return anim.animation_table[category_enemy][kind][variant][0];
}
// dir 1 when the player is to the right.
inline void face_player(GameObject& o) { o.dir = o.cx[0] < player_obj().cx[0] ? 1 : 0; }
// Horizontal speed s toward the player (positive vx moves left).
inline void move_toward_player(GameObject& o, float s) {
  o.vx[0] = o.cx[0] < player_obj().cx[0] ? -s : s;
}
// The box at (left, top) of w by h, with its centre.
void set_enemy_box(GameObject& o, float left, float top, float w, float h);
// Truncating conversion that maps a non-finite value to 0.
int trunc_int(double v);
// Whole-degree index of a timer-driven angle (true modulo).
inline int deg(long long degrees) { return static_cast<int>(((degrees % 360) + 360) % 360); }

// Spawns with the routine defaults (start slot 8, alpha 255, scale 1.0,
// angle 0, traces 1, no placement row). The new record's slot is in
// objects.last_spawned_slot (no_slot when the table was full).
void spawn_enemy(float x, float y, int kind, int variant = 0, int dir = 0, int aux = 0,
                 int param = 0, int start_slot = 8, double scale = 1.0, int angle = 0);
void spawn_effect(float x, float y, int kind, int variant = 0, int dir = 0, int aux = 0,
                  int param = 0, int start_slot = 8, int alpha = 255, int angle = 0);
void spawn_key(float x, float y);
// Steers toward the player by one pixel per frame squared (kinds 42 and 73).
void home_on_player(GameObject& o);

}  // namespace enemy

// ---- the routines, one per kind ----
#define ENEMY_ROUTINES(X)                                                                    \
  X(03) X(05) X(06) X(07) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(19) X(21) X(22) \
  X(23) X(24) X(25) X(27) X(28) X(29) X(30) X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40) \
  X(41) X(42) X(43) X(45) X(46) X(47) X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56) \
  X(57) X(58) X(59) X(61) X(62) X(68) X(70) X(71) X(72) X(73) X(74) X(77) X(78) X(80) X(81) \
  X(82) X(83) X(84) X(85) X(86) X(87) X(88) X(89) X(90) X(91) X(92) X(93) X(94) X(95) X(96) \
  X(97) X(98) X(99) X(100) X(101) X(102) X(103) X(104) X(105) X(107) X(108) X(109) X(110)  \
  X(111) X(112) X(113) X(114) X(115) X(116) X(117) X(118) X(119) X(120) X(123) X(124)      \
  X(125) X(126) X(127) X(128) X(129) X(130)
#define DECLARE_ENEMY_ROUTINE(n) void update_enemy_##n();
ENEMY_ROUTINES(DECLARE_ENEMY_ROUTINE)
#undef DECLARE_ENEMY_ROUTINE
