// The one reader behind every data table of the game.
//
// A table file is a plain byte stream: a fixed number of header lines, then
// fields separated by commas or line feeds alike, counted into rows of a fixed
// number of fields. A '/' in a field throws away the rest of its line and
// hands the table its own slash action. The end of the file (or a 0xFF byte)
// ends the table. Texts are copied byte for byte (Shift-JIS in the shipped
// tables); the reader never looks inside them.
//
// A reader loops over csv_next until it says csv_end:
//
//   CsvReader r;
//   if (!csv_open(r, path, form)) { log_screen_text("... read error\n"); return; }
//   for (int t; (t = csv_next(r)) != csv_end;) {
//     if (t == csv_slash) { ...slash action...; continue; }
//     ...store r.text into column r.column...
//     if (r.row_complete) { ...row-end action... }
//   }
//
// csv_next closes the file when it reaches the end. Nothing is allocated.
#pragma once
#include <cstddef>

#include "platform/files.h"

// The shape of one table file.
struct CsvForm {
  int header_lines;        // lines skipped before the first field
  int fields_per_row;      // fields that make a row
  int field_limit;         // bytes a field holds before it is cut (63 or 127)
  bool slash_restarts_row; // a slash line sets the field count back to 0
};

constexpr int csv_max_field = 127;

enum CsvToken {
  csv_end = 0,    // the table is over (the file has been closed)
  csv_field = 1,  // r.text holds the next field, r.column its column
  csv_slash = 2,  // a '/' discarded a field and the rest of its line
};

struct CsvReader {
  // Result of the last csv_next that gave csv_field.
  char text[csv_max_field + 1] = {};
  int length = 0;
  int column = 0;             // 0 .. fields_per_row - 1
  bool row_complete = false;  // this field was the last of its row

  // Reader state.
  CsvForm form = {};
  int handle = 0;
  int next_column = 0;
  bool header_done = false;
  bool at_end = false;
  bool after_cut = false;     // the field was cut at the limit: drop bytes to its separator
  bool after_comma = false;   // the field being read follows a comma
};

// Opens `path` through the game's file streams. false (and nothing to close)
// when the file cannot be opened.
// A table that does not open is named on the error log with the reason
// (`report`: tables looked for by number pass OpenReport::unless_missing).
bool csv_open(CsvReader& r, const char* path, const CsvForm& form,
              OpenReport report = OpenReport::all);
// The next field, slash or the end.
int csv_next(CsvReader& r);
// Closes the file early; safe to call after the end.
void csv_close(CsvReader& r);

// An integer field: leading blanks, an optional sign and decimal digits, as
// strtol reads them in base 10; 0 without digits; clamped to the 32-bit range.
int csv_int(const char* text);
// A float field, as atof reads it (kept within the float range).
float csv_float(const char* text);
// Copies a text field into a fixed character field of `size` bytes: cut to
// size - 1 bytes, ended by a zero, the rest of the field zeroed.
void csv_copy_text(char* dest, size_t size, const char* text);

// Clears a large table, writing only the pages that hold something: a table
// never written since the program started is still on untouched zero pages,
// which reading leaves untouched and clearing would fill and commit.
void clear_table(void* table, size_t size);
