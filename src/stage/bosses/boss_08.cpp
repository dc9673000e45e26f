// Boss 8: a fan of cluster shots, rotating pairs with a spiral, a slow fader,
// and a leap that releases homing swarmers.
#include <cmath>
#include <initializer_list>

#include "stage/bosses/bosses.h"
#include "stage/play_state.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    const GameObject& p = player_obj();
    // The aim angle toward the player, turned from radians into whole degrees.
    const int th = static_cast<int>(aim_atan2(p.cy[0] - o.cy[0], p.cx[0] - o.cx[0]) /
                                    pi_single * 180.0);
    // Seven shots: 180 and pairs 30, 60 and 90 degrees either side of it, each with the aim angle
    // subtracted. If the player is dead level to the right (th = 0), the fan spans 90..270.
    for (int a : {180, 210, 150, 240, 120, 270, 90})
      boss_spawn_effect(71, o.cx[0] - 10, o.top[0], {.angle = a - th});
  }
  // The sound plays at t = 90 and 180 as well, though shots are spawned only at t = 0.
  if (t == 0 || t == 90 || t == 180) boss_sound(11);
  if (t == 300) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 3);
  if (t % 6 == 0 && t < 145) {
    const int s = boss_state.boss8_pair_step;
    // Each pair is two shots pointing opposite ways. The step wraps at 6, so the pairs turn
    // through 0..150 and 180..330 degrees in 30-degree steps, 25 pairs for t = 0..144.
    for (int a : {30 * s, 30 * s + 180})
      boss_spawn_effect(72, o.cx[0] - 24, o.cy[0] - 24, {.dir = o.dir, .alpha = 192, .angle = a});
    boss_state.boss8_pair_step = (s + 1) % 6;
  }
  // The spiral fires every 5 frames through t = 300, 61 shots in all. Each one turns a further -16
  // degrees, so step 10 is at -160.
  if (t % 5 == 0 && t <= 300) {
    boss_spawn_effect(73, o.cx[0] - 2, o.cy[0] - 2,
                      {.dir = o.dir, .angle = -16 * boss_state.boss8_spiral_step});
    boss_state.boss8_spiral_step++;
    boss_sound(11);
  }
  // Both counters live in boss_state and keep counting across frames, so they are zeroed here for
  // the next run of the pattern to start at angle 0.
  if (t == 300) {
    end_pattern_at_rest(o);
    boss_state.boss8_pair_step = 0;
    boss_state.boss8_spiral_step = 0;
  }
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    set_pose(o, 3);
    boss_spawn_enemy(78, o.cx[0] - 24, o.cy[0] - 24, {.dir = o.dir, .alpha = 192, .angle = -20});
    boss_sound(11);
  }
  if (t == 40) end_pattern_at_rest(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    leap(o, -17.0f);
    set_pose(o, 3);
  }
  if (t == 35) charge_flash(o.cx[0], o.top[0] + 25);
  // From frame 36 on, vy is held at 0, so the boss hangs at the height the leap reached.
  if (t >= 36) o.vy[0] = 0.0f;
  // Nine swarmers, at t = 65, 70, ..., 105.
  if (t >= 65 && t <= 105 && t % 5 == 0) {
    boss_sound(11);
    boss_spawn_enemy(73, o.cx[0] - 30, o.cy[0] - 30, {.param = 1});
    boss_sound(21);
  }
  if (t == 180) dust_puff(o.cx[0] + 40 * o.dir - 20, o.top[0] + 20);
  if (t == 230) end_pattern_at_rest(o);
}

}  // namespace

void update_boss_08() {
  GameObject& o = current_boss();
  // The boss does not turn during pattern 1, so it keeps facing the way it faced when the fan was
  // aimed.
  if (o.state != 1) face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0) charge_pose(o, o.cx[0] - 50 * o.dir + 25, o.top[0]);
  if (o.state != 0 && o.timer % 10 == 0 && play.boss7_fade_timer == 0)
    dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  // Pose 2 at every choice, also one that starts nothing, but not for the
  // pattern 4 attack.
  if (standard_choice(o) && o.state != 4) set_pose(o, 2);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
