// Values of the enemy kinds that their behaviour relies on: walkers and
// hoppers fall and stand on blocks, fliers and fixed pieces hang where they
// are put (no gravity, no base fall speed), and the rows the routines read
// (woken leapers, chargers, armoured ring members, the grid's four corners)
// carry the values those routines take over.
#include <algorithm>
#include <initializer_list>

#include "tree.h"

namespace {

bool in(int k, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

// Kinds that walk or hop on the floor: gravity 1 and block collision.
constexpr std::initializer_list<int> kWalkers = {
    4,  5,  8,  23, 24, 26, 30, 31, 32, 37, 38, 39, 40, 44, 50, 53,
    58, 59, 61, 63, 64, 74, 75, 76, 77, 78, 84, 87, 92, 95, 96, 121};

// Thrown and dropped kinds that burst on the first block they meet: they fall
// (gravity 1) without block collision, which would seat them on the block.
// Boss 1's rain (9), the fountain's drops (48), the thrower's bomb (60) and
// the dropper's load (69).
constexpr std::initializer_list<int> kFallers = {9, 48, 60, 69};

// Kinds that fly by their routine or their spawn speed: no gravity, a base
// horizontal speed, no base fall speed.
constexpr std::initializer_list<int> kFliers = {7,  11, 13, 14,  16,  18, 20, 21,  29,  42,  49,  52,
                                                56, 82, 86, 88,  90,  91,  93,  98,  99,  100,
                                                102, 126, 127, 128, 130};

}  // namespace

// Walkers stand on the floor; everything else hangs in the air (used by the
// placement rows too).
bool demo_enemy_walks(int kind) { return in(kind, kWalkers); }

void tune_enemy_kinds(std::vector<KindSpec>& kinds) {
  for (KindSpec& s : kinds) {
    if (s.category != 2 || s.kind < 3 || s.kind > 130) continue;
    const int k = s.kind;
    if (in(k, kWalkers)) {
      s.gravity = 1.0;
      s.block_collide = 1;
    } else {
      s.gravity = 0.0;
      s.block_collide = 0;
      s.speed_y = 0;
      if (!in(k, kFliers)) s.speed_x = 0;  // fixed pieces: turrets, spawners, parts
    }
    if (in(k, kFallers)) s.gravity = 1.0;
    if (k == 5 || k == 84) s.speed_y = 9;      // their hop is -speed_y
    if (k == 14) s.speed_x = 6;                // aimed dart
    if (k == 16 || k == 42) s.speed_x = 2;
    if (k == 18 || k == 20) s.speed_x = 3;     // fly off with their spawn speed
    if (k == 29 || k == 102 || k == 128) s.speed_x = 0;  // set by the routine
    if (k == 86 || k == 99 || k == 126) s.speed_x = 4;
    if (k == 93) s.speed_x = 3;
    if (k == 65) s.hp = 30;
    if (k == 66 || k == 67) {
      s.hittable = 0;
      s.harmful = 0;
      s.blockable = 0;
    }
    if (k == 70 || k == 71) {
      s.harmful = s.hittable = s.blockable = 0;
      s.h = 32;
    }
    if (k == 88 || k == 100) {  // trail pieces: they only hurt
      s.hittable = 0;
      s.w = s.h = 24;
    }
    if (k == 124) s.variants = 4;
    // Composite owners and their parts.
    if (in(k, {105, 111, 112, 119, 125})) s.hp = 30;
    if (k == 118) {  // the organ's controller is not a target: its pipes are
      s.hittable = 0;
      s.harmful = 0;
    }
    if (k == 103 || k == 104) s.hp = 1000;  // armoured until broken
    if (k == 106) s.hp = 3;
    if (k == 108) {
      s.w = 205;
      s.h = 320;
      s.hp = 30;
    }
    if (k == 109 || k == 110) s.hp = 12;
    if (k == 113 || k == 116) s.hp = 20;
    if (k == 114) s.hp = 8;
    if (k == 115) s.hp = 12;  // cracked below 10
    if (k == 117) s.hp = 6;
    if (k == 120) {
      s.hp = 999;
      s.hittable = 0;
    }
    if (in(k, {122, 123, 124})) s.hp = 10;
    if (k == 127) s.hp = 600;  // weaver: turns at 490
  }
}

void tune_enemy_row(const KindSpec& s, int variant, int frame, RowValues& r) {
  (void)frame;
  const int k = s.kind;
  if (k == 25) r.gravity = variant == 0 ? 0.0 : 1.0;  // the dropper falls once woken
  if (k == 39 && variant == 1) {                      // the woken leaper
    r.hp = 4;
    r.speed_x = 3;
    r.speed_y = -9;
  }
  if (k == 58 && variant == 2) r.speed_x = 6;  // the charge
  if (k == 53) r.speed_x = 3 + variant;       // dash speed per pose
  if (k == 81 && variant == 1) {              // the satellite proper
    r.w = r.h = 60;
    r.hp = 3;
  }
  if (k == 124) {  // the grid's corners grow with their index
    r.w = r.h = 48 + 16 * variant;
    r.hp = 10 + 5 * variant;
  }
}
