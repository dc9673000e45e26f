#include "tool_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/csv_reader.h"

namespace {

const char* tool_name = "tool";
const char* tool_usage_line = nullptr;
bool standard_output_named = false;

}  // namespace

void tool_options_name(const char* name, const char* usage_line) {
  tool_name = name;
  tool_usage_line = usage_line;
  // A write past a file-size limit fails with "File too large", which the
  // tool names with its file, rather than ending the tool unannounced.
  signal(SIGXFSZ, SIG_IGN);
}

void usage_error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  fprintf(stderr, "%s: ", tool_name);
  vfprintf(stderr, fmt, args);
  va_end(args);
  if (tool_usage_line)
    fprintf(stderr, "\n%s: usage: %s\n", tool_name, tool_usage_line);
  else
    fprintf(stderr, "\n%s: '%s --help' prints the usage\n", tool_name, tool_name);
  exit(2);
}

int64_t whole_number(const char* option, const std::string& text, int64_t low, int64_t high,
                     const std::string& within) {
  int64_t value = 0;
  if (csv_whole_int(text.c_str(), low, high, &value)) return value;
  if (within.empty())
    usage_error("%s: '%s' is not a whole number from %lld to %lld", option, text.c_str(),
                static_cast<long long>(low), static_cast<long long>(high));
  usage_error("%s: '%s' in '%s' is not a whole number from %lld to %lld", option, text.c_str(),
              within.c_str(), static_cast<long long>(low), static_cast<long long>(high));
}

bool c_whole_number(const char* text, uint64_t high, uint64_t* value) {
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long read = strtoull(text, &end, 0);
  if (*end != 0 || errno != 0 || read > high) return false;
  *value = read;
  return true;
}

bool help_option(const std::string& arg) { return arg == "--help" || arg == "-h"; }

void answer_help(const std::string& usage) {
  exit(write_standard_output_whole(usage) ? standard_output_status(0) : 1);
}

std::string temporary_root() {
  const char* tmp = getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

const char* option_value(int argc, char** argv, int& i) {
  if (i + 1 >= argc) usage_error("%s: the value is missing", argv[i]);
  return argv[++i];
}

namespace {

bool standard_output_failed(int error) {
  if (!standard_output_named)
    fprintf(stderr, "%s: standard output: %s\n", tool_name, error != 0 ? strerror(error) : "a write to it failed");
  standard_output_named = true;
  return false;
}

}  // namespace

bool standard_output_ok() {
  errno = 0;
  const bool flushed = fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !ferror(stdout) && !standard_output_named) return true;
  return standard_output_failed(error);
}

bool write_standard_output_whole(const std::string& text) {
  if (!standard_output_ok()) return false;
  // Where the text begins, when standard output is a file (a file opened to
  // append writes at its end, wherever its offset is).
  off_t start = -1;
  struct stat st;
  if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    start = flags >= 0 && (flags & O_APPEND) ? st.st_size : lseek(STDOUT_FILENO, 0, SEEK_CUR);
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n == 0 ? ENOSPC : errno;
      if (start >= 0 && ftruncate(STDOUT_FILENO, start) == 0) lseek(STDOUT_FILENO, start, SEEK_SET);
      return standard_output_failed(error);
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int standard_output_status(int status) {
  if (standard_output_ok()) return status;
  return status == 0 ? 1 : status;
}

BrokenPipeFails::BrokenPipeFails() : previous_(signal(SIGPIPE, SIG_IGN)) {}

void BrokenPipeFails::end() {
  if (!on_) return;
  on_ = false;
  if (previous_ != SIG_ERR) signal(SIGPIPE, previous_);
}
