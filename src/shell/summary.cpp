/*
 * Writes a snapshot of the shell's state to a stream as JSON-shaped text. write_state_summary
 * prints the main loop, run, map, results, title and timer fields. It then calls
 * write_save_summary for the save data and the trophy notice, and ends with the loaded-table
 * counts and the held actions. Every value is printed as a decimal int, and write_ints turns a
 * fixed-length int array into a bracketed comma list. The order of the fprintf calls fixes both
 * the key order and the commas, so a field inserted anywhere must keep its neighbours' trailing
 * comma and newline pattern.
 */
#include "shell/summary.h"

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

namespace {

// Prints count values as [a, b, c]. A separator goes before every element but the first, so a
// count of 0 gives "[]". The caller supplies the count, and it must not exceed the array's length.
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
    // The leading comma goes before every slot but slot 0, so the slots array stays valid JSON for
    // any slot count.
    fprintf(out, "%s\n      {\"trace_balance\": %d, \"character\": %d, \"skill_levels\": ",
            s ? "," : "", slot.trace_balance, slot.character);
    // Only the first used_skill_count skill levels are written. The per-slot flags and counters
    // that follow come from save_data's parallel arrays indexed by s, not from the SaveSlot.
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
  // The last queued trophy wins: with trophies 2 and 5 queued, showing ends at 5, and with none
  // queued it stays -1.
  int showing = -1;
  for (int n = 0; n < trophy_count; n++)
    if (trophy_state.trophy_queue[n]) showing = n;
  fprintf(out, "  \"trophy_notice\": %d,\n", showing);
}

}  // namespace

// Writes one JSON object, opened here and closed by the final brace. write_save_summary sits in
// the middle and ends its own lines with commas, so the fields after it still follow a comma. Only
// action_hold, the last field, has no trailing comma.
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
  // The three counts come from functions of the table modules and are computed when the summary is
  // written.
  fprintf(out, "  \"anim_kinds_found\": %d,\n", anim_kinds_found());
  fprintf(out, "  \"block_types_found\": %d,\n", block_types_found());
  fprintf(out, "  \"block_count\": %d,\n", placements.block_count);
  fprintf(out, "  \"enemy_placements\": %d,\n", enemy_placements_found());
  fprintf(out, "  \"action_hold\": [");
  for (int i = 0; i < action_count; i++) fprintf(out, "%s%d", i ? ", " : "", pad.action_hold[i]);
  fprintf(out, "]\n");
  fprintf(out, "}\n");
}
