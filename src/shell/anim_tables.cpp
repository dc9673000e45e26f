#include "shell/anim_tables.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "shell/csv_reader.h"

AnimTables anim;

namespace {

constexpr CsvForm anim_form = {2, 19, 63, false};
constexpr CsvForm block_anim_form = {2, 9, 63, false};

void store_anim_field(AnimFrame& f, int column, const char* text) {
  switch (column) {
    case 2: f.duration = csv_int(text); break;
    case 3: f.offset_x = csv_int(text); break;
    case 4: f.offset_y = csv_int(text); break;
    case 5: f.width = csv_int(text); break;
    case 6: f.height = csv_int(text); break;
    case 7: f.speed_x = csv_int(text); break;
    case 8: f.speed_y = csv_int(text); break;
    case 9: f.hp = csv_int(text); break;
    case 10: f.harmful = csv_int(text); break;
    case 11: f.hittable = csv_int(text); break;
    case 12: f.gravity_factor = csv_float(text); break;
    case 13: f.block_collide = csv_int(text); break;
    case 14: f.blockable = csv_int(text); break;
    default: break;  // 0, 1 and 15 to 18 are not used
  }
}

void store_block_anim_field(BlockAnimFrame& f, int column, const char* text) {
  switch (column) {
    case 2: f.duration = csv_int(text); break;
    case 3: f.offset_x = csv_int(text); break;
    case 4: f.offset_y = csv_int(text); break;
    case 6: f.solid = csv_int(text); break;
    case 7: f.breakable = csv_int(text); break;
    case 8: f.crumbling = csv_int(text); break;
    default: break;  // 0, 1 and 5 are not used
  }
}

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
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {
      if (variant < anim_variants) variant++;
      frame = 0;
      continue;
    }
    bool stored = variant < anim_variants && frame < anim_frames;
    if (stored) store_anim_field(rows[variant][frame], r.column, r.text);
    if (r.row_complete) {
      if (stored) rows[variant][0].frame_count++;
      if (frame < anim_frames) frame++;
    }
  }
}

void read_block_anim_csv() {
  CsvReader r;
  if (!csv_open(r, "img/Block/BlockAnime.csv", block_anim_form)) {
    log_screen_text("Block Anime read error\n");
    return;
  }
  int type = 0;
  int frame = 0;
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) {
      if (type < block_types) type++;
      frame = 0;
      continue;
    }
    bool stored = type < block_types && frame < block_frames;
    if (stored) store_block_anim_field(anim.block_anim_table[type][frame], r.column, r.text);
    if (r.row_complete) {
      if (stored) anim.block_anim_table[type][0].frame_count++;
      if (frame < block_frames) frame++;
    }
  }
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
