#include "shell/catalogue_tables.h"

#include <cstdint>
#include <cstring>

#include "platform/image_codec.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/csv_reader.h"
#include "shell/placement_tables.h"

CatalogueTables catalogue;

namespace {

constexpr CsvForm slot_form = {2, 6, 63, false};
constexpr CsvForm item_position_form = {2, 6, 63, false};

bool in_range(int value, int count) { return value >= 0 && value < count; }

constexpr size_t reason_size = 320;

// Seven costs at either end from the meter's x stay inside an int, and so
// does a segment's icon (an image at most max_image_side wide) drawn six
// costs in.
static_assert(7LL * slot_cost_limit + 1024 <= INT32_MAX);
static_assert(6LL * slot_cost_limit + 1024 + max_image_side <= INT32_MAX);

// An item kind outside the animation table would be spawned out of range:
// such a row is left empty. Positions are bounded as the placements' are.
void check_item_row(ItemPosition& p, char* reason) {
  if (!in_range(p.kind, anim_kinds)) {
    csv_note(reason, reason_size, "item kind %d outside 0..%d, row left empty", p.kind,
             anim_kinds - 1);
    p = ItemPosition{};
    return;
  }
  csv_bound(p.x, -table_position_limit_int, table_position_limit_int, "x", reason, reason_size);
  csv_bound(p.y, -table_position_limit_int, table_position_limit_int, "y", reason, reason_size);
}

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
  char reason[reason_size] = {};
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) continue;  // a comment
    if (r.column == 0) reason[0] = 0;
    bool valid = in_range(segment, slot_segments) && in_range(option, slot_options) &&
                 in_range(level, slot_levels);
    switch (r.column) {
      case 0: segment = csv_int_noted(r.text, "segment", reason, reason_size); break;
      case 1: option = csv_int_noted(r.text, "option", reason, reason_size); break;
      case 2: level = csv_int_noted(r.text, "level", reason, reason_size); break;
      case 3:
        if (valid) {
          int cost = csv_int_noted(r.text, "cost", reason, reason_size);
          csv_bound(cost, -slot_cost_limit, slot_cost_limit, "cost", reason, reason_size);
          catalogue.slot_table[segment][option][level].cost = cost;
        }
        break;
      case 4:
        if (valid) {
          SlotEntry& e = catalogue.slot_table[segment][option][level];
          csv_copy_text(e.name, sizeof e.name, r.text);
        }
        break;
      default: break;
    }
    if (!r.row_complete) continue;
    if (!valid)
      csv_note(reason, reason_size, "segment %d, option %d, level %d outside 0..15, row dropped",
               segment, option, level);
    if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
    // A level without a row of its own costs what the level below it costs:
    // every row passes its cost one level up (a later row of that level
    // overwrites it).
    if (valid && level + 1 < slot_levels) {
      auto& levels = catalogue.slot_table[segment][option];
      levels[level + 1].cost = levels[level].cost;
    }
  }
  // A row cut short by the end of the file keeps the cost it read, in range.
  if (r.next_column != 0 && reason[0]) csv_report_row(r, r.row_start_line, "%s", reason);
  csv_report_done(r);
}

void read_item_position_csv() {
  CsvReader r;
  if (!csv_open(r, "img/item/ItemPosition.csv", item_position_form)) {
    log_screen_text("Item read error\n");
    return;
  }
  int row = 0;
  int dropped = 0, first_dropped_line = 0;
  char reason[reason_size] = {};
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) continue;  // a comment
    if (row >= item_position_rows) {
      if (r.row_complete && dropped++ == 0) first_dropped_line = r.row_line;
      continue;
    }
    if (r.column == 0) reason[0] = 0;
    ItemPosition& p = catalogue.item_positions[row];
    switch (r.column) {
      case 0: p.x = csv_int_noted(r.text, "x", reason, reason_size); break;
      case 1: p.y = csv_int_noted(r.text, "y", reason, reason_size); break;
      case 2: p.kind = csv_int_noted(r.text, "item kind", reason, reason_size); break;
      default: break;  // 3, 4 and 5 are not used
    }
    if (r.row_complete) {
      check_item_row(p, reason);
      if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
      row++;
    }
  }
  // A row cut short by the end of the file keeps what it read, in range.
  if (row < item_position_rows && r.next_column != 0) {
    check_item_row(catalogue.item_positions[row], reason);
    if (reason[0]) csv_report_row(r, r.row_start_line, "%s", reason);
  }
  if (dropped > 0)
    csv_report_row(r, first_dropped_line, "%d %s past the table's %d dropped", dropped,
                   dropped == 1 ? "row" : "rows", item_position_rows);
  csv_report_done(r);
}
