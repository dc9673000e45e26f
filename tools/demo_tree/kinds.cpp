// Which kinds the demo tree animates, with the values their behaviour needs.
#include <algorithm>
#include <initializer_list>

#include "tree.h"

namespace {

bool in(int k, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

std::vector<KindSpec> build_kinds() {
  std::vector<KindSpec> kinds;
  // The two characters: poses 0 to 6 are standing, shooting, in the air,
  // shooting in the air, walking, hurt and dashing; 7 is spare. Four frames
  // each (the save panels cycle frames 0 to 3 of pose 0).
  for (int k = 0; k < 2; k++)
    kinds.push_back({1, k, 8, 4, 40, 64, 3, 5, 11, 1.0, 0, 1, 1, 0, 8});

  // Enemies 0 to 130: walkers by default. Fliers and fixed pieces get no
  // gravity; the switch keeps its 30 hit points; springs neither hurt nor
  // take shots.
  for (int k = 0; k <= 130; k++) {
    KindSpec s{2, k, 3, 2, 48, 48, 2, 2, 8, 1.0, 1, 1, 1, 1, 10};
    if (in(k, {7, 11, 13, 14, 16, 25, 42, 57, 79, 80, 81, 86, 90, 98, 102, 107, 126, 127, 128, 130})) {
      s.gravity = 0.0;
      s.block_collide = 0;
    }
    if (k == 65) s.hp = 30;
    if (k == 66) s.hittable = 0;
    if (k == 70 || k == 71) {
      s.harmful = s.hittable = s.blockable = 0;
      s.speed_x = 0;
      s.gravity = 0.0;
      s.h = 32;
    }
    kinds.push_back(s);
  }

  // Bosses 0 to 15: eight poses of two frames.
  for (int k = 0; k <= 15; k++) kinds.push_back({3, k, 8, 2, 96, 96, 40, 3, 12, 1.0, 1, 1, 1, 1, 10});

  // Effects 0 to 127. Enemy and boss projectiles hurt and can be blocked;
  // the player's shots, markers, pickups and bursts do neither. Base speed 0
  // unless the kind moves by its base speed (the routines that start moving
  // while their speed is exactly 0 rely on it).
  for (int k = 0; k <= 127; k++) {
    KindSpec s{4, k, 4, 2, 24, 24, 1, 0, 0, 0.0, 1, 0, 0, 1, 6};
    if (in(k, {0, 5, 6, 11, 12, 14, 20, 48, 50, 52, 55, 56, 57, 58, 60, 61, 62, 63, 64, 68, 69,
               70, 76, 77, 78, 79, 80, 84, 85, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103,
               120})) {
      s.harmful = 0;
      s.blockable = 0;
    }
    if (in(k, {0, 55, 69, 79})) s.speed_x = 12;
    if (in(k, {93, 94, 99})) s.speed_x = 8;
    if (in(k, {100, 101})) s.speed_x = 6;
    if (in(k, {1, 22})) s.speed_x = 4;
    if (k == 29) {
      s.speed_x = 6;
      s.speed_y = 2;
    }
    if (k == 11) s.w = s.h = 16;
    if (k == 12) {
      s.w = 64;
      s.h = 96;
    }
    if (k == 48) {
      s.w = 40;
      s.h = 64;
    }
    if (k == 50) {
      s.w = 64;
      s.h = 720;
      s.variants = 1;
      s.frames = 1;
    }
    if (k == 120) s.w = s.h = 32;
    kinds.push_back(s);
  }

  // Items 0 to 7: still pickups.
  for (int k = 0; k <= 7; k++) kinds.push_back({5, k, 2, 2, 32, 32, 1, 0, 0, 0.0, 0, 0, 1, 0, 8});

  // System effects 0 to 7 (two variants, three for the chest); kind 3 is the full-screen EXTRA picture of each
  // character (variant = character), also shown by the staff roll.
  for (int k = 0; k <= 7; k++) {
    KindSpec s{6, k, 2, 2, 64, 32, 1, 0, 0, 0.0, 0, 0, 0, 0, 8};
    // Kind 0 is the treasure chest: shown, opening, and flying to the meter.
    if (k == 0) s.variants = 3;
    if (k == 3) {
      s.w = 1280;
      s.h = 720;
      s.frames = 1;
    }
    kinds.push_back(s);
  }
  tune_player_kinds(kinds);
  tune_enemy_kinds(kinds);
  tune_boss_kinds(kinds);
  tune_effect_kinds(kinds);
  return kinds;
}

}  // namespace

const std::vector<KindSpec>& demo_kinds() {
  static const std::vector<KindSpec> kinds = build_kinds();
  return kinds;
}

BlockTypeSpec block_type(int type) {
  BlockTypeSpec s{1, 32, 32, 1, 0, 0};
  if (type < 10) s.w = s.h = 64;              // ground tiles
  if (type >= 20 && type <= 24) s.crumbling = 1;
  if (type >= 30 && type <= 34) s.breakable = 1;
  if (type >= 40 && type <= 44) s.frames = 2;  // animated
  if (type == 88) s.h = 64;                    // locked door
  if (type == 98 || type == 100) s.solid = 0;  // switch blocks: 98/100 open, 99/101 closed
  if (type >= 150) s.solid = 0;                // scenery
  return s;
}
