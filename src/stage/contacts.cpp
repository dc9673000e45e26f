// Contacts and damage: what touching things does to the player, and what
// hurting does to the player and to every other object.
#include "stage/contacts.h"

#include "stage/effects/effects.h"
#include "stage/enemies/enemies.h"

#include <cstdio>

#include "platform/sound.h"
#include "shell/anim_tables.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/trophies.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

ContactsState contacts;

namespace {

constexpr int se_pickup = 2;
constexpr int se_hit = 3;
constexpr int se_kill = 4;
constexpr int se_armour = 9;
constexpr int se_hurt = 10;
constexpr int se_treasure = 15;
constexpr int se_key = 16;
constexpr int se_switch = 17;
constexpr int se_blocked = 18;

constexpr int kind_trace_pickup = 11;
constexpr int kind_door = 12;
constexpr int kind_shield = 14;
constexpr int kind_capture = 60;

SaveSlot& slot_data() { return save_data.slots[run.save_slot]; }

bool valid_slot(int slot) { return slot >= 0 && slot < object_count; }

// The animation frame of an object, or null when its row lies outside the
// table (a record of another category or a stale frame number).
const AnimFrame* anim_frame_of(const GameObject& o, int frame) {
  if (o.category < 1 || o.category >= anim_categories || o.kind < 0 || o.kind >= anim_kinds ||
      o.variant < 0 || o.variant >= anim_variants || frame < 0 || frame >= anim_frames)
    return nullptr;
  return &anim.animation_table[o.category][o.kind][o.variant][frame];
}

void spawn_item(float x, float y, int kind, int param) {
  spawn_object(category_item, 8, x, y, kind, 0, 0, 0, param, 255, 1.0, 0, 1, 999);
}

// The first shield that still holds, or -1. A shield spent earlier in the
// frame waits to be freed and absorbs nothing more.
int live_shield() {
  for (int s = 8; s < object_count; s++) {
    const GameObject& o = obj(s);
    if (o.category == category_effect && o.kind == kind_shield && o.hp > 0) return s;
  }
  return -1;
}

// A placement row that an enemy can name. Enemies that routines spawn carry
// 999 and the area reset leaves -1: neither names a row.
bool valid_placement(int row) { return row >= 0 && row < enemy_placement_rows && row != 999; }

// The death action of an enemy kind. true when the kill ends here (no count,
// no placement or trace handling). may_revive false keeps a walker (77) down
// like a plain enemy.
bool enemy_death_action(GameObject& o, bool may_revive) {
  switch (o.kind) {
    case 64:
      spawn_object(category_effect, 8, o.left[0], o.top[0], 58, 0, o.dir, 0, 0, 255, 1.0, 0, 1,
                   999);
      spawn_item(o.left[0], o.top[0], 2, 0);
      play_se(se_kill);
      return true;
    case 75:
      for (int p = 0; p < 5; p++) spawn_simple_effect(o.cx[0] - 12, o.cy[0] - 12, 67, 0, p);
      return false;
    case 77:
      if (!may_revive) return false;
      o.vx[0] = 0.0f;
      o.vy[0] = -2.0f;
      o.hp = 1;
      o.timer = 0;
      o.variant = 1;
      spawn_simple_effect(o.cx[0], o.top[0], 70, 0, 0);
      spawn_simple_effect(o.cx[0] + 12, o.top[0] + 6, 70, 1, 0);
      spawn_simple_effect(o.cx[0] - 12, o.top[0] + 6, 70, 2, 0);
      return true;
    case 81:
      if (o.param >= 0 && o.param < 4) {
        play.satellite_alive[o.param] = 0;
        play.satellite_timer[o.param] = 300;
      }
      return false;
    case 95:
      for (int p = 0; p < 4; p++)
        spawn_object(category_enemy, 8, o.cx[0], o.cy[0] - 8, 96, 0, 0, 0, p, 255, 1.0, 0, 1, 999);
      return false;
    case 108:
    case 113:
    case 116:
    case 119:
      spawn_item(o.cx[0], o.cy[0], 2, 0);
      return false;
    case 117:
      play.part117_count -= 1;
      if (o.aux >= 0 && o.aux < 9) play.part117_alive[o.aux] = 0;
      return false;
    case 122:
    case 123:
      // The grid's owner, when its slot still holds the grid controller; a
      // record that took a freed owner slot is a stranger and keeps its hp.
      if (enemy_owner_valid(o.param, 125)) obj(o.param).hp = 0;
      return false;
    default:
      return false;
  }
}

// A hit on a switch enemy turns every switch block to its other side.
void flip_switch_blocks() {
  contacts.switch_state = (contacts.switch_state + 1) % 2;
  for (int i = 0; i < placements.block_count && i < block_table_size; i++) {
    Block& b = placements.block_table[i];
    int before = b.type;
    if (b.type == 98 || b.type == 100) {
      b.type += 1;
      b.solid += 1;
    } else if (b.type == 99 || b.type == 101) {
      b.type -= 1;
      b.solid -= 1;
    }
    if (b.type != before) {
      b.anim_tick = 0;
      b.anim_frame = 0;
    }
  }
}

void touch_treasure(const GameObject& item) {
  stop_all_bgm();
  int t = 2 * run.area_index + item.param;
  // Only the sixteen flags of the slot exist: any other number would write
  // into the next slot's flags or the statistics.
  if (t >= 0 && t < treasure_flag_count) {
    set_treasure_found(run.save_slot, t);
    check_treasure_trophy();
  }
  play_se(se_treasure);
  play.bgm_resume_timer = 240;
  play.world_frozen = 1;
  const AnimFrame& chest = anim.animation_table[category_system][0][0][0];
  const GameObject& p = player_obj();
  spawn_object(category_system, 8, p.cx[0] - static_cast<float>(chest.width / 2),
               p.cy[0] - static_cast<float>(chest.height / 2), 0, 0, 0, 0, item.param, 255, 1.0,
               0, 1, 999);
}

// The area a door leads to, or -1 for a door that leads nowhere.
int door_target(const GameObject& door) {
  if (run.area_index < 12) return run.area_index + 13;
  if (door.param == 9) return 25;
  if (door.param >= 0 && door.param <= 8) return door.param + 26;
  return -1;
}

void play_refight_voice(int p) {
  // Voice slot 0 is shared with the title's options sample: free whatever it
  // holds before loading.
  if (sounds.voice_handles[0] != 0 && sounds.voice_handles[0] != -1)
    release_sound(sounds.voice_handles[0]);
  char path[64];
  snprintf(path, sizeof path, "voice/%02d/00/00.mp3", p - 1);
  sounds.voice_handles[0] = load_sound(path, 3, -1);
  set_sound_volume(save_data.voice_volume, sounds.voice_handles[0]);
  play_sound(sounds.voice_handles[0], 1, 1);
}

void take_door(const GameObject& door) {
  int target = door_target(door);
  if (target < 0) return;
  int param = door.param;
  bool from_scrolling_area = run.area_index < 12;
  run.area_index = target;
  if (from_scrolling_area) {
    play.talk_mode = 1;
  } else if (param >= 1 && param <= 8) {
    play_refight_voice(param);
  }
  run.carry_over = 1;
  contacts.shield_kept = live_shield() >= 0 ? 1 : 0;
  int hp = player_obj().hp;
  int traces = player_obj().traces;
  restart_area();
  GameObject& p = player_obj();
  p.hp = hp;
  p.traces = traces;
  update_meter_selection();
  if (contacts.shield_kept == 1)
    spawn_simple_effect(p.cx[0] - 16, p.cy[0] - 16, kind_shield, 0, 0);
}

void touch_object(int j) {
  GameObject& p = player_obj();
  GameObject& o = obj(j);
  if (p.invincible == 0 && o.hp > 0) {
    const AnimFrame* f = anim_frame_of(o, o.anim_frame);
    if (f != nullptr && f->harmful != 0) damage_player(0, 1, j);
  }
  switch (o.category) {
    case category_enemy:
      if (o.kind == 67) {
        if (play.switch_timer != 1) play_se(se_key);
        play.switch_timer = 0;
      }
      break;
    case category_effect:
      switch (o.kind) {
        case kind_trace_pickup:
          if (o.timer > 5) {
            o.hp -= 10;
            play_se(se_pickup);
            if (p.traces < player.meter_capacity) {
              p.traces += 1;
              slot_data().trace_balance += 1;
              update_meter_selection();
            }
          }
          break;
        case kind_door:
          // The door left by the final boss's first form is not a way out
          // while the fight goes on.
          if (door_accepts_contact(j)) take_door(o);
          break;
        case 26:
          if (p.captured == 0) {
            spawn_object(category_effect, 0, p.cx[0], p.cy[0], kind_capture, 0, 0, 0, 0, 128, 1.0,
                         0, 1, 999);
            p.vx[0] = 0.0f;
            p.vy[0] = 0.0f;
            p.captured = 1;
          }
          break;
        case 27:
          damage_player(1, 1, j);
          break;
        case 32:
          p.frozen = 2;
          break;
        case 35:
          p.vy[0] += 4.0f;
          break;
        default:
          break;
      }
      break;
    case category_item:
      o.hp -= 999;
      if (o.kind == 2) {
        play.keys += 1;
        play_se(se_key);
      } else if (o.kind == 0) {
        play_se(se_key);
        spawn_item(p.left[0], p.top[0] - 32, 1, o.param);
      } else if (o.kind == 1) {
        touch_treasure(o);
      }
      break;
    default:
      break;
  }
}

// Chain triangles: five points along each edge, one of them a corner.
void check_chain_triangles() {
  for (int s = 8; s < object_count; s++) {
    if (play.chain_triangle_x[s][0] == 0) continue;
    for (int j = 0; j < 3; j++) {
      int n = (j + 1) % 3;
      int x0 = static_cast<int>(play.chain_triangle_x[s][j]);
      int y0 = static_cast<int>(play.chain_triangle_y[s][j]);
      int x1 = static_cast<int>(play.chain_triangle_x[s][n]);
      int y1 = static_cast<int>(play.chain_triangle_y[s][n]);
      for (int k = 0; k < 5; k++) {
        double px = 0.2 * ((k + 1) * x0 + (4 - k) * x1);
        double py = 0.2 * ((k + 1) * y0 + (4 - k) * y1);
        const GameObject& p = player_obj();
        if (p.left[0] < px && px < p.right[0] && p.top[0] < py && py < p.bottom[0] &&
            p.invincible == 0) {
          player.blocking_window = 0;
          damage_player(0, 1, no_attacker);
        }
      }
    }
  }
}

}  // namespace

void check_player_contacts() {
  // Until the player is placed, slot 0 holds the start marker, which no
  // triangle or touch may hurt.
  if (player_obj().category != category_player) return;
  check_chain_triangles();
  for (int j = 0; j < object_count; j++) {
    if (player_obj().category != category_player) break;
    if (obj(j).category == category_free) continue;
    if (objects_overlap(0, j) != 1) continue;
    touch_object(j);
  }
}

void damage_player(int push, int amount, int attacker) {
  GameObject& p = player_obj();
  int shield = live_shield();
  if (shield >= 0) {
    obj(shield).hp -= 1;
    player.meter_levels[5] = 0;
    p.invincible = 1;
    p.invincible_timer = 180;
    update_meter_selection();
    return;
  }
  GameObject* by = valid_slot(attacker) ? &obj(attacker) : nullptr;
  bool blocked = false;
  if (player.blocking_window == 1 && by != nullptr) {
    const AnimFrame* f = anim_frame_of(*by, 0);
    blocked = f != nullptr && f->blockable == 1;
  }
  if (!blocked) {
    p.state = 21;
    if (push == 0) {
      save_data.damage_count[run.save_slot] += 1;
      p.invincible = 1;
      p.invincible_timer = 180;
      if (p.traces == 0) {
        p.hp = 0;
      } else {
        spawn_pickups(p.traces, p.cx[0], p.cy[0], 1);
        p.hp -= amount;
        p.traces = 0;
      }
    }
  }
  if (p.hp <= 0) {
    play.extra_timer = 0;
    stop_all_bgm();
    play.death_flag = 1;
    p.vx[0] = 0.0f;
    p.vy[0] = 0.0f;
  } else {
    play_se(blocked ? se_blocked : se_hurt);
  }
  if (push == 0 && !blocked) {
    p.vx[0] = p.dir == 0 ? 2.0f : -2.0f;
    p.vy[0] = -10.0f;
    update_meter_selection();
    return;
  }
  if (player.blocking_window == 1 && by != nullptr && by->category == category_effect) {
    bool extra_blocks = play.extra_timer != 0 && slot_character() == 1;
    if (!extra_blocks) {
      save_data.blocking_count[run.save_slot] += 1;
      check_blocking_trophy();
    }
    by->hp -= 999;
    contacts.blocking_wave_timer = 10;
    spawn_pickups(20, p.cx[0], p.cy[0], 0);
    update_meter_selection();
    return;
  }
  p.vx[0] = p.dir == 0 ? -6.0f : 6.0f;
  p.vy[0] = -10.0f;
  update_meter_selection();
}

namespace {

// The blow of damage_object; may_revive false keeps the walker that gets up
// again after any loss down.
void hurt_object(int slot, int amount, int trace_mode, bool may_revive) {
  if (!valid_slot(slot)) return;
  GameObject& o = obj(slot);
  int before = o.hp;
  if (!(run.area_index == 9 && o.hp == 999)) o.hp -= amount;
  if (o.hp > 0) {
    if (o.hp > 500) {
      if (o.kind != 106) play_se(se_armour);
    } else if (o.kind == 65 && o.category == category_enemy) {
      play_se(se_switch);
      flip_switch_blocks();
      o.variant = contacts.switch_state;
    } else if (o.kind != 103) {
      play_se(se_hit);
    }
    return;
  }
  // Only the blow that ends the object kills it: a second blow in the same
  // frame must not count, drop or act again.
  if (before <= 0) return;
  o.vx[0] = 0.0f;
  o.vy[0] = 0.0f;
  if (o.category == category_enemy && enemy_death_action(o, may_revive)) return;
  if (o.hp > -500) {
    play_se(se_kill);
    save_data.kill_count[run.save_slot] += 1;
    check_kill_trophy();
  }
  int row = -1;
  if (o.category == category_boss) {
    for (int s = 8; s < object_count; s++)
      if (obj(s).category == category_enemy) obj(s).hp = 0;
    // Only the final boss's first form hands over to its second form; its
    // last form (and any other boss in that room) ends the fight.
    play.boss_dead = run.area_index == 25 && o.kind == 14 && o.variant != 1 ? 2 : 1;
    stop_all_bgm();
  } else if (o.category == category_enemy && valid_placement(o.placement_index)) {
    row = o.placement_index;
    EnemyPlacement& r = placements.enemy_placements[row];
    r.spawn_state = r.respawn == 1 ? 0 : 2;
  }
  if (trace_mode == 0) return;
  int variant = trace_mode - 1;
  int l11 = skill_level(11);
  int drops = o.traces == 1 ? 1 : (o.traces != 0 ? o.traces + 3 * l11 : 0);
  spawn_pickups(drops, o.cx[0], o.cy[0], variant);
  if (row < 0) return;
  int group = placements.enemy_placements[row].group;
  if (group == 0) return;
  for (int i = 0; i < enemy_placement_rows; i++)
    if (i != row && placements.enemy_placements[i].group == group &&
        placements.enemy_placements[i].spawn_state == 1)
      return;
  spawn_pickups(16 + 4 * l11, o.cx[0], o.cy[0], variant);
}

}  // namespace

void damage_object(int slot, int amount, int trace_mode) { hurt_object(slot, amount, trace_mode, true); }

void remove_object(int slot) { hurt_object(slot, 4999, 0, false); }

void reset_contacts_state() { contacts = ContactsState{}; }
