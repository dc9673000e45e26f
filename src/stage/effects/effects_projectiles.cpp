// Projectiles of enemies and bosses, and the set pieces of the later bosses
// (chains, spokes, bursts, mortars, scatter shots, scripted paths).
#include <cmath>

#include "platform/timing.h"
#include "shell/anim_tables.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "stage/contacts.h"
#include "stage/effects/effects.h"
#include "stage/play_state.h"

namespace {

GameObject& self() { return obj(objects.current_slot); }
const GameObject& boss() { return obj(8); }


const AnimFrame& effect_frame0(int kind) {
  return anim.animation_table[category_effect][kind][0][0];
}

// Moves the box and the centre of `o` by (dx, dy).
void shift(GameObject& o, float dx, float dy) {
  o.left[0] += dx;
  o.right[0] += dx;
  o.cx[0] += dx;
  o.top[0] += dy;
  o.bottom[0] += dy;
  o.cy[0] += dy;
}

// Raises alpha by `step` while below 255; a value past 255 is brought back
// on the next frame.
void fade_in(GameObject& o, int step) {
  if (o.alpha < 255)
    o.alpha += step;
  else if (o.alpha > 255)
    o.alpha = 255;
}

// The mortar entry of a launcher; launchers outside the 16 entries hold none.
bool mortar_entry(int param) { return param >= 0 && param < 16; }

}  // namespace

// Shot in eight directions (param 0..7) or aimed at the player (param 8).
void update_effect_01() {
  GameObject& o = self();
  if (o.timer != 1) return;
  if (o.param == 8) {
    aim_at_player(o, 4);
    return;
  }
  double a = o.param * 0.7853981852531433;
  double s = effect_frame0(1).speed_x;
  o.vx[0] = static_cast<float>(std::cos(a) * s);
  o.vy[0] = static_cast<float>(std::sin(a) * s);
}

// Diagonal fragment of enemy 24: flies along one of the four diagonals and
// removes itself after 90 frames.
void update_effect_22() {
  GameObject& o = self();
  if (o.timer == 0) {
    int d = deg_index(90 * o.param + 45);
    o.vx[0] = static_cast<float>(-cos_table[d] * o.speed_x);
    o.vy[0] = static_cast<float>(sin_table[d] * o.speed_x);
  }
  if (o.timer == 90) damage_object(objects.current_slot, 999, 0);
}

// Horizontal shot of boss 2.
void update_effect_23() {
  GameObject& o = self();
  if (o.timer == 0) o.vx[0] = static_cast<float>((6 - 12 * o.dir) * (o.param + 1));
}

// Variant 0: horizontal shot; variant 1: a burst fragment in a random
// direction (its gravity factor 1.0 marks it as not yet thrown).
void update_effect_24() {
  GameObject& o = self();
  if (o.variant == 0) {
    if (o.vx[0] == 0.0f) o.vx[0] = static_cast<float>((1 - 2 * o.dir) * (1.5 * o.param + 1));
  } else if (o.variant == 1) {
    if (o.gravity_factor == 1.0f) {
      o.gravity_factor = 0.0f;
      int d = deg_index(random_int(359));
      o.vx[0] = static_cast<float>(4 * cos_table[d]);
      o.vy[0] = static_cast<float>(4 * sin_table[d]);
    }
  }
}

// Bursting shell of boss 2.
void update_effect_25() {
  GameObject& o = self();
  if (o.timer == 0) {
    o.vx[0] = static_cast<float>(random_int(45) + 1);
    o.vy[0] = static_cast<float>(random_int(20) - 10);
  }
  if (o.timer == 20) o.vx[0] = o.vy[0] = 0.0f;
  if (o.timer == 120) {
    fx_sound(11);
    for (int i = 0; i < 3; ++i) fx_spawn(o.left[0], o.top[0], 24, 1, 0, 0, 255, 1.0, 0);
    o.hp -= 999;
  }
}

// Timed object.
void update_effect_26() {
  GameObject& o = self();
  if (o.timer == 120 * (o.param + 1)) o.hp -= 999;
}

// Boomerang of enemy 35.
void update_effect_29() {
  GameObject& o = self();
  if (o.timer == 19) o.vx[0] = -o.vx[0];
  if (o.timer == 39) o.hp -= 3999;
  o.vy[0] = static_cast<float>(o.timer >= 10 && o.timer <= 30 ? o.speed_y : -o.speed_y);
}

// Thrown shot of enemy 36: shows its falling pose once it comes down.
void update_effect_30() {
  GameObject& o = self();
  if (o.timer == 1) o.vx[0] = static_cast<float>((1 - 2 * o.dir) * (2 * o.param + 3));
  if (o.vy[0] > 0.0f) o.variant = 1;
}

// Spinning throw of boss 3: travels past the boss over 32 frames and breaks
// into three fragments.
void update_effect_31() {
  GameObject& o = self();
  if (o.timer == 1) {
    o.vx[0] = (boss().cx[0] - o.cx[0] + 32) * 0.03125f;
    o.vy[0] = 0.0f;
  }
  if (o.timer == 32) {
    o.hp -= 999;
    for (int v = 0; v < 3; ++v) fx_spawn(o.left[0], o.top[0], 32, v, 0, 0, 255, 1.0, 0);
  }
  o.angle += 1.0;
}

// Aimed shot of boss 3, drawn along its course.
void update_effect_33() {
  GameObject& o = self();
  if (o.timer == 0) o.angle = pi_single - aim_at_player(o, 10);
}

// Aimed shots of enemies 40 (kind 34) and 46 (kind 44).
void update_effect_34() {
  GameObject& o = self();
  if (o.timer == 1) aim_at_player(o, 10);
}

// Falling drop of enemy 41: ends on touching an enemy of kind 41.
void update_effect_35() {
  GameObject& o = self();
  int l = static_cast<int>(o.left[0]), t = static_cast<int>(o.top[0]);
  int r = static_cast<int>(o.right[0]), b = static_cast<int>(o.bottom[0]);
  for (int s = 8; s < object_count; ++s) {
    const GameObject& e = obj(s);
    if (e.category != category_enemy || e.kind != 41) continue;
    if (l < static_cast<int>(e.right[0]) && t < static_cast<int>(e.bottom[0]) &&
        r > static_cast<int>(e.left[0]) && b > static_cast<int>(e.top[0]))
      o.hp -= 999;
  }
}

// Bubble source of enemy 43: ten bubbles after 30 frames.
void update_effect_36() {
  GameObject& o = self();
  if (o.timer != 30) return;
  for (int i = 0; i < 10; ++i) fx_spawn(o.left[0], o.top[0], 37, 0, 0, 0, 255, 1.0, 0);
  o.hp = 0;
}

// Rising bubble.
void update_effect_37() {
  GameObject& o = self();
  if (o.timer == 0) {
    o.vx[0] = static_cast<float>(random_int(80) * 0.1 - 4);
    o.vy[0] = static_cast<float>(-random_int(10) * 0.1);
  }
  float lift = static_cast<float>(fixed.gravity * 0.9);
  o.vy[0] -= lift;
}

// Delayed shot of boss 4: sets off after 50 frames in the direction of its
// variant.
void update_effect_39() {
  GameObject& o = self();
  if (o.timer != 50) return;
  switch (o.variant) {
    case 0: o.vx[0] = 10.0f; break;
    case 1:
      o.vx[0] = 7.0f;
      o.vy[0] = 7.0f;
      break;
    case 2: o.vy[0] = 10.0f; break;
    case 3:
      o.vx[0] = -7.0f;
      o.vy[0] = 7.0f;
      break;
    case 4: o.vx[0] = -10.0f; break;
    default: break;
  }
}

// Hopper of boss 4: one object at a time, turning into a resting hopper and
// back.
void update_effect_41() {
  GameObject& o = self();
  if (o.timer % 30 == 0) o.vy[0] = random_int(1) == 0 ? -5.0f : 5.0f;
  if (o.timer % 30 == 8) {
    fx_spawn(o.left[0], o.top[0] + 2, 40, 0, 0, 0, 255, 1.0, 0);
    o.hp -= 999;
  }
}

void update_effect_40() {
  GameObject& o = self();
  if (o.timer != 40) return;
  fx_spawn(o.left[0], o.top[0] - 2, 41, 0, 0, 0, 255, 1.0, 0);
  o.hp -= 999;
}

// Rising dropper of boss 4: rises for 60 frames, then drops shots until
// frame 240 or the boss's end.
void update_effect_42() {
  GameObject& o = self();
  if (o.timer == 0) {
    o.vx[0] = static_cast<float>(o.param / 3 + 6 * (o.param % 3) + 1);
  } else if (o.timer % 4 == 1 && o.timer > 60) {
    float x = static_cast<float>(o.cx[0] + random_int(300) * 0.1 - 15);
    fx_spawn(x, o.top[0] + 24, 43, 0, 0, 0, 255, 1.0, 0);
  }
  if (o.timer < 60) o.vy[0] -= 0.2f;
  if (o.timer == 60) o.vx[0] = o.vy[0] = 0.0f;
  if (o.timer == 240 || boss().hp <= 0) o.hp = 0;
}

// Turned shot, a death effect: its spawn speed turned by 45 x param degrees.
void update_effect_67() {
  GameObject& o = self();
  if (o.timer != 0) return;
  int d = deg_index(45 * o.param);
  o.vy[0] = static_cast<float>(-(o.vx[0] * sin_table[d]));
  o.vx[0] = static_cast<float>(o.vx[0] * cos_table[d]);
}

// Cluster shot: variants 0 and 1 split into three after 90 frames, aimed at
// the player and 30 degrees to either side.
void update_effect_71() {
  GameObject& o = self();
  if (o.timer != 90 || o.variant >= 2) return;
  o.hp = 0;
  int a = static_cast<int>(angle_to_player(o) / pi_single * 180);
  float x = o.cx[0] - 10, y = o.top[0];
  fx_spawn(x, y, 71, o.variant + 1, 0, 0, 255, 1.0, 180 - a);
  fx_spawn(x, y, 71, o.variant + 1, 0, 0, 255, 1.0, 210 - a);
  fx_spawn(x, y, 71, o.variant + 1, 0, 0, 255, 1.0, 150 - a);
}

// Accelerating shot (param 1).
void update_effect_72() {
  GameObject& o = self();
  if (o.param != 1) return;
  if (o.timer == 0) o.vx[0] = 0.0f;
  o.vx[0] += 0.04f;
}

// Sliding shot: reaches the player's x in 35 frames.
void update_effect_75() {
  GameObject& o = self();
  if (o.param == 0 && o.vx[0] == 0.0f) o.vx[0] = (o.cx[0] - player_obj().cx[0]) / 35;
}

// Triple launcher of enemy 83.
void update_effect_82() {
  GameObject& o = self();
  if (o.timer != 30) return;
  double a = angle_to_player(o) / pi_single * 180;
  fx_spawn(o.cx[0], o.cy[0], 71, 3, 1, 0, 255, 1.0, static_cast<int>(a));
  fx_spawn(o.cx[0], o.cy[0], 71, 3, 1, 0, 255, 1.0, static_cast<int>(a + 15));
  fx_spawn(o.cx[0], o.cy[0], 71, 3, 1, 0, 255, 1.0, static_cast<int>(a - 15));
  o.hp = 0;
}

// Fan shot of enemy 85: its spawn speed turned by 20 - 10 x param degrees.
void update_effect_83() {
  GameObject& o = self();
  if (o.vy[0] != 0.0f) return;
  int d = deg_index(20 - 10 * o.param);
  o.vy[0] = static_cast<float>(o.vx[0] * sin_table[d]);
  o.vx[0] = static_cast<float>(o.vx[0] * cos_table[d]);
}

// Three-phase dropper of enemy 94: waits, winds up, then falls.
void update_effect_86() {
  GameObject& o = self();
  if (o.timer == 60 && o.variant == 0) {
    o.variant = 1;
    o.anim_tick = o.anim_frame = 0;
    o.timer = 0;
  }
  if (o.timer == 17 && o.variant == 1) {
    o.variant = 2;
    o.gravity_factor = 1.0f;
    o.anim_tick = o.anim_frame = 0;
    o.timer = 0;
  }
}

// Sweeping spokes of boss 10: members on two spokes 200 pixels apart, turning
// one degree a frame about their pivots.
void update_effect_88() {
  GameObject& o = self();
  int q = deg_index(3480 - o.timer);
  double px = loop.screen_w - 64;
  double py = o.param < 12 ? loop.screen_h - 128 : loop.screen_h - 512;
  int r = 200 * ((o.param < 12 ? o.param : o.param % 12) + 1);
  const AnimFrame& f = effect_frame0(88);
  o.left[0] = static_cast<float>(px + r * cos_table[q]);
  o.top[0] = static_cast<float>(py + r * sin_table[q]);
  o.right[0] = o.left[0] + static_cast<float>(f.width);
  o.bottom[0] = o.top[0] + static_cast<float>(f.height);
  o.cx[0] = (o.left[0] + o.right[0]) * 0.5f;
  o.cy[0] = (o.top[0] + o.bottom[0]) * 0.5f;
  fade_in(o, 25);
  if (o.timer > 180) o.hp = 0;
}

// Aimed jumper of boss 10: its spawn speed turned toward the player; params 1
// and 2 also jump four frames back or ahead along that course.
void update_effect_89() {
  GameObject& o = self();
  if (o.timer != 0) return;
  double a = angle_to_player(o);
  float v = o.vx[0];
  o.vy[0] = static_cast<float>(std::sin(a) * v);
  o.vx[0] = static_cast<float>(-std::cos(a) * v);
  if (o.param == 1) shift(o, 4 * o.vx[0], -4 * o.vy[0]);
  if (o.param == 2) shift(o, -4 * o.vx[0], 4 * o.vy[0]);
  o.angle = pi_single - a;
}

// Fading burst of boss 10: halts, fades in and bursts into six shards, which
// turn toward the player after 20 frames.
void update_effect_90() {
  GameObject& o = self();
  if (o.timer == 0 && o.param == 0) o.vx[0] = o.vy[0] = 0.0f;
  fade_in(o, 10);
  if (o.timer == 90 && o.param == 0) {
    for (int i = 0; i < 6; ++i) fx_spawn(o.cx[0], o.cy[0], 90, 0, 0, 1, 255, 1.0, 60 * i);
    fx_sound(11);
    o.hp = 0;
  }
  if (o.timer == 20 && o.param == 1) {
    float a = static_cast<float>(angle_to_player(o));
    float s = std::fabs(o.vx[0]) / 4;
    float c = static_cast<float>(std::cos(a));
    float sn = static_cast<float>(std::sin(a));
    o.vx[0] = -c * s;
    o.vy[0] = sn * s;
    o.angle = pi_single - a;
  }
}

// Attached shot of enemy 101: ends after 90 frames or with its owner.
void update_effect_104() {
  GameObject& o = self();
  if (o.timer >= 90 || !fx_valid_slot(o.param) || obj(o.param).hp <= 0) o.hp = 0;
}

// Scripted path of boss 11: at fixed frames the velocity turns.
void update_effect_105() {
  GameObject& o = self();
  struct Step {
    int timer;
    char action;
  };
  static constexpr Step path0[] = {{30, 'A'},  {39, 'D'},  {50, 'C'},  {59, 'E'},
                                   {101, 'A'}, {149, 'E'}, {244, 'A'}, {281, 'X'}};
  static constexpr Step path1[] = {{0, 'B'},   {12, 'C'},  {60, 'D'},  {155, 'C'}, {203, 'D'},
                                   {245, 'C'}, {253, 'E'}, {264, 'A'}, {272, 'D'}, {310, 'X'}};
  const Step* steps = nullptr;
  int count = 0;
  if (o.param == 0) {
    steps = path0;
    count = 8;
  } else if (o.param == 1) {
    steps = path1;
    count = 10;
  }
  for (int i = 0; i < count; ++i) {
    if (steps[i].timer != o.timer) continue;
    float& vx = o.vx[0];
    float& vy = o.vy[0];
    switch (steps[i].action) {
      case 'A':
        vy = -vx;
        vx = 0.0f;
        break;
      case 'B': vx = -vx; break;
      case 'C':
        vy = vx;
        vx = 0.0f;
        break;
      case 'D':
        vx = -vy;
        vy = 0.0f;
        break;
      case 'E':
        vx = vy;
        vy = 0.0f;
        break;
      default: o.hp = 0; break;
    }
  }
}

// Chains of boss 11: 36 links in three chains of twelve leave one frame apart
// along one shared aim (the side chains 20 degrees off), stop after 360
// frames and end at 411.
void update_effect_106() {
  GameObject& o = self();
  static constexpr int chain_offset[3] = {0, 20, 340};
  int q = o.param / 12, r = o.param % 12;
  if (o.timer == r) {
    if (effects.volley_aim == 0.0f) {
      effects.volley_aim = static_cast<float>(angle_to_player(o));
      effects.volley_aim_degrees = static_cast<int>(effects.volley_aim * 180 / pi_single);
    }
    int d = deg_index(effects.volley_aim_degrees + (q >= 0 && q < 3 ? chain_offset[q] : 0));
    o.vx[0] = static_cast<float>(-12 * cos_table[d]);
    o.vy[0] = static_cast<float>(12 * sin_table[d]);
  } else if (o.timer == r + 360) {
    o.vx[0] = o.vy[0] = 0.0f;
  } else if (o.timer == 411) {
    o.hp = 0;
    effects.volley_aim = 0.0f;
  }
}

// Sprayed shot of enemy 113.
void update_effect_109() {
  GameObject& o = self();
  if (o.timer != 0) return;
  if (o.param == 0) {
    o.vy[0] = -8.0f;
    o.vx[0] = static_cast<float>((random_int(30) - 10) * 0.2);
  } else {
    o.vx[0] = 0.0f;
    o.vy[0] = 4.0f;
  }
}

// Beam segment of enemy 117: sets off after its delay and ends once stopped.
void update_effect_110() {
  GameObject& o = self();
  int start = 4 * o.param + 1;
  if (o.timer == start)
    o.vx[0] = 30.0f;
  else if (o.timer > start && o.vx[0] == 0.0f)
    o.hp = 0;
}

// Trigger of boss 13: fires two shots once the player is above it.
void update_effect_113() {
  GameObject& o = self();
  if (!(player_obj().cy[0] < o.cy[0] + 4)) return;
  o.hp = 0;
  fx_spawn(o.cx[0] - 38, o.cy[0] - 8, 112, 0, 0, 0, 255, 1.0, 0);
  fx_spawn(o.cx[0] - 38, o.cy[0] - 8, 112, 0, 1, 0, 255, 1.0, 0);
  fx_sound(11);
}

// Fast horizontal shot of boss 12: five times the player's walking speed.
void update_effect_115() {
  GameObject& o = self();
  if (o.vx[0] == 0.0f) o.vx[0] = static_cast<float>((1 - 2 * o.dir) * 5 * player_obj().speed_x);
}

// Five-way shot of boss 12, carried along by the boss's own speed.
void update_effect_116() {
  GameObject& o = self();
  static constexpr int fan[5] = {0, 52, 144, 216, 308};
  if (o.vx[0] != 0.0f || o.param < 0 || o.param > 4) return;
  int d = fan[o.param];
  o.vx[0] = static_cast<float>((1 - 2 * o.dir) * 12 * cos_table[d] + boss().vx[0]);
  o.vy[0] = static_cast<float>(12 * sin_table[d]);
}

// Angled shot of boss 14: speed 3 x param + 3 along its spawn angle.
void update_effect_117() {
  GameObject& o = self();
  if (o.timer != 0) return;
  double s = 3 * o.param + 3;
  o.vx[0] = static_cast<float>(std::cos(o.angle) * s);
  o.vy[0] = static_cast<float>(std::sin(o.angle) * s);
}

// Mortar of boss 14. A launcher (variant 0) marks the player's x at frame 90
// and fires a shell at it on every even frame until 330; a shell (variant 1)
// reaches the marked x 60 frames after its launch.
void update_effect_118() {
  GameObject& o = self();
  if (o.variant == 0) {
    bool entry = mortar_entry(o.param);
    if (o.timer == 90 && entry)
      play.mortar_target_x[o.param] = static_cast<int>(player_obj().cx[0]);
    if (o.timer == 330) {
      o.hp = 0;
      if (entry) play.mortar_target_x[o.param] = 0;
      return;
    }
    if (o.timer % 2 == 0 && o.timer > 90)
      fx_spawn(o.cx[0] - 28, o.cy[0], 118, 1, 0, entry ? play.mortar_target_x[o.param] : 0, 255,
               1.0, 0);
    if (o.timer == 90) fx_sound(11);
  } else if (o.variant == 1) {
    if (o.vx[0] == 0.0f) {
      o.vy[0] = -30.0f;
      o.vx[0] = (o.cx[0] - static_cast<float>(o.param)) / 60;
    } else if (o.timer == 63) {
      o.hp = 0;
    }
    o.vy[0] = static_cast<float>(o.vy[0] + 0.95);
  }
}

// Scatter and fall of boss 10: flies off up and away, slows, stops after a
// delay set by aux, then drifts sideways and falls.
void update_effect_119() {
  GameObject& o = self();
  if (o.param == 0) {
    if (o.vx[0] == 0.0f) {
      int d = deg_index(random_int(120) + 270);
      o.vx[0] = static_cast<float>(10 * cos_table[d]);
      o.vy[0] = static_cast<float>(10 * sin_table[d]);
    }
    o.vx[0] = static_cast<float>(o.vx[0] * 0.999);
    o.vy[0] = static_cast<float>(o.vy[0] * 0.999);
    if (o.timer >= 140 - 3 * o.aux) {
      o.vx[0] = o.vy[0] = 0.0f;
      o.timer = 0;
      o.param = 1;
    }
  } else {
    if (o.vx[0] == 0.0f) o.vx[0] = static_cast<float>(6 * o.variant - 3);
    o.vy[0] = static_cast<float>(o.vy[0] + 0.1);
  }
}
