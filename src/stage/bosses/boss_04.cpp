// Boss 4: delayed shots closing round the player, hoppers, risers and a
// summoned helper.
#include "platform/timing.h"
#include "stage/bosses/bosses.h"

namespace {

// The five points round the player's box, from the right over the top to the
// left.
constexpr float ring_dx[5] = {200, 135, 0, -135, -200};
constexpr float ring_dy[5] = {0, -135, -200, -135, 0};

void pattern_1(GameObject& o) {
  const int t = o.timer;
  const int phase = t % 70;
  const GameObject& p = player_obj();
  // Within each 70-frame cycle, phases 1, 6, 11, 16 and 21 give v = 0..4 and walk the five points.
  // Cycles start at t = 0, 70, 140 and 210, so four rings fit before t = 240. Nothing spawns while
  // the player's hp is 0.
  if (phase >= 1 && phase <= 21 && (phase - 1) % 5 == 0 && p.hp != 0) {
    const int v = (phase - 1) / 5;
    // The offsets are added to the player's left and top edges, not to its centre.
    boss_spawn_effect(39, p.left[0] + ring_dx[v], p.top[0] + ring_dy[v], {.variant = v});
    boss_sound(11);
  }
  if (t == 240) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  // Hoppers come at t = 0, 40, 80 and 120, so the last one comes in the ending frame.
  if (t % 40 == 0 && t <= 120) {
    boss_spawn_effect(41, o.left[0] - 32, o.top[0]);
    boss_sound(11);
  }
  if (t == 120) end_pattern_at_rest(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    const int r = random_int(2);
    // Each r picks its own block of three params, for example r = 1 gives 3, 4 and 5.
    for (int k = 0; k < 3; k++) boss_spawn_effect(42, o.left[0], o.top[0], {.param = 3 * r + k});
    boss_sound(21);
  }
  if (t == 5) end_pattern_at_rest(o);
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    boss_spawn_enemy(46, o.left[0], o.top[0]);
    boss_sound(21);
  }
  if (t == 1) end_pattern_at_rest(o);
}

}  // namespace

void update_boss_04() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0)
    charge_pose(o, o.cx[0] + 30 * o.dir - 15, o.top[0] + 5);
  if (o.state != 0 && o.timer % 10 == 0) dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  if (standard_choice(o)) {
    // Unlike bosses 1, 3, 7 and 8, pose 2 is set only when the choice actually started a pattern.
    if (o.state != 0) set_pose(o, 2);
  }
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
