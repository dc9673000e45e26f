// The plain enemies: walkers, jumpers, fliers and the enemies that react,
// fade or hang on to a boss.
#include <cmath>

#include "platform/sound.h"
#include "platform/timing.h"
#include "shell/loading.h"
#include "shell/sound_catalogue.h"
#include "stage/enemies/enemies.h"
#include "stage/physics.h"

using namespace enemy;

namespace {

GameObject& P() { return player_obj(); }
// The distance is horizontal only; height is ignored.
float dx_to_player(const GameObject& o) { return std::fabs(o.cx[0] - P().cx[0]); }

void spring(float player_vy) {
  GameObject& o = self_obj();
  // Any alpha above 250 (the spawn default) drops to 60 on the first run and then stays.
  if (o.alpha > 250) o.alpha = 60;
  // While the spring overlaps the player (slot 0), the player's vertical speed is forced each
  // frame; the sound starts only when it is not already playing, so contact does not restart it
  // every frame.
  if (objects_overlap(0, objects.current_slot) == 1) {
    P().vy[0] = player_vy;
    if (!sound_is_playing(sounds.se_handles[19])) play_se(19);
  }
}

}  // namespace

// Homing that accelerates toward the player by one pixel per frame squared,
// its speed held within 8 from its 11th frame on; it stops steering once the
// player is down.
void enemy::home_on_player(GameObject& o) {
  // A downed player leaves the current velocity untouched, so the enemy keeps drifting.
  if (P().hp <= 0) return;
  double a = std::atan2(static_cast<double>(P().cy[0] - o.cy[0]), static_cast<double>(P().cx[0] - o.cx[0]));
  // vx subtracts the cosine because positive vx moves left; vy adds the sine.
  o.vx[0] = static_cast<float>(o.vx[0] - std::cos(a));
  o.vy[0] = static_cast<float>(o.vy[0] + std::sin(a));
  // The first ten frames are unclamped, so an early speed can pass 8 before the clamp takes hold.
  if (o.timer >= 11) {
    o.vx[0] = std::fmax(-8.0f, std::fmin(8.0f, o.vx[0]));
    o.vy[0] = std::fmax(-8.0f, std::fmin(8.0f, o.vy[0]));
  }
}


void update_enemy_82() {
  GameObject& o = self_obj();
  face_player(o);
  if (o.variant == 0) {
    // A resting 82 lunges only after 120 frames and within 300 px: at speed 12 toward the player,
    // with vy one eighth of the vertical gap, restarting its timer.
    if (o.timer > 120 && dx_to_player(o) < 300) {
      anim_reset(o);
      o.variant = 1;
      move_toward_player(o, 12);
      o.timer = 0;
      o.vy[0] = (P().cy[0] - o.cy[0]) * 0.125f;
    }
    if (o.variant == 0) return;
  }
  o.vy[0] -= 2;
  // The lunge ends once the enemy is above y = 200 and at least 11 frames have passed, returning
  // it to rest.
  if (o.cy[0] < 200 && o.timer > 10) {
    o.timer = 0;
    o.vy[0] = 0;
    anim_reset(o);
    o.vx[0] = 0;
    o.variant = 0;
  }
}

void update_enemy_05() {
  GameObject& o = self_obj();
  // Each time jump_count is 0 it jumps again with −speed_y, resetting the animation.
  if (o.jump_count == 0) {
    o.jump_count = 1;
    anim_reset(o);
    o.vy[0] = static_cast<float>(-o.speed_y);
  }
}

void update_enemy_07() {
  GameObject& o = self_obj();
  int t = o.timer % 80;
  // 80-frame cycle: +0.3 in frames 20..59, −0.3 otherwise; kind 11 is the mirror image.
  o.vy[0] += (t >= 20 && t < 60) ? 0.3f : -0.3f;
}

void update_enemy_11() {
  GameObject& o = self_obj();
  int t = o.timer % 80;
  o.vy[0] += (t >= 20 && t < 60) ? -0.3f : 0.3f;
}

void update_enemy_13() {
  GameObject& o = self_obj();
  int t = o.timer % 80;
  float d = (t >= 20 && t < 60) ? 0.2f : -0.2f;
  o.vx[0] += d;
  o.vy[0] += d;
}

void update_enemy_14() {
  GameObject& o = self_obj();
  if (o.timer != 0) return;
  double a = std::atan2(static_cast<double>(P().cy[0] - o.cy[0]), static_cast<double>(P().cx[0] - o.cx[0]));
  // Two independent random offsets, one per axis, bend the aim slightly off the player.
  double r1 = (random_int(40) - 20) * 0.017444444444444446;
  double r2 = (random_int(40) - 20) * 0.017444444444444446;
  o.vx[0] = static_cast<float>(-std::cos(a + r1) * o.speed_x);
  o.vy[0] = static_cast<float>(std::sin(a + r2) * o.speed_x);
}

void update_enemy_16() {
  GameObject& o = self_obj();
  aim_at_player(o, o.speed_x);
}

void update_enemy_23() {
  GameObject& o = self_obj();
  if (o.jump_count == 0 && dx_to_player(o) < 100) {
    o.jump_count = 1;
    o.vy[0] = -10;
  }
}

void update_enemy_25() {
  GameObject& o = self_obj();
  // The wake-up is tested against the table row of the current variant, so it depends on variant
  // 1's gravity_factor after the switch.
  if (dx_to_player(o) < 100 && enemy_row(o.kind, o.variant).gravity_factor == 0.0f) {
    o.gravity_factor = 1.0f;
    o.variant = 1;
    anim_reset(o);
  }
}

void update_enemy_29() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    o.vx[0] = o.vy[0] = 0;
    double a = std::atan2(static_cast<double>(P().cy[0] - o.cy[0]), static_cast<double>(P().cx[0] - o.cx[0]));
    // The angle is stored as pi_single − a and turned into whole degrees only at frame 30, when
    // the 12-pixel dash starts.
    o.angle = pi_single - a;
  }
  if (o.timer == 30) {
    int d = deg(trunc_int(o.angle / pi_single * 180.0));
    o.vy[0] = static_cast<float>(sin_table[d] * 12);
    o.vx[0] = static_cast<float>(cos_table[d] * 12);
  }
}

void update_enemy_30() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    // dir 0 gives vx 4 and dir 1 gives −4; after frame 30 it drops straight at 16.
    o.vx[0] = static_cast<float>((1 - 2 * o.dir) * 4);
    o.vy[0] = -4;
  }
  if (o.timer > 30) {
    o.vx[0] = 0;
    o.vy[0] = 16;
  }
}

void update_enemy_38() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    o.vx[0] = static_cast<float>(6 * o.dir - 3);
    // param 5 gives no vertical drift; at frame 20 it dashes at 12 with the opposite sign (dir 0:
    // −3 then 12).
    o.vy[0] = static_cast<float>(o.param - 5);
  }
  if (o.timer == 20) {
    play_se(11);
    o.vx[0] = static_cast<float>(12 - 24 * o.dir);
    o.vy[0] = 0;
  }
}

void update_enemy_39() {
  GameObject& o = self_obj();
  const AnimFrame& awake = enemy_row(o.kind, 1);
  // It wakes within 150 px, taking hp and speeds from the variant-1 row; afterwards it jumps with
  // speed_y unnegated each time jump_count is 0.
  if (o.variant == 0 && dx_to_player(o) < 150) {
    o.variant = 1;
    o.hp = awake.hp;
    o.jump_count = 1;
    o.vx[0] = static_cast<float>((1 - 2 * o.dir) * awake.speed_x);
  }
  if (o.variant == 1 && o.jump_count == 0) {
    o.jump_count = 1;
    o.vy[0] = static_cast<float>(awake.speed_y);
  }
}

void update_enemy_42() { home_on_player(self_obj()); }

void update_enemy_48() {
  GameObject& o = self_obj();
  if (o.timer == 1) {
    // Launch is on frame 1, not 0, with a random horizontal speed.
    o.vx[0] = static_cast<float>(random_int(150) * 0.1 - 7.5);
    o.vy[0] = -10;
  }
}

void update_enemy_49() {
  GameObject& o = self_obj();
  // The difference is signed, so an enemy anywhere left of the player (or up to 300 px right)
  // tracks; ±16 px is a dead zone.
  if (o.cx[0] - P().cx[0] < 300) {
    if (o.cy[0] < P().cy[0] - 16) {
      o.variant = 2;
      o.vy[0] = 2;
    } else if (o.cy[0] > P().cy[0] + 16) {
      o.variant = 1;
      o.vy[0] = -2;
    } else {
      o.variant = 0;
      o.vy[0] = 0;
    }
  }
}

void update_enemy_57() {
  GameObject& o = self_obj();
  o.vx[0] = static_cast<float>(cos_table[deg(25LL * o.timer)] * 50);
  if (boss6_obj().hp == 0) {
    o.hp = 0;
    return;
  }
  // Every 180 frames (at 179), it drops an effect 75.
  if (o.timer % 180 == 179) spawn_effect(o.cx[0] - 6, o.cy[0] - 6, 75, 0, 0, 0, 1);
}

void update_enemy_58() {
  GameObject& o = self_obj();
  // The random draw happens only when the other three tests already hold.
  if (o.variant == 0 && o.timer > 120 && std::fabs(P().cx[0] - o.cx[0]) < 500 &&
      random_int(3) == 0) {
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
  }
  if (o.variant == 1 && o.timer == 60) {
    face_player(o);
    anim_reset(o);
    o.variant = 2;
    o.timer = 0;
    move_toward_player(o, static_cast<float>(enemy_row(o.kind, 2).speed_x));
  }
}

void update_enemy_70() { spring(-10); }
void update_enemy_71() { spring(15); }

void update_enemy_74() {
  GameObject& o = self_obj();
  // The per-slot memory is inherited from a slot's earlier occupant, hence the reset at frame 0.
  int& side = enemies.hop_side[objects.current_slot];
  face_player(o);
  if (o.timer == 0) side = 0;
  if (o.jump_count == 0) {
    o.vy[0] = -10;
    side = side == 1 ? 0 : 1;
    o.jump_count = 1;
  }
  o.vx[0] = side == 1 ? -4 : 4;
}

void update_enemy_77() {
  GameObject& o = self_obj();
  // Variant 1 waits 180 frames, then becomes variant 2 for 60 frames, then walks as variant 0 with
  // 2 hp; variant 0 stays put.
  if (o.variant == 1 && o.timer == 180) {
    o.variant = 2;
    o.timer = 0;
  } else if (o.variant == 2 && o.timer == 60) {
    o.variant = 0;
    o.timer = 0;
    o.hp = 2;
    o.vx[0] = static_cast<float>(3 - 6 * o.dir);
  }
}

void update_enemy_78() {
  GameObject& o = self_obj();
  // It fades 10 per frame from frame 701 and is gone after 720.
  if (o.timer > 700) o.alpha -= 10;
  if (o.timer > 720) o.hp = 0;
}

void update_enemy_80() {
  GameObject& o = self_obj();
  if (boss6_obj().hp == 0) o.hp = 0;
  // Fading in at 6 per frame for 40 frames adds 240 to alpha.
  if (o.timer < 40) o.alpha += 6;
  if (o.timer == 40) {
    o.variant = 1;
    double a = std::atan2(static_cast<double>(P().cy[0] - o.cy[0]), static_cast<double>(P().cx[0] - o.cx[0]));
    // atan2 can return -pi exactly, which would make 360: wrap it.
    int d = deg(trunc_int((pi_single - a) / pi_single * 180.0));
    o.vy[0] = static_cast<float>(sin_table[d] * 8);
    o.vx[0] = static_cast<float>(cos_table[d] * 8);
  }
}

void update_enemy_84() {
  GameObject& o = self_obj();
  if (o.jump_count == 0) {
    o.jump_count = 1;
    anim_reset(o);
    o.vy[0] = static_cast<float>(-o.speed_y);
    o.variant = 0;
    face_player(o);
    move_toward_player(o, static_cast<float>(o.speed_x));
  }
}

void update_enemy_86() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    // Aimed at the player's height where it will cross the player's x; with
    // no horizontal speed or no horizontal distance there is no such slope
    // and the fall speed is left as it is.
    if (o.vx[0] != 0.0f) {
      // steps is the number of frames to reach the player's x. Example: cx 500, player 300, vx 4
      // gives 50 frames; a player 100 px lower gives vy 2.
      float steps = (o.cx[0] - P().cx[0]) / o.vx[0];
      if (steps != 0.0f) {
        float v = (P().cy[0] - o.cy[0]) / steps;
        if (std::isfinite(v)) o.vy[0] = v;
      }
    }
    return;
  }
  // Because positive vx moves left, passed means the player is already behind it; a descending
  // enemy bounces up once, and the negated vy stops a repeat.
  bool passed = (P().cx[0] > o.cx[0] && o.vx[0] > 0) || (P().cx[0] < o.cx[0] && o.vx[0] < 0);
  if (passed && o.vy[0] > 0) {
    anim_reset(o);
    o.variant = 1;
    o.vy[0] = -o.vy[0];
  }
}

void update_enemy_87() {
  GameObject& o = self_obj();
  // It jumps every 120 frames and, on landing (jump_count back to 0), resets its timer.
  if (o.timer == 120) {
    anim_reset(o);
    o.vy[0] = -12;
    o.variant = 1;
    o.jump_count = 1;
  }
  if (o.jump_count == 0 && o.variant == 1) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
}

void update_enemy_88() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    o.alpha = 0;
    o.scale = 0.1;
  }
  if (o.timer == 60) o.hp = 0;
  o.scale += 0.05;
  // Alpha alternates between 30 and 128 each frame while the scale grows 0.05 per frame from 0.1.
  o.alpha = o.alpha == 30 ? 128 : 30;
}

void update_enemy_90() {
  GameObject& o = self_obj();
  float d = dx_to_player(o);
  if (d < 300)
    o.alpha = 255;
  else if (d > 400)
    o.alpha = 0;
  else
    o.alpha = trunc_int((400 - d) * 255 / 100);
}

void update_enemy_91() {
  GameObject& o = self_obj();
  face_player(o);
  if (o.variant == 0) {
    if (dx_to_player(o) < 100) {
      anim_reset(o);
      o.variant = 1;
    }
    return;
  }
  if (o.variant != 1) return;
  o.vx[0] = static_cast<float>((1 - 2 * o.dir) * 1.5);
  bool above = P().cy[0] < o.cy[0];
  // 16-frame pattern: 8 frames at 1.5 toward the player's height, then 8 frames easing back at
  // 0.5.
  if (o.timer % 16 <= 7)
    o.vy[0] = above ? -1.5f : 1.5f;
  else
    o.vy[0] = above ? 0.5f : -0.5f;
}

void update_enemy_93() {
  GameObject& o = self_obj();
  if (o.timer != 0) return;
  // The multiplier (param 1 → ×1.5, 2 → ×2, else ×1) is applied once to the spawn velocity.
  float f = o.param == 1 ? 1.5f : o.param == 2 ? 2.0f : 1.0f;
  o.vx[0] *= f;
  o.vy[0] *= f;
}

void update_enemy_95() {
  GameObject& o = self_obj();
  face_player(o);
  // It walks 15 frames out of every 20 and stands for 5.
  if (o.timer % 20 > 14)
    o.vx[0] = 0;
  else
    move_toward_player(o, 2);
}

void update_enemy_96() {
  GameObject& o = self_obj();
  face_player(o);
  if (o.timer == 0) {
    o.jump_count = 1;
    switch (o.param) {
      case 0: o.vy[0] = -4; o.vx[0] = 2; break;
      case 1: o.vy[0] = -4; o.vx[0] = -2; break;
      case 2: o.vy[0] = -8; o.vx[0] = 2; break;
      case 3: o.vy[0] = -8; o.vx[0] = -2; break;
      default: break;
    }
  }
  if (o.jump_count == 0) {
    // On the ground it moves only on even frames among the first 15 of each 20, so it steps in
    // bursts.
    if (o.timer % 2 == 0 && o.timer % 20 < 15)
      move_toward_player(o, 3);
    else
      o.vx[0] = 0;
  }
}

void update_enemy_98() {
  GameObject& o = self_obj();
  // Only param 0 can turn, on a coin flip every 30 frames; the vertical speed reuses vx, and param
  // 1 marks the turn as spent.
  if (o.timer % 30 == 29 && o.param == 0 && random_int(2) == 0) {
    bool below = o.cy[0] > P().cy[0];
    o.angle = below ? 4.71238911151886 : 1.5707964;
    o.vy[0] = below ? -o.vx[0] : o.vx[0];
    o.vx[0] = 0;
    o.param = 1;
  }
  // Once within 5 px of the player's height while moving vertically, it turns horizontal with |vy|
  // as speed.
  if (o.vx[0] == 0 && std::fabs(o.cy[0] - P().cy[0]) < 5) {
    bool right_of = o.cx[0] > P().cx[0];
    o.angle = right_of ? 0.0 : pi_single;
    o.vx[0] = right_of ? std::fabs(o.vy[0]) : -std::fabs(o.vy[0]);
    o.vy[0] = 0;
  }
}

void update_enemy_100() {
  GameObject& o = self_obj();
  // It fades 4 per frame from frame 181 and is removed after 243.
  if (o.timer > 180) o.alpha -= 4;
  if (o.timer > 243) o.hp = 0;
}

void update_enemy_102() {
  GameObject& o = self_obj();
  if (o.variant != 0) {
    if (o.timer > 29) o.variant = 0;
    return;
  }
  o.vx[0] = 4;
  float dy = o.cy[0] - P().cy[0];
  // A pull of ±5 brings it back when more than 150 px off the player's height, on top of the sine
  // wave.
  float pull = dy > 150 ? -5.0f : dy < -150 ? 5.0f : 0.0f;
  o.vy[0] = static_cast<float>(5 * sin_table[deg(5LL * o.timer)] + pull);
}

void update_enemy_107() {
  GameObject& o = self_obj();
  // It rides with the boss in slot 8 for 600 frames, then launches at 20 with a sound.
  if (o.timer < 600) set_enemy_box(o, boss_obj().left[0] - 72, boss_obj().top[0], 32, 32);
  if (o.timer == 600) {
    o.vx[0] = 20;
    play_se(11);
  }
}

void update_enemy_126() {
  GameObject& o = self_obj();
  if (o.param != 0) {
    o.vx[0] = 8;
    o.vy[0] = 0;
    return;
  }
  // With param 0 it turns every 10–20 frames of the 80-frame cycle, swapping speed between axes to
  // trace a looping path.
  switch (o.timer % 80) {
    case 9: o.vy[0] = o.vx[0]; o.vx[0] = 0; break;
    case 19: o.vx[0] = -o.vy[0]; o.vy[0] = 0; break;
    case 39:
    case 59: o.vy[0] = -o.vx[0]; o.vx[0] = 0; break;
    case 49:
    case 69: o.vx[0] = o.vy[0]; o.vy[0] = 0; break;
    default: break;
  }
}

void update_enemy_127() {
  GameObject& o = self_obj();
  if (o.param > 0) {
    // A positive param orbits 40 px around the boss at 60·param degrees plus 3 per frame, ending
    // after frame 1199.
    int th = deg(60LL * o.param + 3LL * o.timer);
    const GameObject& b = boss_obj();
    float left = static_cast<float>(b.cx[0] + 40 * cos_table[th] - 14);
    float top = static_cast<float>(b.cy[0] - 40 * sin_table[th] - 14);
    set_enemy_box(o, left, top, 14, 14);
    if (o.timer > 1199) o.hp = 0;
    return;
  }
  if (o.param != 0) return;
  // At 490 hp or less it switches once to variant 1, refilled to 999 hp, and weaves with a
  // 90-frame vertical sine.
  if (o.variant == 0 && o.hp <= 490) {
    o.variant = 1;
    o.hp = 999;
    o.timer = 0;
  }
  if (o.variant == 0) {
    if (o.timer > 30) aim_at_player(o, 3);
  } else if (o.variant == 1) {
    o.vx[0] = static_cast<float>(3 - 6 * o.dir);
    o.vy[0] = static_cast<float>(-5 * sin_table[deg(4LL * o.timer)]);
  }
}

void update_enemy_128() {
  GameObject& o = self_obj();
  // 60-frame cycle: dash right at frames 0 and 30, rise at 10, fall at 40.
  switch (o.timer % 60) {
    case 0:
    case 30: o.vx[0] = 12; o.vy[0] = 0; break;
    case 10: o.variant = 1; o.vx[0] = 0; o.vy[0] = -12; break;
    case 40: o.variant = 0; o.vx[0] = 0; o.vy[0] = 12; break;
    default: break;
  }
}

void update_enemy_130() {
  GameObject& o = self_obj();
  // The vertical drift is drawn once at spawn; the spin then adds 0.1 per frame.
  if (o.timer == 0) o.vy[0] = static_cast<float>((random_int(4) - 2) * 0.5);
  o.angle += 0.1;
}
