// The player's shots against enemies, bosses and blocks; projectiles and
// falling enemies against blocks; the chain trace burst; the start marker
// gathering its trace pickups.
#include <cmath>

#include "shell/sound_catalogue.h"
#include "platform/timing.h"
#include "shell/anim_tables.h"
#include "shell/run_state.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "stage/contacts.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"

namespace {


// Kinds 55 and 79 are character 1's shots, which move_and_scroll carries along with the player. In
// resolve_pair, basic shots damage with mode 1 and special shots with mode 2.
bool is_basic_shot(int kind) { return kind == 0 || kind == 55 || kind == 69 || kind == 79; }

bool is_special_shot(int kind) {
  return kind == 91 || kind == 93 || kind == 97 || kind == 98 || kind == 100 || kind == 102 ||
         kind == 103;
}

// The shot kind that a boss is weak to and the shop skill whose level raises
// the damage; -1 for a boss without a weakness.
struct Weakness {
  int shot_kind;
  int skill;
};

// A boss hit by its weak shot takes 6 * (skill level + 1) on top of shot_power. For example, boss
// 1 hit by shot 100 with skill 5 at level 2 takes 18 extra. Boss pairs 4/6, 1/11, 8/12 and 9/13
// share a weakness. The -1 of the default never equals the kind of a shot that reaches the check,
// so there is no bonus.
Weakness boss_weakness(int boss_kind) {
  switch (boss_kind) {
    case 1: return {100, 5};
    case 3: return {102, 6};
    case 4: return {97, 3};
    case 6: return {97, 3};
    case 7: return {91, 0};
    case 8: return {103, 7};
    case 9: return {98, 4};
    case 10: return {93, 1};
    case 11: return {100, 5};
    case 12: return {103, 7};
    case 13: return {98, 4};
    default: return {-1, -1};
  }
}

// A target whose kind or variant lies outside the table can never be hit. Only frame 0's flag
// decides.
bool hittable(const GameObject& o) {
  if (o.kind < 0 || o.kind >= anim_kinds || o.variant < 0 || o.variant >= anim_variants)
    return false;
  return anim.animation_table[o.category][o.kind][o.variant][0].hittable == 1;
}

// Whole degrees of an angle, rounded down and wrapped into 0..359.
int floor_degrees(double radians) {
  return deg_index(static_cast<int>(std::floor(radians * 180.0 / pi_single)));
}

// A leftward shot (vx < 0) breaks the guard only at 1..179 degrees, and a rightward one only at
// 181..359. At 0 or 180, or with vx 0, nothing breaks it. Breaking turns the guard into kind 106
// and drops 3 * L + 2 pickups, with L the level of skill 11 (L = 1 gives 5). Breaking kind 104
// also starts the chain burst.
void hit_orbiting_guard(GameObject& t, const GameObject& shot) {
  int d = floor_degrees(t.angle);
  bool breaks = (shot.vx[0] < 0.0f && d >= 1 && d <= 179) ||
                (shot.vx[0] > 0.0f && d >= 181 && d <= 359);
  if (breaks) {
    play_se(4);
    if (t.kind == 104) physics.chain_burst_flag = 1;
    t.kind = 106;
    spawn_pickups(3 * skill_level(11) + 2, t.cx[0], t.cy[0], 0);
  }
  // A guard never dies of shot damage.
  t.hp = 1000;
}

void resolve_pair(int t_slot, int s_slot) {
  GameObject& t = obj(t_slot);
  GameObject& s = obj(s_slot);
  const int shot_power = player_obj().shot_power;

  if (is_basic_shot(s.kind) || is_special_shot(s.kind)) {
    const bool basic = is_basic_shot(s.kind);
    // Shot 91 stays harmless until its timer reaches (3 - param) * (17 - level of skill 0) + 20.
    // With param 1 and level 2 that is 2 * 15 + 20 = 50 frames.
    if (s.kind == 91 && s.timer < (3 - s.param) * (17 - skill_level(0)) + 20) return;
    if (t.category == category_boss && t.invincible == 0) {
      int hp_before = t.hp;
      t.invincible = 1;
      t.invincible_timer = hp_before <= 20 ? 160 : 80;
      int damage = shot_power;
      Weakness w = boss_weakness(t.kind);
      if (w.shot_kind == s.kind) damage += 6 * (skill_level(w.skill) + 1);
      damage_object(t_slot, damage, 1);
      // The last argument is 0 after a basic shot and 1 after a special one.
      spawn_pickups(20, t.cx[0], t.cy[0], basic ? 0 : 1);
    } else {
      switch (t.kind) {
        case 65:
          if (t.invincible == 0) {
            t.invincible = 1;
            t.invincible_timer = 10;
            damage_object(t_slot, shot_power, 1);
          }
          break;
        case 102:
          if (t.variant == 0) {
            // Knocked down.
            t.variant = 1;
            t.vx[0] = 0.0f;
            t.vy[0] = 8.0f;
            t.timer = 0;
          }
          break;
        case 103:
        case 104:
          hit_orbiting_guard(t, s);
          break;
        case 106:
          play_se(9);
          break;
        case 126:
          t.param = 1;
          break;
        default:
          break;
      }
    }
    // A boss that was vulnerable, or enemy 65 that was, has just had invincible set to 1, so it is
    // not damaged a second time here. Any target left at another value takes shot_power again.
    if (t.invincible != 1) damage_object(t_slot, shot_power, basic ? 1 : 2);
    // Each overlap costs the shot one hit point, even when the target was invincible.
    s.hp -= 1;
    return;
  }

  if (s.kind == 94) {
    // Against any boss but kind 2, shot 94 just vanishes. Otherwise it spawns three kind 95
    // effects, placed 11 up and 11 left of its centre, with variants from skill 2's level, then 4
    // and 5.
    if (t.category == category_boss && t.kind != 2) {
      s.hp = 0;
      return;
    }
    const float x = s.cx[0] - 11.0f;
    const float y = s.cy[0] - 11.0f;
    const int variants[3] = {skill_level(2), 4, 5};
    for (int v : variants)
      spawn_object(category_effect, 8, x, y, 95, v, 0, 0, 0, 255, 1.0, 0, 1, 999);
    play_se(3);
    s.hp = 0;
    return;
  }

  if (s.kind == 95) {
    // Every overlapping frame sets frozen to 2, but the sound plays only when the target was not
    // frozen. The shot loses no hit points.
    if (t.frozen == 0) play_se(3);
    t.frozen = 2;
  }
}

// Projectiles of these kinds lose 1000 hit points on touching a block in
// resolve_objects_against_blocks.
bool is_enemy_projectile(int kind) {
  switch (kind) {
    case 1: case 10: case 13: case 15: case 16: case 17: case 19: case 23: case 24: case 25:
    case 28: case 30: case 43: case 46: case 53: case 59: case 65: case 67: case 70: case 75:
    case 86:
      return true;
    default:
      return false;
  }
}

bool is_falling_enemy(int kind) {
  switch (kind) {
    case 9: case 13: case 18: case 20: case 25: case 29: case 48: case 60: case 69: case 83:
    case 93: case 99:
      return true;
    default:
      return false;
  }
}

void spawn_enemy(float x, float y, int kind) {
  spawn_object(category_enemy, 8, x, y, kind, 0, 0, 0, 0, 255, 1.0, 0, 1, 999);
}

// An enemy that falls onto a block bursts, some leaving pieces behind.
void burst_on_block(int slot) {
  GameObject& o = obj(slot);
  if (o.kind == 18) {
    for (int v = 0; v < 3; ++v) spawn_simple_effect(o.left[0], o.top[0] - 16.0f, 19, v, 0);
  } else if (o.kind == 13) {
    for (int n = 0; n < 5; ++n) {
      int r1 = random_int(32);
      int r2 = random_int(2);
      int r3 = random_int(16);
      int r4 = random_int(2);
      spawn_enemy(o.cx[0] + static_cast<float>(r1 * (r2 - 1)),
                  o.cy[0] + static_cast<float>(r3 * (r4 - 1)), 14);
    }
  } else if (o.kind == 25) {
    spawn_enemy(o.left[0], o.top[0] + 16.0f, 26);
  }
  // Damage of 5000 removes the bursting enemy, whatever its kind, after its pieces are spawned.
  damage_object(slot, 5000, 0);
}

}  // namespace

// Clearing solid lets the probes and object_overlaps_block pass through the block, while its row
// stays in the table. The four debris pieces start 16 right and 16 down from its top-left corner
// and differ only in the last argument, 0..3.
void break_block(int i) {
  Block& b = placements.block_table[i];
  b.solid = 0;
  b.active = 0;
  play_se(4);
  for (int p = 0; p < 4; ++p) spawn_simple_effect(b.left + 16.0f, b.top + 16.0f, 61, 0, p);
}

void resolve_shots_against_targets() {
  // Slots below 8 are never targets or shots here.
  for (int t = 8; t < object_count; ++t) {
    const GameObject& target = obj(t);
    if (target.category != category_enemy && target.category != category_boss) continue;
    for (int s = 8; s < object_count; ++s) {
      if (obj(s).category != category_effect) continue;
      // A target whose hit points ran out is skipped by the later shots.
      if (target.hp <= 0) break;
      // Every effect slot is tried, not only shots; resolve_pair does nothing for kinds it does
      // not handle.
      if (!hittable(target) || objects_overlap(t, s) == 0) continue;
      // While a pair is resolved, probe_slot holds the current shot's slot.
      physics.probe_slot = s;
      resolve_pair(t, s);
    }
  }
}

void resolve_objects_against_blocks() {
  // The window matches the probes: block_count is capped to the table, the scan starts at
  // block_window_first, and it stops at the first block whose left edge lies more than 300 past
  // the screen's right edge.
  const int count = placements.block_count < block_table_size ? placements.block_count
                                                              : block_table_size;
  const float x_limit = static_cast<float>(loop.screen_w) + 300.0f;
  int start = play.block_window_first > 0 ? play.block_window_first : 0;
  for (int s = 8; s < object_count; ++s) {
    GameObject& o = obj(s);
    const bool effect = o.category == category_effect;
    const bool enemy = o.category == category_enemy;
    const bool basic0 = effect && o.kind == 0;
    const bool basic1 = effect && (o.kind == 55 || o.kind == 79);
    const bool projectile = effect && is_enemy_projectile(o.kind);
    const bool falling = enemy && is_falling_enemy(o.kind);
    if (!basic0 && !basic1 && !projectile && !falling) continue;
    for (int i = start; i < count && placements.block_table[i].left <= x_limit; ++i) {
      const Block& b = placements.block_table[i];
      // Block type 129 is ignored by every group.
      if (object_overlaps_block(s, i) == 0 || b.type == 129) continue;
      if (basic0) {
        o.hp -= 1;
        // Shot 0 is spent by any solid block it overlaps and breaks the block only if it is
        // breakable.
        if (block_type_breakable(b.type)) break_block(i);
      } else if (basic1) {
        // Only a breakable block stops character 1's shots.
        if (!block_type_breakable(b.type)) continue;
        o.hp -= 1;
        break_block(i);
      } else if (projectile) {
        o.hp -= 1000;
        if (o.kind == 75) spawn_simple_effect(o.cx[0] - 48.0f, o.cy[0] - 48.0f, 76, 0, 0);
      } else {
        burst_on_block(s);
      }
      // At most one block acts on an object per frame. A non-breakable block passed over by shots
      // 55 and 79 lets the scan go on.
      break;
    }
  }
}

// Runs only while slot 0 holds an effect rather than the player. Each overlapping kind 11 pickup
// is removed and adds one trace to that slot.
void gather_pickups_into_marker() {
  GameObject& marker = player_obj();
  if (marker.category != category_effect) return;
  for (int s = 8; s < object_count; ++s) {
    GameObject& o = obj(s);
    if (o.category != category_effect || o.kind != 11) continue;
    if (objects_overlap(0, s) == 0) continue;
    o.hp = 0;
    play_se(2);
    marker.traces += 1;
  }
}

// One kind 103 guard converts every third call: after a conversion burst_delay is 2, so the next
// two calls only count down. With three guards, calls 1, 4 and 7 convert and call 10 finds none,
// clearing the flag so update_physics stops calling.
void chain_trace_burst() {
  if (physics.burst_delay != 0) {
    physics.burst_delay -= 1;
    return;
  }
  for (int s = 8; s < object_count; ++s) {
    GameObject& o = obj(s);
    if (o.category != category_enemy || o.kind != 103) continue;
    o.kind = 106;
    o.hp = 999;
    play_se(4);
    spawn_pickups(3 * skill_level(11) + 2, o.cx[0], o.cy[0], 0);
    physics.burst_delay = 2;
    return;
  }
  physics.chain_burst_flag = 0;
}
