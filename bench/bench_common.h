// Timing helpers, the reading of the command line and the scratch directory
// the benchmarks share.
#pragma once
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "tool_options.h"

inline double clock_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The middle figure (the upper of the two middle ones for an even count).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The benchmark's name, for its messages.
inline const char* bench_name = "bench";

// Names the benchmark and its usage line (see tool_options.h), first thing
// in main.
inline void bench_start(const char* name, const char* usage_line) {
  bench_name = name;
  tool_options_name(name, usage_line);
}

// True when `arg` is written as an option: a dash then a letter, or two
// dashes ("-3" is a number, "-" a name).
inline bool bench_is_option(const char* arg) {
  return arg[0] == '-' && (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

// The arguments after the benchmark's name, in order, with the options in
// `flags` taken out (each one given sets its bool). Any other option, or an
// argument past the first `most`, stops the benchmark with a usage error
// naming it, before anything runs.
inline std::vector<const char*> bench_arguments(
    int argc, char** argv, size_t most, std::initializer_list<std::pair<const char*, bool*>> flags = {}) {
  std::vector<const char*> args;
  for (int i = 1; i < argc; i++) {
    bool known = false;
    for (const auto& flag : flags)
      if (strcmp(argv[i], flag.first) == 0) *flag.second = known = true;
    if (known) continue;
    if (bench_is_option(argv[i])) usage_error("unknown option '%s'", argv[i]);
    args.push_back(argv[i]);
  }
  if (args.size() > most) usage_error("'%s' is one argument too many", args[most]);
  return args;
}

// A directory named on the command line (`what`: its name in the usage): a
// usage error naming it and the reason when it is missing or not a directory.
inline void bench_directory_argument(const char* what, const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) usage_error("%s: cannot enter '%s': %s", what, path, strerror(errno));
  if (!S_ISDIR(st.st_mode)) usage_error("%s: cannot enter '%s': %s", what, path, strerror(ENOTDIR));
}

// A picture's file named on the command line: a usage error when the
// directory it would be written in is missing or not a directory.
inline void bench_picture_argument(const char* what, const char* path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string dir = parent.empty() ? std::string(".") : parent.string();
  struct stat st;
  if (stat(dir.c_str(), &st) != 0)
    usage_error("%s: cannot write into '%s': %s", what, dir.c_str(), strerror(errno));
  if (!S_ISDIR(st.st_mode)) usage_error("%s: cannot write into '%s': %s", what, dir.c_str(), strerror(ENOTDIR));
}

// Writes the frame (see headless_save_frame_png: written whole, or what stood
// there is left). false, with a line naming the file and the reason on
// standard error, when it could not be.
inline bool bench_save_picture(const std::string& path, bool drawn) {
  std::string reason;
  if (headless_save_frame_png(path.c_str(), drawn, &reason)) return true;
  fprintf(stderr, "%s: %s: %s\n", bench_name, path.c_str(), reason.c_str());
  return false;
}

// The line a benchmark prints when it runs on data it made itself.
inline void bench_say_made_up(const char* what) {
  printf("made-up data: no %s given or found, so these figures are from data this benchmark made itself\n",
         what);
}

// A directory of the benchmark's own for its scratch files, NAME.XXXXXX
// under TMPDIR (/tmp when it is not set), removed with everything in it when
// the benchmark returns from main. A directory that cannot be made ends the
// benchmark with a line naming it.
class ScratchDir {
 public:
  explicit ScratchDir(const char* name) {
    std::string pattern = temporary_root() + "/" + name + ".XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (!mkdtemp(text.data())) {
      fprintf(stderr, "%s: cannot make a scratch directory %s: %s\n", name, pattern.c_str(),
              strerror(errno));
      exit(1);
    }
    char full[PATH_MAX];
    path_ = realpath(text.data(), full) ? full : text.data();
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
