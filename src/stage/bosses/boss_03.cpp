// Boss 3: a row of droppers, a spread of dashers, a spinning throw and a
// chain of teleports between the high corners and the floor.
#include "shell/anim_tables.h"
#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  // Droppers come every second frame from t = 0 to 50, so 26 of them in a row at y 200, with x =
  // 20 * t + 110: 110 at t = 0, 150 at t = 2, up to 1110 at t = 50.
  if (t % 2 == 0 && t <= 50) {
    boss_spawn_enemy(29, static_cast<float>(20 * t + 110), 200);
    boss_sound(11);
  }
  // The spawn check runs first, so the dropper of t = 50 still appears in the frame that ends the
  // pattern.
  if (t == 50) end_pattern_at_rest(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  // Nine dashers, at t = 0, 12, ..., 96. The param is t / 10 in integer division, which gives 0,
  // 1, 2, 3, 4, 6, 7, 8, 9.
  if (t % 12 == 0 && t <= 96) {
    boss_sound(21);
    boss_spawn_enemy(38, o.left[0], o.top[0], {.dir = o.dir, .param = t / 10});
  }
  // The pattern ends one frame after the last dasher.
  if (t == 97) end_pattern_at_rest(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  if (t == 2) {
    boss_sound(11);
    boss_spawn_effect(31, o.left[0], o.top[0], {.dir = o.dir});
  }
  // A shortened idle phase follows: the next choice without a flash.
  if (t == 30) end_pattern_at_rest(o, 100);
}

// The three places a teleport can land on: the two high corners, or the floor below the boss's
// current x.
enum Move { high_left, high_right, low };

struct Jump {
  int t;
  Move move;
};

// The teleport times, sorted and all different, so each frame matches at most one entry. The moves
// repeat high left, floor, high right, floor, and the gap between jumps shrinks from 72 frames to
// 51, 27 and then 20.
constexpr Jump jumps[16] = {{72, high_left},   {144, low},       {216, high_right}, {267, low},
                            {318, high_left},  {369, low},       {420, high_right}, {447, low},
                            {474, high_left},  {501, low},       {528, high_right}, {548, low},
                            {568, high_left},  {588, low},       {608, high_right}, {628, low}};

// The box size comes from frame 0 of the boss's current variant. A floor move changes only top and
// bottom, so x is kept. A corner move also sets the left edge, and the right edge is derived from
// it.
void teleport(GameObject& o, Move move) {
  const AnimFrame& f = anim.animation_table[category_boss][o.kind][o.variant][0];
  const float w = static_cast<float>(f.width);
  const float h = static_cast<float>(f.height);
  if (move == low) {
    o.top[0] = 612.0f;
    o.bottom[0] = o.top[0] + h;
    return;
  }
  o.left[0] = move == high_left ? 240.0f : static_cast<float>(loop.screen_w - 240);
  o.top[0] = 200.0f;
  o.right[0] = o.left[0] + w;
  o.bottom[0] = o.top[0] + h;
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 0) {
    // With gravity off, the boss stays at a high corner between jumps instead of falling to the
    // floor.
    o.gravity_factor = 0.0f;
    set_pose(o, 3);
    boss_sound(11);
    boss_spawn_effect(33, o.left[0], o.top[0], {.variant = 2 * o.dir});
  }
  for (const Jump& j : jumps) {
    if (j.t != t) continue;
    teleport(o, j.move);
    // The pose is set again only for the first five jumps, up to t = 318.
    if (t <= 318) set_pose(o, 3);
    boss_sound(11);
    boss_spawn_effect(33, o.left[0], o.top[0]);
  }
  // t = 629 is the frame after the last jump, which is a floor move, so gravity comes back while
  // the boss is already low.
  if (t == 629) {
    o.gravity_factor = 1.0f;
    end_pattern_at_rest(o);
  }
}

}  // namespace

void update_boss_03() {
  GameObject& o = current_boss();
  face_player(o);
  if (o.timer % 120 == 59 && o.variant == 0)
    charge_pose(o, o.cx[0] - 20 * o.dir + 10, o.top[0] + 35);
  if (o.state != 0 && o.timer % 10 == 0 && o.state != 4)
    dust_puff(o.cx[0] + 30 * o.dir - 15, o.top[0] + 15);
  // Pose 2 at every choice, also one that starts nothing, but not for the
  // pattern 4 attack.
  if (standard_choice(o) && o.state != 4) set_pose(o, 2);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
