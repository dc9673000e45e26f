// Text: placeholder until glyph drawing lands. The on-screen log is kept
// (and echoed to standard error) but not drawn yet.
#include "platform/text.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/internal.h"

namespace {
std::vector<std::string> screen_log;
int font_size = 16;
int font_thickness = 4;
}  // namespace

void text_reset_all() {
  screen_log.clear();
  font_size = 16;
  font_thickness = 4;
}
void text_draw_screen_log() {}
void text_log_flush_pending() {}

int set_font_size(int size) {
  trace_call("set_font_size(%d)", size);
  font_size = size;
  return 0;
}
int set_font_thickness(int thickness) {
  trace_call("set_font_thickness(%d)", thickness);
  font_thickness = thickness;
  return 0;
}
int CreateFontToHandle(const char*, int, int, int) { return -1; }
int draw_text(int, int, const char*, int) { return 0; }
int draw_text_with_font(int, int, const char*, int, int, int) { return 0; }
int draw_formatted_text(int, int, int, const char*, ...) { return 0; }
int draw_formatted_text_with_font(int, int, int, int, const char*, ...) { return 0; }

int log_screen_text(const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  trace_call("log_screen_text(%s)", line);
  screen_log.push_back(line);
  fputs(line, stderr);
  return 0;
}
int clear_screen_log() {
  trace_call("clear_screen_log()");
  screen_log.clear();
  return 0;
}
const char* cp932(const char* utf8) { return utf8; }
