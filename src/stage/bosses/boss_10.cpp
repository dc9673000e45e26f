// Boss 10: scatter shots from a hover, aimed jumpers with rings of cluster
// shots, fading bursts at fixed points, and sweeping spokes.
#include "platform/timing.h"
#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) o.vy[0] = -20.0f;
  // After the launch at -20, vy is zeroed from frame 13 through 199, so the boss hovers; it is
  // released again at the end in frame 200.
  if (t >= 13 && t <= 199) o.vy[0] = 0.0f;
  if (t >= 33 && t <= 159 && t % 3 == 0) {
    const int v = random_int(1);
    // Shots come every 3 frames for t = 33..159, 43 in all. aux = (t - 31) / 3 numbers them 0..42:
    // t = 33 gives 0, t = 36 gives 1, t = 159 gives 42.
    boss_spawn_effect(119, o.cx[0] - 16, o.cy[0] - 16, {.variant = v, .aux = (t - 31) / 3});
    boss_sound(21);
  }
  if (t == 200) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  // Each group of three jumpers follows a ring by 14 frames (rings at 1, 41 and 81).
  if (t == 15 || t == 55 || t == 95) {
    boss_spawn_effect(89, o.cx[0], o.cy[0], {.variant = 0, .param = 0});
    boss_spawn_effect(89, o.cx[0], o.cy[0], {.variant = 1, .param = 1});
    boss_spawn_effect(89, o.cx[0], o.cy[0], {.variant = 1, .param = 2});
  }
  if (t == 1 || t == 41 || t == 81) {
    // Twelve cluster shots 30 degrees apart make one full circle.
    for (int k = 0; k < 12; k++)
      boss_spawn_effect(71, o.cx[0], o.cy[0], {.variant = 3, .angle = 30 * k});
    boss_sound(11);
  }
  if (t == 120) end_pattern_at_rest(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  // t = 0, 40, ..., 280 gives k = 0..7, one burst per point: first the four points 240 from an
  // edge, then the four 480 from an edge. The points follow screen_w because they are built on
  // each call.
  if (t % 40 == 0 && t <= 280) {
    const float w = static_cast<float>(loop.screen_w);
    const float points[8][2] = {{240, 180}, {w - 240, 180}, {240, 360}, {w - 240, 360},
                                {480, 180}, {w - 480, 180}, {480, 360}, {w - 480, 360}};
    const int k = t / 40;
    boss_spawn_effect(90, points[k][0], points[k][1], {.alpha = 0});
  }
  // The pattern runs on 360 frames after the last burst.
  if (t == 640) end_pattern_at_rest(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0 || t == 40 || t == 80) {
    // The spokes are spawned at (0, 0). Params 0..11 come as variant 0 at t = 0, 40 and 80, and
    // params 12..23 as variant 1 in the frames 20 later.
    for (int k = 0; k < 12; k++) boss_spawn_effect(88, 0, 0, {.variant = 0, .param = k, .alpha = 0});
    boss_sound(11);
  }
  if (t == 20 || t == 60 || t == 100) {
    for (int k = 12; k < 24; k++)
      boss_spawn_effect(88, 0, 0, {.variant = 1, .param = k, .alpha = 0});
    boss_sound(11);
  }
  if (t == 120) end_pattern_at_rest(o);
}

}  // namespace

void update_boss_10() {
  GameObject& o = current_boss();
  if (o.state != 1) face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_pose(o, o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
