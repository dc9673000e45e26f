#include "shell/anim_tables.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "shell/csv_reader.h"

AnimTables anim;

namespace {

constexpr CsvForm anim_form = {2, 19, 63, false};
constexpr CsvForm block_anim_form = {2, 9, 63, false};

constexpr size_t reason_size = 320;

void store_anim_field(AnimFrame& f, int column, const char* text, char* reason) {
  auto number = [&](const char* name) { return csv_int_noted(text, name, reason, reason_size); };
  switch (column) {
    case 2: f.duration = number("duration"); break;
    case 3: f.offset_x = number("x offset"); break;
    case 4: f.offset_y = number("y offset"); break;
    case 5: f.width = number("width"); break;
    case 6: f.height = number("height"); break;
    case 7: f.speed_x = number("x speed"); break;
    case 8: f.speed_y = number("y speed"); break;
    case 9: f.hp = number("hit points"); break;
    case 10: f.harmful = number("harmful"); break;
    case 11: f.hittable = number("hittable"); break;
    case 12: f.gravity_factor = csv_float_noted(text, "gravity", reason, reason_size); break;
    case 13: f.block_collide = number("block collision"); break;
    case 14: f.blockable = number("blockable"); break;
    default: break;  // 0, 1 and 15 to 18 are not used
  }
}

// Twice the fastest y speed and half the largest gravity factor: a frame's
// fall within its share.
static_assert(2LL * anim_speed_y_limit + static_cast<long long>(anim_gravity_limit) / 2 <=
              table_share_limit);

// The values of a frame brought into the ranges of anim_tables.h. A duration
// is only ever compared with a tick for equality: every value is kept.
void bound_anim_frame(AnimFrame& f, char* reason) {
  csv_bound(f.offset_x, -anim_size_limit, anim_size_limit, "x offset", reason, reason_size);
  csv_bound(f.offset_y, -anim_size_limit, anim_size_limit, "y offset", reason, reason_size);
  csv_bound(f.width, -anim_size_limit, anim_size_limit, "width", reason, reason_size);
  csv_bound(f.height, -anim_size_limit, anim_size_limit, "height", reason, reason_size);
  csv_bound(f.speed_x, -anim_speed_x_limit, anim_speed_x_limit, "x speed", reason, reason_size);
  csv_bound(f.speed_y, -anim_speed_y_limit, anim_speed_y_limit, "y speed", reason, reason_size);
  csv_bound(f.hp, anim_hp_low, anim_hp_high, "hit points", reason, reason_size);
  csv_bound(f.gravity_factor, -anim_gravity_limit, anim_gravity_limit, "gravity", reason,
            reason_size);
}

void store_block_anim_field(BlockAnimFrame& f, int column, const char* text, char* reason) {
  auto number = [&](const char* name) { return csv_int_noted(text, name, reason, reason_size); };
  switch (column) {
    case 2: f.duration = number("duration"); break;
    case 3: f.offset_x = number("x offset"); break;
    case 4: f.offset_y = number("y offset"); break;
    case 6: f.solid = number("solid"); break;
    case 7: f.breakable = number("breakable"); break;
    case 8: f.crumbling = number("crumbling"); break;
    default: break;  // 0, 1 and 5 are not used
  }
}

// The values of frame `frame` of block type `type` brought into the ranges
// of anim_tables.h.
void bound_block_anim_frame(BlockAnimFrame& f, int type, int frame, char* reason) {
  csv_bound(f.offset_x, -anim_size_limit, anim_size_limit, "x offset", reason, reason_size);
  csv_bound(f.offset_y, -anim_size_limit, anim_size_limit, "y offset", reason, reason_size);
  // Only frame 0's solid flag is placed, and a switch hit raises it by one
  // for types 98 and 100 and lowers it by one for types 99 and 101.
  if (frame != 0) return;
  if (type == 98 || type == 100)
    csv_bound(f.solid, INT32_MIN, block_solid_high, "solid", reason, reason_size);
  else if (type == 99 || type == 101)
    csv_bound(f.solid, block_solid_low, INT32_MAX, "solid", reason, reason_size);
}

// A frame whose row a slash line or the end of the file cut: what it stored
// is brought into range all the same by `bound` (a row not begun changes
// nothing).
template <typename Bound>
void bound_cut_row(CsvReader& r, Bound bound, char* reason) {
  if (r.next_column == 0) return;
  reason[0] = 0;
  bound(reason);
  if (reason[0]) csv_report_row(r, r.row_start_line, "%s", reason);
  reason[0] = 0;
}

// Rows past the table's frames or rows are read and dropped; the first of
// them is named with the count.
struct DroppedRows {
  int count = 0;
  int first_line = 0;
  void add(int line) {
    if (count++ == 0) first_line = line;
  }
  void report(CsvReader& r, const char* what) {
    if (count > 0) csv_report_row(r, first_line, "%d rows past %s dropped", count, what);
  }
};

}  // namespace

void reset_anim_tables() { clear_table(&anim, sizeof anim); }

void read_anim_csv(int kind, int category, const char* path) {
  if (category < 1 || category >= anim_categories || kind < 0 || kind >= anim_kinds) return;
  CsvReader r;
  if (!csv_open(r, path, anim_form, OpenReport::unless_missing)) return;  // kinds without a table
  anim.kind_read[category][kind] = 1;
  auto& rows = anim.animation_table[category][kind];
  // Rows past the 16th frame of a variant, and variants past the 16th, are
  // read and dropped; frame_count counts stored rows only.
  int variant = 0;
  int frame = 0;
  char reason[reason_size] = {};
  DroppedRows dropped;
  auto bound_row = [&](char* why) { bound_anim_frame(rows[variant][frame], why); };
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {
      // A row that a slash line cuts keeps what it stored, in range.
      if (variant < anim_variants && frame < anim_frames) bound_cut_row(r, bound_row, reason);
      if (variant < anim_variants) variant++;
      frame = 0;
      continue;
    }
    bool stored = variant < anim_variants && frame < anim_frames;
    if (r.column == 0) reason[0] = 0;
    if (stored) store_anim_field(rows[variant][frame], r.column, r.text, reason);
    if (r.row_complete) {
      if (stored) {
        rows[variant][0].frame_count++;
        bound_row(reason);
        if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
      } else {
        dropped.add(r.row_line);
      }
      if (frame < anim_frames) frame++;
    }
  }
  // A row cut short by the end of the file keeps what it stored, in range.
  if (variant < anim_variants && frame < anim_frames) bound_cut_row(r, bound_row, reason);
  dropped.report(r, "16 frames of a variant or 16 variants");
  csv_report_done(r);
}

void read_block_anim_csv() {
  CsvReader r;
  if (!csv_open(r, "img/Block/BlockAnime.csv", block_anim_form)) {
    log_screen_text("Block Anime read error\n");
    return;
  }
  int type = 0;
  int frame = 0;
  char reason[reason_size] = {};
  DroppedRows dropped;
  auto bound_block = [&](char* why) {
    bound_block_anim_frame(anim.block_anim_table[type][frame], type, frame, why);
  };
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {
      if (type < block_types && frame < block_frames)
        bound_cut_row(r, bound_block, reason);
      if (type < block_types) type++;
      frame = 0;
      continue;
    }
    bool stored = type < block_types && frame < block_frames;
    if (r.column == 0) reason[0] = 0;
    if (stored) store_block_anim_field(anim.block_anim_table[type][frame], r.column, r.text, reason);
    if (r.row_complete) {
      if (stored) {
        anim.block_anim_table[type][0].frame_count++;
        bound_block(reason);
        if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
      } else {
        dropped.add(r.row_line);
      }
      if (frame < block_frames) frame++;
    }
  }
  if (type < block_types && frame < block_frames) bound_cut_row(r, bound_block, reason);
  dropped.report(r, "16 frames of a type or 256 types");
  csv_report_done(r);
}

bool anim_csv_path(int category, int kind, char* out, size_t size) {
  if (kind < 0 || kind >= anim_kinds) return false;
  const char* pattern = nullptr;
  switch (category) {
    case 1: pattern = "img/chara/player/Player%dAnime.csv"; break;
    case 2: pattern = "img/chara/enemy/Enemy%02dAnime.csv"; break;
    case 3: pattern = "img/chara/Boss/Boss%02dAnime.csv"; break;
    case 4: pattern = "img/effect/Effect%02dAnime.csv"; break;
    case 5: pattern = "img/item/Item%02dAnime.csv"; break;
    case 6: pattern = "img/systemeffect/systemeffect%02dAnime.csv"; break;
    default: return false;
  }
  int n = snprintf(out, size, pattern, kind);
  return n > 0 && static_cast<size_t>(n) < size;
}

int anim_kinds_read_at_startup(int category) {
  switch (category) {
    case 1: return 2;
    case 2: return 256;
    case 3:
    case 4:
    case 5:
    case 6: return 128;
    default: return 0;
  }
}

void read_category_anim_csvs(int category) {
  char path[96];
  int kinds = anim_kinds_read_at_startup(category);
  for (int kind = 0; kind < kinds; kind++)
    if (anim_csv_path(category, kind, path, sizeof path)) read_anim_csv(kind, category, path);
}

int anim_kinds_found() {
  int n = 0;
  for (int c = 0; c < anim_categories; c++)
    for (int k = 0; k < anim_kinds; k++) n += anim.kind_read[c][k];
  return n;
}

int block_types_found() {
  int n = 0;
  for (int t = 0; t < block_types; t++) n += anim.block_anim_table[t][0].duration != 0;
  return n;
}
