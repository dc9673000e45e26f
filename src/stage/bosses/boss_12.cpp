// Boss 12: pairs of fast shots for longer the more the player hovers,
// flyers, a glide across the room under five-way volleys, and orbiters.
#include <initializer_list>

#include "shell/main_loop.h"
#include "stage/bosses/bosses.h"
#include "stage/player.h"

namespace {

void pattern_1(GameObject& o) {
  const int t = o.timer;
  const int h = player.hover_level;
  // Pairs come every 3 frames, at t = 2, 5, ..., below 38 + 19 * h. With h = 0 that is 12 pairs
  // and the end at t = 79; with h = 1 it is 19 pairs and the end at t = 117.
  if (t % 3 == 2 && t < 38 + 19 * h) {
    boss_spawn_effect(115, o.cx[0] - 14, o.top[0] + 24, {.dir = o.dir});
    boss_spawn_effect(115, o.cx[0] - 14, o.top[0] + 4, {.dir = o.dir});
    boss_sound(11);
  }
  if (t == 79 + 38 * h) end_pattern(o);
}

void pattern_2(GameObject& o) {
  const int t = o.timer;
  // Six flyers, at t = 39, 79, ..., 239.
  if (t >= 39 && t <= 239 && (t - 39) % 40 == 0) {
    boss_spawn_enemy(127, o.cx[0] - 14, o.cy[0] - 14, {.variant = 1, .dir = o.dir, .param = 0});
    boss_sound(21);
  }
  if (t == 119 || t == 239) boss_spawn_effect(1, o.cx[0] - 4, o.cy[0] - 4, {.param = 8});
  if (t == 420) end_pattern(o);
}

void pattern_3(GameObject& o) {
  const int t = o.timer;
  // The end is checked first, so the final frame stops the glide and restores gravity before any
  // volley could be fired in it.
  if (t == 620) {
    o.vx[0] = 0.0f;
    o.gravity_factor = 1.0f;
    end_pattern(o);
    return;
  }
  // With gravity off, the boss rises at 6 per frame until frame 20 turns the climb into the glide.
  if (t == 0) {
    o.gravity_factor = 0.0f;
    o.vy[0] = -6.0f;
  }
  if (t == 20) {
    // Toward the other half of the room.
    o.vx[0] = o.cx[0] > loop.screen_w * 0.5f ? 4.0f : -4.0f;
    o.vy[0] = 0.0f;
  }
  // A five-way volley comes every 3 frames from t = 21 until the end at 620, 200 volleys in all.
  if (t > 20 && t % 3 == 0) {
    for (int k = 0; k < 5; k++)
      boss_spawn_effect(116, o.cx[0] - 6, o.cy[0] - 6, {.dir = o.dir, .param = k});
    boss_sound(11);
  }
}

void pattern_4(GameObject& o) {
  const int t = o.timer;
  if (t == 1) {
    // Four orbiters in the same frame, with params 1 to 4 spawned in the order 1, 3, 2, 4.
    for (int k : {1, 3, 2, 4})
      boss_spawn_enemy(127, o.cx[0] - 54, o.cy[0] - 14, {.variant = 1, .param = k});
    boss_sound(16);
  }
  if (t == 20) end_pattern(o);
}

}  // namespace

void update_boss_12() {
  GameObject& o = current_boss();
  // Facing is frozen during the glide, so the dir given to its volleys stays the same all the way
  // across.
  if (o.state != 3) face_player(o);
  if (o.timer % 120 == 59 && o.state == 0) charge_flash(o.cx[0], o.top[0] + 10);
  standard_choice(o);
  run_pattern(o, {pattern_1, pattern_2, pattern_3, pattern_4});
}
