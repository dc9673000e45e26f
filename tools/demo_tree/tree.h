// The demo asset tree: where files go, which are left out, and the parts of
// the tree that the table writer and the picture writer share.
#pragma once
#include <string>
#include <vector>

struct Tree {
  std::string root;                // output directory
  std::vector<std::string> omit;   // glob patterns of relative paths to leave out
  std::vector<std::string> written;
  std::vector<std::string> errors;

  // True when `rel` matches an --omit pattern ('*' also crosses '/').
  bool omitted(const std::string& rel) const;
  // Writes the file below the root (parents created) unless it is omitted.
  // The file is replaced only when its bytes differ, so an unchanged tree
  // keeps its modification times, and then written whole (beside it, then
  // renamed): a failed write leaves the old file and adds an error naming
  // the file and the system's reason.
  void write(const std::string& rel, const std::string& bytes);
};

// sprintf into a std::string.
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// UTF-8 to code page 932 (Shift-JIS with the Windows extensions).
std::string to_cp932(const std::string& utf8, Tree& tree);

// One animated kind of one object category: its table values and the size
// of its placeholder frames.
struct KindSpec {
  int category;  // 1 player, 2 enemy, 3 boss, 4 effect, 5 item, 6 system effect
  int kind;
  int variants;
  int frames;  // frames of every variant
  int w, h;    // hit box, and the size of every frame picture
  int hp;
  int speed_x, speed_y;
  double gravity;
  int harmful, hittable, block_collide, blockable;
  int duration;  // ticks per frame
};

const std::vector<KindSpec>& demo_kinds();

// The values written for one frame of one animation row. Start from the
// kind's KindSpec; the stage tuning below may change them per variant and
// frame.
struct RowValues {
  int duration;
  int offset_x, offset_y;
  int w, h;
  int speed_x, speed_y;
  int hp;
  int harmful, hittable;
  double gravity;
  int block_collide, blockable;
};

// Per-family tuning of the kinds that stage play relies on: each may change
// kind-wide values (and the number of variants) in `kinds`, and the values of
// single rows. One file each: kinds_player.cpp, kinds_effects.cpp,
// kinds_enemies.cpp, kinds_bosses.cpp.
void tune_player_kinds(std::vector<KindSpec>& kinds);
void tune_effect_kinds(std::vector<KindSpec>& kinds);
void tune_enemy_kinds(std::vector<KindSpec>& kinds);
void tune_boss_kinds(std::vector<KindSpec>& kinds);
void tune_player_row(const KindSpec& s, int variant, int frame, RowValues& r);
void tune_effect_row(const KindSpec& s, int variant, int frame, RowValues& r);
void tune_enemy_row(const KindSpec& s, int variant, int frame, RowValues& r);
void tune_boss_row(const KindSpec& s, int variant, int frame, RowValues& r);

// Scroll start (checkpoint 0), goal door (world x and top) and boss gate of
// the scrolling areas 0 to 12.
struct AreaShape {
  int scroll_start, goal_x, boss_gate_x, goal_y;
};
extern const AreaShape kAreas[13];

// One row of a block layout file.
struct BlockRow {
  int x, y, type, w_cells, h_cells, carry;
};
// Appends a block of `type` at world (x, y), sized by its type.
void add_block(std::vector<BlockRow>& v, int x, int y, int type, int carry = 0);
// The blocks that stage play gives meaning to (crumbling, conveyors, ice,
// locked doors, switches...), added to the layout of an area or room
// (blocks_stage.cpp).
void add_stage_blocks(std::vector<BlockRow>& v, int area);
// The enemy placement file of a scrolling area 0 to 12 (enemy_rows.cpp).
std::string enemy_placement_csv(int area);
// A row of fields joined by commas, ended by a line feed.
std::string csv_row(const std::vector<std::string>& fields);
const char* category_name(int category);
// Path of the animation table and of one frame picture, exactly as the game
// builds them.
std::string anim_csv_path(int category, int kind);
std::string sprite_path(int category, int kind, int variant, int frame);

// Block types 0 to kBlockTypes - 1 exist; their sizes and flags.
constexpr int kBlockTypes = 161;
struct BlockTypeSpec {
  int frames;
  int w, h;  // picture size in pixels (a multiple of the 8-pixel cell)
  int solid, breakable, crumbling;
};
BlockTypeSpec block_type(int type);

// Writers of the three parts of the tree.
void write_tables(Tree& tree);
void write_pictures(Tree& tree);
void write_sounds(Tree& tree);

// Packs the written tree into archives in archive_root (img.vrk, sound.vrk,
// voice.vrk, script.vrk), the copy the game reads through its archives.
void write_archives(Tree& tree, const std::string& archive_root);

// Voice lines per boss room (0 to 12) and character.
int voice_count(int room);
