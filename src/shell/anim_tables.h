// The animation tables: the frames of every object kind and of every block
// type, read once at start-up from the animation CSV files.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int anim_categories = 7;  // 0 free (never filled) .. 6 system effect
constexpr int anim_kinds = 256;
constexpr int anim_variants = 16;
constexpr int anim_frames = 16;
constexpr int block_types = 256;
constexpr int block_frames = 16;

// What the loaders let through from the tables: a value outside its range is
// brought to the nearest end when its row is read, and the row is named on
// the error log. Each range is the one in which every use of the value stays
// defined (the x speed and a placed enemy's facing, which meet in one
// product, share theirs); a value the stage only compares keeps whatever it
// holds.
//
// The stage converts the edges of every object and block to an int each
// frame (the overlap tests, the drawing). An object that goes on moving stops
// 2^30 pixels away, and what a table adds to an edge takes at most
// table_share_limit: a position read from a table, a size or draw offset, and
// one frame's movement. Together they stay inside the int range.
constexpr int table_share_limit = 1 << 28;

// A frame's duration keeps any value: the drawing only compares it with the
// frame's tick (-1 or any other value the tick never meets holds the frame
// for good).
// Hit box and draw offsets, either sign: an edge is a position plus a size,
// and a sprite is drawn at its int position less its offset.
constexpr int anim_size_limit = table_share_limit;
//
// Every object moves each frame by its own speed and, while the world scrolls
// under the player, by the player's speed and the conveyor's too: a frame's
// movement, within its share (the sums are checked in placement_tables.cpp).
// Base x speeds in pixels a frame, either sign. An object spawns at
// (1 - 2 x facing) x its x speed, and enemy 93 doubles both its speeds
// (parameter 2). A placed enemy's facing may be any value within placement_facing_limit
// (placement_tables.h): the x speed and the facing meet in that product. The
// x speed keeps the range of 2^16 and the facing takes what that leaves of a
// frame's share.
constexpr int anim_speed_x_limit = 1 << 16;
// The player runs at up to (1 + the dash level, 15 at most) x (its x speed,
// raised by the meter, plus the wind): 64 more than the speed covers the
// meter and the wind.
constexpr long long player_run_limit = 16LL * (anim_speed_x_limit + 64);
// Gravity factor, either sign: half of it joins a falling object's y speed
// each frame.
constexpr float anim_gravity_limit = static_cast<float>(table_share_limit);
// Base y speeds, either sign: enemy 93 doubles its y speed, and half the
// gravity factor joins it each frame; no facing or scroll adds to it. Twice
// the speed and half the largest gravity factor stay within a frame's share.
constexpr int anim_speed_y_limit = table_share_limit / 4;
// Hit points: a boss's gauge is drawn from 200 - 2 x its hit points, an int
// from -(INT32_MAX - 200) / 2 to INT32_MAX / 2. Every other use takes away
// from them or compares them: a few thousand at most in the frame before an
// object at 0 or below is removed, and nothing from a boss at 0 or below
// before its gauge is drawn.
constexpr int anim_hp_low = -(INT32_MAX - 200) / 2;
constexpr int anim_hp_high = INT32_MAX / 2;
// A block type's solid flag: placed blocks take frame 0's, and movement and
// collision stop at a flag of 1 only. A hit on a switch enemy adds one to
// the flag of each block of type 98 or 100 and takes one from type 99 or 101
// (turning the block into the other type, which the next hit takes back):
// frame 0 of those four types keeps its flag one short of the int's end on
// that side. Any other flag keeps every value.
constexpr int block_solid_high = INT32_MAX - 1;  // types 98 and 100
constexpr int block_solid_low = INT32_MIN + 1;   // types 99 and 101

// One frame of one animation row (variant) of one kind of one category.
// Size, hit points, speeds, gravity and the hittable and blockable flags are
// read from frame 0 of the variant, `harmful` from the current frame,
// `block_collide` from variant 0 frame 0 of an enemy kind.
struct AnimFrame {
  int image;           // image handle of this frame (filled by the image loader)
  int duration;        // ticks the frame stays shown
  int offset_x;        // draw offset
  int offset_y;
  int frame_count;     // frames of the variant (frame 0 only), at most 16
  int width;           // hit box
  int height;
  int hp;              // hit points at spawn
  int speed_x;         // base speeds
  int speed_y;
  int harmful;         // 1: touching the object while this frame shows hurts
  int hittable;        // 1: the player's shots hit it
  int block_collide;   // nonzero: the enemy collides with blocks
  int blockable;       // 1: a touch by it can be blocked
  float gravity_factor;
};

// One frame of one block type. A type exists when frame 0's duration is
// nonzero.
struct BlockAnimFrame {
  int duration;
  int offset_x;
  int offset_y;
  int solid;        // frame 0's value is copied into each placed block
  int breakable;
  int crumbling;
  int frame_count;  // frame 0 only, at most 16
  int image_w;      // width of the frame-0 image (frame 0 only, image loader)
};

struct AnimTables {
  AnimFrame animation_table[anim_categories][anim_kinds][anim_variants][anim_frames];
  BlockAnimFrame block_anim_table[block_types][block_frames];
  // 1 for every category and kind whose animation file was read.
  uint8_t kind_read[anim_categories][anim_kinds];
};
extern AnimTables anim;

// Everything back to zero.
void reset_anim_tables();

// Reads one animation file into the rows of `category` and `kind`. A missing
// file is skipped silently.
void read_anim_csv(int kind, int category, const char* path);
// Reads img/Block/BlockAnime.csv into block_anim_table.
void read_block_anim_csv();

// The path of the animation file of a category (1 to 6) and kind; false when
// the category has no files or the kind lies outside the table.
bool anim_csv_path(int category, int kind, char* out, size_t size);
// How many kinds start-up reads for a category: 2 players, 256 enemies, 128 of
// every other category, 0 for category 0.
int anim_kinds_read_at_startup(int category);
// Reads the animation files of every kind of one category, kind 0 upward.
void read_category_anim_csvs(int category);

// Kinds whose animation file was read, over all categories.
int anim_kinds_found();
// Block types that exist (frame 0 duration nonzero).
int block_types_found();
