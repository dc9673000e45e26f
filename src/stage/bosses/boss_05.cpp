// Boss 5: a leap that rains sliding shots, and bursts of three between hops.
// It alternates its two patterns whatever its hit points.
#include "stage/bosses/bosses.h"

namespace {

// Its patterns end leaving `prev_state` alone: boss 5 sets it when it
// chooses.

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) leap(o, -17.0f);
  if (t >= 36) o.vy[0] = 0.0f;
  if (t == 40) charge_pose(o, o.cx[0] - 30 * o.dir + 15, o.top[0] + 15);
  if (t == 90) set_pose(o, 2);
  if (t >= 100 && t <= 180 && t % 10 == 0) {
    boss_spawn_effect(75, o.cx[0] - 6, o.cy[0] - 6);
    dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  }
  if (t == 100) boss_sound(21);
  if (t == 250) end_pattern_at_rest(o, 0, true);
}

constexpr int bursts[10] = {0, 20, 40, 65, 80, 110, 140, 155, 210, 225};

void pattern_2(GameObject& o) {
  const int t = o.timer;
  for (int b : bursts) {
    if (t < b || t > b + 2) continue;
    boss_spawn_effect(77, o.cx[0], o.cy[0] - 60, {.dir = o.dir, .scale = 0.0});
    if (t == b) boss_sound(11);
  }
  if (t == 1 || t == 70 || t == 161 || t == 230) leap(o, -15.0f);
  if (t == 239) end_pattern_at_rest(o, 0, true);
}

}  // namespace

void update_boss_05() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0 && o.prev_state != 2)
    charge_pose(o, o.cx[0] - 30 * o.dir + 15, o.top[0] + 15);
  if (o.state == 2 && o.timer % 10 == 0) dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  if (o.timer % 120 == 119 && o.state == 0) {
    const int next = o.prev_state == 2 ? 1 : 2;
    o.state = next;
    o.prev_state = next;
    o.timer = 0;
    if (next == 2) set_pose(o, 2);
  }
  run_pattern(o, {pattern_1, pattern_2});
}
