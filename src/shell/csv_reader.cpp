#include "shell/csv_reader.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

// The next byte, or -1 at the end of the file. A 0xFF byte in the data ends
// the table as well.
int read_byte(CsvReader& r) {
  int c = file_getc(r.handle);
  if (c < 0 || c == 0xFF) return -1;
  return c;
}

void finish(CsvReader& r) {
  if (r.handle) file_close(r.handle);
  r.handle = 0;
  r.at_end = true;
}

int deliver(CsvReader& r) {
  r.text[r.length] = 0;
  r.column = r.next_column;
  if (++r.next_column >= r.form.fields_per_row) {
    r.next_column = 0;
    r.row_complete = true;
  }
  return csv_field;
}

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool csv_open(CsvReader& r, const char* path, const CsvForm& form, OpenReport report) {
  r = CsvReader{};
  r.form = form;
  if (r.form.fields_per_row < 1) r.form.fields_per_row = 1;
  if (r.form.field_limit < 1) r.form.field_limit = 1;
  if (r.form.field_limit > csv_max_field) r.form.field_limit = csv_max_field;
  if (r.form.header_lines < 0) r.form.header_lines = 0;
  r.handle = file_open(path, 0);
  if (!r.handle) {
    r.at_end = true;
    report_open_failure("table", path, report);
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
    finish(r);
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
      finish(r);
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
    r.text[r.length++] = static_cast<char>(c);
    if (r.length >= r.form.field_limit) {
      int token = deliver(r);
      r.after_cut = true;
      r.after_comma = false;
      return token;
    }
  }
}

int csv_int(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (is_blank(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 10000000000LL) value = value * 10 + (*p - '0');
    p++;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

float csv_float(const char* text) {
  double value = strtod(text, nullptr);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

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
