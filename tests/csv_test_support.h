// Helpers of the table tests: a scratch tree that is the working directory for
// the length of a test, and the on-screen log messages written meanwhile.
#pragma once
#include <unistd.h>

#include <string>

#include "test_support.h"

// A TempDir that is the working directory while it lives.
class TableDir {
 public:
  TableDir() {
    if (!getcwd(saved_, sizeof saved_)) saved_[0] = 0;
    entered_ = chdir(dir_.path().c_str()) == 0;
  }
  ~TableDir() {
    if (saved_[0] && chdir(saved_) != 0) saved_[0] = 0;
  }
  TableDir(const TableDir&) = delete;
  TableDir& operator=(const TableDir&) = delete;
  bool entered() const { return entered_; }
  void write(const std::string& relative, const std::string& bytes) const {
    dir_.write(relative, bytes);
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  char saved_[4096] = {};
  bool entered_ = false;
};

// How often `message` went to the on-screen log since the trace was enabled.
inline int screen_log_count(const std::string& message) {
  int n = 0;
  for (int i = trace_find("log_screen_text(" + message + ")"); i >= 0;
       i = trace_find("log_screen_text(" + message + ")", i + 1))
    n++;
  return n;
}
// Any on-screen log message at all since the trace was enabled.
inline bool screen_log_used() { return trace_find("log_screen_text(") >= 0; }
