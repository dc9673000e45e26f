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

#include "platform/files.h"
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
// Its usage line, and the lines that explain it, for --help.
inline const char* bench_usage_line = "";
inline const char* bench_usage_details = "";

// Names the benchmark, its usage line (see tool_options.h) and the lines
// that explain that usage (each ending in a new line), first thing in main.
inline void bench_start(const char* name, const char* usage_line, const char* details) {
  bench_name = name;
  bench_usage_line = usage_line;
  bench_usage_details = details;
  tool_options_name(name, usage_line);
}

// True when `arg` is written as an option: a dash then a letter, or two
// dashes ("-3" is a number, "-" a name).
inline bool bench_is_option(const char* arg) {
  return arg[0] == '-' && (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

// The arguments after the benchmark's name, in order, with the options in
// `flags` taken out (each one given sets its bool). --help (or -h) prints the
// usage and ends the benchmark (see answer_help). Any other option, or an
// argument past the first `most`, stops the benchmark with a usage error
// naming it, before anything runs.
inline std::vector<const char*> bench_arguments(
    int argc, char** argv, size_t most, std::initializer_list<std::pair<const char*, bool*>> flags = {}) {
  std::vector<const char*> args;
  for (int i = 1; i < argc; i++) {
    if (help_option(argv[i]))
      answer_help(std::string("usage: ") + bench_usage_line + "\n" + bench_usage_details);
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

// The tables of fixed names every asset tree holds, read at start-up (and
// area 0's layout): a benchmark that reads a tree's tables reads these.
inline constexpr const char* bench_tree_tables[] = {
    "img/slotsetting/SlotSetting/SlotMenuText.csv", "img/Block/BlockAnime.csv",
    "img/slotsetting/Slot/Slot.csv", "img/chara/player/Player0Anime.csv",
    "img/item/ItemPosition.csv", "img/etc/TalkImg/TalkText.csv",
    "script/AdviceText.csv", "img/block/BlockPosition00.csv",
};

// Why `dir` is no tree the benchmark can read: the first of those tables it
// lacks, named, or "" when it holds them all. Names are looked up ignoring
// case, as the game looks them up. `packed`: for a benchmark that reads
// through the game's file routing, the archive of a table's top directory
// (`img.vrk`) holds the table too.
inline std::string bench_tree_lacks(const std::string& dir, bool packed) {
  auto holds = [&dir](const std::string& name) {
    const uint32_t handle = disk_open((dir + "/" + name).c_str(), 0, 0, 0);
    if (handle) disk_close(handle);
    return handle != 0;
  };
  for (const char* table : bench_tree_tables) {
    const std::string top = std::string(table).substr(0, std::string(table).find('/'));
    if (holds(table) || (packed && holds(top + ".vrk"))) continue;
    return std::string("it holds no ") + table + (packed ? " (nor " + top + ".vrk)" : "");
  }
  return "";
}

// A tree named on the command line: a usage error naming it and the reason
// when it is missing, not a directory, or lacks a table (see above), so
// that no figures of nothing are printed.
inline void bench_tree_argument(const char* path, bool packed) {
  bench_directory_argument("tree", path);
  const std::string lacks = bench_tree_lacks(path, packed);
  if (!lacks.empty()) usage_error("tree: '%s' is no asset tree: %s", path, lacks.c_str());
}

// The tree of a benchmark given none: the first of `places` (taken from
// where it was started) that holds the tables; nullptr when none does.
inline const char* bench_find_tree(std::initializer_list<const char*> places, bool packed) {
  for (const char* place : places) {
    struct stat st;
    if (stat(place, &st) == 0 && S_ISDIR(st.st_mode) && bench_tree_lacks(place, packed).empty()) return place;
  }
  return nullptr;
}

// The tree of a benchmark that cannot run without one, given none: the first
// of `places` that holds the tables, else a line naming every place looked
// at and where they were taken from, and status 1.
inline const char* bench_needed_tree(std::initializer_list<const char*> places, bool packed) {
  if (const char* found = bench_find_tree(places, packed)) return found;
  std::string looked;
  size_t n = 0;
  for (const char* place : places) {
    looked += (n == 0 ? "" : n + 1 == places.size() ? " or " : ", ") + std::string(place);
    n++;
  }
  char cwd[PATH_MAX];
  fprintf(stderr,
          "%s: no asset tree given, and none at %s (taken from %s, where the benchmark was started); "
          "build the project first, or name a tree\n",
          bench_name, looked.c_str(), getcwd(cwd, sizeof cwd) ? cwd : "the directory it was started in");
  exit(1);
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
// the benchmark returns from main, or however else it ends (see
// tool_scratch_dir). A directory that cannot be made ends the benchmark with
// a line naming it.
class ScratchDir {
 public:
  explicit ScratchDir(const char* name) {
    std::string reason;
    made_ = tool_scratch_dir(std::string(name) + ".", &reason);
    if (made_.empty()) {
      fprintf(stderr, "%s: %s\n", bench_name, reason.c_str());
      exit(1);
    }
    char full[PATH_MAX];
    path_ = realpath(made_.c_str(), full) ? full : made_;
  }
  ~ScratchDir() { tool_remove_scratch_dir(made_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string made_, path_;
};
