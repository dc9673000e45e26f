// Boss 2: short volleys, a counted stream of shots, a leap with a shower of
// shells, and a line of capture traps laid on a random walk.
#include "platform/timing.h"
#include "stage/bosses/bosses.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 2);
  if (t > 30 && t % 6 == 0) {
    boss_spawn_effect(23, o.left[0], o.top[0] + 12, {.dir = o.dir, .param = random_int(1)});
    boss_sound(11);
  }
  if (t == 60) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 2);
  if (t == 30) boss_state.boss2_shot_count = 0;
  if (t > 30 && t % 10 == 0) {
    boss_spawn_effect(24, o.left[0], o.top[0], {.dir = o.dir, .param = boss_state.boss2_shot_count});
    boss_state.boss2_shot_count++;
    boss_sound(11);
  }
  if (t == 180) {
    end_pattern_at_rest(o);
    boss_state.boss2_shot_count = 0;
  }
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    leap(o, -17.0f);
    set_pose(o, 3);
  }
  if (t == 35) charge_flash(o.cx[0], o.top[0] + 25);
  if (t >= 36) o.vy[0] = 0.0f;
  if (t >= 61 && t <= 89) {
    boss_sound(11);
    boss_spawn_effect(25, o.left[0], o.top[0]);
  }
  if (t == 180) {
    set_pose(o, 6);
    dust_puff(o.cx[0] + 40 * o.dir - 20, o.top[0] + 20);
  }
  if (t == 230) end_pattern_at_rest(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t % 2 == 0 && t < 120) {
    boss_state.boss2_drift += 30 - random_int(60);
    boss_sound(9);
    boss_spawn_effect(26, o.left[0] - 12 * t, o.top[0] - 32 + boss_state.boss2_drift);
  }
  if (t == 0) set_pose(o, 2);
  if (t == 160) {
    end_pattern_at_rest(o);
    boss_state.boss2_drift = 0;
  }
}

}  // namespace

void update_boss_02() {
  GameObject& o = current_boss();
  face_player(o);
  // The next pattern is chosen in the first frame of every idle phase, so
  // the idle phase can leave out its flash before the leap.
  if (o.timer <= 1 && o.variant == 0) {
    const int next = choose_standard(o.hp, o.prev_state);
    if (next != 0) boss_state.boss2_next_pattern = next;
  }
  const bool leap_next = boss_state.boss2_next_pattern == 3;
  if (o.timer % 120 == 59 && o.variant == 0 && !leap_next) {
    set_pose(o, 1);
    charge_flash(o.cx[0] - 20, o.top[0] + 25);
    charge_flash(o.cx[0] + 20, o.top[0] + 25);
  }
  if (o.state != 0 && o.timer % 10 == 0 && !leap_next)
    dust_puff(o.cx[0] + 40 * o.dir - 20, o.top[0] + 20);
  if (o.timer % 120 == 119 && o.state == 0) {
    if (o.hp > 0) o.state = boss_state.boss2_next_pattern;
    o.timer = 0;
  }
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
