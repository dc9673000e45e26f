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
#include <cstdint>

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
  int row_line = 0;           // line of the file (from 1) on which this field's row began

  // Reader state.
  CsvForm form = {};
  int handle = 0;
  int next_column = 0;
  bool header_done = false;
  bool at_end = false;
  bool after_cut = false;     // the field was cut at the limit: drop bytes to its separator
  bool after_comma = false;   // the field being read follows a comma
  int line = 1;               // line of the file being read (from 1)
  int field_line = 1;         // line on which the field being read began
  int row_start_line = 1;     // line on which the row being read began
  bool after_line_feed = false;
  char path[96] = {};         // for the messages about the file
  int messages = 0;           // rows named so far
  int more = 0;               // rows changed or dropped past the named ones
  bool named_before = false;  // this run of the game named the file already: say nothing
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

// ---- damaged rows -----------------------------------------------------------
// Every row a reader drops or changes is named on the error log with its file,
// line and reason: the first few of a file one by one, the rest counted in one
// closing line ("... and N more rows in FILE") when the reader is done.
// A file is named once per run of the game: an area's tables are read again
// at every restart after a death, and a file named once (its rows, or that it
// cannot be read) stays quiet at every later reading.
constexpr int csv_messages_per_file = 5;
// Names one dropped or changed row of the file `r` reads. `line` is the row's
// line in the file; the reason is a printf format.
void csv_report_row(CsvReader& r, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// The closing count of the file's rows not named one by one. Every reader
// calls it once, when it is done with the file (it says nothing when nothing
// is left to count).
void csv_report_done(CsvReader& r);
// Files remembered as named: more than every table file the game has.
constexpr int csv_named_files_max = 1024;
struct CsvReportState {
  // The fuzz targets read thousands of damaged tables a second: they keep the
  // messages off the error log (they are still formatted).
  bool quiet = false;
  // The files named in this run of the game, by a hash of their path.
  uint64_t named[csv_named_files_max] = {};
  int named_count = 0;
};
extern CsvReportState csv_reports;
// A new run of the game: every file may be named again.
void csv_forget_named_files();

// Checks of the values stage play takes from the tables. Each notes in
// `reason` (appending, "; " between) what it changed.
// A number field that holds something other than a number (not blank): its
// value reads as 0.
bool csv_is_number(const char* text);
// Brings `value` into lo..hi; notes the change under `name`.
void csv_bound(int& value, int lo, int hi, const char* name, char* reason, size_t size);
void csv_bound(float& value, float lo, float hi, const char* name, char* reason, size_t size);
void csv_bound(double& value, double lo, double hi, const char* name, char* reason, size_t size);
// A number field read as csv_int, csv_float or csv_double reads it, noting a
// field that holds no number (it reads as 0, as the C library reads it; for a
// float field also "nan" and "inf", which would otherwise read as
// themselves), a number followed by other text (it reads as the number: "3e9"
// in an integer field as 3) and an integer past the 32-bit range (it reads as
// the nearest end, as strtol does).
int csv_int_noted(const char* text, const char* name, char* reason, size_t size);
float csv_float_noted(const char* text, const char* name, char* reason, size_t size);
double csv_double_noted(const char* text, const char* name, char* reason, size_t size);
// Appends one reason to a row's list of reasons.
void csv_note(char* reason, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// An integer field: leading blanks, an optional sign and decimal digits, as
// strtol reads them in base 10; 0 without digits; clamped to the 32-bit range.
int csv_int(const char* text);
// A strict integer, for text that must be a number and nothing else (the
// tools' options): decimal digits (leading zeros read as decimal: "010" is
// 10), with a minus before them only for a number below 0, and a value in
// lo..hi (ends within 10^10 either way). false for no digits, a plus sign, a
// minus before 0 ("-0", "-00"), a blank anywhere, any other text and a value
// past either end; `value` is set only when true.
bool csv_whole_int(const char* text, int64_t lo, int64_t hi, int64_t* value);
// A float field, as atof reads it (kept within the float range).
float csv_float(const char* text);
// A float field as atof gives it, before it is stored in a float.
double csv_double(const char* text);
// Copies a text field into a fixed character field of `size` bytes: cut to
// size - 1 bytes, ended by a zero, the rest of the field zeroed.
void csv_copy_text(char* dest, size_t size, const char* text);

// Clears a large table, writing only the pages that hold something: a table
// never written since the program started is still on untouched zero pages,
// which reading leaves untouched and clearing would fill and commit.
void clear_table(void* table, size_t size);
