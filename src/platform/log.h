// Error log (standard error). The game writes no log file.
#pragma once

void error_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
