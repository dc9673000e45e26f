/*
 * Prints printf-style messages on standard error, or nothing while error_log_set_quiet has turned
 * quiet on.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct LogState {
  bool quiet = false;
};

LogState log_state;

}  // namespace

void error_log(const char* fmt, ...) {
  if (log_state.quiet) return;
  va_list args;
  va_start(args, fmt);
  vfprintf(stderr, fmt, args);
  va_end(args);
}

void error_log_set_quiet(bool quiet) { log_state.quiet = quiet; }
