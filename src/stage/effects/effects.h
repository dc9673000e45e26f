// Effect behaviours (category 4): the dispatcher, the off-screen removal and
// one small routine per kind (player shots and skills, markers and pickups,
// enemy and boss projectiles, visual bursts).
//
// Every routine acts on the record in objects.current_slot, spawns through
// spawn_object from slot 8 and ends its own object by bringing hp to 0 or
// below; the stage frame frees it in the next frame.
#pragma once
#include "stage/objects.h"

// Runs the routine of `kind` on the current slot, then the off-screen rule.
void run_effect_behaviour(int kind);
void reset_effect_state();

// State shared by every effect of a kind.
struct EffectState {
  // Direction of the current chain volley (kind 106), 0.0 while not aimed.
  float volley_aim = 0.0f;
  int volley_aim_degrees = 0;
};
extern EffectState effects;

// Row offsets of the trail sparks of the charge shot (97) and of the
// blinking emitter (18).
constexpr int spark_rows[4] = {0, 2, 1, 3};

// 1 when touching the door in `slot` may change the area. The door that
// appears when the final boss's first form falls only marks the spot: the
// fight goes on in the same room, so touching it never leaves it.
int door_accepts_contact(int slot);

// ---- helpers shared by the routine files ----

// Sound effect n, once, from the top.
void fx_sound(int n);
// Spawns an effect from slot 8 (aux 0); the new slot is in last_spawned_slot.
void fx_spawn(float x, float y, int kind, int variant, int dir, int param, int alpha, double scale,
              int angle);
// Pins the box and the centre of `o` onto one point.
void fx_collapse_onto(GameObject& o, float x, float y);
// True for a slot that exists (0..511).
inline bool fx_valid_slot(int s) { return s >= 0 && s < object_count; }

// ---- routines (one per kind; kinds marked inline run inside the dispatcher) ----

// Player shots and skills.
void update_effect_00();
void update_effect_52();  // kinds 52 and 56
void update_effect_55();
void update_effect_57();
void update_effect_68();
void update_effect_69();
void update_effect_78();
void update_effect_79();
void update_effect_91();
void update_effect_92();
void update_effect_93();
void update_effect_95();
void update_effect_97();
void update_effect_99();
void update_effect_101();
void update_effect_102();
void update_effect_103();

// Markers, doors, pickups and the effects other parts rely on.
void update_effect_05();
void update_effect_10();
void update_effect_11_homing();
void update_effect_11_rising();
void update_effect_12();
void update_effect_13();
void update_effect_14();
void update_effect_20();
void update_effect_48();
void update_effect_60();
void update_effect_84();
void update_effect_85();
void update_effect_120();

// Enemy and boss projectiles.
void update_effect_01();
void update_effect_22();
void update_effect_23();
void update_effect_24();
void update_effect_25();
void update_effect_26();
void update_effect_29();
void update_effect_30();
void update_effect_31();
void update_effect_33();
void update_effect_34();  // kinds 34 and 44
void update_effect_35();
void update_effect_36();
void update_effect_37();
void update_effect_39();
void update_effect_40();
void update_effect_41();
void update_effect_42();
void update_effect_67();
void update_effect_71();
void update_effect_72();
void update_effect_75();
void update_effect_82();
void update_effect_83();
void update_effect_86();
void update_effect_88();
void update_effect_89();
void update_effect_90();
void update_effect_104();
void update_effect_105();
void update_effect_106();
void update_effect_109();
void update_effect_110();
void update_effect_113();
void update_effect_115();
void update_effect_116();
void update_effect_117();
void update_effect_118();
void update_effect_119();

// Visual effects.
void update_effect_03();
void update_effect_04();
void update_effect_06();
void update_effect_18();
void update_effect_32();
void update_effect_58();
void update_effect_61();
void update_effect_63();
void update_effect_76();
