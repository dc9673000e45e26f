#include "shell/placement_tables.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"
#include "shell/run_state.h"
#include "stage/stage.h"

PlacementTables placements;

namespace {

constexpr CsvForm block_position_form = {3, 10, 63, true};
constexpr CsvForm enemy_position_form = {3, 8, 63, true};

float to_float(double value) {
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

bool valid_block_type(int type) { return type >= 0 && type < block_types; }

void store_block_field(Block& b, int column, const char* text) {
  switch (column) {
    case 0: b.left = to_float(strtod(text, nullptr) - stage.scroll_x); break;
    case 1: b.top = csv_float(text); break;
    case 2: b.type = csv_int(text); break;
    case 3: b.w_cells = csv_int(text); break;
    case 4: b.h_cells = csv_int(text); break;
    case 8: b.carry_speed = static_cast<float>(csv_int(text)); break;
    default: break;  // 5, 6, 7 and 9 are not used
  }
  b.crumble_timer = -1;
  b.respawn_timer = -1;
  b.alpha = 255;
}

void store_enemy_field(EnemyPlacement& e, int column, const char* text) {
  switch (column) {
    case 0: e.x = csv_int(text); break;
    case 1: e.y = csv_int(text); break;
    case 2: e.kind = csv_int(text); break;
    case 3: e.dir = csv_int(text); break;
    case 4: e.traces = csv_int(text); break;
    case 5: e.group = csv_int(text); break;
    case 6: e.respawn = csv_int(text); break;
    case 7: e.param = csv_int(text); break;
    default: break;
  }
}

}  // namespace

void reset_placement_tables() {
  memset(placements.block_table, 0, sizeof placements.block_table);
  memset(placements.enemy_placements, 0, sizeof placements.enemy_placements);
  placements.block_count = block_table_size;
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
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {  // a slash line uses up a row
      if (row < block_table_size) row++;
      continue;
    }
    if (row >= block_table_size) continue;
    Block& b = placements.block_table[row];
    store_block_field(b, r.column, r.text);
    if (r.row_complete) {
      if (b.left != 0.0f) last = row;
      row++;
    }
  }
  placements.block_count = last + 1;
  for (int i = 0; i < placements.block_count; i++) {
    Block& b = placements.block_table[i];
    if (!valid_block_type(b.type)) {
      // A block type outside the table is never used as an index: the row
      // stays empty.
      b = Block{};
      b.crumble_timer = -1;
      b.respawn_timer = -1;
      b.alpha = 255;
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
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {  // a slash line uses up a row
      if (row < enemy_placement_rows) row++;
      continue;
    }
    if (row >= enemy_placement_rows) continue;
    store_enemy_field(placements.enemy_placements[row], r.column, r.text);
    if (r.row_complete) row++;
  }
  // An enemy kind outside the animation table would be spawned out of range:
  // such a row is emptied (kind 0 never spawns).
  for (EnemyPlacement& e : placements.enemy_placements) {
    if (e.kind >= 0 && e.kind < anim_kinds) continue;
    int state = e.spawn_state;
    e = EnemyPlacement{};
    e.spawn_state = state;
  }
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

int enemy_placements_found() {
  int n = 0;
  for (const EnemyPlacement& e : placements.enemy_placements) n += e.kind != 0;
  return n;
}
