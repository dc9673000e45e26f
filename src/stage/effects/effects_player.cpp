// The player's shots and skills: the basic shots of both characters, the
// eight weapons and the EXTRA companions.
#include <cmath>

#include "shell/loading.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/effects/effects.h"
#include "stage/physics.h"
#include "stage/play_state.h"

namespace {

GameObject& self() { return obj(objects.current_slot); }

// 5 degrees and 2 pi, as single-precision values widened to double.
constexpr double five_degrees = 0.08726646502812704;
constexpr double full_turn = 6.2831854820251465;

// The widening spiral of the character-1 shots (param != 0).
void spiral(GameObject& o) {
  if (o.param == 0) return;
  o.angle += five_degrees;
  if (o.angle >= full_turn) o.angle -= full_turn;
  int r = o.timer / 2 + 16;
  int d = deg_index(static_cast<int>(o.angle / pi_single * 180));
  o.vx[0] = static_cast<float>((1 - 2 * o.dir) * r * cos_table[d]);
  o.vy[0] = static_cast<float>(r * sin_table[d]);
}

}  // namespace

// Basic shot of character 0: a vertical wobble whose amplitude grows with the
// shot's place in its volley.
void update_effect_00() {
  GameObject& o = self();
  static constexpr int amplitude[5] = {0, -10, -15, -20, -25};
  if (o.param < 1 || o.param > 4) return;
  o.vy[0] = static_cast<float>(sin_table[deg_index(10 * o.timer)] * amplitude[o.param]);
}

// Shot flash of either character: follows the player for seven frames.
void update_effect_52() {
  GameObject& o = self();
  o.cx[0] = player_obj().cx[0];
  o.cy[0] = player_obj().cy[0];
  if (o.timer == 7) o.hp -= 999;
}

// Basic shot of character 1: fades and ends after a time that grows with the
// shot level; a shot with param 1 spirals.
void update_effect_55() {
  GameObject& o = self();
  int life = 4 * (player_obj().shot_level + 2 * o.param);
  if (o.timer > life + 4) o.alpha -= 50;
  if (o.timer > life + 9) o.hp -= 999;
  spiral(o);
}

// The same shot during EXTRA: no fade, no end of its own.
void update_effect_79() { spiral(self()); }

// Install flash.
void update_effect_57() {
  GameObject& o = self();
  o.alpha -= 10;
  o.left[0] = o.right[0] = player_obj().cx[0];
  if (o.alpha < 10) o.hp -= 999;
}

// EXTRA orb of character 0: a point box behind the player, the second orb
// 70 pixels lower.
void update_effect_68() {
  GameObject& o = self();
  const GameObject& p = player_obj();
  o.left[0] = o.right[0] = p.cx[0] + static_cast<float>(64 - 160 * p.dir);
  o.top[0] = o.bottom[0] = p.top[0] + static_cast<float>(-10 + 70 * o.param);
  if (o.timer % 2 == 0) {
    o.angle += 1.0;
    if (o.angle == 360.0) o.angle = 0.0;
  }
  if (play.extra_timer == 0) o.hp = 0;
}

// EXTRA aura of character 1.
void update_effect_78() {
  GameObject& o = self();
  fx_collapse_onto(o, player_obj().cx[0], player_obj().cy[0]);
  if (play.extra_timer == 0) o.hp = 0;
}

// EXTRA shot pair of character 0: turns once toward an enemy that comes
// within 100 pixels (the last one in slot order decides), and blinks.
void update_effect_69() {
  GameObject& o = self();
  // A shot that has turned once keeps its course; within one scan every
  // enemy in range turns it again, so the highest slot decides.
  bool steer = o.param != 2;
  for (int b = 8; steer && b < object_count; ++b) {
    const GameObject& e = obj(b);
    if (e.category != category_enemy) continue;
    float dx = e.cx[0] - o.cx[0];
    float dy = e.cy[0] - o.cy[0];
    if (!(std::fabs(dx) < 100.0f && std::fabs(dy) < 100.0f)) continue;
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    o.angle = a;
    double e_deg = a * 90 / pi_single;
    if (e_deg < 0) e_deg += 360;
    int d = deg_index(static_cast<int>(e_deg));
    if (o.dir == 1) {
      o.vy[0] = static_cast<float>(16 * sin_table[d]);
      o.vx[0] = static_cast<float>(-16 * cos_table[d]);
    } else {
      o.vy[0] = static_cast<float>(16 * cos_table[d]);
      o.vx[0] = static_cast<float>(16 * sin_table[d]);
    }
    o.param = 2;
  }
  o.alpha = o.timer % 2 != 0 ? 64 : 128;
}

// Weapon 1, the converging ring: four members at 90-degree steps around the
// target, n frames apart (eight at 45-degree steps on consecutive frames at
// the top skill level).
void update_effect_92() {
  GameObject& o = self();
  int s0 = skill_level(0);
  if (s0 < 3) {
    int n = 16 - s0;
    if ((o.timer - 1) % n == 0) {
      int q = (o.timer - 1) / n;
      int d = deg_index(90 * q);
      fx_spawn(static_cast<float>(o.cx[0] - 96 * cos_table[d]),
               static_cast<float>(o.cy[0] + 96 * sin_table[d]), 91, 0, 0, q, 255, 1.0, d);
      fx_sound(11);
    }
    if (o.timer == 49 - 3 * s0) o.hp = 0;
  } else {
    if (o.timer >= 2) {
      int d = deg_index(45 * o.timer);
      fx_spawn(static_cast<float>(o.cx[0] - 96 * cos_table[d]),
               static_cast<float>(o.cy[0] + 96 * sin_table[d]), 91, 1, 0, deg_index(o.timer), 255,
               1.0, d);
      fx_sound(11);
    }
    if (o.timer == 9) o.hp = 0;
  }
}

// A ring member: all members of one ring set off together through the
// ring's centre at speed 12.
void update_effect_91() {
  GameObject& o = self();
  int s0 = skill_level(0);
  int d = -1;
  if (s0 < 3) {
    if (o.timer == (3 - o.param) * (16 - s0) + 20) d = deg_index(90 * o.param);
  } else if (o.timer == 10 - o.param) {
    d = deg_index(45 * o.param);
  }
  if (d < 0) return;
  o.vx[0] = static_cast<float>(-12 * cos_table[d]);
  o.vy[0] = static_cast<float>(-12 * sin_table[d]);
}

// Weapon 2, the splitting shot.
void update_effect_93() {
  GameObject& o = self();
  if (play.weapon2_state == 2 && o.param == 0) {
    int s1 = skill_level(1);
    float x = o.cx[0] - 2 * o.vx[0];
    float y = o.cy[0];
    auto group = [&](int variant, int step, int add, int count) {
      for (int i = 0; i < count; ++i)
        fx_spawn(x, y, 93, variant, o.dir, step * i + add, 255, 1.0, 0);
    };
    switch (s1) {
      case 3:
        group(1, 4, 3, 4);
        group(1, 4, 1, 4);
        group(1, 4, 2, 4);
        group(1, 4, 4, 4);
        break;
      case 2:
        group(0, 4, 3, 4);
        group(0, 4, 1, 4);
        break;
      case 1: group(0, 4, 3, 4); break;
      default: group(0, 8, 5, 2); break;
    }
    play.weapon2_state = 0;
    o.hp = 0;
  }
  if (o.vy[0] == 0.0f && o.param != 0) {
    int d = deg_index(static_cast<int>(22.5 * o.param - 22.5));
    o.vy[0] = static_cast<float>(o.vx[0] * sin_table[d]);
    o.vx[0] = static_cast<float>(o.vx[0] * cos_table[d]);
  }
}

// Weapon 3's freeze field: spins, fades and ends after a time set by the
// skill level.
void update_effect_95() {
  GameObject& o = self();
  int s2 = skill_level(2);
  int end = s2 == 3 ? 600 : (s2 + 2) * 50;
  if (o.timer == end) {
    play.weapon3_active = 0;
    o.hp = 0;
  }
  if (o.variant >= 0 && o.variant <= 3)
    o.angle += 1.0;
  else if (o.variant == 4)
    o.angle += 0.2 * s2;
  else if (o.variant == 5)
    o.angle -= 0.1 * s2;
  if (o.timer > (s2 == 3 ? 500 : 50 * s2)) o.alpha -= 2;
}

// Weapon 4, the charge shot: grows to full size, then flies off with a
// trail of sparks.
void update_effect_97() {
  GameObject& o = self();
  if (o.scale < 1.0) {
    o.scale += (skill_level(3) + 1) * 0.02;
    return;
  }
  if (o.vx[0] == 0.0f) {
    o.vx[0] = static_cast<float>(16 - 32 * o.dir);
    fx_sound(13);
  }
  o.alpha = o.timer % 2 != 0 ? 128 : 255;
  if (o.timer % 5 == 4)
    fx_spawn(o.cx[0], o.cy[0] + static_cast<float>(30 - 20 * spark_rows[deg_index(o.timer) % 4]),
             96, 0, 0, 0, 255, 1.0, 0);
}

// Weapon 5: strikes a spark where it touches exactly one solid block.
void update_effect_99() {
  GameObject& o = self();
  int s4 = skill_level(4);
  int m = s4 < 3 ? (6 - s4) * 2 : 3;
  if (o.timer % m != 2) return;
  // The collision window may start before the first block and end past the
  // area's blocks; rows outside 0..block_count are not this area's.
  int first = play.block_window_first < 0 ? 0 : play.block_window_first;
  int last = play.block_window_last;
  if (last > placements.block_count) last = placements.block_count;
  if (last > block_table_size) last = block_table_size;
  int hits = 0;
  for (int b = first; b < last && hits < 2; ++b)
    if (object_overlaps_block(objects.current_slot, b)) ++hits;
  if (hits != 1) return;
  fx_spawn(o.cx[0], o.cy[0], 98, s4 == 3 ? 1 : 0, 0, 0, 255, 1.0, 0);
  fx_sound(18);
}

// Weapon 7: leaves a trail of growing pieces.
void update_effect_101() {
  GameObject& o = self();
  if (o.timer == 80) o.hp = 0;
  if (o.timer > 20 && o.timer % 3 == 0) {
    int s6 = skill_level(6);
    fx_spawn(static_cast<float>(o.cx[0] - 56 + 20 * cos_table[deg_index(12 * o.timer)]), o.cy[0],
             102, s6, 0, 0, 255, 1 + 0.1 * s6, 0);
  }
}

// A trail piece: starts small (at the lowest skill level), grows and blinks.
void update_effect_102() {
  GameObject& o = self();
  if (o.timer == 60) {
    o.hp = 0;
  } else if (o.timer <= 3 && o.scale == 1.0) {
    o.alpha = 0;
    o.scale = 0.1;
  }
  o.scale += 0.03;
  o.alpha = o.alpha == 30 ? 128 : 30;
}

// Weapon 8, a blade circling the player; blades of variant 1 run half a turn
// ahead, and the radius steps out with param.
void update_effect_103() {
  GameObject& o = self();
  const GameObject& p = player_obj();
  int s7 = skill_level(7);
  int k = deg_index(3 * (o.timer + 60 * o.variant));
  int r = 48 * (1 + o.param % (s7 + 3));
  o.left[0] = static_cast<float>(p.cx[0] - 8 + r * cos_table[k]);
  o.right[0] = o.left[0] + 16;
  o.cx[0] = o.left[0] + 8;
  o.top[0] = static_cast<float>(p.cy[0] - 8 - r * sin_table[k]);
  o.bottom[0] = o.top[0] + 16;
  o.cy[0] = o.top[0] + 8;
}
