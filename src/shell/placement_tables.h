// The layout of the current area: its blocks and its enemy placements, read
// each time an area is set up.
#pragma once
#include "shell/anim_tables.h"

constexpr int block_table_size = 16384;
constexpr int enemy_placement_rows = 1024;
constexpr int placement_areas = 35;

// What the loaders let through from a layout file (see anim_tables.h for the
// rule and for the shares of the int range).
// Positions (x and y of blocks, enemies and hidden items), either sign: a
// position's share of an edge.
constexpr int table_position_limit_int = table_share_limit;
constexpr float table_position_limit = static_cast<float>(table_share_limit);
// Block sizes in 8-pixel cells, either sign: a block's far edge lies 8 x cells
// from its position, a size's share.
constexpr int block_cells_limit = table_share_limit / 8;
// Conveyor speed, either sign: it goes from a float back to an int and is
// negated, and the play field moves by it each frame beside its own speeds.
constexpr int conveyor_speed_limit = 1 << 26;
// An enemy's facing, either sign (0 left, 1 right; any other value moves it
// at (1 - 2 x facing) x its x speed and draws it unmirrored; what it spawns
// facing its way moves likewise: enemy 20, effects 20, 21, 36, 58 and 65).
// That product, doubled by enemy 93, with the conveyor and the player's run
// under it, stays within a frame's share at the fastest x speed: the largest
// facing that holds.
constexpr int placement_facing_limit = static_cast<int>(
    ((table_share_limit - conveyor_speed_limit - player_run_limit) / (2LL * anim_speed_x_limit) -
     1) /
    2);
// Trace pickups an enemy drops (any value below this): the kill drops
// traces + 3 x the trace-burst level (up to 3) for any value but 0 and 1.
constexpr int placement_traces_limit = INT32_MAX - 9;
// The per-kind spawn parameter, either sign: enemy 101's shot starts
// 156 x param pixels from its centre, a position's share.
constexpr int placement_param_limit = table_share_limit / 156;

// One placed block of the current area. Positions are screen-relative: the
// scroll position at load time is subtracted from the file's x.
struct Block {
  float left;
  float top;
  float right;        // left + 8 x w_cells
  float bottom;       // top + 8 x h_cells
  float carry_speed;  // conveyor speed given to a player standing on it
  int w_cells;        // size in 8-pixel cells
  int h_cells;
  int type;           // row of block_anim_table and of the block images
  int active;         // the block exists: drawn, and collidable while solid
  int anim_tick;
  int anim_frame;
  int carry_phase;
  int crumble_timer;  // frames until a crumbling platform vanishes, -1 idle
  int respawn_timer;  // frames until a vanished block returns, -1 idle
  int alpha;
  int solid;          // the block stops movement
};

// One row of an area's enemy placements.
struct EnemyPlacement {
  int x;            // world x
  int y;
  int kind;         // enemy kind, 0 none
  int spawn_state;  // 0 waiting, 1 spawned, 2 killed and not to return
  int dir;          // facing at spawn: 0 left, 1 right
  int traces;       // trace pickups dropped
  int group;        // 0 none; a group spawns together
  int respawn;      // 1: the row returns to waiting when its enemy is killed
  int param;        // per-kind spawn parameter
};

struct PlacementTables {
  Block block_table[block_table_size];
  // Rows of block_table in use. It starts at the full table so that the first
  // area set-up clears every row.
  int block_count = block_table_size;
  EnemyPlacement enemy_placements[enemy_placement_rows];
  // Areas whose missing blocks or animation rows have been named already.
  unsigned char area_reported[placement_areas] = {};
};
extern PlacementTables placements;

void reset_placement_tables();

// Mode 0 reads the block layout, mode 1 the enemy placements, of the current
// area (run.area_index), x relative to the current scroll position.
void read_placement_csv(int mode);
// The same readers for a given file.
void read_block_position_csv(const char* path);
void read_enemy_position_csv(const char* path);

// After an area's layout is read: names, once per area and run of the game,
// what its tables leave it without (no block, no solid block, no solid block
// with an area to stand on, block types or placed kinds without animation
// rows).
void report_area_gaps();

// Enemy placement rows with a kind (not 0).
int enemy_placements_found();
