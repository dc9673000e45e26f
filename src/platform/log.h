// Error log (standard error). The game writes no log file.
#pragma once

void error_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Quiet: error_log and the standard-error copy of the on-screen log print
// nothing. Only the fuzz targets turn it on: the messages are the expected
// reaction to the damaged input they make by the thousand.
void error_log_set_quiet(bool quiet);
