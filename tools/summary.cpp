/*
 * Turns the game's global state into text in two forms. One is a JSON-shaped summary of the loop,
 * run, save data and stage, written to a FILE. The other is the runner's --record text, appended
 * to a string: a header, then for each sampled frame a stage line and one line per live object,
 * with cells that repeat the line above left empty, plus digest lines that hash those object lines
 * written in full. object_record_cells fixes the cell order for both the record lines and the
 * digests, and append_fixed gives their floats one textual form.
 */
#include "summary.h"

#include <cmath>
#include <cstring>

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

// Writes `count` ints as a JSON array such as "[1, 0, 3]", with a comma before every element but
// the first; a count of 0 gives "[]".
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
  // One object per save slot; area_cleared, treasure_found and the counters come from arrays in
  // SaveData indexed by the slot, not from SaveSlot. The comma goes before each slot after the
  // first, so the JSON array stays valid.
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
  // The loop overwrites `showing` at every queued notice, so the highest queued trophy wins: a
  // queue of 0,1,0,1 gives 3. With nothing queued it stays -1.
  int showing = -1;
  for (int n = 0; n < trophy_count; n++)
    if (trophy_state.trophy_queue[n]) showing = n;
  fprintf(out, "  \"trophy_notice\": %d,\n", showing);
}

// Writes one object on a single line, using only element 0 of the left, top, cx, cy, vx and vy
// arrays: positions at two decimals, speeds at three.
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
  // A category outside 0..6 is not counted, so by_category is never indexed past its seven
  // entries.
  int by_category[7] = {};
  for (const GameObject& o : objects.object_table)
    if (o.category >= 0 && o.category < 7) by_category[o.category]++;
  fprintf(out, ",\n    \"objects_by_category\": ");
  write_ints(out, by_category, 7);
  int spawned = 0;
  // A placement row counts as spawned when both its kind and its spawn_state are nonzero.
  for (const EnemyPlacement& e : placements.enemy_placements) spawned += e.kind != 0 && e.spawn_state != 0;
  int active = 0;
  // The count is clamped to block_table_size so the loop never reads past the table, while the
  // unclamped block_count is still printed beside it.
  int count = placements.block_count < block_table_size ? placements.block_count : block_table_size;
  for (int i = 0; i < count; i++) active += placements.block_table[i].active != 0;
  fprintf(out, ",\n    \"enemy_rows_spawned\": %d, \"block_count\": %d, \"active_blocks\": %d,\n",
          spawned, placements.block_count, active);
  fprintf(out, "    \"objects\": [");
  // `first` keeps the comma off the first entry. Free slots (category 0) are skipped, so the array
  // holds only live objects, each tagged with its slot.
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

// The keys run in a fixed order: loop and run values, then the save and stage sections (each ends
// in a comma because more keys follow), then the table counts. action_hold comes last, with no
// trailing comma, so the object closes as valid JSON.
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

namespace {

// A float at a fixed number of decimals without trailing zeros ("-12",
// "0.5", "3.142"); a value that rounds to zero is "0", never "-0". The value
// times 10^decimals is rounded to the nearest whole number (halves to even)
// and written with the point put back: one multiplication and one rounding,
// the same on every x86-64 build, and quick enough to write every object of
// every frame for the digests.
void append_fixed(std::string& out, double v, int decimals) {
  // `decimals` must be 0..3, the size of this table.
  static const double scales[4] = {1, 10, 100, 1000};
  const double scaled = std::nearbyint(v * scales[decimals]);
  char text[64];
  // 9.0e15 is just under 2^53, so a scaled value below it is a whole number that converts to long
  // long exactly. NaN fails the comparison and takes the snprintf path.
  if (!(std::fabs(scaled) < 9.0e15)) {  // beyond whole doubles, or not a number
    snprintf(text, sizeof text, "%.*f", decimals, v);
  } else {
    long long q = static_cast<long long>(scaled);
    const bool negative = q < 0;
    // The magnitude is taken in unsigned arithmetic, where negation is always defined.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(q) : static_cast<unsigned long long>(q);
    int places = decimals;
    while (places > 0 && u % 10 == 0 && u != 0) u /= 10, places--;
    // A zero value keeps no decimals, so it is written as "0".
    if (u == 0) places = 0;
    char digits[32];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0 || n <= places);
    char* p = text;
    if (negative && !(n == 1 && digits[0] == '0')) *p++ = '-';
    for (int i = n - 1; i >= 0; i--) {
      *p++ = digits[i];
      // The point follows the digit at index `places`, leaving exactly `places` digits after it.
      if (i == places && places > 0) *p++ = '.';
    }
    *p = '\0';
    out += text;
    return;
  }
  // Fallback for huge values or NaN: the snprintf text loses its trailing zeros and a bare point.
  // A result of "-0" is written as "0". Text without a point, such as "nan", is kept as it is.
  char* end = text + strlen(text);
  if (strchr(text, '.')) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  *end = '\0';
  out += strcmp(text, "-0") == 0 ? "0" : text;
}

// The cells of a record line, filled one after another.
struct RecordCells {
  // `cells` points to a caller's array of at least record_cells_max strings. `n` is the next cell
  // to fill and is not bounds-checked.
  std::string* cells;
  int n = 0;
  void fixed(double v, int decimals) {
    cells[n].clear();
    append_fixed(cells[n++], v, decimals);
  }
  void whole(long long v) { cells[n++] = std::to_string(v); }
};

// The cells of a live object's record line, in the order of the header's
// columns (what changes most first, so that a line ends at its last change).
int object_record_cells(const GameObject& o, std::string* cells) {
  // Twenty cells in the order of the header's #slot columns after slot, so the record lines and
  // the digest lines share one layout.
  RecordCells c{cells};
  c.fixed(o.left[0], 2), c.fixed(o.top[0], 2), c.whole(o.timer), c.whole(o.anim_frame);
  c.fixed(o.vx[0], 3), c.fixed(o.vy[0], 3), c.fixed(o.angle, 3), c.whole(o.state), c.whole(o.hp);
  c.whole(o.dir), c.whole(o.variant), c.whole(o.kind), c.whole(o.category), c.fixed(o.scale, 3);
  c.whole(o.alpha), c.whole(o.param), c.whole(o.aux), c.whole(o.traces), c.whole(o.jump_count);
  c.whole(o.invincible_timer);
  return c.n;
}

// Covers the 20 cells of an object line and the 20 of a stage line, meters included.
constexpr int record_cells_max = 24;

}  // namespace

// `every` is the sampling interval that is named in the text. Each header line starts with '#',
// and the two column lines name the stage and object cells.
void write_record_header(std::string& out, int every) {
  out += "# korr_runner --record: the state after frames 0, " + std::to_string(every) + ", " +
         std::to_string(2 * every) + ", ... (counted as in the pad script): a stage line, then a line\n"
         "# for each live object in slot order; an empty or missing cell of an object line holds the\n"
         "# value of the line above it (the same frame's object before it). After each such frame, a\n"
         "# line for each frame up to the next: = and the 64-bit FNV-1a hash, in hex, of the object\n"
         "# lines that frame would have, written whole (no cell left empty), each ending in a newline\n";
  out +=
      "#frame\tscene\tarea\tstage_frame\tscroll_x\tlives\tcheckpoint\tfight\tintro\tboss_dead\tdead_timer\t"
      "death\tdeath_timer\ttalk_page\textra_delay\textra_timer\tfrozen\tweapon\tmeters\tselection\tkeys\n";
  out +=
      "#slot\tleft\ttop\ttimer\tanim\tvx\tvy\tangle\tstate\thp\tdir\tvar\tkind\tcat\tscale\talpha\tparam\t"
      "aux\ttraces\tjumps\tinv\n";
}

void write_record_frame(std::string& out, int frame) {
  // The stage line: "@" and the frame, then the stage's values.
  std::string cells[record_cells_max];
  RecordCells c{cells};
  // The stage line starts with '@' and the frame number, which stands under the header's #frame
  // column.
  out += '@';
  out += std::to_string(frame);
  c.whole(loop.scene), c.whole(run.area_index), c.whole(loop.stage_frame), c.fixed(stage.scroll_x, 2);
  c.whole(run.lives), c.whole(run.checkpoint), c.whole(play.boss_fight_started);
  c.whole(play.boss_intro_timer), c.whole(play.boss_dead), c.whole(play.boss_dead_timer);
  c.whole(play.death_flag), c.whole(play.death_timer), c.whole(play.talk_page), c.whole(play.extra_delay);
  c.whole(play.extra_timer), c.whole(play.world_frozen), c.whole(player.weapon);
  // Every meter level goes into one cell, joined by commas (for example "3,0,0,1,0,0,2"). The cell
  // is built by hand because RecordCells has no list form.
  cells[c.n].clear();
  for (int s = 0; s < 7; s++) {
    if (s) cells[c.n] += ',';
    cells[c.n] += std::to_string(player.meter_levels[s]);
  }
  c.n++;
  c.whole(player.meter_selection), c.whole(play.keys);
  int n = c.n;
  // This `c` shadows the RecordCells above; only the cells array is read here.
  for (int c = 0; c < n; c++) {
    out += '\t';
    out += cells[c];
  }
  out += '\n';
  // The objects, each cell left empty where it repeats the line above.
  std::string above[record_cells_max];
  bool first = true;
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = objects.object_table[s];
    if (o.category == category_free) continue;
    n = object_record_cells(o, cells);
    out += std::to_string(s);
    int last = n - 1;
    while (!first && last >= 0 && cells[last] == above[last]) last--;
    for (int c = 0; c <= last; c++) {
      out += '\t';
      // An unchanged cell in the middle stays empty but keeps its tab, so later cells stay in
      // their columns.
      if (first || cells[c] != above[c]) out += cells[c];
    }
    // `above` takes the real values, not the blanked ones, so the next line is compared against
    // actual values.
    for (int c = 0; c < n; c++) above[c] = cells[c];
    out += '\n';
    first = false;
  }
}

uint64_t record_text_hash(const std::string& text, uint64_t hash) {
  for (unsigned char c : text) {
    // FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime. Unsigned wraparound
    // keeps the arithmetic modulo 2^64.
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

void write_record_digest(std::string& out) {
  std::string cells[record_cells_max], line;
  // Starting from record_hash_start, each live object's full line is hashed in slot order, and the
  // hash is carried from one line to the next. No line text is kept beyond its own hashing.
  uint64_t hash = record_hash_start;
  for (int s = 0; s < object_count; s++) {
    const GameObject& o = objects.object_table[s];
    if (o.category == category_free) continue;
    const int n = object_record_cells(o, cells);
    line = std::to_string(s);
    for (int c = 0; c < n; c++) {
      line += '\t';
      line += cells[c];
    }
    line += '\n';
    hash = record_text_hash(line, hash);
  }
  char text[24];
  // '=', 16 zero-padded hex digits and a newline, 19 bytes with the terminator, so they fit in
  // `text`.
  snprintf(text, sizeof text, "=%016llx\n", static_cast<unsigned long long>(hash));
  out += text;
}
