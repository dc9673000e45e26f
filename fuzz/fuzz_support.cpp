// The few platform calls the archive code and the disk layer make, for the
// fuzz targets (which link no device or drawing code).
#include <cstdarg>
#include <cstdio>

void trace_call(const char*, ...) {}

void error_log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vfprintf(stderr, fmt, args);
  va_end(args);
}
