// Boss 11: a counter that answers every hit, a ring of chained links, a line
// of path shots and a companion. It never changes its pose.
#include "stage/bosses/bosses.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  // Zeroing last in the first frame means that frame only records the hp. After that, any change
  // of hp from one frame to the next (for example 40 then 38) spawns a counter, but never a change
  // to 0.
  if (t == 0) boss_state.boss11_last_hp = 0;
  int& last = boss_state.boss11_last_hp;
  if (last != 0 && o.hp != 0 && last != o.hp) {
    boss_spawn_effect(107, o.left[0] - 20, o.top[0], {.dir = o.dir});
    boss_sound(11);
  }
  last = o.hp;
  if (t == 120) end_pattern(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) o.vy[0] = -18.0f;
  // The boss rises at -18 for 30 frames, then floats without gravity while the 36 links spread
  // out. Gravity comes back at t = 180, 60 frames before the end.
  if (t == 30) {
    o.vy[0] = 0.0f;
    o.gravity_factor = 0.0f;
    for (int k = 0; k < 36; k++) boss_spawn_effect(106, o.cx[0], o.cy[0], {.param = k});
    boss_sound(11);
  }
  if (t == 180) o.gravity_factor = 1.0f;
  if (t == 240) end_pattern(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  // Path shots come on odd frames below 160, 80 in all. The param flips every 20 frames: 0 for t =
  // 1..19, 1 for t = 21..39, and so on.
  if (t % 2 == 1 && t < 160)
    boss_spawn_effect(105, o.cx[0], o.bottom[0] - 16, {.param = (t / 20) % 2});
  // One sound per 20-frame block, at its first odd frame.
  if (t >= 1 && t <= 141 && t % 20 == 1) boss_sound(11);
  if (t == 240) end_pattern(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    boss_spawn_enemy(107, o.left[0] - 72, o.top[0]);
    boss_sound(16);
  }
  if (t == 10) end_pattern(o);
}

}  // namespace

void update_boss_11() {
  GameObject& o = current_boss();
  if (o.state != 1) face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_flash(o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
