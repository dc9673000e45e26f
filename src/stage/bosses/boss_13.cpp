// Boss 13: floats on a sine while it fires shots along it, fans of seven,
// droppers from above and triggers. After each pattern's end its vertical
// step runs once more from the start of the sine.
#include <initializer_list>

#include "platform/timing.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"

namespace {

double sine(int degrees) { return sin_table[deg_index(degrees)]; }

// The vertical speed of pattern `pattern` at time t.
void vertical_step(GameObject& o, int pattern, int t) {
  switch (pattern) {
    case 1: o.vy[0] = static_cast<float>(-4.0 * (sine(18 * t) + 0.7)); break;
    case 2:
      o.vy[0] = t < 30 ? static_cast<float>(-4.0 * (0.7 * boss_state.boss13_rise + sine(18 * t)))
                       : 0.0f;
      break;
    case 3:
    case 4: o.vy[0] = t < 60 ? static_cast<float>(-4.0 * (sine(18 * t) + 2.0)) : 0.0f; break;
    default: break;
  }
}

void finish(GameObject& o, int pattern) {
  end_pattern(o);
  vertical_step(o, pattern, o.timer);
}

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) o.vx[0] = o.cx[0] > loop.screen_w * 0.5f ? 5.0f : -5.0f;
  const int m = t % 30;
  if (m == 15 || m == 17 || m == 19) {
    boss_spawn_effect(111, o.cx[0] - 28 + 40 * o.dir, o.top[0], {.dir = o.dir});
    boss_sound(11);
  }
  vertical_step(o, 1, t);
  if (t == 155) {
    o.vx[0] = 0.0f;
    o.vy[0] = 0.0f;
    finish(o, 1);
  }
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) boss_state.boss13_rise = random_int(3);
  if (t >= 31 && t <= 238 && (t - 31) % 3 == 0) {
    // Searched from slot 1: the fans may take the free reserved slots, but
    // never the player's slot, which is free while the player is dead.
    for (int a : {0, 10, 20, 30, 330, 340, 350})
      boss_spawn_effect(114, o.cx[0] - 2, o.cy[0], {.dir = o.dir, .angle = a, .start = 1});
    boss_sound(11);
  }
  vertical_step(o, 2, t);
  if (t == 240) finish(o, 2);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t >= 96 && t <= 384 && t % 16 == 0) {
    const float x = o.cx[0] > loop.screen_w * 0.5f ? static_cast<float>(loop.screen_w + 264 - 4 * t)
                                                   : static_cast<float>(4 * t - 296);
    boss_spawn_enemy(121, x, -30);
    boss_sound(11);
  }
  vertical_step(o, 3, t);
  if (t == 520) finish(o, 3);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t >= 96 && t <= 240 && t % 12 == 0) {
    boss_spawn_effect(113, o.cx[0] - 6, o.cy[0] - 4, {.dir = o.dir});
    boss_sound(21);
  }
  vertical_step(o, 4, t);
  if (t == 320) finish(o, 4);
}

}  // namespace

void update_boss_13() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_flash(o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
