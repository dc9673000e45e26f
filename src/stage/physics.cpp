// Movement, block collision and scrolling: every object against the blocks of
// the area, the world scrolling under the player, and the boss gate.
#include "stage/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/sound.h"
#include "shell/anim_tables.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "stage/area_setup.h"
#include "stage/contacts.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/stage.h"

PhysicsState physics;

namespace {


const BlockAnimFrame* block_flags(int type) {
  // A type read from a layout file may lie outside the table: it has no flags.
  if (type < 0 || type >= block_types) return nullptr;
  return &anim.block_anim_table[type][0];
}

// Rows of the block table that exist (the count never runs past the table).
int blocks_in_use() { return std::clamp(placements.block_count, 0, block_table_size); }

// The block at `index` is a crumbling one; an index outside the rows in use is not.
bool crumbling_at(int index) {
  if (index < 0 || index >= blocks_in_use()) return false;
  return block_type_crumbling(placements.block_table[index].type);
}

// First block index of a scan: the drawing's window, never below row 0.
int scan_start() { return std::max(0, play.block_window_first); }

bool is_kind(const GameObject& o, int category, int kind) {
  return o.category == category && o.kind == kind;
}

// Enemies 29 and 78 and the effects that collide with blocks bounce on floors
// and ceilings.
bool bounces_vertically(const GameObject& o) {
  if (o.category == category_enemy) return o.kind == 29 || o.kind == 78;
  if (o.category == category_effect) return o.kind == 22 || o.kind == 100 || o.kind == 106;
  return false;
}

void set_vertical_box(GameObject& o, float top, float bottom) {
  o.top[0] = top;
  o.bottom[0] = bottom;
  o.cy[0] = (top + bottom) * 0.5f;
}

int row_height(const GameObject& o) {
  if (o.category < 0 || o.category >= anim_categories || o.kind < 0 || o.kind >= anim_kinds ||
      o.variant < 0 || o.variant >= anim_variants)
    return 0;
  return anim.animation_table[o.category][o.kind][o.variant][0].height;
}

void land(GameObject& o, Block& b, float* dy) {
  float h = o.bottom[0] - o.top[0];
  set_vertical_box(o, b.top - h, b.top);
  switch (o.category) {
    case category_player:
      *dy = 0.0f;
      if (o.jump_count != 0) {
        o.jump_count = 0;
        o.state = 0;
      } else if (o.state == 21) {
        o.state = 0;
      }
      o.hovering = 0;
      o.hover_time = 0;
      break;
    case category_enemy:
      if (o.kind == 29 || o.kind == 78) {
        *dy = -*dy;
      } else if (o.kind == 30) {
        o.timer = -1;
        *dy = 0.0f;
        o.jump_count = 0;
      } else {
        *dy = 0.0f;
        o.jump_count = 0;
        o.state = 0;
      }
      break;
    case category_boss:
    case category_item:
      *dy = 0.0f;
      o.jump_count = 0;
      break;
    case category_effect:
      if (bounces_vertically(o)) *dy = -*dy;
      break;
    default:
      break;
  }
  o.on_ice = b.type == 95 ? 1 : 0;
  if (block_type_crumbling(b.type) && b.crumble_timer == -1) {
    play_se(22);
    b.crumble_timer = 30;
  }
}

void bump_head(GameObject& o, const Block& b, float* dy) {
  float top = b.bottom + 1.0f;
  set_vertical_box(o, top, top + static_cast<float>(row_height(o)) + 1.0f);
  if (bounces_vertically(o)) {
    *dy = -*dy;
  } else {
    *dy = 0.0f;
  }
}

void hit_sideways(GameObject& o, Block& b, float* dx, bool is_player) {
  if (*dx == 0.0f) return;
  if (*dx > 0.0f) {
    if (is_player) {
      *dx = b.left - o.right[0];
    } else {
      o.dir = 1;
      o.bounce = static_cast<int>(*dx);
      *dx = b.right - o.left[0];
    }
  } else {
    if (is_player) {
      *dx = b.right - o.left[0];
    } else {
      o.dir = 0;
      o.bounce = static_cast<int>(*dx);
      *dx = b.left - o.right[0];
    }
  }
  if (is_player && b.type == 88 && play.keys != 0) {
    // The locked door opens and takes every key; it is moved out of reach.
    play_se(4);
    play.keys = 0;
    b.top = -1000.0f;
    b.bottom = -1000.0f;
  }
  if (o.on_ice == 1) o.on_ice = 0;
}

// How an object takes part in the probe passes.
enum ProbeClass { probe_none, probe_full, probe_corners };

ProbeClass probe_class(const GameObject& o) {
  switch (o.category) {
    case category_player:
    case category_boss:
    case category_item:
      return probe_full;
    case category_enemy:
      if (o.kind >= 0 && o.kind < anim_kinds &&
          anim.animation_table[category_enemy][o.kind][0][0].block_collide != 0)
        return probe_corners;
      return probe_none;
    case category_effect:
      return o.kind == 22 || o.kind == 100 || o.kind == 106 ? probe_corners : probe_none;
    default:
      return probe_none;
  }
}

void probe(int slot, float x, float y, float* dx, float* dy) {
  physics.probe_slot = slot;
  collide_point_with_blocks(x, y, dx, dy);
}

// An object that nothing removes (the player, a boss, an item, the kinds kept
// off screen) goes on at its speed and under its gravity for as long as the
// area lasts. Far past every screen it stops, so that its edges still turn
// into ints with its size and a frame's movement added.
constexpr float far_position = 1073741824.0f;  // 2^30

float within_reach(float v) {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, -far_position, far_position);
}

void keep_within_reach(GameObject& o) {
  o.left[0] = within_reach(o.left[0]);
  o.right[0] = within_reach(o.right[0]);
  o.top[0] = within_reach(o.top[0]);
  o.bottom[0] = within_reach(o.bottom[0]);
  o.cx[0] = within_reach(o.cx[0]);
  o.cy[0] = within_reach(o.cy[0]);
}

}  // namespace

bool block_type_breakable(int type) {
  const BlockAnimFrame* f = block_flags(type);
  return f != nullptr && f->breakable != 0;
}

bool block_type_crumbling(int type) {
  const BlockAnimFrame* f = block_flags(type);
  return f != nullptr && f->crumbling != 0;
}

int collide_point_with_blocks(float x, float y, float* dx, float* dy) {
  GameObject& o = obj(physics.probe_slot);
  const bool is_player = o.category == category_player;
  const bool passes_crumbling = is_kind(o, category_effect, 106);

  // Every object but the player moves by x -= vx: the sign turns its speed
  // into the displacement that the probe tests.
  if (!is_player && o.bounce == 0 && !crumbling_at(physics.probe_block)) *dx = -*dx;

  const int count = blocks_in_use();
  const int end = play.block_window_first + 1000;
  const float far_right = 3.0f * static_cast<float>(loop.screen_w);
  int i = scan_start();
  int hit = -1;
  for (; i < count && i < end; ++i) {
    const Block& b = placements.block_table[i];
    if (b.left > far_right) break;
    if (b.solid != 1) continue;
    if (passes_crumbling && block_type_crumbling(b.type)) continue;
    float px = x + *dx;
    float py = y + *dy;
    if (b.left <= px && px <= b.right && b.top <= py && py <= b.bottom) {
      hit = i;
      break;
    }
  }
  physics.probe_block = i;

  if (hit >= 0) {
    Block& b = placements.block_table[hit];
    const bool crumbling = block_type_crumbling(b.type);
    if (passes_crumbling && o.param % 12 == 0) play_se(9);
    if (is_player) {
      int carry = static_cast<int>(b.carry_speed);
      // A conveyor runs the other way for half of every 360 frames.
      o.carry_x = b.carry_phase % 360 >= 180 ? -carry : carry;
    }
    if (!is_player && o.bounce == 0 && !crumbling) *dx = -*dx;

    if (*dy > 0.0f) {
      land(o, b, dy);
    } else if (*dy < 0.0f && !crumbling) {
      bump_head(o, b, dy);
    } else if (!crumbling) {
      hit_sideways(o, b, dx, is_player);
    }
  }

  if (!is_player && o.bounce == 0 && !crumbling_at(physics.probe_block)) *dx = -*dx;
  return 0;
}

int objects_overlap(int a, int b) {
  const GameObject& p = obj(a);
  const GameObject& q = obj(b);
  return static_cast<int>(p.left[0]) < static_cast<int>(q.right[0]) &&
                 static_cast<int>(p.top[0]) < static_cast<int>(q.bottom[0]) &&
                 static_cast<int>(p.right[0]) > static_cast<int>(q.left[0]) &&
                 static_cast<int>(p.bottom[0]) > static_cast<int>(q.top[0])
             ? 1
             : 0;
}

int object_overlaps_block(int slot, int block) {
  if (block < 0 || block >= block_table_size) return 0;
  const GameObject& p = obj(slot);
  const Block& b = placements.block_table[block];
  return static_cast<int>(p.left[0]) < static_cast<int>(b.right) &&
                 static_cast<int>(p.top[0]) < static_cast<int>(b.bottom) &&
                 static_cast<int>(p.right[0]) > static_cast<int>(b.left) &&
                 static_cast<int>(p.bottom[0]) > static_cast<int>(b.top) && b.solid == 1
             ? 1
             : 0;
}

void probe_blocks_vertically() {
  for (int s = 0; s < object_count; ++s) {
    GameObject& o = obj(s);
    ProbeClass c = probe_class(o);
    if (c == probe_none) continue;
    float scratch = 0.0f;
    float* dy = &o.vy[0];
    if (*dy < 0.0f) {
      probe(s, o.left[0] + 1.0f, o.top[0] + 1.0f, &scratch, dy);
      probe(s, o.right[0] - 1.0f, o.top[0] + 1.0f, &scratch, dy);
    } else if (c == probe_full) {
      if (*dy > 0.0f) {
        probe(s, o.left[0] + 1.0f, o.bottom[0], &scratch, dy);
        probe(s, o.right[0] - 1.0f, o.bottom[0], &scratch, dy);
      }
    } else {
      probe(s, o.left[0] + 1.0f, o.bottom[0] - 1.0f, &scratch, dy);
      probe(s, o.right[0] - 1.0f, o.bottom[0] - 1.0f, &scratch, dy);
    }
  }
}

void probe_blocks_horizontally() {
  for (int s = 0; s < object_count; ++s) {
    GameObject& o = obj(s);
    ProbeClass c = probe_class(o);
    if (c == probe_none) continue;
    float scratch = 0.0f;
    float* dx = &o.vx[0];
    probe(s, o.left[0] + 1.0f, o.top[0] + 1.0f, dx, &scratch);
    probe(s, o.right[0] - 1.0f, o.top[0] + 1.0f, dx, &scratch);
    probe(s, o.left[0] + 1.0f, o.bottom[0] - 1.0f, dx, &scratch);
    probe(s, o.right[0] - 1.0f, o.bottom[0] - 1.0f, dx, &scratch);
    if (o.category == category_player) {
      // Two probes at mid-height catch walls lower than the player's box.
      probe(s, o.left[0] + 1.0f, o.cy[0], dx, &scratch);
      probe(s, o.right[0] - 1.0f, o.cy[0], dx, &scratch);
    }
  }
}

void check_boss_gate() {
  const GameObject& p = player_obj();
  // Only the player passes the gate (slot 0 may still hold the start marker).
  if (run.boss_area_reached != 0 || p.category != category_player) return;
  if (!(area.boss_gate_x < p.left[0] + stage.scroll_x)) return;
  run.boss_area_reached = 1;
  spawn_object(category_effect, 8, static_cast<float>(loop.screen_w), 0.0f, 50, 0, 0, 0, 0, 255,
               1.0, 0, 1, 999);
  stop_all_bgm();
  if (run.area_index < 13 && area.area_bgm >= 0 && area.area_bgm < 64)
    play_sound(sounds.bgm_handles[area.area_bgm], 3, 1);
}

void move_and_scroll() {
  GameObject& p = player_obj();
  const float vx = p.vx[0];
  const int lead = vx > 0.0f ? static_cast<int>(vx) : 0;
  const float ahead = stage.scroll_x + static_cast<float>(lead);
  const bool player_frozen = p.frozen != 0;
  const float shift = static_cast<float>(p.carry_x) + vx;

  if (ahead > area.scroll_limit_right || ahead < area.scroll_limit_left) {
    // At an area's end the camera stands still: everything moves by its own speed.
    for (int s = 0; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == category_free || o.frozen != 0) continue;
      if (s == 0) {
        o.left[0] += o.vx[0];
        o.right[0] += o.vx[0];
        o.cx[0] += o.vx[0];
      } else {
        o.left[0] -= o.vx[0];
        o.right[0] -= o.vx[0];
        o.cx[0] -= o.vx[0];
        if (o.bounce != 0) o.vx[0] = static_cast<float>(-o.bounce);
      }
    }
  } else {
    // The world scrolls under the player, who keeps its screen position.
    for (int s = 1; s < object_count; ++s) {
      GameObject& o = obj(s);
      if (o.category == category_free) continue;
      if (o.frozen == 0) {
        o.left[0] -= o.vx[0];
        o.right[0] -= o.vx[0];
        o.cx[0] -= o.vx[0];
      }
      // Character 1's basic shots travel with the player; the system effects
      // stay on the screen. A frozen object stays where it is in the world.
      bool travels_with_player =
          o.category == category_effect && (o.kind == 55 || o.kind == 79);
      if (!travels_with_player && o.category != category_system && !player_frozen) {
        o.left[0] -= shift;
        o.right[0] -= shift;
        o.cx[0] -= shift;
      }
      if (o.bounce != 0) o.vx[0] = static_cast<float>(-o.bounce);
    }
    if (!player_frozen) {
      const int count = blocks_in_use();
      for (int i = 0; i < count; ++i) {
        Block& b = placements.block_table[i];
        if (b.w_cells == 0) continue;
        b.left -= shift;
        b.right -= shift;
      }
    }
  }
  if (!player_frozen) stage.scroll_x += shift;
  for (GameObject& o : objects.object_table)
    if (o.category != category_free) keep_within_reach(o);
}

void update_physics() {
  if (physics.chain_burst_flag != 0) chain_trace_burst();
  probe_blocks_vertically();
  for (int s = 0; s < object_count; ++s) {
    GameObject& o = obj(s);
    if (o.category == category_free || o.frozen != 0) continue;
    o.top[0] += o.vy[0];
    o.bottom[0] += o.vy[0];
    o.cy[0] += o.vy[0];
    keep_within_reach(o);
  }
  probe_blocks_horizontally();
  // The conveyor carries only while the player stands.
  if (player_obj().jump_count != 0) player_obj().carry_x = 0;
  check_boss_gate();
  move_and_scroll();
  resolve_shots_against_targets();
  resolve_objects_against_blocks();
  gather_pickups_into_marker();
  check_player_contacts();
}

void reset_physics_state() { physics = PhysicsState{}; }
