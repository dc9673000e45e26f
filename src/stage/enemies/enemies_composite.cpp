// Composite enemies: an owner that creates its parts on its first frame, and
// parts that pin their boxes to the owner and fall with it. The ring, the core
// with body and arms, the core with crowns, the organ, the fire bar and the
// timed grid.
#include <cmath>

#include "shell/sound_catalogue.h"
#include "platform/timing.h"
#include "shell/loading.h"
#include "stage/enemies/enemies.h"
#include "stage/play_state.h"

using namespace enemy;

namespace {

GameObject& P() { return player_obj(); }

// The owner named in `slot`, or nullptr when the slot holds no enemy of the
// owner's kind (placed with a bad param, or freed and taken by another
// record): the part then counts its owner as dead.
GameObject* owner_of(int slot, int owner_kind) {
  // Returns a pointer into the object table only when enemy_owner_valid accepts the slot (enemy
  // range from 8, enemy category, the owner's kind); a slot below 8, a freed slot or a slot taken
  // by another kind all give nullptr.
  return enemy_owner_valid(slot, owner_kind) ? &obj(slot) : nullptr;
}

constexpr int organ_pipes = 9;
// Horizontal distance left of the organ's centre for each pipe, symmetric around the middle pipe
// (k = 4, 175 px); pipe 0 sits at owner cx − 115.
constexpr int pipe_offset[organ_pipes] = {115, 145, 162, 170, 175, 170, 162, 145, 115};

// Out-of-range indices count as dead, so the organ's sweeps can probe past either end of the row
// without reading outside part117_alive.
bool pipe_alive(int k) { return k >= 0 && k < organ_pipes && play.part117_alive[k] != 0; }

}  // namespace

// ---- ring ----

void update_enemy_105() {
  GameObject& o = self_obj();
  // All the work happens on the first frame: the 25 members are spawned once and find this ring
  // again through param, which holds this slot.
  if (o.timer != 0) return;
  int self = objects.current_slot;
  for (int k = 0; k < 25; ++k) {
    // d steps 12 degrees, so k = 0..24 gives 0..288 degrees; member 21 (d = 252) is kind 104 and
    // every other member is kind 103.
    int d = 12 * k;
    spawn_enemy(static_cast<float>(o.cx[0] + 200 * cos_table[d]),
                static_cast<float>(o.cy[0] + 200 * sin_table[d]), k == 21 ? 104 : 103, 0, 0, 0,
                self, 8, 1.0, d);
  }
}

namespace {

// Moves a ring member along its circle; false when its owner is gone.
bool ring_member_step(GameObject& o, GameObject*& owner) {
  // The owner is looked up again every frame, so a freed or reused slot is noticed at once.
  owner = owner_of(o.param, 105);
  if (o.timer == 0) o.angle -= 6.2831854820251465;
  o.angle -= 0.012566370964050293;
  if (!owner) {
    o.hp = 0;
    return false;
  }
  // The member's accumulated angle is turned into whole degrees with a 90-degree offset and
  // wrapped by deg, giving an index into the trig tables.
  int phi = deg(trunc_int(std::fabs(o.angle) * 180.0 / pi_single + 90));
  set_enemy_box(o, static_cast<float>(owner->cx[0] + 200 * cos_table[phi]),
                static_cast<float>(owner->cy[0] + 200 * sin_table[phi]), 40, 40);
  // The box is still placed this frame; the member dies on the frame its owner's hp drops below 1.
  if (owner->hp < 1) o.hp = 0;
  return true;
}

}  // namespace

void update_enemy_103() {
  GameObject& o = self_obj();
  GameObject* owner;
  // On false, owner is null and the firing test below must not run.
  if (!ring_member_step(o, owner)) return;
  // The random draw happens only on every tenth frame (short-circuit), and a shot needs that
  // 1-in-80 draw plus the ring's owner within 200 px of the player horizontally.
  if (o.timer % 10 == 0 && random_int(80) == 0 && std::fabs(owner->cx[0] - P().cx[0]) < 200)
    spawn_effect(o.cx[0] - 2, o.cy[0] - 2, 1, 0, 0, 0, 8);
}

void update_enemy_104() {
  GameObject* owner;
  // Kind 104 only follows the circle and never fires.
  ring_member_step(self_obj(), owner);
}

// ---- core with body and arms ----

void update_enemy_111() {
  GameObject& o = self_obj();
  int self = objects.current_slot;
  // The three parts (upper arm 109, lower arm 110, body 108) are spawned once, each with this
  // core's slot as param.
  if (o.timer == 0) {
    spawn_enemy(o.left[0] - 10, o.top[0] - 20, 109, 0, 0, 0, self);
    spawn_enemy(o.left[0] - 10, o.top[0] + 40, 110, 0, 0, 0, self);
    spawn_enemy(o.left[0] - 10, o.cy[0] - 177, 108, 0, 0, 0, self);
  }
  // Vertical speed follows the sine of the timer in degrees, so the core bobs with a 360-frame
  // period.
  o.vy[0] = static_cast<float>(sin_table[deg(o.timer)]);
  int t = o.timer % 240;
  // In each 240-frame cycle, the even frames 130..169 fire 20 shots of effect 108, each with a
  // random angle jitter and a sound.
  if (o.timer % 2 == 0 && t >= 130 && t <= 169) {
    spawn_effect(o.left[0] - 5, o.cy[0] - 10, 108, 0, 0, 0, 0, 8, 255, random_int(10) - 5);
    play_se(11);
  }
}

void update_enemy_108() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 111);
  // The body box follows the core only while it exists; once the core is gone, the key appears 200
  // px above the body's last centre.
  if (owner) set_enemy_box(o, owner->left[0] + 10, owner->top[0] - 132, 205, 320);
  if (!owner || owner->hp <= 0) {
    o.hp = 0;
    spawn_key(o.cx[0], o.cy[0] - 200);
  }
}

namespace {

// An arm of the core: 135 pixels above the core's top (upper) or 40 below it
// (lower), moving up to 40 pixels while the core is not firing.
void core_arm(float base, float direction, float height) {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 111);
  if (!owner) {
    o.hp = 0;
    return;
  }
  int t = o.timer % 240;
  float top = owner->top[0] + base;
  // The offset is direction × (sin(3·timer) + 1) × 20, so it runs from 0 to 40 px: at sin = 1 the
  // upper arm (direction −1) is 40 px higher. It applies only for t in 90..209.
  if (!(t > 209 || t < 90))
    top = static_cast<float>(top + direction * (sin_table[deg(3LL * o.timer)] + 1) * 20);
  // Both arms sit 28 px left of the core's left edge and are 25 px wide; only their heights
  // differ.
  set_enemy_box(o, owner->left[0] - 28, top, 25, height);
  if (owner->hp < 1) o.hp = 0;
}

}  // namespace

void update_enemy_109() { core_arm(-135, -1, 174); }
void update_enemy_110() { core_arm(40, 1, 112); }

// ---- core with crowns ----

void update_enemy_112() {
  GameObject& o = self_obj();
  int self = objects.current_slot;
  if (o.timer == 0) {
    // The crown set is one 113, plus eight 114 and eight 115 whose aux i spaces them 45 degrees
    // apart on their orbits.
    spawn_enemy(o.left[0] - 250, o.top[0] - 80, 113, 0, 0, 0, self);
    for (int i = 0; i < 8; ++i) spawn_enemy(o.left[0] - 150, o.top[0] + 40, 114, 0, 0, i, self);
    for (int i = 0; i < 8; ++i) spawn_enemy(o.left[0] - 150, o.cy[0] - 177, 115, 0, 0, i, self);
  }
  // From frame 61, the core stays alive while any kind-115 record exists in the enemy range,
  // whatever its owner; the scan returns at the first one found.
  if (o.timer >= 61) {
    for (int s = 8; s < object_count; ++s)
      if (obj(s).category == category_enemy && obj(s).kind == 115) return;
    o.hp = 0;
  }
}

void update_enemy_113() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 112);
  // There is no return here, so the rest of the routine still runs on the frame the part dies.
  if (!owner || owner->hp <= 0) {
    o.hp = 0;
    spawn_key(o.cx[0], o.cy[0]);
  }
  int t = o.timer % 240;
  // Frames 89..108 of each 240-frame cycle each emit one effect 109 above the top with a small
  // random x jitter; the return skips the volley check on those frames.
  if (t >= 89 && t <= 108) {
    play_se(11);
    spawn_effect(o.cx[0] - 6 + random_int(4), o.top[0] - 90, 109);
    return;
  }
  // At t = 179, 20 effects with param 1 start above the screen top (y from −20 downward) at random
  // x offsets counted leftward from cx + 60.
  if (t == 179) {
    for (int i = 0; i < 20; ++i) {
      float x = o.cx[0] + 60 - random_int(800);
      float y = static_cast<float>(-20 - random_int(30));
      spawn_effect(x, y, 109, 0, 0, 0, 1);
    }
  }
}

void update_enemy_114() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 112);
  if (!owner) {
    o.hp = 0;
    return;
  }
  // Each 114 orbits 130 px around a point 200 px left of the core, starting at 45·aux degrees and
  // turning 2 degrees per frame; 115 uses 100 px, 4 degrees per frame and the opposite vertical
  // sense.
  int th = deg(45LL * o.aux + 2LL * o.timer);
  set_enemy_box(o, static_cast<float>(owner->left[0] - 200 - 130 * cos_table[th]),
                static_cast<float>(owner->top[0] - 30 + 130 * sin_table[th]), 60, 60);
  if (owner->hp <= 0) o.hp = 0;
}

void update_enemy_115() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 112);
  if (!owner) {
    o.hp = 0;
    return;
  }
  int th = deg(45LL * o.aux + 4LL * o.timer);
  set_enemy_box(o, static_cast<float>(owner->left[0] - 185 - 100 * cos_table[th]),
                static_cast<float>(owner->top[0] - 15 - 100 * sin_table[th]), 30, 30);
  if (owner->hp < 1) o.hp = 0;
  // The switch to variant 1 is one-way and happens when hp falls below 10.
  if (o.variant == 0 && o.hp < 10) o.variant = 1;
}

// ---- organ ----

void update_enemy_118() {
  GameObject& o = self_obj();
  int self = objects.current_slot;
  if (o.timer == 0) {
    // The organ's shared state is set up here. organ_next below 99 is a chosen pipe that has not
    // fired yet, and 100 + k means pipe k has fired, so 99 lets the first upward sweep try pipe 0
    // first.
    enemies.organ_fire_timer = 120;
    enemies.organ_next = 99;
    enemies.organ_sweep_down = 0;
    play.part117_count = organ_pipes;
    for (int k = 0; k < organ_pipes; ++k) {
      play.part117_alive[k] = 1;
      spawn_enemy(o.cx[0] - 100, o.cy[0], 117, 0, 0, k, self);
    }
    spawn_enemy(o.cx[0] - 100, o.cy[0] - 110, 116, 0, 0, 0, self);
  }
  enemies.organ_fire_timer -= 1;
  if (play.part117_count <= 0) o.hp = 0;
  int& next = enemies.organ_next;
  // A chosen pipe that died before it could fire counts as fired, or the
  // organ would wait for it for ever.
  if (next >= 0 && next < organ_pipes && !pipe_alive(next)) next += 100;
  // The organ waits while the delay runs or while a chosen pipe (0..8) still has to fire.
  if (enemies.organ_fire_timer > 0 || next < 99) return;
  // A timer of 1 keeps the chosen pipe from firing until the timer has been decremented once more.
  enemies.organ_fire_timer = 1;
  // All nine pipes are candidates, so a lone pipe at either end is reached.
  if (enemies.organ_sweep_down == 0) {
    // Upward sweep: after pipe j fired (next = 100 + j), candidates are j+1, j+2, … The first
    // living one is chosen. With none left, the pause is count × 16 + 30 (9 pipes give 174
    // frames), and next + 1 makes the downward sweep try j first.
    for (int i = 0; i < organ_pipes; ++i) {
      if (pipe_alive(next - 99 + i)) {
        next = next - 99 + i;
        return;
      }
    }
    enemies.organ_sweep_down = 1;
    enemies.organ_fire_timer = play.part117_count * 16 + 30;
    next += 1;
  } else {
    // Downward sweep: from next = 100 + j, it tries j−1, j−2, … The fallback next − 1 makes the
    // next upward sweep try j first, e.g. pipe 0 → 100 → 99 → pipe 0.
    for (int i = 0; i < organ_pipes; ++i) {
      if (pipe_alive(next - 101 - i)) {
        next = next - 101 - i;
        return;
      }
    }
    enemies.organ_sweep_down = 0;
    enemies.organ_fire_timer = play.part117_count * 16 + 30;
    next -= 1;
  }
}

void update_enemy_117() {
  GameObject& o = self_obj();
  int k = o.aux;
  GameObject* owner = owner_of(o.param, 118);
  if (!owner || k < 0 || k >= organ_pipes) {
    o.hp = 0;
    return;
  }
  // Pipes are stacked 27 px apart, starting 120 px above the organ's centre; each is 40 by 24.
  set_enemy_box(o, owner->cx[0] - pipe_offset[k], owner->cy[0] + 27 * k - 120, 40, 24);
  // The chosen pipe fires four effect-110 shots (p = 0..3 as param), marks itself fired by adding
  // 100 and sets a 20-frame gap before the organ picks again.
  if (enemies.organ_fire_timer < 1 && enemies.organ_next == k) {
    for (int p = 0; p < 4; ++p) spawn_effect(o.left[0], o.cy[0] - 8, 110, 0, 0, k, p);
    play_se(11);
    enemies.organ_next += 100;
    enemies.organ_fire_timer = 20;
  }
}

void update_enemy_116() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.param, 118);
  if (!owner) {
    o.hp = 0;
    return;
  }
  set_enemy_box(o, owner->cx[0] - 100, owner->cy[0] - 110, 80, 220);
  // The pipe body ends and leaves the key once part117_count is 0 or less, independently of the
  // organ's own hp.
  if (play.part117_count <= 0) {
    o.hp = 0;
    spawn_key(o.cx[0], o.cy[0]);
  }
}

// ---- fire bar ----

void update_enemy_119() {
  GameObject& o = self_obj();
  if (o.timer != 0) return;
  int self = objects.current_slot;
  for (int p = 0; p < 24; ++p) {
    // The owner slot goes in aux and the segment index in param; kind 120 reads its owner from
    // aux. Spawning stops at the first full-table failure.
    spawn_enemy(o.cx[0], o.cy[0], 120, 0, 0, self, p);
    if (objects.last_spawned_slot == no_slot) break;
  }
}

void update_enemy_120() {
  GameObject& o = self_obj();
  GameObject* owner = owner_of(o.aux, 119);
  if (!owner) {
    o.hp = 0;
    return;
  }
  // The radius is 60 × (p % 8 + 1), i.e. 60..480, and p / 8 picks one of three arms 120 degrees
  // apart; all arms turn 1 degree per frame. For example, p = 13 gives r = 360 on arm 1.
  int r = 60 * (o.param % 8 + 1);
  int th = deg(o.timer + 120LL * (o.param / 8));
  set_enemy_box(o, static_cast<float>(owner->cx[0] - 20 + r * cos_table[th]),
                static_cast<float>(owner->cy[0] - 20 + r * sin_table[th]), 40, 40);
  o.angle -= 0.2;
  // The scale pulses between 0.9 and 1.1.
  o.scale = 1 + 0.1 * sin_table[deg(20LL * o.timer)];
  if (owner->hp <= 0) o.hp = 0;
}

// ---- timed grid ----

void update_enemy_125() {
  GameObject& o = self_obj();
  if (o.timer != 0) return;
  int self = objects.current_slot;
  // Four 124s at ±256 px from the centre, with variant i: 0 top-left, 1 top-right, 2 bottom-left,
  // 3 bottom-right, each with this slot as owner.
  for (int i = 0; i < 4; ++i)
    spawn_enemy(o.cx[0] - 256 + 512 * (i % 2), o.cy[0] - 256 + 512 * (i / 2), 124, i, 0, 0, self);
}

void update_enemy_124() {
  GameObject& o = self_obj();
  if (o.timer == 124) {
    o.hp = 0;
    // At frame 124 the left column (variants 0 and 2) becomes a 123 of variant 0 or 1, passing the
    // grid owner's slot along.
    if (o.variant == 0 || o.variant == 2)
      spawn_enemy(o.left[0], o.top[0], 123, o.variant == 0 ? 0 : 1, 0, 0, o.param);
  }
  // The owner check runs even on the frame of the timed change.
  GameObject* owner = owner_of(o.param, 125);
  if (!owner || owner->hp < 1) o.hp = 0;
}

void update_enemy_123() {
  GameObject& o = self_obj();
  if (o.timer == 60) {
    o.hp = 0;
    // Only variant 0 continues the chain to a 122; kind 123 never checks its owner.
    if (o.variant == 0) spawn_enemy(o.left[0], o.top[0], 122, 0, 0, 0, o.param);
  }
}
