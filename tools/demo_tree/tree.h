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
  // keeps its modification times.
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
