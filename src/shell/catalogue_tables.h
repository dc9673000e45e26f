// The power-meter catalogue and the hidden items, read once at start-up.
#pragma once
#include <cstdint>

constexpr int slot_segments = 16;
constexpr int slot_options = 16;
constexpr int slot_levels = 16;
constexpr int item_position_rows = 256;
// A level's cost in traces (its width on the meter), either sign: the meter
// adds up the costs of its 7 segments (at the level each has reached), as
// the thresholds of the traces held and from its x on the screen (20) to
// draw them, and its capacity adds up 6: seven costs and 1024 pixels more
// stay inside an int. An item's position is read into the placement tables'
// range.
constexpr int slot_cost_limit = (INT32_MAX - 1024) / 7;

// One level of one option of one power-meter segment. `equipped`, the icons
// and `unlocked` are kept in the level-0 record of an option where they
// concern the option as a whole.
struct SlotEntry {
  char name[64];      // option name (nothing displays it)
  int equipped;       // level 0: this option is the one its segment uses
  int icon_selected;  // level 0: meter icon while the segment is selected
  int icon;           // level 0: meter icon otherwise
  int cost;           // traces this level costs; also its width on the meter
  int unlocked;       // 1: this level can be installed
};

// One hidden item; rows 2a and 2a + 1 belong to area a.
struct ItemPosition {
  int x;     // world x
  int y;
  int kind;  // item kind to spawn
};

struct CatalogueTables {
  SlotEntry slot_table[slot_segments][slot_options][slot_levels];
  ItemPosition item_positions[item_position_rows];
};
extern CatalogueTables catalogue;

void reset_catalogue_tables();

// Reads img/slotsetting/Slot/Slot.csv into slot_table (costs and names).
void read_slot_csv();
// Reads img/item/ItemPosition.csv into item_positions, from row 0. A row whose
// item kind lies outside the animation table is left empty.
void read_item_position_csv();
