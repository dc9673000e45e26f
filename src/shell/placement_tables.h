// The layout of the current area: its blocks and its enemy placements, read
// each time an area is set up.
#pragma once

constexpr int block_table_size = 16384;
constexpr int enemy_placement_rows = 1024;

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
};
extern PlacementTables placements;

void reset_placement_tables();

// Mode 0 reads the block layout, mode 1 the enemy placements, of the current
// area (run.area_index), x relative to the current scroll position.
void read_placement_csv(int mode);
// The same readers for a given file.
void read_block_position_csv(const char* path);
void read_enemy_position_csv(const char* path);

// Enemy placement rows with a kind (not 0).
int enemy_placements_found();
