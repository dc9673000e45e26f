#include "shell/placement_tables.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"
#include "shell/run_state.h"
#include "stage/objects.h"
#include "stage/stage.h"

PlacementTables placements;

namespace {

constexpr CsvForm block_position_form = {3, 10, 63, true};
constexpr CsvForm enemy_position_form = {3, 8, 63, true};

constexpr size_t reason_size = 320;

// One frame's movement of anything the world scrolls under the player,
// within its share of the int range: its own x speed, the conveyor under the
// player and the player's run. An object's own x speed is at most twice
// (enemy 93) the speed it spawns at, (1 - 2 x facing) x its x speed;
// enemy 38 runs at 12 - 24 x facing; boss 12's fast shot at five times the
// player's x speed.
constexpr long long facing_factor = 2LL * placement_facing_limit + 1;
constexpr long long scroll_shift = conveyor_speed_limit + player_run_limit;
static_assert(2 * facing_factor * anim_speed_x_limit + scroll_shift <= table_share_limit);
// One facing more would not hold.
static_assert(2 * (facing_factor + 2) * anim_speed_x_limit + scroll_shift > table_share_limit);
static_assert(24LL * placement_facing_limit + 12 + scroll_shift <= table_share_limit);
static_assert(5LL * (anim_speed_x_limit + 64) + scroll_shift <= table_share_limit);
// A position as far as anything goes (2^30), a size, a draw offset and a
// frame's movement together stay inside an int.
static_assert((1LL << 30) + 3LL * table_share_limit < (1LL << 31));

bool valid_block_type(int type) { return type >= 0 && type < block_types; }

// The file's values, bounded as they are stored (see placement_tables.h).
void store_block_field(Block& b, int column, const char* text, char* reason) {
  switch (column) {
    case 0: {
      // The scroll position is taken off the file's value before it is
      // rounded to a float, once.
      double x = csv_double_noted(text, "x", reason, reason_size);
      csv_bound(x, -table_position_limit_int, table_position_limit_int, "x", reason,
                reason_size);
      b.left = static_cast<float>(x - stage.scroll_x);
      break;
    }
    case 1:
      b.top = csv_float_noted(text, "y", reason, reason_size);
      csv_bound(b.top, -table_position_limit, table_position_limit, "y", reason, reason_size);
      break;
    case 2: b.type = csv_int_noted(text, "block type", reason, reason_size); break;
    case 3:
      b.w_cells = csv_int_noted(text, "width", reason, reason_size);
      csv_bound(b.w_cells, -block_cells_limit, block_cells_limit, "width", reason, reason_size);
      break;
    case 4:
      b.h_cells = csv_int_noted(text, "height", reason, reason_size);
      csv_bound(b.h_cells, -block_cells_limit, block_cells_limit, "height", reason, reason_size);
      break;
    case 8: {
      int carry = csv_int_noted(text, "conveyor speed", reason, reason_size);
      csv_bound(carry, -conveyor_speed_limit, conveyor_speed_limit, "conveyor speed", reason,
                reason_size);
      b.carry_speed = static_cast<float>(carry);
      break;
    }
    default: break;  // 5, 6, 7 and 9 are not used
  }
  b.crumble_timer = -1;
  b.respawn_timer = -1;
  b.alpha = 255;
}

// A placed block (a position other than 0, 0) without width or height stays
// as read. What moves against blocks (the player, bosses, items, the enemies
// and effects that collide with blocks) stops at a solid block where a probe
// point lies within its edges: at a block of size 0 (a line or a point) only
// exactly on it, at one of negative size never. Shots, enemy shots and the
// enemies that burst on blocks meet a solid block whose edges their box lies
// across, which either can be.
void check_block_area(const Block& b, char* reason) {
  if (b.left == 0.0f && b.top == 0.0f) return;
  if (b.w_cells > 0 && b.h_cells > 0) return;
  if (b.w_cells < 0 || b.h_cells < 0)
    csv_note(reason, reason_size,
             "width %d and height %d cells: a block of negative size: when solid, it stops "
             "nothing that moves, only shots, enemy shots and bursting enemies lying across it",
             b.w_cells, b.h_cells);
  else
    csv_note(reason, reason_size,
             "width %d and height %d cells: a block of no area: when solid, it stops what "
             "moves only exactly on it, and shots, enemy shots and bursting enemies lying "
             "across it",
             b.w_cells, b.h_cells);
}

// A block type outside the table is never used as an index: the row stays
// empty.
void check_block_type(Block& b, char* reason) {
  if (valid_block_type(b.type)) return;
  csv_note(reason, reason_size, "block type %d outside 0..%d, row left empty", b.type,
           block_types - 1);
  b = Block{};
  b.crumble_timer = -1;
  b.respawn_timer = -1;
  b.alpha = 255;
}

void store_enemy_field(EnemyPlacement& e, int column, const char* text, char* reason) {
  switch (column) {
    case 0: e.x = csv_int_noted(text, "x", reason, reason_size); break;
    case 1: e.y = csv_int_noted(text, "y", reason, reason_size); break;
    case 2: e.kind = csv_int_noted(text, "enemy kind", reason, reason_size); break;
    case 3: e.dir = csv_int_noted(text, "facing", reason, reason_size); break;
    case 4: e.traces = csv_int_noted(text, "traces", reason, reason_size); break;
    case 5: e.group = csv_int_noted(text, "group", reason, reason_size); break;
    case 6: e.respawn = csv_int_noted(text, "respawn", reason, reason_size); break;
    case 7: e.param = csv_int_noted(text, "parameter", reason, reason_size); break;
    default: break;
  }
}

// The values of a placement row brought into their ranges. An enemy kind
// outside the animation table would be spawned out of range: such a row is
// emptied (kind 0 never spawns).
void check_enemy_row(EnemyPlacement& e, char* reason) {
  if (e.kind < 0 || e.kind >= anim_kinds) {
    csv_note(reason, reason_size, "enemy kind %d outside 0..%d, row left empty", e.kind,
             anim_kinds - 1);
    int state = e.spawn_state;
    e = EnemyPlacement{};
    e.spawn_state = state;
    return;
  }
  csv_bound(e.x, -table_position_limit_int, table_position_limit_int, "x", reason, reason_size);
  csv_bound(e.y, -table_position_limit_int, table_position_limit_int, "y", reason, reason_size);
  csv_bound(e.dir, -placement_facing_limit, placement_facing_limit, "facing", reason,
            reason_size);
  csv_bound(e.traces, INT32_MIN, placement_traces_limit, "traces", reason, reason_size);
  csv_bound(e.param, -placement_param_limit, placement_param_limit, "parameter", reason,
            reason_size);
}

}  // namespace

void reset_placement_tables() {
  memset(placements.block_table, 0, sizeof placements.block_table);
  memset(placements.enemy_placements, 0, sizeof placements.enemy_placements);
  placements.block_count = block_table_size;
  memset(placements.area_reported, 0, sizeof placements.area_reported);
}

void read_block_position_csv(const char* path) {
  // No crumbling or vanished block of an earlier area may come back, whatever
  // rows the new file fills.
  for (Block& b : placements.block_table) {
    b.crumble_timer = -1;
    b.respawn_timer = -1;
  }
  CsvReader r;
  if (!csv_open(r, path, block_position_form)) {
    log_screen_text("Position read error\n");
    placements.block_count = 0;
    return;
  }
  // block_count ends as the number of the last complete row with a nonzero
  // left edge, plus 1; 0 when there is none.
  int row = 0;
  int last = -1;
  int dropped = 0, first_dropped_line = 0;
  char reason[reason_size] = {};
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {  // a slash line uses up a row
      if (row < block_table_size) row++;
      continue;
    }
    if (row >= block_table_size) {
      if (r.row_complete && dropped++ == 0) first_dropped_line = r.row_line;
      continue;
    }
    Block& b = placements.block_table[row];
    if (r.column == 0) reason[0] = 0;
    store_block_field(b, r.column, r.text, reason);
    if (r.row_complete) {
      if (b.left != 0.0f) last = row;
      check_block_type(b, reason);
      check_block_area(b, reason);
      if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
      row++;
    }
  }
  if (dropped > 0)
    csv_report_row(r, first_dropped_line, "%d %s past the table's %d dropped", dropped,
                   dropped == 1 ? "row" : "rows", block_table_size);
  csv_report_done(r);
  placements.block_count = last + 1;
  for (int i = 0; i < placements.block_count; i++) {
    Block& b = placements.block_table[i];
    if (!valid_block_type(b.type)) {
      // A row the file did not fill (a slash line) keeps the earlier area's
      // type; it stays empty like every row without a position.
      b.type = 0;
      b.active = 0;
      b.solid = 0;
    } else if (b.left != 0.0f || b.top != 0.0f) {
      b.right = b.left + 8.0f * static_cast<float>(b.w_cells);
      b.bottom = b.top + 8.0f * static_cast<float>(b.h_cells);
      b.active = 1;
      b.solid = anim.block_anim_table[b.type][0].solid;
    } else {
      b.active = 0;
      b.solid = 0;
    }
  }
}

void read_enemy_position_csv(const char* path) {
  CsvReader r;
  if (!csv_open(r, path, enemy_position_form)) {
    log_screen_text("Position read error\n");
    return;
  }
  int row = 0;
  int dropped = 0, first_dropped_line = 0;
  char reason[reason_size] = {};
  bool row_open = false;
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {  // a slash line uses up a row
      // A row the slash line cut keeps what it read, in range.
      if (row_open && row < enemy_placement_rows) {
        check_enemy_row(placements.enemy_placements[row], reason);
        if (reason[0]) csv_report_row(r, r.row_start_line, "%s", reason);
      }
      row_open = false;
      if (row < enemy_placement_rows) row++;
      continue;
    }
    if (row >= enemy_placement_rows) {
      if (r.row_complete && dropped++ == 0) first_dropped_line = r.row_line;
      continue;
    }
    EnemyPlacement& e = placements.enemy_placements[row];
    if (r.column == 0) reason[0] = 0;
    store_enemy_field(e, r.column, r.text, reason);
    row_open = !r.row_complete;
    if (r.row_complete) {
      check_enemy_row(e, reason);
      if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
      row++;
    }
  }
  // A row cut short by the end of the file keeps what it read, in range.
  if (row_open && row < enemy_placement_rows) {
    check_enemy_row(placements.enemy_placements[row], reason);
    if (reason[0]) csv_report_row(r, r.row_start_line, "%s", reason);
  }
  if (dropped > 0)
    csv_report_row(r, first_dropped_line, "%d %s past the table's %d dropped", dropped,
                   dropped == 1 ? "row" : "rows", enemy_placement_rows);
  csv_report_done(r);
}

void read_placement_csv(int mode) {
  char path[64];
  if (mode == 0) {
    snprintf(path, sizeof path, "img/block/BlockPosition%02d.csv", run.area_index);
    read_block_position_csv(path);
  } else if (mode == 1) {
    snprintf(path, sizeof path, "img/chara/enemy/EnemyPosition%02d.csv", run.area_index);
    read_enemy_position_csv(path);
  }
}

namespace {

// A list of numbers for a message: "3, 7, 9" and "and N more" past a few.
struct NumberList {
  char text[160] = {};
  int count = 0;
  void add(int n) {
    if (++count > 8) return;
    size_t used = strlen(text);
    snprintf(text + used, sizeof text - used, count == 1 ? "%d" : ", %d", n);
  }
  const char* finish() {
    if (count > 8) {
      size_t used = strlen(text);
      snprintf(text + used, sizeof text - used, " and %d more", count - 8);
    }
    return text;
  }
};

void gap_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void gap_log(const char* fmt, ...) {
  char text[400];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (!csv_reports.quiet) error_log("%s", text);
}

}  // namespace

void report_area_gaps() {
  const int a = run.area_index;
  if (a < 0 || a >= placement_areas || placements.area_reported[a]) return;
  placements.area_reported[a] = 1;
  char blocks[64];
  snprintf(blocks, sizeof blocks, "img/block/BlockPosition%02d.csv", a);

  // Movement and collision stop only at blocks whose solid flag is 1, and
  // only a block with width and height has room to stand on.
  int active = 0, solid = 0, standable = 0;
  bool type_listed[block_types] = {};
  NumberList missing_types;
  for (int i = 0; i < placements.block_count && i < block_table_size; i++) {
    const Block& b = placements.block_table[i];
    if (!b.active) continue;
    active++;
    if (b.solid == 1) {
      solid++;
      standable += b.w_cells > 0 && b.h_cells > 0;
    }
    if (valid_block_type(b.type) && anim.block_anim_table[b.type][0].frame_count == 0 &&
        !type_listed[b.type]) {
      type_listed[b.type] = true;
      missing_types.add(b.type);
    }
  }
  if (active == 0)
    gap_log("area %d has no blocks: %s places none, so there is nothing to stand on\n", a,
              blocks);
  else if (solid == 0)
    gap_log("area %d has no solid block: none of the %d blocks of %s is solid in "
              "img/Block/BlockAnime.csv, so there is nothing to stand on\n",
              a, active, blocks);
  else if (standable == 0)
    gap_log("area %d has no block to stand on: none of the %d solid blocks of %s has both a "
            "width and a height above 0, so no block has room to stand on\n",
            a, solid, blocks);
  if (missing_types.count > 0)
    gap_log("area %d places block types that have no rows in img/Block/BlockAnime.csv "
              "(no picture, not solid): %s\n",
              a, missing_types.finish());

  bool kind_listed[anim_kinds] = {};
  NumberList missing_kinds;
  for (const EnemyPlacement& e : placements.enemy_placements) {
    if (e.kind <= 0 || e.kind >= anim_kinds || kind_listed[e.kind]) continue;
    if (anim.animation_table[category_enemy][e.kind][0][0].frame_count != 0) continue;
    kind_listed[e.kind] = true;
    missing_kinds.add(e.kind);
  }
  if (missing_kinds.count > 0)
    gap_log("area %d places enemy kinds that have no animation rows "
              "(img/chara/enemy/EnemyNNAnime.csv; they spawn with no size or picture): %s\n",
              a, missing_kinds.finish());
}

int enemy_placements_found() {
  int n = 0;
  for (const EnemyPlacement& e : placements.enemy_placements) n += e.kind != 0;
  return n;
}
