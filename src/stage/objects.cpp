// The object table: spawning, placing, freeing and the area reset.
#include "stage/objects.h"

#include <cmath>
#include <cstring>

#include "platform/timing.h"
#include "shell/anim_tables.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "stage/player.h"

ObjectTable objects;

namespace {

// A category, kind and variant that name a row of the animation table. Anything
// else is refused like a full table, so no caller can index outside it.
bool valid_row(int category, int kind, int variant) {
  return category >= 1 && category <= 6 && kind >= 0 && kind < anim_kinds && variant >= 0 &&
         variant < anim_variants;
}

const AnimFrame& frame0(int category, int kind, int variant) {
  return anim.animation_table[category][kind][variant][0];
}

// The current save slot's record.
const SaveSlot& slot_data() { return save_data.slots[run.save_slot]; }

// The box is placed from the top-left corner and the frame's size: a 32 × 48 frame at (100, 200)
// has its centre at (116, 224).
void set_box(GameObject& o, float x, float y, const AnimFrame& f) {
  o.left[0] = x;
  o.top[0] = y;
  o.right[0] = x + static_cast<float>(f.width);
  o.bottom[0] = y + static_cast<float>(f.height);
  o.cx[0] = (o.left[0] + o.right[0]) * 0.5f;
  o.cy[0] = (o.top[0] + o.bottom[0]) * 0.5f;
}

int sign_draw() { return 2 * random_int(1) - 1; }

// A trace pickup flies off in a random direction; the draws are made in this
// exact order.
void throw_trace_pickup(GameObject& o) {
  if (o.variant == 0) {
    int s1 = sign_draw();
    int m1 = random_int(300);
    o.vy[0] = static_cast<float>(s1 * m1 * 0.1);
    int s2 = sign_draw();
    int m2 = random_int(200);
    o.vx[0] = static_cast<float>(s2 * m2 * 0.1);
  } else {
    int m1 = random_int(50) - 40;
    int s1 = sign_draw();
    o.vy[0] = static_cast<float>(s1 * m1 * 0.1);
    int s2 = sign_draw();
    int m2 = random_int(60);
    o.vx[0] = static_cast<float>(s2 * m2 * 0.1);
  }
}

}  // namespace

double angle_to_player(const GameObject& o) {
  // The angle is measured from this object toward the player record in slot 0.
  const GameObject& p = player_obj();
  float dy = p.cy[0] - o.cy[0];
  float dx = p.cx[0] - o.cx[0];
  return std::atan2(static_cast<double>(dy), static_cast<double>(dx));
}

double aim_at_player(GameObject& o, double s) {
  double a = angle_to_player(o);
  o.vx[0] = static_cast<float>(-std::cos(a) * s);
  o.vy[0] = static_cast<float>(std::sin(a) * s);
  return a;
}

// A true modulo: −30 gives 330 and 725 gives 5.
int deg_index(int degrees) {
  int d = degrees % 360;
  return d < 0 ? d + 360 : d;
}

int deg_from_radians(double radians) {
  return deg_index(static_cast<int>(radians * 180.0 / pi_single));
}

// The search runs upward from start_slot to the first free record. last_spawned_slot gets that
// slot, or no_slot when the row is invalid, the start is out of range or no record is free. The
// angle is normalised first so it can index the tables.
void spawn_object(int category, int start_slot, float x, float y, int kind, int variant, int dir,
                  int aux, int param, int alpha, double scale, int angle, int traces,
                  int placement_index) {
  angle = deg_index(angle);
  if (!valid_row(category, kind, variant) || start_slot < 0 || start_slot >= object_count) {
    objects.last_spawned_slot = no_slot;
    return;
  }
  int s = start_slot;
  while (s < object_count && objects.object_table[s].category != category_free) ++s;
  objects.last_spawned_slot = s;
  if (s == object_count) return;

  GameObject& o = objects.object_table[s];
  const AnimFrame& f = frame0(category, kind, variant);
  o.angle = angle * deg_to_rad;
  o.category = category;
  o.kind = kind;
  o.variant = variant;
  set_box(o, x, y, f);
  // With an angle, the frame's speed_x alone is split into x and y parts and the frame's speed_y
  // is unused. The integer speeds are truncated, while the velocities keep the fraction. Dir 1
  // turns vx negative and dir 0 keeps it positive.
  if (angle != 0) {
    // Formed in single precision: a speed of 10 at 90 degrees stays 10.
    float a = static_cast<float>(f.speed_x);
    float c = a * static_cast<float>(cos_table[angle]);
    float sn = a * static_cast<float>(sin_table[angle]);
    o.speed_x = static_cast<int>(c);
    o.speed_y = static_cast<int>(sn);
    o.vx[0] = static_cast<float>(1 - 2 * dir) * c;
    o.vy[0] = sn;
  } else {
    o.speed_x = f.speed_x;
    o.speed_y = f.speed_y;
    o.vx[0] = static_cast<float>((1 - 2 * dir) * o.speed_x);
    o.vy[0] = static_cast<float>(o.speed_y);
  }
  o.timer = 0;
  o.anim_tick = 0;
  o.dir = dir;
  o.spawn_frame = loop.stage_frame;
  o.gravity_factor = f.gravity_factor;
  o.alpha = alpha;
  o.scale = scale;
  o.param = param;
  o.jump_count = 1;
  // A new object never inherits the previous occupant's freeze, wall bounce or wind.
  o.frozen = 0;
  o.bounce = 0;
  o.wind = 0.0f;

  switch (category) {
    case category_enemy:
      o.placement_index = placement_index;
      o.traces = traces;
      // Only these enemy kinds take the aux argument.
      if (kind == 28 || kind == 114 || kind == 115 || kind == 117 || kind == 120) o.aux = aux;
      if (kind == 57) {
        int n = 0;
        // The kind is already set, so a new record at slot 8 or above counts itself.
        for (int i = 8; i < object_count; ++i)
          if (objects.object_table[i].kind == 57) ++n;
        o.kind57_count = n;
      }
      // In areas 2 and 11, the vertical speed of kind 5 is scaled by (random_int(10) + 5) tenths.
      if (kind == 5 && (run.area_index == 2 || run.area_index == 11))
        o.vy[0] *= static_cast<float>(random_int(10) + 5) * 0.1f;
      o.hp = f.hp;
      o.jump_count = 1;
      break;
    case category_boss:
      // Enemy code finds boss kind 6 through this slot.
      if (kind == 6) objects.boss6_slot = s;
      o.traces = 100;
      o.hp = f.hp;
      o.jump_count = 1;
      o.state = 0;
      // A boss spawned over the last fight's record (a restart re-spawns into
      // slot 8) must open with its first pattern, not follow the old one.
      o.prev_state = 0;
      break;
    case category_effect: {
      o.hp = f.hp;
      int cs = objects.current_slot;
      // Kinds 10 and 13 face the way of the object whose routine is running, when that slot is
      // valid.
      if ((kind == 10 || kind == 13) && cs >= 0 && cs < object_count)
        o.dir = objects.object_table[cs].dir;
      if (kind == 50) run.boss_gate_slot = s;
      if (kind == 110 || kind == 119) o.aux = aux;
      if (kind == 11) {
        o.jump_count = 1;
        throw_trace_pickup(o);
      }
      break;
    }
    case category_item:
      o.state = 0;
      // An item remembers which slot was running when it was spawned.
      o.spawn_origin = objects.current_slot;
      o.hp = 1;
      break;
    case category_system:
      o.hp = 1;
      break;
    default:
      break;
  }
}

void spawn_simple_effect(float x, float y, int kind, int variant, int param, int alpha) {
  spawn_object(category_effect, 8, x, y, kind, variant, 0, 0, param, alpha, 1.0, 0, 1, 999);
}

void spawn_pickups(int count, float x, float y, int variant) {
  for (int i = 0; i < count; i++) {
    spawn_simple_effect(x, y, 11, variant, 0);
    // A failed spawn means no record is free from slot 8 upward, so every later pickup would fail
    // too.
    if (objects.last_spawned_slot == no_slot) return;
  }
}

// Slot −1 takes the first free record among the reserved slots 0..7. An explicit slot is
// overwritten whether or not it is free.
void place_object(int category, int variant, float x, float y, int kind, int dir, int slot,
                  int param, int alpha, double scale) {
  if (!valid_row(category, kind, variant) || slot < -1 || slot >= object_count) {
    objects.last_spawned_slot = no_slot;
    return;
  }
  const AnimFrame& f = frame0(category, kind, variant);
  int s = slot;
  if (slot == -1) {
    s = 0;
    while (s < 8 && objects.object_table[s].category != category_free) ++s;
    if (s == 8) {
      // No free reserved slot: report "none", never the boss's slot 8.
      objects.last_spawned_slot = no_slot;
      return;
    }
  }
  GameObject& o = objects.object_table[s];
  objects.last_spawned_slot = s;
  set_box(o, x, y, f);
  o.category = category;
  o.kind = kind;
  o.variant = variant;
  o.speed_x = f.speed_x;
  o.timer = 0;
  o.anim_tick = 0;
  o.gravity_factor = f.gravity_factor;
  o.dir = dir;
  o.scale = scale;
  o.hp = f.hp;
  o.spawn_frame = loop.stage_frame;
  o.alpha = alpha;
  o.frozen = 0;
  o.bounce = 0;
  o.wind = 0.0f;
  // Only a searched slot gets its angle, speed_y and velocities reset; only an explicit slot takes
  // param.
  if (slot == -1) {
    o.angle = 0.0;
    o.speed_y = f.speed_y;
    o.vx[0] = static_cast<float>((1 - 2 * dir) * o.speed_x);
    o.vy[0] = static_cast<float>(o.speed_y);
  } else {
    o.param = param;
  }

  const SaveSlot& sd = slot_data();
  switch (category) {
    case category_player:
      // The player's hit points are skill level 9 plus 3. A fresh run resets its shot values and
      // gives 20 traces in areas up to 12. A carried-over run adds meter level 0 to the frame's
      // speed.
      o.state = 8;
      o.speed_y = 10;
      o.hp = sd.skill_levels[9] + 3;
      o.vx[0] = 0.0f;
      o.jump_count = 1;
      if (run.carry_over == 0) {
        o.max_jumps = 1;
        o.shot_level = 0;
        o.shot_spread = 0;
        o.shot_power = sd.character + sd.skill_levels[10] + 1;
        o.traces = run.area_index <= 12 ? 20 : 0;
      } else {
        o.speed_x += player.meter_levels[0];
      }
      break;
    case category_effect:
      o.hp = sd.skill_levels[9] + 3;
      break;
    default:
      // Every other category takes its velocity from the frame, whichever slot was used.
      o.vx[0] = static_cast<float>((1 - 2 * dir) * f.speed_x);
      o.vy[0] = static_cast<float>(f.speed_y);
      break;
  }
}

void free_object(int slot) {
  GameObject& o = objects.object_table[slot];
  // The player's slot keeps its boxes, centre history and states. Other slots clear only the first
  // 16 centre entries. Category 0 makes the record free to the spawn search.
  if (slot != 0) {
    for (int i = 0; i < 16; ++i) {
      o.left[i] = o.top[i] = o.right[i] = o.bottom[i] = 0.0f;
      o.cx[i] = o.cy[i] = 0.0f;
    }
    o.state = 0;
    o.prev_state = 0;
  }
  o.timer = 0;
  o.anim_tick = 0;
  o.anim_frame = 0;
  o.invincible = 0;
  o.param = 0;
  o.category = 0;
  o.kind = 0;
  o.aux = 0;
  o.vx[0] = 0.0f;
  o.vy[0] = 0.0f;
}

void reset_object_records() {
  for (GameObject& o : objects.object_table) {
    // Boxes and all 128 centre entries are parked at −50, and placement_index at −1.
    for (int i = 0; i < 16; ++i) o.left[i] = o.top[i] = o.right[i] = o.bottom[i] = -50.0f;
    for (int i = 0; i < 128; ++i) o.cx[i] = o.cy[i] = -50.0f;
    o.category = 0;
    o.kind = 0;
    o.variant = 0;
    o.timer = 0;
    o.speed_x = 0;
    o.speed_y = 0;
    o.anim_frame = 0;
    o.anim_tick = 0;
    o.invincible = 0;
    o.hp = 0;
    o.state = 0;
    o.jump_count = 0;
    o.traces = 0;
    o.aux = 0;
    o.vx[0] = 0.0f;
    o.vy[0] = 0.0f;
    o.angle = 0.0;
    o.placement_index = -1;
  }
  objects.object_table[0].on_ice = 0;
  objects.object_table[0].captured = 0;
}

// Zeroes the whole table, including current_slot, last_spawned_slot and boss6_slot; every record
// becomes free with category 0.
void reset_objects() { std::memset(static_cast<void*>(&objects), 0, sizeof objects); }
