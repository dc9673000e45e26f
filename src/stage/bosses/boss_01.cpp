// Boss 1: volleys, hops, a leap with a rain of falling enemies, and a laser
// that aims, locks and sweeps a band across the room.
#include <cmath>

#include "platform/draw.h"
#include "platform/timing.h"
#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"
#include "stage/contacts.h"

namespace {

void volley(GameObject& o) {
  const int t = o.timer;
  if (t == 1 || t == 26 || t == 51 || t == 76) {
    boss_spawn_effect(18, o.cx[0] - 32, o.top[0] - 6, {.dir = o.dir});
    boss_sound(11);
  }
}

void pattern_1(GameObject& o) {
  volley(o);
  if (o.timer == 120) {
    end_pattern_at_rest(o);
  }
}

void pattern_2(GameObject& o) {
  volley(o);
  const int t = o.timer;
  if (t == 1 || t == 51) leap(o, -10.0f);
  if (t == 120) {
    end_pattern_at_rest(o);
  }
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  // The end comes before the other steps of its frame.
  if (t == 160) {
    end_pattern_at_rest(o);
    return;
  }
  if (t == 0) {
    leap(o, -17.0f);
    set_pose(o, 4);
  }
  if (t >= 36) o.vy[0] = 0.0f;
  if (t >= 81 && t <= 159) {
    const int dir = random_int(1);
    const int x = random_int(1280);
    boss_spawn_enemy(9, static_cast<float>(x), 98, {.dir = dir});
    boss_sound(11);
  }
  if (t == 140) set_pose(o, 1);
}

// Only a live player in slot 0 can be hurt: a dead player's freed record
// would otherwise be "hit" on every frame the beam still runs.
bool player_can_be_hit() {
  const GameObject& p = player_obj();
  return p.category == category_player && p.hp > 0 && p.invincible == 0;
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  const GameObject& p = player_obj();
  const double a = aim_atan2(p.cy[0] - o.cy[0], p.cx[0] - o.cx[0]);
  const int bx = static_cast<int>(o.cx[0]);
  const int by = static_cast<int>(o.cy[0]);
  const int white = loop.color_white;
  if (t == 0) boss_sound(12);
  if (t < 160) {
    const int tip_x = static_cast<int>(o.cx[0] + 10.0 * t * std::cos(a));
    const int tip_y = by + 10 * static_cast<int>(t * std::sin(a));
    for (int i = 0; i <= 9; i++) {
      draw_line(tip_x, tip_y + i, bx, by, white, 1);
      draw_line(tip_x, tip_y - i, bx, by, white, 1);
    }
  }
  if (t == 159) {
    boss_state.laser_end_x = bx + static_cast<int>(1590.0 * std::cos(a));
    boss_state.laser_end_y = by + static_cast<int>(1590.0 * std::sin(a));
  }
  if (t == 160) {
    boss_sound(13);
    set_pose(o, 2);
  }
  if (t >= 160 && t <= 319 && t % 2 == 0) {
    const int ex = boss_state.laser_end_x;
    const int ey = boss_state.laser_end_y;
    for (int i = 0; i <= 29; i++) {
      draw_line(ex, ey + i, bx, by + i, white, 1);
      draw_line(ex, ey - i, bx, by - i, white, 1);
    }
  }
  if (t >= 201 && t <= 320 && player_can_be_hit()) {
    const float ex = static_cast<float>(boss_state.laser_end_x);
    const float ey = static_cast<float>(boss_state.laser_end_y);
    const float cross = (p.cx[0] - ex) * (o.cy[0] - ey) - (p.cy[0] - ey) * (o.cx[0] - ex);
    if (std::fabs(cross) < 50000.0f) damage_player(0, 1, no_attacker);
  }
  if (t == 320) {
    end_pattern_at_rest(o);
  }
}

}  // namespace

void update_boss_01() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0)
    charge_pose(o, o.cx[0] - 20 * o.dir + 10, o.top[0] + 35);
  if (o.state != 0 && o.timer % 10 == 0 && o.state != 4)
    dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  // Pose 2 at every choice, also one that starts nothing, but not for the
  // pattern 4 attack.
  if (standard_choice(o) && o.state != 4) set_pose(o, 2);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
