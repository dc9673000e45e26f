#include "summary.h"

#include "shell/anim_tables.h"
#include "shell/area_map.h"
#include "shell/main_loop.h"
#include "shell/pad_input.h"
#include "shell/placement_tables.h"
#include "shell/results.h"
#include "shell/run_state.h"
#include "shell/save_file.h"
#include "shell/title.h"
#include "shell/trophies.h"
#include "stage/area_setup.h"
#include "stage/objects.h"
#include "stage/play_state.h"
#include "stage/player.h"
#include "stage/stage.h"

namespace {

void write_ints(FILE* out, const int* values, int count) {
  fprintf(out, "[");
  for (int i = 0; i < count; i++) fprintf(out, "%s%d", i ? ", " : "", values[i]);
  fprintf(out, "]");
}

// The save data as loaded or last changed, and the trophy notice showing.
void write_save_summary(FILE* out) {
  const SaveData& d = save_data;
  fprintf(out, "  \"save\": {\n");
  fprintf(out, "    \"window_mode\": %d, \"bgm_volume\": %d, \"se_volume\": %d, \"voice_volume\": %d,\n",
          d.window_mode, d.bgm_volume, d.se_volume, d.voice_volume);
  fprintf(out, "    \"button_map\": ");
  write_ints(out, d.button_map, 16);
  fprintf(out, ",\n    \"trophies\": ");
  write_ints(out, d.trophies, trophy_count);
  fprintf(out, ",\n    \"game_cleared\": ");
  write_ints(out, d.game_cleared, save_slot_count);
  fprintf(out, ",\n    \"slot_used\": ");
  write_ints(out, d.slot_used, save_slot_count);
  fprintf(out, ",\n    \"slots\": [");
  for (int s = 0; s < save_slot_count; s++) {
    const SaveSlot& slot = d.slots[s];
    fprintf(out, "%s\n      {\"trace_balance\": %d, \"character\": %d, \"skill_levels\": ",
            s ? "," : "", slot.trace_balance, slot.character);
    write_ints(out, slot.skill_levels, used_skill_count);
    fprintf(out, ", \"area_cleared\": ");
    write_ints(out, d.area_cleared[s], area_flag_count);
    fprintf(out, ", \"treasure_found\": ");
    write_ints(out, d.treasure_found[s], treasure_flag_count);
    fprintf(out,
            ", \"damage_count\": %d, \"install_count\": %d, \"blocking_count\": %d, "
            "\"play_frames\": %d, \"kill_count\": %d, \"special_install_count\": %d}",
            d.damage_count[s], d.install_count[s], d.blocking_count[s], d.play_frames[s],
            d.kill_count[s], d.special_install_count[s]);
  }
  fprintf(out, "\n    ]\n  },\n");
  int showing = -1;
  for (int n = 0; n < trophy_count; n++)
    if (trophy_state.trophy_queue[n]) showing = n;
  fprintf(out, "  \"trophy_notice\": %d,\n", showing);
}

void write_object(FILE* out, const GameObject& o) {
  fprintf(out,
          "{\"category\": %d, \"kind\": %d, \"variant\": %d, \"state\": %d, \"dir\": %d, "
          "\"left\": %.2f, \"top\": %.2f, \"cx\": %.2f, \"cy\": %.2f, \"vx\": %.3f, "
          "\"vy\": %.3f, \"hp\": %d, \"traces\": %d, \"timer\": %d, \"jump_count\": %d}",
          o.category, o.kind, o.variant, o.state, o.dir, o.left[0], o.top[0], o.cx[0], o.cy[0],
          o.vx[0], o.vy[0], o.hp, o.traces, o.timer, o.jump_count);
}

// Stage play: scroll, flags, the player and the boss, objects by category,
// every live object and the blocks in use.
void write_stage_summary(FILE* out) {
  fprintf(out, "  \"stage\": {\n");
  fprintf(out, "    \"scroll_x\": %.3f, \"checkpoint\": %d, \"awaiting_player\": %d,\n",
          stage.scroll_x, run.checkpoint, play.awaiting_player);
  fprintf(out,
          "    \"scroll_limit_left\": %.1f, \"scroll_limit_right\": %.1f, \"boss_gate_x\": %.1f, "
          "\"goal_x\": %d, \"goal_y\": %d, \"area_bgm\": %d,\n",
          area.scroll_limit_left, area.scroll_limit_right, area.boss_gate_x, area.goal_x,
          area.goal_y, area.area_bgm);
  fprintf(out,
          "    \"death_flag\": %d, \"death_timer\": %d, \"carry_over\": %d, "
          "\"goal_spawned\": %d, \"boss_gate_slot\": %d,\n",
          play.death_flag, play.death_timer, run.carry_over, run.goal_spawned, run.boss_gate_slot);
  fprintf(out,
          "    \"boss_area_reached\": %d, \"boss_fight_started\": %d, \"boss_intro_timer\": %d, "
          "\"boss_dead\": %d, \"boss_dead_timer\": %d,\n",
          run.boss_area_reached, play.boss_fight_started, play.boss_intro_timer, play.boss_dead,
          play.boss_dead_timer);
  fprintf(out,
          "    \"talk_mode\": %d, \"talk_page\": %d, \"talk_frames\": %d, \"paused\": %d, "
          "\"weapon_menu_open\": %d,\n",
          play.talk_mode, play.talk_page, play.talk_frames, stage.paused, stage.weapon_menu_open);
  fprintf(out,
          "    \"weapon\": %d, \"weapon_cursor\": %d, \"keys\": %d, \"extra_delay\": %d, "
          "\"extra_timer\": %d, \"world_frozen\": %d, \"switch_timer\": %d,\n",
          player.weapon, player.weapon_cursor, play.keys, play.extra_delay, play.extra_timer,
          play.world_frozen, play.switch_timer);
  fprintf(out, "    \"meter_levels\": ");
  write_ints(out, player.meter_levels, 7);
  fprintf(out, ", \"meter_selection\": %d, \"meter_capacity\": %d,\n", player.meter_selection,
          player.meter_capacity);
  fprintf(out, "    \"player\": ");
  write_object(out, objects.object_table[0]);
  fprintf(out, ",\n    \"boss\": ");
  write_object(out, objects.object_table[8]);
  int by_category[7] = {};
  for (const GameObject& o : objects.object_table)
    if (o.category >= 0 && o.category < 7) by_category[o.category]++;
  fprintf(out, ",\n    \"objects_by_category\": ");
  write_ints(out, by_category, 7);
  int spawned = 0;
  for (const EnemyPlacement& e : placements.enemy_placements) spawned += e.kind != 0 && e.spawn_state != 0;
  int active = 0;
  int count = placements.block_count < block_table_size ? placements.block_count : block_table_size;
  for (int i = 0; i < count; i++) active += placements.block_table[i].active != 0;
  fprintf(out, ",\n    \"enemy_rows_spawned\": %d, \"block_count\": %d, \"active_blocks\": %d,\n",
          spawned, placements.block_count, active);
  fprintf(out, "    \"objects\": [");
  bool first = true;
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = objects.object_table[s];
    if (o.category == 0) continue;
    fprintf(out, "%s\n      {\"slot\": %d, \"object\": ", first ? "" : ",", s);
    write_object(out, o);
    fprintf(out, "}");
    first = false;
  }
  fprintf(out, "\n    ]\n  },\n");
}

}  // namespace

void write_state_summary(FILE* out) {
  fprintf(out, "{\n");
  fprintf(out, "  \"scene\": %d,\n", loop.scene);
  fprintf(out, "  \"frame_counter\": %d,\n", loop.frame_counter);
  fprintf(out, "  \"stage_frame\": %d,\n", loop.stage_frame);
  fprintf(out, "  \"quit_requested\": %d,\n", loop.quit_requested);
  fprintf(out, "  \"area_index\": %d,\n", run.area_index);
  fprintf(out, "  \"lives\": %d,\n", run.lives);
  fprintf(out, "  \"map_page\": %d,\n", area_map.map_page);
  fprintf(out, "  \"map_cursor\": %d,\n", run.map_cursor);
  fprintf(out, "  \"unlock_tier\": %d,\n", run.unlock_tier);
  fprintf(out, "  \"area_picked\": %d,\n", run.area_picked);
  fprintf(out,
          "  \"results\": {\"area_clear_frames\": %d, \"ending_frames\": %d, "
          "\"game_over_frames\": %d, \"ending_phase\": %d, \"area_clear_advice_group\": %d, "
          "\"game_over_advice_group\": %d},\n",
          loop.area_clear_frames, loop.ending_frames, loop.game_over_frames, results.ending_phase,
          results.area_clear_advice_group, results.game_over_advice_group);
  fprintf(out, "  \"title_state\": %d,\n", title.title_state);
  fprintf(out, "  \"menu_cursor\": %d,\n", timers.menu_cursor);
  fprintf(out, "  \"opening_frame\": %d,\n", timers.opening_frame);
  write_save_summary(out);
  write_stage_summary(out);
  fprintf(out, "  \"anim_kinds_found\": %d,\n", anim_kinds_found());
  fprintf(out, "  \"block_types_found\": %d,\n", block_types_found());
  fprintf(out, "  \"block_count\": %d,\n", placements.block_count);
  fprintf(out, "  \"enemy_placements\": %d,\n", enemy_placements_found());
  fprintf(out, "  \"action_hold\": [");
  for (int i = 0; i < action_count; i++) fprintf(out, "%s%d", i ? ", " : "", pad.action_hold[i]);
  fprintf(out, "]\n");
  fprintf(out, "}\n");
}
