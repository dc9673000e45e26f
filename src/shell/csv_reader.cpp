#include "shell/csv_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"

CsvReportState csv_reports;

namespace {

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An integer field's blanks, sign and digits as strtol takes them: the value
// (held within a few digits past the 32-bit range) and where the digits end.
const char* read_int_digits(const char* text, int64_t* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (is_blank(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 10000000000LL) value = value * 10 + (*p - '0');
    p++;
  }
  *out = negative ? -value : value;
  return reinterpret_cast<const char*>(p);
}

// A 0xFF byte ends the table where it stands. What the file holds after it
// is never read: the lines after it that hold anything are counted and
// named (a file that ends with the byte, or with blanks after it, is fine).
void report_cut(CsvReader& r) {
  int lines = 0;
  bool content = false;
  for (int c; (c = file_getc(r.handle)) >= 0;) {
    if (c == '\n') {
      lines += content;
      content = false;
    } else if (!is_blank(static_cast<unsigned char>(c))) {
      content = true;
    }
  }
  lines += content;
  if (lines > 0)
    csv_report_row(r, r.line, "a 0xFF byte ends the table here; %d %s after it %s not read",
                   lines, lines == 1 ? "line" : "lines", lines == 1 ? "is" : "are");
}

// The next byte, or -1 at the end of the file. A 0xFF byte in the data ends
// the table as well. r.line is the line of the byte just read: a line feed
// counts for the line it ends.
int read_byte(CsvReader& r) {
  if (r.after_line_feed) {
    r.line++;
    r.after_line_feed = false;
  }
  int c = file_getc(r.handle);
  if (c == 0xFF) report_cut(r);
  if (c < 0 || c == 0xFF) return -1;
  if (c == '\n') r.after_line_feed = true;
  return c;
}

void finish(CsvReader& r) {
  if (r.handle) file_close(r.handle);
  r.handle = 0;
  r.at_end = true;
}

// The end of the file; a row in progress is named, as its row-end action
// never runs.
void end_of_table(CsvReader& r) {
  if (r.handle && r.next_column != 0)
    csv_report_row(r, r.row_start_line, "the file ends inside the row (%d of %d fields)",
                   r.next_column, r.form.fields_per_row);
  finish(r);
}

int deliver(CsvReader& r) {
  r.text[r.length] = 0;
  if (r.length == 0) r.field_line = r.line;
  if (r.next_column == 0) r.row_start_line = r.field_line;
  r.row_line = r.row_start_line;
  r.column = r.next_column;
  if (++r.next_column >= r.form.fields_per_row) {
    r.next_column = 0;
    r.row_complete = true;
  }
  return csv_field;
}

uint64_t path_hash(const char* path) {
  uint64_t h = 14695981039346656037ULL;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; p++) {
    h ^= *p;
    h *= 1099511628211ULL;
  }
  return h;
}

bool named_in_this_run(const char* path) {
  uint64_t h = path_hash(path);
  for (int i = 0; i < csv_reports.named_count; i++)
    if (csv_reports.named[i] == h) return true;
  return false;
}

// Past the table's capacity a file is named again at its next reading.
void remember_named(const char* path) {
  if (csv_reports.quiet || csv_reports.named_count >= csv_named_files_max) return;
  if (named_in_this_run(path)) return;
  csv_reports.named[csv_reports.named_count++] = path_hash(path);
}

}  // namespace

void csv_forget_named_files() {
  csv_reports.named_count = 0;
  memset(csv_reports.named, 0, sizeof csv_reports.named);
}

bool csv_open(CsvReader& r, const char* path, const CsvForm& form, OpenReport report) {
  r = CsvReader{};
  r.form = form;
  if (r.form.fields_per_row < 1) r.form.fields_per_row = 1;
  if (r.form.field_limit < 1) r.form.field_limit = 1;
  if (r.form.field_limit > csv_max_field) r.form.field_limit = csv_max_field;
  if (r.form.header_lines < 0) r.form.header_lines = 0;
  csv_copy_text(r.path, sizeof r.path, path ? path : "");
  r.named_before = named_in_this_run(r.path);
  r.handle = file_open(path, 0);
  if (!r.handle) {
    r.at_end = true;
    // A table looked for by number is missing as a rule: only a table the
    // game always reads is remembered as named.
    if (report != OpenReport::all) {
      report_open_failure("table", path, report);
    } else if (!r.named_before) {
      report_open_failure("table", path, report);
      remember_named(r.path);
    }
    return false;
  }
  return true;
}

void csv_close(CsvReader& r) { finish(r); }

int csv_next(CsvReader& r) {
  r.row_complete = false;
  r.length = 0;
  r.text[0] = 0;
  if (r.at_end || !r.handle) {
    end_of_table(r);
    return csv_end;
  }
  if (!r.header_done) {
    for (int lines = 0; lines < r.form.header_lines;) {
      int c = read_byte(r);
      if (c < 0) {
        finish(r);
        return csv_end;
      }
      if (c == '\n') lines++;
    }
    r.header_done = true;
  }
  for (;;) {
    int c = read_byte(r);
    if (c < 0) {
      r.at_end = true;
      // A field in progress ends with the file, so a last row without a final
      // line feed is kept. A line feed just before the end starts nothing.
      if (r.length > 0 || r.after_comma) {
        r.after_comma = false;
        r.after_cut = false;
        return deliver(r);
      }
      end_of_table(r);
      return csv_end;
    }
    if (r.after_cut) {
      // A field cut at its limit runs on to the next separator: its further
      // bytes are dropped and that separator ends it, so one long field
      // never shifts the rest of the file. A slash there still counts.
      if (c == ',' || c == '\n') {
        r.after_cut = false;
        r.after_comma = (c == ',');
        continue;
      }
      if (c != '/') continue;
      r.after_cut = false;
    }
    if (c == ',' || c == '\n') {
      int token = deliver(r);
      r.after_comma = (c == ',');
      return token;
    }
    if (c == '/') {
      for (;;) {
        int d = read_byte(r);
        if (d < 0) {
          r.at_end = true;
          break;
        }
        if (d == '\n') break;
      }
      r.length = 0;
      r.text[0] = 0;
      r.after_comma = false;
      if (r.form.slash_restarts_row) r.next_column = 0;
      return csv_slash;
    }
    if (r.length == 0) r.field_line = r.line;
    r.text[r.length++] = static_cast<char>(c);
    if (r.length >= r.form.field_limit) {
      int token = deliver(r);
      r.after_cut = true;
      r.after_comma = false;
      return token;
    }
  }
}

void csv_report_row(CsvReader& r, int line, const char* fmt, ...) {
  if (r.named_before) return;
  if (r.messages == 0 && r.more == 0) remember_named(r.path);
  if (r.messages >= csv_messages_per_file) {
    r.more++;
    return;
  }
  r.messages++;
  char reason[320];
  va_list args;
  va_start(args, fmt);
  vsnprintf(reason, sizeof reason, fmt, args);
  va_end(args);
  if (!csv_reports.quiet) error_log("table %s line %d: %s\n", r.path, line, reason);
}

void csv_report_done(CsvReader& r) {
  if (r.more > 0 && !csv_reports.quiet)
    error_log("... and %d more rows in %s\n", r.more, r.path);
  r.more = 0;
}

bool csv_is_number(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (is_blank(*p)) p++;
  if (*p == 0) return true;  // an empty field is a plain 0
  if (*p == '+' || *p == '-') p++;
  if (*p == '.') p++;
  return *p >= '0' && *p <= '9';
}

void csv_note(char* reason, size_t size, const char* fmt, ...) {
  size_t used = strnlen(reason, size);
  if (used + 1 >= size) return;
  if (used > 0) {
    int n = snprintf(reason + used, size - used, "; ");
    if (n < 0) return;
    used += static_cast<size_t>(n);
    if (used + 1 >= size) return;
  }
  va_list args;
  va_start(args, fmt);
  vsnprintf(reason + used, size - used, fmt, args);
  va_end(args);
}

namespace {

// A field as a message shows it: its first bytes, anything unprintable as '?'.
void quote_field(const char* text, char* out, size_t size) {
  size_t n = 0;
  for (; text[n] && n + 4 < size && n < 24; n++) {
    unsigned char c = static_cast<unsigned char>(text[n]);
    out[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (text[n] && n + 4 < size) {
    memcpy(out + n, "...", 3);
    n += 3;
  }
  out[n] = 0;
}

void note_not_a_number(const char* text, const char* name, char* reason, size_t size) {
  char shown[32];
  quote_field(text, shown, sizeof shown);
  csv_note(reason, size, "%s \"%s\" is not a number, read as 0", name, shown);
}

// Only blanks (a carriage return among them) may follow a number.
bool has_trailing_text(const char* end) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(end);
  while (is_blank(*p)) p++;
  return *p != 0;
}

// Where the number of an integer field ends, as strtol reads it, and whether
// its digits lie past the 32-bit range.
const char* int_end(const char* text, bool* outside) {
  int64_t value = 0;
  const char* end = read_int_digits(text, &value);
  *outside = value > INT32_MAX || value < INT32_MIN;
  return end;
}

void note_trailing_text(const char* text, const char* name, const char* value, char* reason,
                        size_t size) {
  char shown[32];
  quote_field(text, shown, sizeof shown);
  csv_note(reason, size, "%s \"%s\" has trailing text, read as %s", name, shown, value);
}

// A float field: the value atof gives, and the trailing text noted.
double double_noted(const char* text, const char* name, char* reason, size_t size) {
  char* end = nullptr;
  double value = strtod(text, &end);
  if (end && has_trailing_text(end)) {
    char shown[32];
    snprintf(shown, sizeof shown, "%g", value);
    note_trailing_text(text, name, shown, reason, size);
  }
  return value;
}

}  // namespace

int csv_int_noted(const char* text, const char* name, char* reason, size_t size) {
  if (!csv_is_number(text)) {
    note_not_a_number(text, name, reason, size);
    return 0;
  }
  int value = csv_int(text);
  bool outside = false;
  const char* end = int_end(text, &outside);
  char shown[32];
  snprintf(shown, sizeof shown, "%d", value);
  if (has_trailing_text(end)) note_trailing_text(text, name, shown, reason, size);
  if (outside) {
    char field[32];
    quote_field(text, field, sizeof field);
    csv_note(reason, size, "%s \"%s\" lies past the 32-bit range, read as %d", name, field,
             value);
  }
  return value;
}

float csv_float_noted(const char* text, const char* name, char* reason, size_t size) {
  if (!csv_is_number(text)) {
    note_not_a_number(text, name, reason, size);
    return 0.0f;
  }
  double_noted(text, name, reason, size);
  return csv_float(text);
}

double csv_double_noted(const char* text, const char* name, char* reason, size_t size) {
  if (!csv_is_number(text)) {
    note_not_a_number(text, name, reason, size);
    return 0.0;
  }
  return double_noted(text, name, reason, size);
}

void csv_bound(int& value, int lo, int hi, const char* name, char* reason, size_t size) {
  if (value >= lo && value <= hi) return;
  int kept = value < lo ? lo : hi;
  csv_note(reason, size, "%s %d outside %d..%d, taken as %d", name, value, lo, hi, kept);
  value = kept;
}

void csv_bound(double& value, double lo, double hi, const char* name, char* reason, size_t size) {
  if (std::isnan(value)) {
    csv_note(reason, size, "%s is not a number, taken as 0", name);
    value = 0.0;
    return;
  }
  if (value >= lo && value <= hi) return;
  double kept = value < lo ? lo : hi;
  // Ten digits show every end of a range whole ("268435456", not "2.68435e+08").
  csv_note(reason, size, "%s %.10g outside %.10g..%.10g, taken as %.10g", name, value, lo, hi,
           kept);
  value = kept;
}

// Every float is a double exactly, and so are the ends: the value comes back
// unchanged, or as one of the ends.
void csv_bound(float& value, float lo, float hi, const char* name, char* reason, size_t size) {
  double wide = value;
  csv_bound(wide, lo, hi, name, reason, size);
  value = static_cast<float>(wide);
}

int csv_int(const char* text) {
  int64_t value = 0;
  read_int_digits(text, &value);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

bool csv_whole_int(const char* text, int64_t lo, int64_t hi, int64_t* value) {
  // A digit first (after the minus of a number below 0): no blank, no plus.
  const bool minus = text[0] == '-';
  const char* digits = minus ? text + 1 : text;
  if (*digits < '0' || *digits > '9') return false;
  int64_t read = 0;
  const char* end = read_int_digits(text, &read);
  // A minus stands only before a number below 0: "-0" is no whole number.
  if (*end != 0 || (minus && read == 0) || read < lo || read > hi) return false;
  *value = read;
  return true;
}

float csv_float(const char* text) {
  double value = strtod(text, nullptr);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

double csv_double(const char* text) { return strtod(text, nullptr); }

void csv_copy_text(char* dest, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = strnlen(text, size - 1);
  memcpy(dest, text, n);
  memset(dest + n, 0, size - n);
}

void clear_table(void* table, size_t size) {
  auto* bytes = static_cast<unsigned char*>(table);
  constexpr size_t page = 4096;
  for (size_t at = 0; at < size; at += page) {
    size_t n = size - at < page ? size - at : page;
    unsigned char* p = bytes + at;
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      any |= word;
    }
    for (; i < n; i++) any |= p[i];
    if (any) memset(p, 0, n);
  }
}
