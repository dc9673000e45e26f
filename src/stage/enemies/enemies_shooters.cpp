// The shooters: enemies whose work is to release effects (shots, drops,
// gusts, bursts) on a timer or when the player comes near.
#include <cmath>

#include "shell/sound_catalogue.h"
#include "platform/timing.h"
#include "shell/loading.h"
#include "stage/contacts.h"
#include "stage/enemies/enemies.h"

using namespace enemy;

namespace {

GameObject& P() { return player_obj(); }

// A turret: after 121 quiet frames each frame fires with 5 chances in 101.
bool turret_fires(GameObject& o) {
  face_player(o);
  if (o.timer >= 121 && random_int(100) >= 96) {
    // Zeroing the timer makes the turret wait for it to pass 121 again, so two shots are at least
    // that far apart.
    o.timer = 0;
    return true;
  }
  return false;
}

// The variant by the player's side: 2 left of the enemy, 1 right of it, 0
// within 48 pixels.
void pose_by_player_side(GameObject& o) {
  float px = P().cx[0];
  // With the enemy centred at 300, a player at 240 is left of 252 and gives 2, one at 360 is right
  // of 348 and gives 1, and one at 330 gives 0.
  o.variant = px < o.cx[0] - 48 ? 2 : o.cx[0] + 48 < px ? 1 : 0;
}

}  // namespace

void update_enemy_03() {
  GameObject& o = self_obj();
  if (turret_fires(o)) spawn_effect(o.cx[0] - 16, o.top[0], 10, 0, o.dir);
}

void update_enemy_06() {
  GameObject& o = self_obj();
  if (turret_fires(o)) spawn_effect(o.left[0], o.top[0], 13, 0, o.dir);
}

void update_enemy_10() {
  GameObject& o = self_obj();
  // The two cycles never fire on the same frame: 29 and 79 differ modulo 20, the common step of 60
  // and 80. So this spawns at most one effect per frame.
  if (o.timer % 60 == 29 || o.timer % 80 == 79) spawn_effect(o.cx[0] - 14, o.cy[0] - 14, 16);
}

void update_enemy_12() {
  GameObject& o = self_obj();
  face_player(o);
  // The cycle is 140 frames: variant 0 from 40 and variant 1 from 109. That switch frame also
  // fires the first of three shots, at 109, 114 and 119.
  int t = o.timer % 140;
  if (t == 40) {
    o.variant = 0;
    anim_reset(o);
  }
  if (t == 109) {
    o.variant = 1;
    anim_reset(o);
  }
  if (t == 109 || t == 114 || t == 119) spawn_effect(o.cx[0] - 8, o.cy[0] - 8, 17, 0, o.dir);
}

void update_enemy_15() {
  GameObject& o = self_obj();
  // The difference is signed, so a player anywhere to the right also triggers it. Nothing here
  // sets variant back to 0, so once set it stays.
  if (o.cx[0] - P().cx[0] < 200) o.variant = 1;
  if (o.variant == 1 && o.timer % 60 == 0) spawn_effect(o.cx[0] - 4, o.cy[0] - 20, 59);
}

void update_enemy_21() {
  GameObject& o = self_obj();
  int t = o.timer % 80;
  // Frames 0–19 and 60–79 add 0.1 and frames 20–59 subtract it, 40 frames each way. So vy swings
  // and comes back to about where it started each cycle.
  o.vy[0] += (t < 20 || t > 59) ? 0.1f : -0.1f;
  if (o.timer % 8 == 7) spawn_effect(o.left[0] - 32, o.cy[0] - 12, 20, 0, o.dir);
}

void update_enemy_22() {
  GameObject& o = self_obj();
  int t = o.timer % 200;
  // In a 200-frame cycle the variant steps to 1 at 110, to 2 at 140 and back to 0 at 199, each
  // change paired with anim_reset.
  if (t == 110 || t == 140 || t == 199) {
    o.variant = t == 110 ? 1 : t == 140 ? 2 : 0;
    anim_reset(o);
  }
  // Every third frame from 155 to 188 fires, twelve shots per cycle, each passed the enemy's own
  // slot.
  if (t >= 155 && t <= 188 && (t - 155) % 3 == 0)
    spawn_effect(o.left[0] - 8, o.top[0] - 8, 21, 0, o.dir, 0, 0, objects.current_slot);
}

void update_enemy_24() {
  GameObject& o = self_obj();
  // Nothing happens while hp is above zero. Once it is zero or below, four kind-22 effects are
  // spawned at the centre, numbered 0 to 3 in the seventh argument.
  if (o.hp > 0) return;
  for (int p = 0; p < 4; ++p) spawn_effect(o.cx[0] - 12, o.cy[0] - 12, 22, 0, 0, 0, p);
}

void update_enemy_33() {
  GameObject& o = self_obj();
  if (o.timer % 30 == 0) spawn_effect(o.left[0] - 56, o.top[0] + 2, 27);
}

void update_enemy_34() {
  GameObject& o = self_obj();
  if (o.timer % 30 != 0) return;
  // The volley variant is kept per slot, so each enemy of this kind cycles its shots 0, 1, 2 on
  // its own. A stored value outside 0..2 restarts at 0.
  int& v = enemies.volley_variant[objects.current_slot];
  if (v < 0 || v > 2) v = 0;
  spawn_effect(o.left[0] - 8, o.top[0] + 2, 28, v);
  // After firing with 2 the stored value becomes 3 % 3 = 0.
  v = (v + 1) % 3;
}

void update_enemy_35() {
  GameObject& o = self_obj();
  int t = o.timer % 60;
  if (t == 49 || t == 54 || t == 59) spawn_effect(o.left[0], o.top[0], 29);
}

void update_enemy_36() {
  GameObject& o = self_obj();
  o.dir = P().cx[0] >= o.cx[0] ? 1 : 0;
  int t = o.timer % 60;
  // (t - 49) / 5 numbers the three shots 0, 1 and 2.
  if (t == 49 || t == 54 || t == 59)
    spawn_effect(o.left[0] + 4, o.top[0], 30, 0, o.dir, 0, (t - 49) / 5);
}

void update_enemy_40() {
  GameObject& o = self_obj();
  // The enemy wakes and stops dead once the player is within 200 pixels on either side. Variant 1
  // is never reset here, so it stays awake.
  if (o.variant == 0 && std::fabs(o.cx[0] - P().cx[0]) < 200) {
    o.variant = 1;
    o.vx[0] = o.vy[0] = 0;
  }
  // Each shot, every 70 frames, also kicks the enemy back by 3 and up by 1.9. The 0.03 added each
  // awake frame would take 100 frames to undo one kick, longer than the gap between shots.
  if (o.variant == 1 && o.timer % 70 == 0) {
    spawn_effect(o.cx[0], o.cy[0], 34);
    o.vx[0] -= 3;
    o.vy[0] -= 1.9f;
  }
  if (o.variant != 0) o.vx[0] += 0.03f;
  // This runs in every variant: vy loses 0.95 of fixed.gravity each frame.
  o.vy[0] -= 0.95f * fixed.gravity;
}

void update_enemy_41() {
  GameObject& o = self_obj();
  // Every 50 frames the effect appears 384 pixels above the enemy's top edge.
  if (o.timer % 50 == 0) spawn_effect(o.left[0] + 4, o.top[0] - 384, 35, 0, 0, 0, 0, 8, 128);
}

void update_enemy_43() {
  GameObject& o = self_obj();
  // One shot at frame 120; at 240 the enemy deals 999 damage to its own slot. Both checks need the
  // timer to hit those values exactly.
  if (o.timer == 120) spawn_effect(o.left[0], o.top[0], 36, 0, o.dir);
  if (o.timer == 240) damage_object(objects.current_slot, 999, 0);
}

void update_enemy_45() {
  GameObject& o = self_obj();
  face_player(o);
  // The trigger is the player's left edge lying more than 250 pixels right of the enemy's.
  // Returning right after the timer reset keeps this frame from counting toward the 10-frame wait.
  if (P().left[0] - o.left[0] > 250 && o.variant == 0) {
    o.variant = 1;
    o.timer = 0;
    return;
  }
  if (o.variant == 1 && o.timer == 10) o.variant = 2;
  // (timer / 30) % 4 cycles the shots' last argument: timer 30 gives 1, 60 gives 2, 90 gives 3,
  // 120 gives 0.
  if (o.variant == 2 && o.timer % 30 == 0)
    spawn_effect(o.cx[0] - 2, o.top[0] + 8, 38, 0, o.dir, 0, (o.timer / 30) % 4);
}

void update_enemy_46() {
  GameObject& o = self_obj();
  // The upward push of 0.05 per frame applies only to the first 59 frames.
  if (o.timer < 59) o.vy[0] -= 0.05f;
  if (o.timer % 50 == 49) spawn_effect(o.left[0], o.top[0] + 16, 44);
  // Once the boss's hp drops below 1, this enemy's hp is set to 0 as well.
  if (boss_obj().hp < 1) o.hp = 0;
}

void update_enemy_52() {
  GameObject& o = self_obj();
  int t = o.timer % 40;
  // A 40-frame sway: 20 frames (0–10 and 31–39) add 0.2 and 20 frames (11–30) subtract it.
  o.vy[0] += (t < 11 || t > 30) ? 0.2f : -0.2f;
  if (o.timer % 120 == 40) spawn_effect(o.left[0], o.top[0], 1, 0, 0, 0, 8);
}

void update_enemy_54() {
  GameObject& o = self_obj();
  pose_by_player_side(o);
  if (o.timer % 90 == 89) spawn_effect(o.cx[0], o.top[0] + 2, 1, 0, 0, 0, 8);
}

void update_enemy_55() {
  GameObject& o = self_obj();
  pose_by_player_side(o);
  // Unlike kind 54, kind 55 also turns to face the player. Both fire every 90 frames.
  o.dir = P().cx[0] >= o.cx[0] ? 1 : 0;
  if (o.timer % 90 == 89) spawn_effect(o.cx[0], o.cy[0] + 8, 1, 0, 0, 0, 8);
}

void update_enemy_61() {
  GameObject& o = self_obj();
  // seen_hp holds this slot's hp from the previous frame, so a change in hp means it was hit since
  // then.
  int& seen = enemies.seen_hp[objects.current_slot];
  face_player(o);
  // A hit that leaves hp between 1 and 4 while idle makes it fire effect 53 and hold variant 1 for
  // 6 frames.
  if (o.hp > 0 && o.hp < 5 && o.hp != seen && o.variant == 0) {
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
    spawn_effect(o.left[0], o.top[0], 53, 0, o.dir);
  } else if (o.variant == 1 && o.timer == 6) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
  // This is updated every frame. Without it, hp != seen would stay true and the enemy would fire
  // again each time it returned to variant 0.
  seen = o.hp;
}

void update_enemy_62() {
  GameObject& o = self_obj();
  // random_int(4) adds a small random shift to the drop's x.
  if (o.timer % 60 == 59) spawn_effect(o.left[0] + random_int(4), o.top[0] + 40, 54);
}

void update_enemy_72() {
  GameObject& o = self_obj();
  if (o.timer % 90 == 59) spawn_effect(o.cx[0] - 24, o.top[0] + 5, 65, 0, o.dir);
}

void update_enemy_73() {
  GameObject& o = self_obj();
  face_player(o);
  // param chooses the behaviour: 0 fires every 90 frames, 1 homes on the player, and any other
  // value only faces the player.
  if (o.param == 0) {
    // The x offset depends on facing: dir 0 gives cx - 22, dir 1 gives cx - 2.
    if (o.timer % 90 == 0)
      spawn_effect(o.cx[0] - 12 - (10 - 20 * o.dir), o.cy[0], 66, 0, o.dir, 0, 0,
                   objects.current_slot);
  } else if (o.param == 1) {
    home_on_player(o);
  }
}

void update_enemy_83() {
  GameObject& o = self_obj();
  face_player(o);
  // A loop of 180 idle frames and 60 in variant 1, with one shot 16 pixels out on the side it
  // faces at the switch.
  if (o.variant == 0 && o.timer == 180) {
    anim_reset(o);
    o.variant = 1;
    o.timer = 0;
    spawn_effect(o.dir == 1 ? o.cx[0] + 16 : o.cx[0] - 16, o.cy[0] + 6, 82);
  } else if (o.variant == 1 && o.timer == 60) {
    anim_reset(o);
    o.variant = 0;
    o.timer = 0;
  }
}

void update_enemy_85() {
  GameObject& o = self_obj();
  face_player(o);
  if (o.variant == 0 && o.timer == 240) {
    o.variant = 1;
    o.timer = 0;
    anim_reset(o);
  }
  if (o.variant != 1) return;
  // The timer restarts at the switch, so shots fall at timer 1, 4, 7, 10 and 13, numbered 0 to 4
  // by timer / 3 and placed 64 pixels ahead. Sound 21 plays only with the first.
  if (o.timer < 15 && o.timer % 3 == 1) {
    spawn_effect(o.dir == 1 ? o.cx[0] + 64 : o.cx[0] - 64, o.top[0] + 4, 83, 0, o.dir, 0,
                 o.timer / 3);
    if (o.timer <= 2) play_se(21);
  }
  // From timer 61 the enemy goes back to variant 0 and waits another 240 frames.
  if (o.timer >= 61) {
    o.variant = 0;
    o.timer = 0;
    anim_reset(o);
  }
}

void update_enemy_94() {
  GameObject& o = self_obj();
  if (o.timer % 60 == 0) spawn_effect(o.cx[0], o.cy[0] + 8, 86);
}

void update_enemy_97() {
  GameObject& o = self_obj();
  // Spawned once, on the first frame, with the enemy's slot passed on.
  if (o.timer == 0)
    spawn_effect(o.cx[0] - 64, o.cy[0] - 64, 87, 0, 0, 0, objects.current_slot);
}

void update_enemy_101() {
  GameObject& o = self_obj();
  if (o.timer == 0) {
    // On the first frame, param 0 moves the box 16 pixels up and left while keeping its width and
    // height. Any other param only sets the angle.
    if (o.param == 0)
      set_enemy_box(o, o.left[0] - 16, o.top[0] - 16, o.right[0] - o.left[0],
                    o.bottom[0] - o.top[0]);
    else
      o.angle = pi_single;
  }
  if (o.timer % 180 == 179) {
    // The param comes from a placement row: the angle is brought into one
    // turn before it is passed on, so no value can overflow it.
    int angle = deg(180LL * o.param);
    // param 0 puts the shot at cy - 124; param 1 puts it at cy + 32.
    double y = o.cy[0] + 156.0 * o.param - 124;
    spawn_effect(o.left[0] - 4, static_cast<float>(y), 104, 0, 0, 0, objects.current_slot, 8, 255,
                 angle);
    play_se(11);
  }
}
