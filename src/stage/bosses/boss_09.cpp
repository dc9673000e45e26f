// Boss 9: trail makers under the player, a jump with swoopers, an updraft,
// and a stream of accelerating shots from the right edge.
#include "platform/timing.h"
#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"

namespace {

// Boss 9 keeps its pose at the end of a pattern.

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 0);
  if (t == 1 || t == 41 || t == 81) {
    boss_spawn_enemy(89, player_obj().cx[0], 672);
    boss_sound(12);
  }
  if (t == 120) end_pattern(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    o.vy[0] = -17.0f;
    set_pose(o, 0);
  }
  if (t == 35 || t == 55 || t == 75 || t == 95 || t == 115) o.vy[0] = -5.0f;
  if (t >= 30 && t <= 100 && t % 10 == 0) {
    boss_spawn_enemy(86, o.cx[0] - 32, o.cy[0] - 16, {.dir = o.dir});
    boss_sound(21);
  }
  if (t == 120) end_pattern(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    set_pose(o, 0);
    boss_spawn_effect(85, 88, 56);
  }
  if (t == 1 || t == 61 || t == 121 || t == 181) boss_sound(12);
  if (t == 240) end_pattern(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t % 20 == 0 && t <= 400) {
    const float band = t % 40 == 0 ? 90.0f : 180.0f;
    const float y = o.cy[0] - band + static_cast<float>(random_int(60));
    boss_spawn_effect(72, static_cast<float>(loop.screen_w + 32), y, {.param = 1});
    boss_sound(11);
  }
  if (t == 480) end_pattern(o);
}

}  // namespace

void update_boss_09() {
  GameObject& o = current_boss();
  if (o.state != 1) face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_pose(o, o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
