/*
 * Loads three CSV files of Shift-JIS text into the global texts tables: shop and reward
 * descriptions, boss-room talk, and advice. Each reader opens its file with a CsvForm and walks
 * its cells with csv_next. It keeps the row keys read from the leading columns and copies the text
 * column into the slot those keys name. At each row's end it reports whatever note gathered in
 * reason. Keys outside the table bounds drop the text but still produce a report.
 * reset_text_tables passes the whole struct to clear_table.
 */
#include "shell/text_tables.h"

#include <cstring>

#include "platform/text.h"
#include "shell/csv_reader.h"

TextTables texts;

namespace {

constexpr CsvForm slot_menu_text_form = {2, 5, 63, false};
constexpr CsvForm talk_text_form = {1, 5, 127, false};
constexpr CsvForm advice_text_form = {1, 3, 127, false};

// True for 0..count-1. It is checked before every index into the tables, because the keys come
// straight from the file.
bool in_range(int value, int count) { return value >= 0 && value < count; }

constexpr size_t reason_size = 320;

// Counters that only matter while inside their table stop just past it.
void advance(int& counter, int limit) {
  if (counter < limit) counter++;
}

}  // namespace

void reset_text_tables() { clear_table(&texts, sizeof texts); }

void read_slot_menu_text_csv() {
  CsvReader r;
  if (!csv_open(r, "img/slotsetting/SlotSetting/SlotMenuText.csv", slot_menu_text_form)) {
    log_screen_text("SlotMenuText read error\n");
    return;
  }
  // Every row names its own entry, page and line; a later row replaces the
  // text of an earlier one with the same keys.
  int entry = 0, page = 0, line = 0;
  char reason[reason_size] = {};
  // Each token is one cell: r.column gives its column within the row, and r.row_complete marks the
  // row's last cell. keys_in_range is computed before the current cell is parsed, so it checks the
  // keys read in the earlier columns of the same row.
  for (int t; (t = csv_next(r)) != csv_end;) {
    if (t == csv_slash) continue;  // a comment
    // The note buffer is cleared at the first column, so each row's report covers that row only.
    if (r.column == 0) reason[0] = 0;
    bool keys_in_range = in_range(entry, slot_menu_entries) && in_range(page, slot_menu_pages) &&
                         in_range(line, slot_menu_lines);
    switch (r.column) {
      case 0: entry = csv_int_noted(r.text, "entry", reason, reason_size); break;
      case 1: page = csv_int_noted(r.text, "page", reason, reason_size); break;
      case 2: line = csv_int_noted(r.text, "line", reason, reason_size); break;
      case 3:
        if (keys_in_range) {
          char* dest = texts.slot_menu_text[entry][page][line];
          csv_copy_text(dest, sizeof texts.slot_menu_text[0][0][0], r.text);
        }
        break;
      default: break;  // 4 is not used
    }
    if (!r.row_complete) continue;
    if (!keys_in_range)
      csv_note(reason, reason_size,
               "entry %d, page %d, line %d outside 0..15, 0..3, 0..7: row dropped", entry, page,
               line);
    // A row is reported only when csv_int_noted or the range check left a note in reason; rows
    // without notes print nothing.
    if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
  }
  csv_report_done(r);
}

void read_talk_text_csv() {
  CsvReader r;
  if (!csv_open(r, "img/etc/TalkImg/TalkText.csv", talk_text_form)) {
    log_screen_text("Boss Talk read error\n");
    return;
  }
  // The first row of a page names the conversation and the speaker; the
  // pages of a conversation are separated by slash lines and count from 0.
  int character = 0, conversation = 0, page = 0, line = 0;
  bool speaker_read = false;
  char reason[reason_size] = {};
  for (int t; (t = csv_next(r)) != csv_end;) {
    // A slash line closes a page: the page number advances, lines restart at 0, and the next row
    // must again give the conversation and the speaker.
    if (t == csv_slash) {  // end of the page
      advance(page, talk_pages);
      line = 0;
      speaker_read = false;
      continue;
    }
    if (r.column == 0) reason[0] = 0;
    bool page_in_range = in_range(character, talk_characters) &&
                         in_range(conversation, talk_conversations) && in_range(page, talk_pages);
    switch (r.column) {
      case 0: character = csv_int_noted(r.text, "character", reason, reason_size); break;
      case 1:
        // Only the first row of a page reads columns 1 and 2; later rows of the same page have
        // those columns ignored.
        if (!speaker_read) {
          int value = csv_int_noted(r.text, "conversation", reason, reason_size);
          // A new conversation number restarts the page count. For example, conversation 3 after
          // conversation 2 starts at page 0, even though slash lines had advanced page.
          if (value != conversation) page = 0;
          conversation = value;
        }
        break;
      case 2:
        if (!speaker_read) {
          int speaker = csv_int_noted(r.text, "speaker", reason, reason_size);
          // The speaker of an out-of-range page is parsed but not stored, yet speaker_read is
          // still set, so later rows of that page skip the column.
          if (page_in_range) texts.talk_speaker[character][conversation][page] = speaker;
          speaker_read = true;
        }
        break;
      case 3:
        if (page_in_range && in_range(line, talk_lines)) {
          char* dest = texts.talk_text[character][conversation][page][line];
          csv_copy_text(dest, sizeof texts.talk_text[0][0][0][0], r.text);
        }
        break;
      default: break;  // 4 is not used
    }
    if (!r.row_complete) continue;
    if (!page_in_range || !in_range(line, talk_lines))
      csv_note(reason, reason_size,
               "character %d, conversation %d, page %d, line %d outside 0..1, 0..15, 0..31, "
               "0..15: row dropped",
               character, conversation, page, line);
    if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
    // line advances only at the row's end, so each text row of a page takes the next line whether
    // or not its text was stored.
    advance(line, talk_lines);
  }
  csv_report_done(r);
}

void read_advice_text_csv() {
  CsvReader r;
  if (!csv_open(r, "script/AdviceText.csv", advice_text_form)) {
    log_screen_text("Advice read error\n");
    return;
  }
  // A group is a block of rows after a slash line; every row carries its
  // group number.
  int group = 0, line = 0;
  char reason[reason_size] = {};
  for (int t; (t = csv_next(r)) != csv_end;) {
    // A slash line restarts the line count. The group comes from column 0 of every row, so groups
    // need not appear in order, and two blocks with the same group number write over each other's
    // lines.
    if (t == csv_slash) {
      line = 0;
      continue;
    }
    if (r.column == 0) reason[0] = 0;
    switch (r.column) {
      case 0: group = csv_int_noted(r.text, "group", reason, reason_size); break;
      case 1:
        if (in_range(group, advice_groups) && in_range(line, advice_lines)) {
          char* dest = texts.advice_text[group][line];
          csv_copy_text(dest, sizeof texts.advice_text[0][0], r.text);
        }
        break;
      default: break;  // 2 is not used
    }
    if (!r.row_complete) continue;
    // The range check runs after the last cell, so a row with a bad group is reported even though
    // column 1 already skipped its copy.
    if (!in_range(group, advice_groups) || !in_range(line, advice_lines))
      csv_note(reason, reason_size, "group %d, line %d outside 0..127, 0..15: row dropped", group,
               line);
    if (reason[0]) csv_report_row(r, r.row_line, "%s", reason);
    advance(line, advice_lines);
  }
  csv_report_done(r);
}
