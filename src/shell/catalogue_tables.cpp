#include "shell/catalogue_tables.h"

#include <cstring>

#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"

CatalogueTables catalogue;

namespace {

constexpr CsvForm slot_form = {2, 6, 63, false};
constexpr CsvForm item_position_form = {2, 6, 63, false};

bool in_range(int value, int count) { return value >= 0 && value < count; }

}  // namespace

void reset_catalogue_tables() { memset(&catalogue, 0, sizeof catalogue); }

void read_slot_csv() {
  CsvReader r;
  if (!csv_open(r, "img/slotsetting/Slot/Slot.csv", slot_form)) {
    log_screen_text("Slot read error\n");
    return;
  }
  // Rows come in any order and carry their own keys: segment, option, level.
  int segment = 0, option = 0, level = 0;
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) continue;  // a comment
    bool valid = in_range(segment, slot_segments) && in_range(option, slot_options) &&
                 in_range(level, slot_levels);
    switch (r.column) {
      case 0: segment = csv_int(r.text); break;
      case 1: option = csv_int(r.text); break;
      case 2: level = csv_int(r.text); break;
      case 3:
        if (valid) catalogue.slot_table[segment][option][level].cost = csv_int(r.text);
        break;
      case 4:
        if (valid) {
          SlotEntry& e = catalogue.slot_table[segment][option][level];
          csv_copy_text(e.name, sizeof e.name, r.text);
        }
        break;
      default: break;
    }
    // A level without a row of its own costs what the level below it costs:
    // every row passes its cost one level up (a later row of that level
    // overwrites it).
    if (r.row_complete && valid && level + 1 < slot_levels) {
      auto& levels = catalogue.slot_table[segment][option];
      levels[level + 1].cost = levels[level].cost;
    }
  }
}

void read_item_position_csv() {
  CsvReader r;
  if (!csv_open(r, "img/item/ItemPosition.csv", item_position_form)) {
    log_screen_text("Item read error\n");
    return;
  }
  int row = 0;
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) continue;  // a comment
    if (row < item_position_rows) {
      ItemPosition& p = catalogue.item_positions[row];
      switch (r.column) {
        case 0: p.x = csv_int(r.text); break;
        case 1: p.y = csv_int(r.text); break;
        case 2: p.kind = csv_int(r.text); break;
        default: break;  // 3, 4 and 5 are not used
      }
    }
    if (r.row_complete && row < item_position_rows) row++;
  }
  // An item kind outside the animation table would be spawned out of range:
  // such a row is left empty.
  for (ItemPosition& p : catalogue.item_positions)
    if (!in_range(p.kind, anim_kinds)) p = ItemPosition{};
}
