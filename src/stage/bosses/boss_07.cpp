// Boss 7: a dash past the player, a march of flashes, objects thrown in from
// the screen edge, and a fade that leaves it nearly invisible.
#include <cmath>

#include "platform/timing.h"
#include "stage/bosses/bosses.h"
#include "stage/play_state.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    const int d = static_cast<int>(std::fabs(player_obj().cx[0] - o.cx[0]));
    o.vx[0] = static_cast<float>(12 - 24 * o.dir);
    boss_state.boss7_dash_left = d - 12;
  } else {
    boss_state.boss7_dash_left -= 12;
  }
  // The dash stops once the boss is more than 40 pixels past where the
  // player stood; the stop restarts the timer for the pause after it.
  if (boss_state.boss7_dash_left < -40 && o.variant != 3) {
    o.vx[0] = 0.0f;
    boss_spawn_effect(62, o.cx[0] - 65 + 60 * o.dir, o.cy[0] - 35, {.dir = o.dir, .alpha = 128});
    o.timer = 0;
    boss_sound(18);
    set_pose(o, 3);
  }
  if (o.variant == 3 && o.timer > 30) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 3);
  if (t % 5 == 0 && t <= 40) {
    boss_spawn_effect(63, o.cx[0] + 20 * (2 * o.dir - 1) * t, o.cy[0]);
    boss_sound(11);
  }
  if (t == 40) end_pattern_at_rest(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) set_pose(o, 3);
  if (t % 4 == 0 && t <= 160) {
    const float x = static_cast<float>(1304 * o.dir - 24);
    const int y = random_int(200) + 400;
    boss_spawn_effect(64, x, static_cast<float>(y), {.dir = o.dir, .alpha = 128});
    boss_sound(21);
  }
  // The flash comes at once and the next choice 61 frames later.
  if (t == 160) end_pattern_at_rest(o, 58);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    play.boss7_fade_timer = 600;
    o.alpha = 15;
    boss_sound(6);
  }
  if (t == 1) end_pattern_at_rest(o);
}

}  // namespace

void update_boss_07() {
  GameObject& o = current_boss();
  if (o.state != 1) face_player(o);
  if (play.boss7_fade_timer != 0) {
    play.boss7_fade_timer--;
    if (play.boss7_fade_timer == 0) o.alpha = 255;
  }
  if (o.timer % 120 == 59 && o.variant == 0) charge_pose(o, o.cx[0] - 50 * o.dir + 25, o.top[0]);
  if (o.state >= 2 && o.state <= 4 && o.timer % 10 == 0 && play.boss7_fade_timer == 0)
    dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  // Pose 2 at every choice, also one that starts nothing, but not for the
  // pattern 4 attack.
  if (standard_choice(o) && o.state != 4) set_pose(o, 2);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
