// One update of the play field: timers, death and restart, the boss-room
// sequences, freeing of ended objects, the area-start gathering, enemies
// from the placement table, movement, the behaviour of every object and the
// trails, in this order.
#include "stage/stage_frame.h"

#include "platform/sound.h"
#include "platform/timing.h"
#include "shell/loading.h"
#include "shell/main_loop.h"
#include "shell/placement_tables.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/sound_catalogue.h"
#include "shell/text_tables.h"
#include "stage/area_setup.h"
#include "stage/behaviours.h"
#include "stage/contacts.h"
#include "stage/objects.h"
#include "stage/physics.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"
#include "stage/treasure_chest.h"

namespace {

constexpr int effect_charge_flash = 3;
constexpr int effect_item_ring = 5;
constexpr int effect_trace_pickup = 11;
constexpr int effect_door_marker = 12;
constexpr int effect_companion_sword = 68;
constexpr int effect_companion_shade = 78;
constexpr int effect_weapon2_shot = 93;
constexpr int effect_weapon3_shot = 94;
constexpr int effect_weapon3_split = 95;
constexpr int enemy_on_screen_kind = 58;
constexpr int boss_orbiter = 6;
constexpr int boss_final = 14;
constexpr int se_death = 7;
constexpr int fall_out_y = 770;
constexpr int death_sound_frame = 2;
constexpr int death_end_frame = 180;
constexpr int boss_intro_frames = 160;
constexpr int boss_beaten_frames = 180;

// World x past which the player reaches the first checkpoint of areas 0..11.
const int checkpoint_x[12] = {12864, 13568, 12992, 13376, 12480, 12000,
                              12384, 12256, 12704, 12384, 13632, 12000};
constexpr int second_checkpoint_x = 20736;  // area 11 only

bool in_room() {
  return is_boss_room(run.area_index) || is_refight_room(run.area_index);
}

// The current page of the room's conversation has an empty first line. A
// page index past the stored pages counts as the empty closing page, so a
// conversation whose every page has text still ends.
bool talk_page_empty() {
  int conversation = run.area_index - first_boss_room;
  int page = play.talk_page;
  if (conversation < 0 || conversation >= talk_conversations) return true;
  if (page < 0 || page >= talk_pages) return true;
  return texts.talk_text[slot_character()][conversation][page][0][0] == 0;
}

void resume_music_after_jingle() {
  if (play.bgm_resume_timer <= 0) return;
  play.bgm_resume_timer -= 1;
  if (play.bgm_resume_timer != 0) return;
  play.world_frozen = 0;
  // The music of the place, as resuming from the pause menu: before the boss
  // gate that is the common stage music, not the area's own.
  play_sound(sounds.bgm_handles[place_music()], 3, 0);
}

void start_extra() {
  if (play.extra_delay <= 0) return;
  play.extra_delay -= 1;
  if (play.extra_delay != 0) return;
  play.world_frozen = 0;
  if (player.meter_levels[5] == 1) {
    play.extra_timer = 600;
    spawn_extra_companions();
  } else {
    play.extra_timer = 2000;
  }
}

void check_fall_out() {
  // Only the player falls out; the start marker in slot 0 never dies.
  const GameObject& p = player_obj();
  if (p.category == category_player && p.cy[0] > fall_out_y && p.hp > 0)
    damage_player(0, 999, no_attacker);
}

void run_death() {
  if (play.death_flag == 0) return;
  play.death_timer += 1;
  if (play.death_timer == death_sound_frame) play_se(se_death);
  if (play.death_timer != death_end_frame) return;
  run.lives = static_cast<int8_t>(run.lives - 1);
  play.extra_timer = 0;
  if (run.lives < 0) {
    loop.scene = scene_game_over;
    return;
  }
  run.carry_over = 0;
  if (run.area_index > hub_area) run.area_index = hub_area;  // a re-fight death returns to the hub
  restart_area();
}

void freeze_world() {
  if (play.world_frozen != 1) return;
  for (GameObject& o : objects.object_table)
    if (o.category != category_system) o.frozen = 2;
}

// Timers, invincibility and freeing of every record, and the weapons' busy
// flags. Counts with its own index: current_slot belongs to the behaviour pass.
void pass_over_records() {
  int weapon2_shots = 0;
  int weapon3_shots = 0;
  for (int s = 0; s < object_count; ++s) {
    GameObject& o = objects.object_table[s];
    // Only shots count: an enemy of the same kind number is no shot.
    if (o.category == category_effect) {
      if (o.kind == effect_weapon2_shot) ++weapon2_shots;
      if (o.kind == effect_weapon3_shot || o.kind == effect_weapon3_split) ++weapon3_shots;
    }
    if (o.frozen != 0) o.frozen -= 1;
    if (o.invincible == 1) {
      o.invincible_timer -= 1;
      if (o.invincible_timer < 120 && player.weapon != 0 && player_obj().traces == 0) {
        player.weapon = 0;
        player.weapon_cursor = 4;
      }
    }
    if (o.invincible_timer <= 0) {
      o.invincible_timer = 0;
      if (o.invincible == 1) {
        o.invincible = 0;
        o.alpha = 255;
      }
    }
    if (o.hp > 0) {
      if (o.frozen == 0) {
        o.timer += 1;
        o.wind = 0.0f;
        o.bounce = 0;
      }
    } else {
      free_object(s);
    }
  }
  if (weapon2_shots == 0) play.weapon2_state = 0;
  if (weapon3_shots == 0) play.weapon3_active = 0;
  play.lock_on_shown = play.lock_on_target;
  play.lock_on_target = 0;
}

void end_extra() {
  if (play.extra_timer == 0) return;
  play.extra_timer -= 1;
  if (play.extra_timer != 0) return;
  player.meter_levels[5] = 0;
  update_meter_selection();
}

// The start marker gathers 20 traces; pickups lying about count towards them.
void gather_traces() {
  if (!is_scrolling_area(run.area_index)) return;
  if (player_obj().category == category_player) return;
  int lying = 0;
  for (int s = 8; s < object_count; ++s) {
    const GameObject& o = objects.object_table[s];
    if (o.category == category_effect && o.kind == effect_trace_pickup) ++lying;
  }
  // Fewer than 20 in all, not "other than 20": a marker that ever took more
  // must not make a new pickup every frame.
  if (lying + player_obj().traces < 20 && play.death_timer == 0) spawn_gathering_pickup();
}

void place_player_when_gathered() {
  if (play.awaiting_player != 1 || player_obj().traces < 20) return;
  play.awaiting_player = 0;
  int cp = run.checkpoint >= 0 && run.checkpoint <= 2 ? run.checkpoint : 0;
  int a = run.area_index >= 0 && run.area_index < 14 ? run.area_index : 0;
  place_object(category_player, 0, respawn_x, static_cast<float>(respawn_y[cp][a]), slot_character(), 1,
               0, 0, 255, 1.0);
}

void spawn_placement(int row) {
  const EnemyPlacement& e = placements.enemy_placements[row];
  spawn_object(category_enemy, 8, static_cast<float>(e.x) - stage.scroll_x,
               static_cast<float>(e.y), e.kind, 0, e.dir, 0, e.param, 255, 1.0, 0, e.traces, row);
}

void spawn_goal() {
  // Only scrolling areas have a goal door; rooms keep the old area's goal
  // values, which mean nothing there.
  if (!is_scrolling_area(run.area_index) || run.goal_spawned != 0) return;
  float gx = static_cast<float>(area.goal_x) - stage.scroll_x;
  if (0.0f < gx && gx < static_cast<float>(loop.screen_w + 64)) {
    spawn_simple_effect(gx, static_cast<float>(area.goal_y), effect_door_marker, 0, 0, 255);
    run.goal_spawned = 1;
  }
}

void update_centres() {
  for (GameObject& o : objects.object_table) {
    if (o.category == category_free) continue;
    o.cx[0] = (o.left[0] + o.right[0]) * 0.5f;
    o.cy[0] = (o.top[0] + o.bottom[0]) * 0.5f;
  }
}

void update_player_inline(GameObject& o) {
  if (o.dashing != 0) o.dash_time += 1;
  if (o.jump_count == 0 && o.dash_time > (player.dash_level + 1) * 30) {
    o.dashing = 0;
    o.state = 0;
    o.dash_time = 0;
  }
  // Checkpoints exist in the scrolling areas 0..11 only.
  int a = run.area_index;
  if (a < 0 || a > 11) return;
  float world_x = o.cx[0] + stage.scroll_x;
  if (world_x > static_cast<float>(checkpoint_x[a]) && run.checkpoint == 0) run.checkpoint = 1;
  if (a == 11 && world_x > static_cast<float>(second_checkpoint_x) && run.checkpoint == 1)
    run.checkpoint = 2;
}

void update_item_inline(GameObject& o, int slot) {
  if (o.kind != 1) return;
  o.angle += 0.1;
  if (o.timer == 1) spawn_simple_effect(o.cx[0], o.cy[0], effect_item_ring, 0, slot, 255);
}

void update_system_effect_inline(GameObject& o) {
  switch (o.kind) {
    case 0:
      update_treasure_chest();
      break;
    case 1:
      if (o.timer == 40) o.hp = 0;
      break;
    case 2: {
      // The "no traces" sign hangs above the player until traces are held.
      const GameObject& p = player_obj();
      o.left[0] = o.right[0] = p.cx[0];
      o.top[0] = o.bottom[0] = p.top[0] - 30.0f;
      if (p.traces > 0 || p.hp <= 0) o.hp = 0;
      break;
    }
    case 3:
      o.alpha -= 6;
      if (o.timer >= 30) o.hp = 0;
      break;
    default:
      break;
  }
}

void run_behaviours() {
  start_enemy_pass();
  for (int s = 0; s < object_count; ++s) {
    objects.current_slot = s;
    GameObject& o = objects.object_table[s];
    if (o.frozen != 0) continue;
    int c = o.category;
    if ((c >= category_enemy && c <= category_item) || (c == category_player && o.hovering == 0))
      o.vy[0] += o.gravity_factor * fixed.gravity;
    switch (c) {
      case category_player:
        update_player_inline(o);
        break;
      case category_enemy:
        run_enemy_behaviour(o.kind);
        break;
      case category_boss:
        if (play.boss_fight_started == 1) run_boss_behaviour(o.kind);
        break;
      case category_effect:
        run_effect_behaviour(o.kind);
        break;
      case category_item:
        update_item_inline(o, s);
        break;
      case category_system:
        update_system_effect_inline(o);
        break;
      default:
        break;
    }
  }
}

template <int N>
void shift_history(float (&values)[N], int count) {
  for (int i = count - 1; i > 0; --i) values[i] = values[i - 1];
}

void update_trails() {
  for (int s = 0; s < object_count; ++s) {
    GameObject& o = objects.object_table[s];
    if (o.hp <= 0) continue;
    if (s == 0) {
      shift_history(o.vx, 16);
      shift_history(o.vy, 16);
      for (int i = 14; i >= 0; --i) {
        o.cx[i + 1] = o.cx[i] - o.vx[i];
        o.cy[i + 1] = o.cy[i] - o.vy[i];
      }
    } else {
      shift_history(o.left, 16);
      shift_history(o.top, 16);
      shift_history(o.right, 16);
      shift_history(o.bottom, 16);
    }
    if (o.category == category_boss && o.kind == boss_orbiter &&
        (o.vx[0] != 0.0f || o.vy[0] != 0.0f)) {
      shift_history(o.cx, 128);
      shift_history(o.cy, 128);
    }
    if (o.category == category_system && o.variant == 2) {
      shift_history(o.cx, 16);
      shift_history(o.cy, 16);
    }
  }
}

}  // namespace

void spawn_extra_companions() {
  const GameObject& p = player_obj();
  if (slot_character() == 0) {
    float x = p.cx[0] + 64.0f - 160.0f * static_cast<float>(p.dir);
    spawn_object(category_effect, 8, x, p.top[0] - 10.0f, effect_companion_sword, 0, p.dir, 0, 0,
                 255, 1.0, 0, 1, 999);
    spawn_object(category_effect, 8, x, p.top[0] + 60.0f, effect_companion_sword, 0, p.dir, 0, 1,
                 255, 1.0, 0, 1, 999);
  } else {
    spawn_object(category_effect, 8, p.cx[0], p.cy[0], effect_companion_shade, 0, 0, 0, 0, 96, 1.0,
                 0, 1, 999);
  }
}

void spawn_enemies_from_placements() {
  float s = stage.scroll_x;
  float w = static_cast<float>(loop.screen_w);
  for (int i = 0; i < enemy_placement_rows; ++i) {
    EnemyPlacement& e = placements.enemy_placements[i];
    float x = static_cast<float>(e.x);
    if (e.kind == enemy_on_screen_kind) {
      if (s < x && x < s + w && e.spawn_state == 0) {
        spawn_placement(i);
        e.spawn_state = 1;
      }
    } else if (e.kind != 0) {
      bool ahead = s + w + 100.0f < x && x < s + w + 200.0f;
      bool behind = s - 400.0f < x && x < s - 300.0f;
      if ((ahead || behind) && e.spawn_state == 0) {
        spawn_placement(i);
        e.spawn_state = 1;
        if (e.group != 0) {
          for (int j = 0; j < enemy_placement_rows; ++j) {
            EnemyPlacement& m = placements.enemy_placements[j];
            // A member whose enemy still lives is not spawned a second time.
            if (j == i || m.group != e.group || m.spawn_state == 1) continue;
            m.spawn_state = 1;
            spawn_placement(j);
          }
        }
      }
    }
  }
}

void update_block_timers() {
  int count = placements.block_count < block_table_size ? placements.block_count : block_table_size;
  for (int i = 0; i < count; ++i) {
    Block& b = placements.block_table[i];
    // Both timers act when they count down to 0, never on a 0 found: a row
    // whose timers were never set must not turn into a block.
    if (b.crumble_timer > 0) {
      b.crumble_timer -= 1;
      b.alpha -= 5;
      if (b.crumble_timer == 0) {
        b.crumble_timer = -1;
        b.solid = 0;
        b.active = 0;
        b.respawn_timer = 60;
      }
    }
    if (b.respawn_timer > 0) {
      b.respawn_timer -= 1;
      if (b.respawn_timer == 0) {
        b.active = 1;
        b.solid = 1;
        b.respawn_timer = -1;
        b.alpha = 255;
      }
    }
  }
}

void update_boss_intro() {
  GameObject& boss = obj(8);
  if (play.talk_mode == 0) {
    // The intro runs only until the fight starts; counting on during the
    // fight would reset the boss every few seconds.
    if (play.boss_fight_started == 0) {
      if (!sound_is_playing(sounds.bgm_handles[bgm_boss])) {
        stop_all_bgm();
        play_sound(sounds.bgm_handles[bgm_boss], 3, 1);
        boss.variant = 5;
        boss.anim_tick = 0;
        boss.anim_frame = 0;
      }
      play.boss_intro_timer += 1;
    }
    if (play.boss_intro_timer > boss_intro_frames) {
      play.boss_intro_timer = 0;
      boss.timer = 0;
      boss.state = 0;
      boss.anim_tick = 0;
      boss.anim_frame = 0;
      boss.variant = 0;
      play.boss_fight_started = 1;
    }
  } else if (play.talk_mode == 1) {
    play.talk_frames += 1;
    if (talk_page_empty()) {
      play.talk_mode = 0;
      play_sound(sounds.voice_handles[0], 1, 1);
      stop_all_bgm();
      play_sound(sounds.bgm_handles[bgm_boss], 3, 1);
    }
  }
}

void update_boss_beaten() {
  if (play.boss_dead != 0) play.boss_dead_timer += 1;
  if (player_obj().hp <= 0) return;
  if (play.boss_dead_timer == boss_beaten_frames) {
    // The second form is placed once per set-up; its own fall is a defeat.
    if (play.boss_dead == 2 && area.final_form_placed == 0) {
      play_sound(sounds.voice_handles[21 + 5 * slot_character()], 1, 1);
      play.boss_dead = 0;
      play.boss_dead_timer = 0;
      float cx = static_cast<float>(loop.screen_w) * 0.5f;
      float cy = static_cast<float>(loop.screen_h) * 0.5f;
      spawn_simple_effect(cx, cy, effect_charge_flash, 0, 0, 255);
      spawn_simple_effect(cx - 8.0f, cy - 8.0f, effect_door_marker, 1, 0, 255);
      place_object(category_boss, 1, cx, cy - 16.0f, boss_final, 0, 8, 0, 0, 1.0);
      area.final_form_placed = 1;
    } else if (run.area_index < hub_area) {
      stop_all_bgm();
      play_sound(sounds.bgm_handles[bgm_area_clear], 1, 1);
      loop.scene = scene_area_clear;
    }
  }
  if (play.boss_dead_timer == 1 && is_refight_room(run.area_index)) {
    run.refight_cleared[run.area_index] = 1;
    play.boss_dead_timer = 0;
    play.boss_dead = 0;
    place_object(category_effect, 0, 128.0f, 544.0f, effect_door_marker, 0, 7, 0, 255, 1.0);
  }
}

void update_stage_frame() {
  play.block_window_set = 0;
  resume_music_after_jingle();
  start_extra();
  if (play.extra_timer != 0 && slot_character() == 1) player.blocking_window = 1;
  check_fall_out();
  update_block_timers();
  run_death();
  if (in_room()) update_boss_intro();
  update_boss_beaten();
  if (run.save_slot >= 0 && run.save_slot < save_slot_count)
    save_data.play_frames[run.save_slot] += 1;
  freeze_world();
  select_player_pose();
  pass_over_records();
  if (run.area_index == 4 || run.area_index == 9) play.switch_timer += 1;
  end_extra();
  gather_traces();
  place_player_when_gathered();
  spawn_enemies_from_placements();
  spawn_goal();
  update_centres();
  update_physics();
  run_behaviours();
  update_trails();
}
