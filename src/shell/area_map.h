// Area map, skill shop and character choice (scene 2): the input of its four
// pages, the treasure unlocks of the power meter, and the drawing.
#pragma once

constexpr int map_node_count = 15;
constexpr int text_line_count = 3;
constexpr int text_line_size = 256;

enum MapPage { map_page_map = 0, map_page_shop = 1, map_page_character = 2, map_page_manual = 3 };

struct AreaMapState {
  int map_page = 0;      // 0 area map, 1 shop, 2 character page, 3 manual
  int map_cooldown = 0;  // frames during which the map input does not run
  char text_buffer[3][256] = {};  // the typewriter info box, one line each
  int typewriter_pos[3] = {};
  int shop_cursor = 0;        // skill 0..11; 4 columns, 3 rows
  int manual_page = 0;        // 0..6
  int chosen_character = 0;   // highlighted on the character page
  int boss_preview_kind = 0;  // boss shown by the stage-start transition
  // Owned by the drawing.
  int map_font = 0;  // 0 until first used
  int shop_font = 0;
  int map_blink = 0;
};
extern AreaMapState area_map;

// One frame of scene-2 input (the main loop skips it while map_cooldown runs).
void update_area_select();
// Scene 2's drawing, every frame after its logic; the shop and the manual are
// laid over the map on pages 1 and 3.
void draw_area_select();
void draw_skill_shop();
void draw_manual();

// 768 blanks and the three typewriter positions at 0.
void clear_text_buffer();
// Unlocks in the power-meter catalogue what the save slot's found treasures
// give. The treasure chest of stage play unlocks through apply_treasure.
void apply_treasures();
void apply_treasure(int treasure);
// The power-meter segment a treasure (2 x area + its number in the area)
// belongs to, or -1 for a number without one (areas 8 and up).
int treasure_segment(int treasure);
// The catalogue as a fresh run of the save slot's character starts it:
// nothing equipped or unlocked but the starting options and levels.
void reseed_slot_table(int character);
// New game from the title's save-slot choice: scene 2 on the character page.
void enter_character_page();

// The map's fixed tables, for the drawing, the timers and tests.
// Directions: 0 up, 1 down, 2 left, 3 right.
// The node a press leads to from `node` at `tier`, or `node` when none.
int map_move_target(int node, int direction, int tier);
// Whether a press on `node` plays the cursor sound and restarts the text.
bool map_move_sounds(int node, int direction);
// The area a decide on `node` picks at `tier`, or -1 for the shop and the
// manual.
int map_node_area(int node, int tier);
// The boss shown for a pick on `node` at `tier`, or -1 when unchanged.
int map_node_boss_kind(int node, int tier);
// Whether shop skill k (0..11) can be bought on the save slot in play.
bool skill_is_open(int k);
