// The enemy dispatcher: one routine per kind, the removal of enemies far off
// screen, the lock-on search of weapon 1 and the switch and lamp steps.
#include <cmath>

#include "platform/sound.h"
#include "shell/main_loop.h"
#include "shell/sound_catalogue.h"
#include "stage/contacts.h"
#include "stage/enemies/enemies.h"
#include "stage/play_state.h"
#include "stage/player.h"

using namespace enemy;

EnemyState enemies;

namespace {

using Routine = void (*)();

struct DispatchTable {
  Routine routine[131] = {};
  DispatchTable() {
#define ADD_ENEMY_ROUTINE(n) routine[1##n - (1##n >= 1000 ? 1000 : 100)] = update_enemy_##n;
    ENEMY_ROUTINES(ADD_ENEMY_ROUTINE)
#undef ADD_ENEMY_ROUTINE
    routine[106] = update_enemy_104;  // a broken ring member keeps the member's routine
  }
};

const DispatchTable& dispatch_table() {
  static const DispatchTable table;
  return table;
}

// Kinds whose record may lie anywhere: the chain (its triangle spans the
// screen) and the switch.
bool kept_off_screen(int kind) { return kind == 27 || kind == 28 || kind == 65; }

void remove_off_screen(int slot) {
  GameObject& o = obj(slot);
  if (kept_off_screen(o.kind)) return;
  // Only a live enemy is removed: one that is already down has had its death
  // action, and a second call would run it again (a second key, more
  // released enemies, a pipe counted dead twice).
  if (o.hp <= 0) return;
  float cx = o.cx[0], cy = o.cy[0];
  if (!(cx > loop.screen_w + 800 || cx < -500 || cy < -1000 || cy > loop.screen_h + 1000)) return;
  // The walker that gets up again after any loss is removed like a plain
  // enemy here, instead of reviving far off screen every frame.
  remove_object(slot);
}

}  // namespace

namespace enemy {

GameObject& boss6_obj() {
  int s = objects.boss6_slot;
  if (s < 0 || s >= object_count) s = 0;
  return obj(s);
}

void set_enemy_box(GameObject& o, float left, float top, float w, float h) {
  o.left[0] = left;
  o.top[0] = top;
  o.right[0] = left + w;
  o.bottom[0] = top + h;
  o.cx[0] = (o.left[0] + o.right[0]) * 0.5f;
  o.cy[0] = (o.top[0] + o.bottom[0]) * 0.5f;
}

int trunc_int(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

void spawn_enemy(float x, float y, int kind, int variant, int dir, int aux, int param,
                 int start_slot, double scale, int angle) {
  spawn_object(category_enemy, start_slot, x, y, kind, variant, dir, aux, param, 255, scale, angle,
               1, 999);
}

void spawn_effect(float x, float y, int kind, int variant, int dir, int aux, int param,
                  int start_slot, int alpha, int angle) {
  spawn_object(category_effect, start_slot, x, y, kind, variant, dir, aux, param, alpha, 1.0,
               angle, 1, 999);
}

void spawn_key(float x, float y) {
  spawn_object(category_item, 8, x, y, 2, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
}

}  // namespace enemy

void reset_enemy_state() { enemies = EnemyState{}; }

void start_enemy_pass() {
  sweep_dead_chains();
  // The first dispatch sweeps again, for anything the routines of the lower
  // slots kill before it.
  enemies.last_dispatch_slot = object_count;
}

void run_enemy_behaviour(int kind) {
  int slot = objects.current_slot;
  if (slot < 0 || slot >= object_count) return;
  if (slot <= enemies.last_dispatch_slot) sweep_dead_chains();
  enemies.last_dispatch_slot = slot;

  GameObject& o = obj(slot);
  if (kind >= 3 && kind <= 130) {
    if (kind == 65) {
      if (o.hp != 30) o.hp = 30;
    } else if (kind == 66) {
      o.variant = play.switch_timer < 120 ? 1 : 0;
    } else if (kind == 79) {
      if (boss6_obj().hp == 0) o.hp = 0;
    } else if (Routine r = dispatch_table().routine[kind]) {
      r();
    }
  }
  remove_off_screen(slot);
  offer_lock_on(slot);
}
