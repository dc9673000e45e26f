// Boss 6: four satellites, aimed volleys with a jump, summons in the four
// quarters of the screen, and a last stand with swingers. Its fight runs in
// phases (boss6_phase).
#include <cmath>

#include "platform/timing.h"
#include "stage/bosses/bosses.h"
#include "stage/play_state.h"

namespace {

int choose(const GameObject& o) {
  // A boss with no hit points left starts nothing (as the standard choice).
  if (o.hp <= 0) return 0;
  switch (play.boss6_phase) {
    case 0: return 1;
    case 1:
      if (o.hp < 21) return 4;
      if (o.hp < 51) return o.prev_state == 2 ? 3 : 2;
      return 2;
    case 2: return o.prev_state == 2 ? 3 : 2;
    default: return 0;
  }
}

void pattern_1(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    for (int k = 0; k < 4; k++)
      boss_spawn_enemy(81, o.cx[0], o.cy[0], {.param = k, .start = 256});
    for (int k = 0; k < 4; k++) play.satellite_angle[k] = 90 * k;
  }
  if (t == 60) {
    play.boss6_phase++;
    end_pattern_at_rest(o, 0, true);
  }
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  // The last volley is cut off by the end, whatever is left of it.
  if (t == 300) {
    end_pattern_at_rest(o);
    return;
  }
  const GameObject& p = player_obj();
  for (int a = 0; a < 8 * (p.shot_spread + 1); a++) {
    const int d = t - 2 * a;
    if (d < 0 || d % 50 != 0 || d / 50 > 5) continue;
    const double theta = aim_atan2(p.cy[0] - o.cy[0], p.cx[0] - o.cx[0]);
    boss_spawn_enemy(79, o.cx[0] - 14, o.cy[0] - 14,
                     {.dir = 1 - o.dir,
                      .angle = static_cast<int>(theta * 57.29577791868205),
                      .traces = 0});
    if (a == 0) boss_sound(11);
  }
  if (t == 50) leap(o, -20.0f);
}

// One enemy 80 in the next quarter of the screen: upper left, upper right,
// lower left, lower right.
void summon(int traces) {
  const int q = boss_state.boss6_quadrant;
  const int y = random_int(290) + (q / 2) * 290 + 60;
  const int x = random_int(580) + (q % 2) * 580 + 60;
  boss_spawn_enemy(80, static_cast<float>(x), static_cast<float>(y),
                   {.alpha = 15, .traces = traces});
  boss_state.boss6_quadrant = (q + 1) % 4;
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t % 20 == 19) summon(0);
  if (t == 300) end_pattern_at_rest(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t % 20 == 19) summon(1);
  if (t == 9 || t == 19 || t == 29 || t == 39)
    boss_spawn_enemy(57, static_cast<float>(300 * ((t + 1) / 10) - 201), 200);
  if (t == 100) {
    play.boss6_phase++;
    end_pattern_at_rest(o);
  }
}

}  // namespace

void update_boss_06() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0 && o.prev_state != 2)
    charge_pose(o, o.cx[0] - 30 * o.dir + 15, o.top[0] + 15);
  if (o.state == 2 && o.timer % 10 == 0) dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  if (o.timer % 120 == 119 && o.state == 0) {
    o.state = choose(o);
    o.timer = 0;
    if (o.state == 2) set_pose(o, 2);
  }
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
