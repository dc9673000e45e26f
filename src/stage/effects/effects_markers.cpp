// Markers, doors, pickups and the effects other parts of stage play rely on:
// the start marker, the doors, the gate curtain's companions, the lock-on
// cursor, the item ring, the trace pickups, the shield, the capture, the
// wind gust, the updraft and the shots of enemies 3 and 6.
#include <cmath>

#include "platform/timing.h"
#include "shell/loading.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "stage/effects/effects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"

namespace {

GameObject& self() { return obj(objects.current_slot); }

// alpha = trunc(sin x 64 + 96): a pulse between 32 and 160.
int pulse(int degrees) { return static_cast<int>(sin_table[deg_index(degrees)] * 64 + 96); }

}  // namespace

// Area-start marker: pulses with a 36-frame period.
void update_effect_48() {
  GameObject& o = self();
  o.alpha = pulse(10 * o.timer);
}

// Doors: only the marker of the final fight fades and ends; the others stay.
void update_effect_12() {
  GameObject& o = self();
  if (run.area_index != 25) return;
  if (o.timer == 360) o.hp = 0;
  if (o.timer > 232) o.alpha -= 2;
}

// Lock-on cursor: sits on weapon 1's target (the one the last frame found,
// which is what the weapon fires at), or parks at (0, 720). A target freed
// since (it fell to 0 hit points in the frame it was found) or whose slot now
// holds something else parks it too.
void update_effect_120() {
  GameObject& o = self();
  o.param = play.lock_on_shown;
  if (o.param != 0 && lock_on_slot_holds_foe(o.param)) {
    const GameObject& t = obj(o.param);
    fx_collapse_onto(o, t.cx[0], t.cy[0]);
  } else {
    fx_collapse_onto(o, 0.0f, 720.0f);
  }
}

// Ring on a spinning item: pulses on the item and ends with it.
void update_effect_05() {
  GameObject& o = self();
  // An item slot outside the table counts as an item that is gone.
  if (!fx_valid_slot(o.param)) {
    o.hp = 0;
    return;
  }
  const GameObject& item = obj(o.param);
  fx_collapse_onto(o, item.cx[0], item.cy[0]);
  int d = o.timer % 32;
  o.alpha = 256 - 8 * d;
  o.scale = d * 0.016 * 4;
  if (item.hp <= 0) o.hp = 0;
}

// Trace pickup flying home: accelerates toward slot 0 (the player, or the
// start marker before the player is placed), held to 9 per axis after its
// first 12 frames.
void update_effect_11_homing() {
  GameObject& o = self();
  if (player_obj().hp <= 0) return;
  double a = angle_to_player(o);
  o.vx[0] = static_cast<float>(o.vx[0] - 3 * std::cos(a));
  o.vy[0] = static_cast<float>(o.vy[0] + 3 * std::sin(a));
  if (o.timer > 12) {
    o.vx[0] = o.vx[0] < -9.0f ? -9.0f : (o.vx[0] > 9.0f ? 9.0f : o.vx[0]);
    o.vy[0] = o.vy[0] < -9.0f ? -9.0f : (o.vy[0] > 9.0f ? 9.0f : o.vy[0]);
  }
}

// Trace pickup drifting upward.
void update_effect_11_rising() {
  GameObject& o = self();
  if (o.timer % 2 == 0) o.vy[0] -= 0.1f;
}

// Shield: follows the player and pulses with a 45-frame period.
void update_effect_14() {
  GameObject& o = self();
  const GameObject& p = player_obj();
  o.cx[0] = p.cx[0];
  o.cy[0] = p.cy[0] - 8;
  o.alpha = pulse(8 * o.timer);
}

// Capture: holds a point on the player and lets go after 280 frames.
void update_effect_60() {
  GameObject& o = self();
  GameObject& p = player_obj();
  o.left[0] = o.right[0] = p.cx[0];
  o.top[0] = o.bottom[0] = p.cy[0];
  if (o.timer == 280) {
    o.hp = 0;
    p.captured = 0;
  }
}

// Wind gust: every object it overlaps gets wind 1.0 (an enemy placed from a
// row of kind 21, the gust's own source, gets 0.0); every other object not
// already at 1.0 gets 0.0.
void update_effect_20() {
  int self_slot = objects.current_slot;
  for (int b = 0; b < object_count; ++b) {
    GameObject& t = obj(b);
    if (b == self_slot || t.category == category_free || t.wind == 1.0f) continue;
    if (!objects_overlap(self_slot, b)) {
      t.wind = 0.0f;
      continue;
    }
    float w = 1.0f;
    // Enemies placed without a row (the hub's springs) carry -1 or 999: they
    // count as "not kind 21".
    int row = t.placement_index;
    if (t.category == category_enemy && row >= 0 && row < enemy_placement_rows &&
        placements.enemy_placements[row].kind == 21)
      w = 0.0f;
    t.wind = w;
  }
}

// Updraft of boss 9: lifts the player for 210 frames and throws particles.
void update_effect_85() {
  GameObject& o = self();
  GameObject& p = player_obj();
  p.vy[0] = -2.5f;
  p.wind = 2.5f;
  if (o.timer >= 210) {
    o.hp = 0;
    p.wind = 0.0f;
  }
  if (o.timer % 10 == 0) {
    for (int i = 0; i < 3; ++i) {
      int param = 30 + random_int(30);
      int angle = random_int(360);
      fx_spawn(o.cx[0], o.cy[0], 84, 0, 0, param, 255, 1.0, angle);
    }
  }
}

// Updraft particle: spins by param radians a frame and shrinks.
void update_effect_84() {
  GameObject& o = self();
  o.angle += o.param;
  o.scale -= 0.01;
  if (o.timer == 100) o.hp = 0;
}

// Thrown shot of enemy 3: up and forward at 64 degrees, spinning.
void update_effect_10() {
  GameObject& o = self();
  if (o.timer == 1 && o.param == 0) {
    o.vy[0] = static_cast<float>((1 - 2 * o.dir) * o.vx[0] * sin_table[296]);
    o.vx[0] = static_cast<float>(o.vx[0] * cos_table[296]);
  }
  o.angle += 0.3141592741012573;
}

// Aimed shot of enemy 6: after 30 frames it turns toward the player at 1.5
// times the player's walking speed.
void update_effect_13() {
  GameObject& o = self();
  if (o.timer == 30) aim_at_player(o, 1.5 * player_obj().speed_x);
}
