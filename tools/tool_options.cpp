#include "tool_options.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_write.h"
#include "shell/csv_reader.h"

namespace {

const char* tool_name = "tool";
const char* tool_usage_line = nullptr;
bool standard_output_named = false;

// The signals that end a tool, and how the tool was started to treat each
// (and SIGXFSZ, last).
constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr int ending_count = sizeof ending_signals / sizeof ending_signals[0];
struct sigaction at_start[ending_count + 1];
bool signals_noted = false;

// The scratch directories, where a signal handler can read them: a slot is
// marked used only once its path is whole. The process that made them (a
// child between fork and exec leaves them to it).
constexpr int max_scratch_dirs = 8;
char scratch_paths[max_scratch_dirs][PATH_MAX];
volatile sig_atomic_t scratch_used[max_scratch_dirs];
volatile sig_atomic_t scratch_owner = 0;

// tool_stop_on_signals: on, the signal that came, the child to stop.
volatile sig_atomic_t stop_mode = 0;
volatile sig_atomic_t stop_signal_came = 0;
volatile sig_atomic_t stop_child = 0;

// Removes everything below the directory open as `dir`, directories within
// it too (to a depth of 16). Only calls that are safe in a signal handler.
void remove_below(int dir, int depth) {
  alignas(8) char buffer[2048];
  // Entries removed while the directory is read may move the rest: read it
  // again until a pass removes nothing.
  for (int pass = 0; pass < 8; pass++) {
    bool removed = false;
    if (lseek(dir, 0, SEEK_SET) < 0) return;
    for (;;) {
      const ssize_t n = getdents64(dir, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (unlinkat(dir, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (depth < 16) {
          const int below = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (below >= 0) {
            remove_below(below, depth + 1);
            close(below);
          }
        }
        if (unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

// Removes the directory `path` and everything in it; false (errno set) when
// it still stands. Only calls that are safe in a signal handler.
bool remove_tree(const char* path) {
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    remove_below(dir, 0);
    close(dir);
  }
  return rmdir(path) == 0 || errno == ENOENT;
}

// The new file of a whole-file write in progress (an output's, beside it,
// or one in a scratch directory), then every scratch directory.
void remove_every_scratch_dir_now() {
  if (scratch_owner != getpid()) return;
  remove_file_being_written();
  for (int i = 0; i < max_scratch_dirs; i++)
    if (scratch_used[i]) remove_tree(scratch_paths[i]);
}

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  const pid_t child = stop_child;
  if (child > 0) kill(child, SIGTERM);
  if (stop_mode && sig != SIGPIPE) {
    if (!stop_signal_came) stop_signal_came = sig;
    errno = saved_errno;
    return;
  }
  remove_every_scratch_dir_now();
  // The signal's own action, once this handler returns (it is blocked
  // until then).
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(sig, &plain, nullptr);
  raise(sig);
  errno = saved_errno;
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ending_signals) sigaddset(&set, sig);
  return set;
}

// At exit: the scratch that remains, named when it cannot be removed.
void remove_scratch_at_exit() {
  for (int i = 0; i < max_scratch_dirs; i++)
    if (scratch_used[i]) tool_remove_scratch_dir(scratch_paths[i]);
}

}  // namespace

void tool_options_name(const char* name, const char* usage_line) {
  tool_name = name;
  tool_usage_line = usage_line;
  if (!signals_noted) {
    signals_noted = true;
    scratch_owner = getpid();
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_mask = ending_set();
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < ending_count; i++) {
      sigaction(ending_signals[i], nullptr, &at_start[i]);
      if (at_start[i].sa_handler != SIG_IGN) sigaction(ending_signals[i], &action, nullptr);
    }
    sigaction(SIGXFSZ, nullptr, &at_start[ending_count]);
    atexit(remove_scratch_at_exit);
  }
  // A write past a file-size limit fails with "File too large", which the
  // tool names with its file, rather than ending the tool unannounced.
  signal(SIGXFSZ, SIG_IGN);
}

std::string tool_scratch_dir(const std::string& prefix, std::string* reason) {
  std::string pattern = temporary_root() + "/" + prefix + "XXXXXX";
  if (pattern[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) pattern = std::string(cwd) + "/" + pattern;
  }
  int slot = 0;
  while (slot < max_scratch_dirs && scratch_used[slot]) slot++;
  int error = 0;
  if (slot == max_scratch_dirs)
    error = EMFILE;
  else if (pattern.size() >= sizeof scratch_paths[slot])
    error = ENAMETOOLONG;
  if (error == 0) {
    // No ending signal between the directory made and its slot marked.
    sigset_t before;
    tool_block_ending_signals(&before);
    memcpy(scratch_paths[slot], pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(scratch_paths[slot]))
      scratch_used[slot] = 1;
    else
      error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  if (error != 0) {
    if (reason) *reason = "cannot make a scratch directory " + pattern + ": " + strerror(error);
    return "";
  }
  return scratch_paths[slot];
}

bool tool_remove_scratch_dir(const std::string& path, std::string* reason) {
  bool removed = remove_tree(path.c_str());
  const int error = errno;
  for (int i = 0; i < max_scratch_dirs; i++)
    if (scratch_used[i] && path == scratch_paths[i]) scratch_used[i] = 0;
  if (removed) return true;
  if (reason)
    *reason = strerror(error);
  else
    fprintf(stderr, "%s: cannot remove %s: %s\n", tool_name, path.c_str(), strerror(error));
  return false;
}

void tool_stop_on_signals() { stop_mode = 1; }

int tool_stop_signal() { return stop_signal_came; }

void tool_note_child(pid_t child) { stop_child = child; }

void tool_block_ending_signals(sigset_t* before) {
  const sigset_t set = ending_set();
  sigprocmask(SIG_BLOCK, &set, before);
}

void tool_signals_as_at_start() {
  for (int i = 0; i < ending_count; i++)
    if (signals_noted) sigaction(ending_signals[i], &at_start[i], nullptr);
  if (signals_noted) sigaction(SIGXFSZ, &at_start[ending_count], nullptr);
}

bool tool_output_is_standard_output(const std::string& path) {
  struct stat out, file;
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &file) == 0 && out.st_dev == file.st_dev &&
         out.st_ino == file.st_ino;
}

void tool_note_output(const std::string& path, bool same_before) {
  FILE* to = same_before || tool_output_is_standard_output(path) ? stderr : stdout;
  fprintf(to, "%s\n", path.c_str());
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
  // append writes at its end, wherever its offset is), and where a write
  // that fails cuts it back to: never below the size it had.
  off_t start = -1, keep = -1;
  struct stat st;
  if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    start = flags >= 0 && (flags & O_APPEND) ? st.st_size : lseek(STDOUT_FILENO, 0, SEEK_CUR);
    keep = start >= 0 && start < st.st_size ? st.st_size : start;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n == 0 ? ENOSPC : errno;
      if (start >= 0 && ftruncate(STDOUT_FILENO, keep) == 0) lseek(STDOUT_FILENO, start, SEEK_SET);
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

BrokenPipeFails::BrokenPipeFails() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, &previous_) != 0) on_ = false;
}

void BrokenPipeFails::end() {
  if (!on_) return;
  on_ = false;
  sigaction(SIGPIPE, &previous_, nullptr);
}
