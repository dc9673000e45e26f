// The command lines of the soak, the archive tool and the benchmarks: every
// number is read whole and within its range, and a wrong option or value
// stops the tool with status 2 before it does anything, the first line
// naming the option and what was given, the second pointing to the usage.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

bool is_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ToolCommandLines : public ::testing::Test {
 protected:
  struct Result {
    int status = -1;
    std::string out, err;
  };

  // Runs build/TOOL with `args` (shell words), in the scratch directory;
  // `env` are assignments (shell words) it runs with.
  Result run(const std::string& tool, const std::string& args, const std::string& env = "") {
    const std::string path = std::string(KORR_BUILD_DIR) + "/" + tool;
    EXPECT_TRUE(is_file(path)) << path << " is not built";
    const std::string out = dir_.path() + "/out.txt", err = dir_.path() + "/err.txt";
    const std::string cmd =
        "cd '" + dir_.path() + "' && " + env + " '" + path + "' " + args + " > '" + out + "' 2> '" + err + "'";
    const int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = file_contents(out);
    r.err = file_contents(err);
    return r;
  }

  struct Case {
    const char* args;
    const char* first_line;  // after "TOOL: "
  };
  // Each case stops `tool` with status 2, naming what was wrong on the first
  // line and pointing to the usage (`usage_line`, after "TOOL: ") on the second.
  template <size_t n>
  void expect_refused(const std::string& tool, const std::string& common, const Case (&cases)[n],
                      const std::string& usage_line) {
    for (const Case& c : cases) {
      SCOPED_TRACE(tool + " " + c.args);
      const Result r = run(tool, common + " " + c.args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, tool + ": " + c.first_line + "\n" + tool + ": " + usage_line + "\n");
      EXPECT_EQ(r.out, "") << "the tool went on";
    }
  }

  // The start-up tables every tree holds, written (empty) below `tree` in
  // the scratch directory, but for those named in `without`.
  void write_table_tree(const std::string& tree, std::initializer_list<std::string> without = {}) {
    for (const char* table : {"img/slotsetting/SlotSetting/SlotMenuText.csv", "img/Block/BlockAnime.csv",
                              "img/slotsetting/Slot/Slot.csv", "img/chara/player/Player0Anime.csv",
                              "img/item/ItemPosition.csv", "img/etc/TalkImg/TalkText.csv", "script/AdviceText.csv",
                              "img/block/BlockPosition00.csv"})
      if (std::find(without.begin(), without.end(), table) == without.end()) dir_.write(tree + "/" + table, "");
  }

  TempDir dir_;
};

TEST_F(ToolCommandLines, SoakNamesAWrongOptionOrValue) {
  // One frame, should a wrong value be taken after all.
  const std::string common = "--assets '" + dir_.path() + "' --frames 1 --progress 0";
  const Case cases[] = {
      {"--frames abc", "--frames: 'abc' is not a whole number from 1 to 2147483647"},
      {"--frames 0", "--frames: '0' is not a whole number from 1 to 2147483647"},
      {"--frames 2147483648", "--frames: '2147483648' is not a whole number from 1 to 2147483647"},
      {"--frames 10k", "--frames: '10k' is not a whole number from 1 to 2147483647"},
      {"--seed xyz", "--seed: 'xyz' is not a whole number from 0 to 4294967295"},
      {"--seed -1", "--seed: '-1' is not a whole number from 0 to 4294967295"},
      {"--seed 4294967296", "--seed: '4294967296' is not a whole number from 0 to 4294967295"},
      {"--seed 0x1g", "--seed: '0x1g' is not a whole number from 0 to 4294967295"},
      {"--seed ' 7'", "--seed: ' 7' is not a whole number from 0 to 4294967295"},
      // Decimal only, as the runner reads a seed.
      {"--seed 0x10", "--seed: '0x10' is not a whole number from 0 to 4294967295"},
      {"--seed +7", "--seed: '+7' is not a whole number from 0 to 4294967295"},
      {"--seed '7 '", "--seed: '7 ' is not a whole number from 0 to 4294967295"},
      {"--seed -0", "--seed: '-0' is not a whole number from 0 to 4294967295"},
      {"--segment 0", "--segment: '0' is not a whole number from 1 to 2147483647"},
      {"--segment 1.5", "--segment: '1.5' is not a whole number from 1 to 2147483647"},
      {"--clear-every -1", "--clear-every: '-1' is not a whole number from 0 to 2147483647"},
      {"--progress 86401", "--progress: '86401' is not a whole number from 0 to 86400"},
      {"--bogus", "unknown option '--bogus'"},
      {"--bogus 1", "unknown option '--bogus'"},
      {"stray", "unknown option 'stray'"},
      {"--seed", "--seed: the value is missing"},
      {"--assets", "--assets: the value is missing"},
  };
  expect_refused("korr_soak", common, cases, "'korr_soak --help' prints the usage");
  const Case without_tree[] = {
      {"", "--assets: no asset tree given (--assets DIR)"},
      {"--assets nowhere", "--assets: cannot enter nowhere: No such file or directory"},
  };
  expect_refused("korr_soak", "--frames 1", without_tree, "'korr_soak --help' prints the usage");

  const Result help = run("korr_soak", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: korr_soak --assets DIR", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

// A seed is a whole decimal number, as the runner reads it: a leading 0 is
// no octal.
TEST_F(ToolCommandLines, SoakSeedsAreDecimal) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  const struct {
    const char* seed;
    const char* summary;
  } cases[] = {
      {"4294967295", "soak: 1 frames, seed 4294967295,"},
      {"0", "soak: 1 frames, seed 0,"},
      {"010", "soak: 1 frames, seed 10,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const Result r = run("korr_soak", "--assets '" + demo + "' --frames 1 --progress 0 --save '" + dir_.path() +
                                          "/s.dat' --seed " + c.seed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.summary, 0), 0u) << r.out;
  }
}

TEST_F(ToolCommandLines, ArchiveToolNamesAWrongCommandOptionOrValue) {
  dir_.write("tree/a.txt", "abc");
  const Case cases[] = {
      {"pack tree out.vrk --version x", "--version: 'x' is not a whole number from 0 to 4"},
      {"pack tree out.vrk --version 5", "--version: '5' is not a whole number from 0 to 4"},
      {"pack tree out.vrk --version 4.0", "--version: '4.0' is not a whole number from 0 to 4"},
      {"pack tree out.vrk --code-page 932x", "--code-page: '932x' is not a whole number from 0 to 4294967295"},
      {"pack tree out.vrk --code-page -1", "--code-page: '-1' is not a whole number from 0 to 4294967295"},
      {"pack tree out.vrk --code-page 4294967296",
       "--code-page: '4294967296' is not a whole number from 0 to 4294967295"},
      {"pack tree out.vrk --bogus", "unknown option '--bogus'"},
      {"pack tree out.vrk --version", "--version: the value is missing"},
      {"pack tree out.vrk --key", "--key: the value is missing"},
      {"extract out.vrk --out", "--out: the value is missing"},
      {"frob tree", "unknown command 'frob' (pack, list or extract comes first)"},
      {"--stored pack tree out.vrk", "unknown command '--stored' (pack, list or extract comes first)"},
      {"pack tree", "pack: a name is missing: pack DIR ARCHIVE"},
      {"pack tree out.vrk more", "pack: 'more' is one name too many: pack DIR ARCHIVE"},
      {"list", "list: a name is missing: list ARCHIVE"},
      {"list out.vrk a.txt", "list: 'a.txt' is one name too many: list ARCHIVE"},
      {"extract out.vrk a.txt b.txt", "extract: 'b.txt' is one name too many: extract ARCHIVE [MEMBER]"},
  };
  expect_refused("korr_archive_tool", "", cases, "'korr_archive_tool --help' prints the usage");
  EXPECT_FALSE(is_file(dir_.path() + "/out.vrk")) << "an archive was packed";

  // Every value in range packs as asked.
  const Result packed = run("korr_archive_tool", "pack tree out.vrk --version 4 --code-page 1252");
  ASSERT_EQ(packed.status, 0) << packed.err;
  const Result listed = run("korr_archive_tool", "list out.vrk");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("version 4, code page 1252\na.txt ", 0), 0u) << listed.out;
  const Result help = run("korr_archive_tool", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage:\n  korr_archive_tool pack DIR ARCHIVE", 0), 0u) << help.out;
}

// Every tool answers --help (or -h) with its usage on standard output,
// nothing on standard error and status 0, wherever the option stands among
// the arguments it takes, before it does any work (no picture, tree or
// scratch file is made).
TEST_F(ToolCommandLines, EveryToolAnswersHelpWithItsUsage) {
  const struct {
    const char* tool;
    const char* args;
    const char* usage;  // how the usage begins
  } cases[] = {
      {"korr_runner", "--help", "usage: korr_runner --assets DIR"},
      {"korr_runner", "--frames 1 -h", "usage: korr_runner --assets DIR"},
      {"korr_soak", "--help", "usage: korr_soak --assets DIR"},
      {"korr_archive_tool", "--help", "usage:\n  korr_archive_tool pack DIR ARCHIVE"},
      {"korr_demo_tree", "--help", "usage: korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]\n"},
      {"korr_demo_tree", "--out out --list -h", "usage: korr_demo_tree --out DIR"},
      {"korr_draw_showcase", "--help", "usage: korr_draw_showcase [out.png]\n"},
      {"korr_draw_showcase", "a.png --help", "usage: korr_draw_showcase [out.png]\n"},
      {"bench_draw", "--help", "usage: bench_draw [frames] [ours.png]\n"},
      {"bench_draw", "1 a.png -h", "usage: bench_draw [frames] [ours.png]\n"},
      {"bench_loading", "--help", "usage: bench_loading [tree]\n"},
      {"bench_startup", "--help", "usage: bench_startup [runs] [frames]\n"},
      {"bench_tables", "--help", "usage: bench_tables [tree]\n"},
      {"bench_sound", "--help", "usage: bench_sound [dir]\n"},
      {"bench_stage", "--help", "usage: bench_stage [frames] [tree] [frame.png]\n"},
      {"bench_stage", "1 tree a.png --help", "usage: bench_stage [frames] [tree] [frame.png]\n"},
      {"bench_archive", "--help", "usage: bench_archive [tree] [--no-lz]\n"},
      {"bench_archive", "--no-lz tree --help", "usage: bench_archive [tree] [--no-lz]\n"},
  };
  write_table_tree("tree");
  const std::string tmp = dir_.path() + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    const Result r = run(c.tool, c.args, "TMPDIR='" + tmp + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "scratch made";
  }
  EXPECT_FALSE(is_file(dir_.path() + "/a.png"));
  EXPECT_FALSE(is_file(dir_.path() + "/out"));
}

// ---- The archive tool, the demo tree generator and the drawing showcase:
// a file they cannot open or write is named with the system's reason, a
// write that fails leaves what stood there and no file beside it, and a
// wrong argument stops them before they write anything.

class ToolWrites : public ToolCommandLines {
 protected:
  // As run, with every file the tool writes limited to `kib` KiB, so that a
  // write past that fails part-way ("File too large").
  Result run_limited(const std::string& tool, const std::string& args, int kib, const std::string& env = "") {
    const std::string path = std::string(KORR_BUILD_DIR) + "/" + tool;
    const std::string out = dir_.path() + "/out.txt", err = dir_.path() + "/err.txt";
    const std::string cmd = "cd '" + dir_.path() + "' && " + env + " bash -c 'ulimit -f " + std::to_string(kib) +
                            "; exec \"$0\" \"$@\"' '" + path + "' " + args + " > '" + out + "' 2> '" + err + "'";
    const int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = file_contents(out);
    r.err = file_contents(err);
    return r;
  }
  // Files below the scratch directory that a whole write left beside its
  // target.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
      if (e.path().filename().string().find(".writing-") != std::string::npos) found.push_back(e.path().string());
    return found;
  }
  // Bytes that do not compress: a stored member of this size is all there.
  static std::string noise(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (char& c : s) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    return s;
  }
};

TEST_F(ToolWrites, ArchiveToolNamesWhatItCannotOpenOrWrite) {
  dir_.write("tree/a.txt", "abc");
  ASSERT_EQ(run("korr_archive_tool", "pack tree good.vrk").status, 0);
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"list missing.vrk", "missing.vrk: cannot open: No such file or directory"},
      {"extract missing.vrk", "missing.vrk: cannot open: No such file or directory"},
      {"list tree", "tree: cannot open: Is a directory"},
      {"extract tree a.txt", "tree: cannot open: Is a directory"},
      {"list tree/a.txt/x.vrk", "tree/a.txt/x.vrk: cannot open: Not a directory"},
      {"list tree/a.txt",
       "tree/a.txt: not an archive, or it does not fit its file (packed with another key? see --key and --no-key)"},
      {"pack tree nowhere/out.vrk",
       "pack: nowhere/out.vrk: cannot create a file beside it: No such file or directory"},
      {"pack tree tree", "pack: tree: it is a directory, not a file"},
      {"extract good.vrk --out tree/a.txt", "tree/a.txt: cannot create the directory: Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run("korr_archive_tool", c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(file_contents(dir_.path() + "/tree/a.txt"), "abc");
  if (geteuid() != 0) {  // the system lets root read any file
    dir_.write("locked.vrk", file_contents(dir_.path() + "/good.vrk"));
    chmod((dir_.path() + "/locked.vrk").c_str(), 0);
    const Result r = run("korr_archive_tool", "list locked.vrk");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "locked.vrk: cannot open: Permission denied\n");
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// A pack or an extract whose write fails part-way keeps the old file byte
// for byte; the same command without the limit writes the new one.
TEST_F(ToolWrites, ArchiveToolWriteThatFailsKeepsTheOldFile) {
  dir_.write("tree/small.txt", "small");
  ASSERT_EQ(run("korr_archive_tool", "pack tree out.vrk --stored").status, 0);
  const std::string old_archive = file_contents(dir_.path() + "/out.vrk");
  dir_.write("tree/big.bin", noise(64 * 1024));

  Result r = run_limited("korr_archive_tool", "pack tree out.vrk --stored", 16);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pack: out.vrk: cannot write: File too large\n");
  EXPECT_TRUE(file_contents(dir_.path() + "/out.vrk") == old_archive) << "the old archive was cut";
  EXPECT_EQ(leftovers(), std::vector<std::string>());
  ASSERT_EQ(run("korr_archive_tool", "pack tree out.vrk --stored").status, 0);
  ASSERT_NE(file_contents(dir_.path() + "/out.vrk"), old_archive);

  // One member, and every member: the small one is written, the big one not.
  for (const char* member : {"big.bin", ""}) {
    SCOPED_TRACE(member);
    dir_.write("x/big.bin", "old big");
    dir_.write("x/small.txt", "old small");
    r = run_limited("korr_archive_tool", std::string("extract out.vrk ") + member + " --out x", 16);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "x/big.bin: cannot write: File too large\n");
    EXPECT_EQ(file_contents(dir_.path() + "/x/big.bin"), "old big");
    EXPECT_EQ(file_contents(dir_.path() + "/x/small.txt"), *member ? "old small" : "small");
    EXPECT_EQ(leftovers(), std::vector<std::string>());
  }
  r = run("korr_archive_tool", "extract out.vrk --out x");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_contents(dir_.path() + "/x/big.bin") == noise(64 * 1024));
}

TEST_F(ToolWrites, DemoTreeNamesAWrongArgumentBeforeWriting) {
  const Case cases[] = {
      {"--out", "--out: the value is missing"},
      {"--out out --packed", "--packed: the value is missing"},
      {"--out out --omit", "--omit: the value is missing"},
      {"--out out --bogus", "unknown option '--bogus'"},
      {"--out out -x", "unknown option '-x'"},
      {"--out out stray", "'stray' is one argument too many"},
      {"", "--out: no output directory given (--out DIR)"},
      {"--list --omit '*'", "--out: no output directory given (--out DIR)"},
      {"--out ''", "--out: the directory name is empty"},
      {"--out out --packed ''", "--packed: the directory name is empty"},
  };
  expect_refused("korr_demo_tree", "", cases,
                 "usage: korr_demo_tree --out DIR [--packed DIR] [--omit PATTERN]... [--list]");
  EXPECT_FALSE(is_file(dir_.path() + "/out")) << "the tree was written";
}

// A table whose write fails keeps its old bytes; the other files are
// written, and a file of another program's (a save) is left alone.
TEST_F(ToolWrites, DemoTreeNamesAFileItCannotWrite) {
  const std::string layout = "out/img/block/BlockPosition00.csv";
  dir_.write(layout, "old layout");
  dir_.write("out/SaveData.dat", "a save");
  const Result r = run_limited("korr_demo_tree", std::string("--out out ") + demo_tree_tables_only(), 2);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("korr_demo_tree: out/" + layout.substr(4) + ": cannot write: File too large\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(file_contents(dir_.path() + "/" + layout), "old layout");
  EXPECT_EQ(file_contents(dir_.path() + "/out/SaveData.dat"), "a save");
  EXPECT_TRUE(is_file(dir_.path() + "/out/img/item/ItemPosition.csv")) << "a small table was not written";
  EXPECT_EQ(leftovers(), std::vector<std::string>());

  dir_.write("file", "");
  const Result packed = run("korr_demo_tree", std::string("--out out --packed file ") + demo_tree_tables_only());
  EXPECT_EQ(packed.status, 1);
  EXPECT_NE(packed.err.find("korr_demo_tree: file: cannot create the directory: "), std::string::npos)
      << packed.err;
}

TEST_F(ToolWrites, ShowcaseNamesAWrongArgumentBeforeWriting) {
  if (!is_file(std::string(KORR_BUILD_DIR) + "/korr_draw_showcase")) GTEST_SKIP() << "korr_draw_showcase not built";
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"-", "unknown option '-'"},
      {"a.png b.png", "'b.png' is one argument too many"},
      {"''", "the file name is empty"},
  };
  expect_refused("korr_draw_showcase", "", cases, "usage: korr_draw_showcase [out.png]");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2)
      << "more than out.txt and err.txt";
}

// The scene's mask picture goes through a scratch directory of the tool's
// own under TMPDIR, never beside the output: a directory or a picture that
// cannot be made is named, the old picture stays, and nothing is left
// behind; a picture that cannot be written is named as well.
TEST_F(ToolWrites, ShowcaseNamesTheFileItCannotWrite) {
  if (!is_file(std::string(KORR_BUILD_DIR) + "/korr_draw_showcase")) GTEST_SKIP() << "korr_draw_showcase not built";
  const std::string tmp = dir_.path() + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  const std::string in_tmp = "TMPDIR='" + tmp + "'";
  Result r = run("korr_draw_showcase", "nowhere/s.png", in_tmp);
  EXPECT_EQ(r.status, 1);
  // (The scene's on-screen log comes first.)
  EXPECT_TRUE(r.err.ends_with(
      "\nkorr_draw_showcase: nowhere/s.png: cannot create a file beside it: No such file or directory\n"))
      << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  dir_.write("s.png", "old picture");
  r = run_limited("korr_draw_showcase", "s.png", 16, in_tmp);
  EXPECT_EQ(r.status, 1);
  const std::string scratch = "\nkorr_draw_showcase: " + tmp + "/korr_draw_showcase_";
  EXPECT_NE(r.err.find(scratch), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("/mask.bmp: cannot write: File too large\n")) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  r = run("korr_draw_showcase", "s.png", "TMPDIR='" + dir_.path() + "/missing'");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("\nkorr_draw_showcase: cannot make a scratch directory " + dir_.path() +
                              "/missing/korr_draw_showcase_XXXXXX: No such file or directory\n"))
      << r.err;
  EXPECT_EQ(file_contents(dir_.path() + "/s.png"), "old picture");
  EXPECT_EQ(leftovers(), std::vector<std::string>());
  r = run("korr_draw_showcase", "s.png", in_tmp);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "s.png\n");
  EXPECT_EQ(file_contents(dir_.path() + "/s.png").rfind("\x89PNG", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 4)
      << "more than out.txt, err.txt, tmp and s.png";
}

// A picture written to standard output (its device file, or another name of
// the same file) holds only the picture, into a file or a pipe: the name the
// tool prints at its end goes to standard error then.
TEST_F(ToolWrites, APictureOnStandardOutputIsOnlyThePicture) {
  if (!is_file(std::string(KORR_BUILD_DIR) + "/korr_draw_showcase")) GTEST_SKIP() << "korr_draw_showcase not built";
  for (const std::string tool : {"korr_draw_showcase", "korr_runner --showcase"}) {
    ASSERT_EQ(std::system(("cd '" + dir_.path() + "' && '" + KORR_BUILD_DIR + "'/" + tool + " ref.png > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string picture = file_contents(dir_.path() + "/ref.png");
    ASSERT_EQ(picture.rfind("\x89PNG", 0), 0u);
    for (const std::string target : {"/dev/stdout", "/proc/self/fd/1"})
      for (const std::string into : {"> out.png", "| cat > out.png"}) {
        SCOPED_TRACE(tool + " " + target + " " + into);
        dir_.write("run.sh", "set -o pipefail\ncd '" + dir_.path() + "'\n'" + std::string(KORR_BUILD_DIR) + "'/" +
                                 tool + " " + target + " 2> err.txt " + into + "\n");
        const int rc = std::system(("bash '" + dir_.path() + "/run.sh'").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << file_contents(dir_.path() + "/err.txt");
        const std::string out = file_contents(dir_.path() + "/out.png");
        EXPECT_EQ(out.size(), picture.size());
        EXPECT_TRUE(out == picture) << out.substr(picture.size() < out.size() ? picture.size() : 0, 64);
        EXPECT_TRUE(file_contents(dir_.path() + "/err.txt").ends_with(target + "\n"));
      }
  }
}

// The benchmarks take their numbers in order, each whole and within its
// range; a wrong one, an argument too many or an unknown option is named
// before anything runs, with the benchmark's usage on the second line.
TEST_F(ToolCommandLines, BenchmarksNameAWrongArgument) {
  const Case draw[] = {
      {"abc", "frames: 'abc' is not a whole number from 1 to 1000000"},
      {"0", "frames: '0' is not a whole number from 1 to 1000000"},
      {"1000001", "frames: '1000001' is not a whole number from 1 to 1000000"},
      {"20 ours.png more", "'more' is one argument too many"},
      {"--bogus", "unknown option '--bogus'"},
      {"20 -o ours.png", "unknown option '-o'"},
      {"1 nowhere/ours.png", "ours.png: cannot write into 'nowhere': No such file or directory"},
  };
  expect_refused("bench_draw", "", draw, "usage: bench_draw [frames] [ours.png]");
  const Case stage[] = {
      {"-3", "frames: '-3' is not a whole number from 1 to 1000000"},
      {"1e3", "frames: '1e3' is not a whole number from 1 to 1000000"},
      {"5 demo frame.png more", "'more' is one argument too many"},
      {"1 --bogus", "unknown option '--bogus'"},
      {"1 nowhere", "tree: cannot enter 'nowhere': No such file or directory"},
      {"1 tree nowhere/frame.png", "frame.png: cannot write into 'nowhere': No such file or directory"},
  };
  write_table_tree("tree");
  expect_refused("bench_stage", "", stage, "usage: bench_stage [frames] [tree] [frame.png]");
  const Case startup[] = {
      {"0", "runs: '0' is not a whole number from 1 to 1000"},
      {"x", "runs: 'x' is not a whole number from 1 to 1000"},
      {"2 300x", "frames: '300x' is not a whole number from 1 to 2147483647"},
      {"2 0", "frames: '0' is not a whole number from 1 to 2147483647"},
      {"2 30 more", "'more' is one argument too many"},
      {"-v", "unknown option '-v'"},
  };
  expect_refused("bench_startup", "", startup, "usage: bench_startup [runs] [frames]");
}

// The benchmarks that read a directory refuse one that is missing or is a
// file, an argument too many and an unknown option, before they make or time
// anything (bench_archive's LZ coding included).
TEST_F(ToolCommandLines, BenchmarksNameAWrongDirectory) {
  dir_.write("file.txt", "x");
  const Case loading[] = {
      {"nowhere", "tree: cannot enter 'nowhere': No such file or directory"},
      {"file.txt", "tree: cannot enter 'file.txt': Not a directory"},
      {"a b", "'b' is one argument too many"},
      {"--bogus", "unknown option '--bogus'"},
  };
  expect_refused("bench_loading", "", loading, "usage: bench_loading [tree]");
  const Case tables[] = {
      {"nowhere", "tree: cannot enter 'nowhere': No such file or directory"},
      {"file.txt", "tree: cannot enter 'file.txt': Not a directory"},
      {"a b", "'b' is one argument too many"},
      {"--bogus", "unknown option '--bogus'"},
  };
  expect_refused("bench_tables", "", tables, "usage: bench_tables [tree]");
  const Case sound[] = {
      {"nowhere", "dir: cannot enter 'nowhere': No such file or directory"},
      {"file.txt", "dir: cannot enter 'file.txt': Not a directory"},
      {".", "dir: '.' holds neither bgm00.mp3 nor se00.mp3"},
      {"a b", "'b' is one argument too many"},
      {"--bogus", "unknown option '--bogus'"},
  };
  expect_refused("bench_sound", "", sound, "usage: bench_sound [dir]");
  const Case archive[] = {
      {"nowhere", "tree: cannot enter 'nowhere': No such file or directory"},
      {"nowhere --no-lz", "tree: cannot enter 'nowhere': No such file or directory"},
      {"--no-lz file.txt", "tree: cannot enter 'file.txt': Not a directory"},
      {"a b --no-lz", "'b' is one argument too many"},
      {"--bogus", "unknown option '--bogus'"},
      {". --no-lz --bogus", "unknown option '--bogus'"},
  };
  expect_refused("bench_archive", "", archive, "usage: bench_archive [tree] [--no-lz]");
}

// A directory that is no tree of what the benchmark reads (a tree's img/
// directory, a tree short of one table, archives for a benchmark that reads
// plain files, a directory with no file below it) is refused as a missing
// one is, naming it and what it lacks, before any figure of nothing is
// printed.
TEST_F(ToolCommandLines, BenchmarksRefuseADirectoryThatIsNoTree) {
  write_table_tree("whole");
  write_table_tree("short", {"script/AdviceText.csv"});
  write_table_tree("packed/img");  // the img/ of a tree, named as one
  dir_.write("packed/img.vrk", "");
  dir_.write("packed/script.vrk", "");
  dir_.write("flat/top.dat", "x");
  mkdir((dir_.path() + "/empty").c_str(), 0700);
  const struct {
    const char* tool;
    const char* args;
    const char* first_line;  // after "TOOL: "
    const char* usage;
  } cases[] = {
      {"bench_tables", "whole/img",
       "tree: 'whole/img' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_tables [tree]"},
      {"bench_tables", "short", "tree: 'short' is no asset tree: it holds no script/AdviceText.csv",
       "bench_tables [tree]"},
      // bench_tables and bench_loading read the plain files, not the archives.
      {"bench_tables", "packed", "tree: 'packed' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_tables [tree]"},
      {"bench_loading", "whole/img",
       "tree: 'whole/img' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_loading [tree]"},
      {"bench_loading", "packed", "tree: 'packed' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_loading [tree]"},
      // bench_stage reads through the game's file routing, archives included.
      {"bench_stage", "1 short", "tree: 'short' is no asset tree: it holds no script/AdviceText.csv (nor script.vrk)",
       "bench_stage [frames] [tree] [frame.png]"},
      {"bench_stage", "1 whole/img out.png",
       "tree: 'whole/img' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv (nor img.vrk)",
       "bench_stage [frames] [tree] [frame.png]"},
      {"bench_stage", "1 empty", "tree: 'empty' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv (nor img.vrk)",
       "bench_stage [frames] [tree] [frame.png]"},
      // bench_archive reads the plain files, and packs them itself; its LZ
      // coding is not timed either (the benchmark's longest part).
      {"bench_archive", "whole/img",
       "tree: 'whole/img' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_archive [tree] [--no-lz]"},
      {"bench_archive", "short --no-lz", "tree: 'short' is no asset tree: it holds no script/AdviceText.csv",
       "bench_archive [tree] [--no-lz]"},
      {"bench_archive", "packed", "tree: 'packed' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_archive [tree] [--no-lz]"},
      {"bench_archive", "empty --no-lz", "tree: 'empty' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_archive [tree] [--no-lz]"},
      {"bench_archive", "flat", "tree: 'flat' is no asset tree: it holds no img/slotsetting/SlotSetting/SlotMenuText.csv",
       "bench_archive [tree] [--no-lz]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    const Result r = run(c.tool, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string(c.tool) + ": " + c.first_line + "\n" + c.tool + ": usage: " + c.usage + "\n");
    EXPECT_EQ(r.out, "") << "the benchmark went on";
  }
  EXPECT_FALSE(is_file(dir_.path() + "/out.png"));
}

// Every line bench_archive prints on standard error starts with its name:
// an archive it cannot pack (two files whose names differ only in case are
// one name in an archive), a scratch directory it cannot make.
TEST_F(ToolCommandLines, BenchmarkArchiveNamesItselfOnEveryLine) {
  write_table_tree("tree");
  dir_.write("tree/img/twice.txt", "a");
  dir_.write("tree/img/TWICE.txt", "b");
  // A relative TMPDIR is named as the full path it stands for.
  const struct {
    const char* env;
    std::string line;  // after "bench_archive: "
  } cases[] = {
      {"", "pack: the same file twice (names differ only in case?): twice.txt"},
      {"TMPDIR=missing", "cannot make a scratch directory " + dir_.path() +
                             "/missing/korr_bench_archive.XXXXXX: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Result r = run("bench_archive", "tree --no-lz", c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bench_archive: " + c.line + "\n"), std::string::npos) << r.err;
    std::stringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("bench_archive: ", 0), 0u) << line;
  }
}

// bench_stage and bench_loading given no tree, with none where they look
// (a demo/ without the tables is none), name every place they looked at and
// where those were taken from, and end with status 1 before any work.
TEST_F(ToolCommandLines, BenchmarksNameWhereTheyLookedForATree) {
  dir_.write("demo/img/Block/BlockAnime.csv", "");
  // As the benchmark sees it: a TMPDIR through a symbolic link is resolved.
  const std::string started = std::filesystem::canonical(dir_.path()).string();
  for (const std::string tool : {"bench_stage", "bench_loading"}) {
    SCOPED_TRACE(tool);
    const Result r = run(tool, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, tool + ": no asset tree given, and none at build/demo or demo (taken from " + started +
                         ", where the benchmark was started); build the project first, or name a tree\n");
    EXPECT_EQ(r.out, "");
  }
}

// Without a tree and with none where it looks (a demo/img/ without the
// tables is none), a benchmark makes its own data and says so; on a tree
// given it does not.
TEST_F(ToolCommandLines, BenchmarksSayWhenTheyRunOnMadeUpData) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  const std::string said = "made-up data: no asset tree given or found, so these figures are from data this "
                           "benchmark made itself\n";
  dir_.write("demo/img/Block/BlockAnime.csv", "");
  const Result made = run("bench_tables", "");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("(synthetic)\n" + said), std::string::npos) << made.out;
  const Result given = run("bench_tables", "'" + demo + "'");
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out.rfind("tree: " + demo + "\n", 0), 0u) << given.out;
  EXPECT_EQ(given.out.find("made-up"), std::string::npos) << given.out;
}

// A picture asked for is written where the benchmark was started (bench_stage
// works inside the tree); one that cannot be written is named, with the
// reason, nothing is left beside it and the status is 1.
TEST_F(ToolCommandLines, BenchmarksWritePicturesWhereStarted) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  const std::string png = "frame-" + std::to_string(getpid()) + ".png";
  mkdir((dir_.path() + "/taken.png").c_str(), 0700);
  const struct {
    const char* tool;
    std::string args;
  } cases[] = {
      {"bench_stage", "1 '" + demo + "' "},
      {"bench_draw", "1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const Result r = run(c.tool, c.args + png);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_contents(dir_.path() + "/" + png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(is_file(demo + "/" + png)) << "written inside the tree";
    std::remove((dir_.path() + "/" + png).c_str());

    const Result failed = run(c.tool, c.args + "taken.png");
    EXPECT_EQ(failed.status, 1);
    const std::string shown = std::string(c.tool) == "bench_stage" ? dir_.path() + "/taken.png" : "taken.png";
    EXPECT_NE(failed.err.find(std::string(c.tool) + ": " + shown + ": it is a directory, not a file\n"),
              std::string::npos)
        << failed.err;
    EXPECT_NE(failed.out.find(" ms"), std::string::npos) << "the figures are still printed";
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      EXPECT_EQ(e.path().filename().string().find(".writing-"), std::string::npos) << e.path();
  }
}

// ---- Standard output: a tool whose standard output takes a write no more
// (a full device, a file-size limit) names it with the system's reason and
// ends with status 1.

class StandardOutput : public ToolCommandLines {
 protected:
  // Runs build/TOOL with `args` (shell words) in the scratch directory, its
  // standard output sent to `out_path` (opened to append when `append`, for
  // reading and writing without emptying it when `read_write`, as `1<>`
  // does) and its standard error read through a pipe, which no limit cuts,
  // every file it writes limited to `limit` bytes (none for 0). `out` is what
  // `out_path` holds after, when it is a file.
  Result run_into(const std::string& tool, const std::string& args, const std::string& out_path, rlim_t limit,
                  bool append = false, bool read_write = false) {
    const std::string path = std::string(KORR_BUILD_DIR) + "/" + tool;
    EXPECT_TRUE(is_file(path)) << path << " is not built";
    const std::string cmd = "exec '" + path + "' " + args;
    Result r;
    int err[2];
    if (pipe(err) != 0) return r;
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      const int out_fd = open(out_path.c_str(),
                              read_write ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
      if (out_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
      close(err[0]);
      close(err[1]);
      if (limit > 0) {
        rlimit r;
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = std::min(limit, r.rlim_max);
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
      }
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(err[1]);
    char chunk[4096];
    ssize_t n;
    while ((n = read(err[0], chunk, sizeof chunk)) != 0)
      if (n > 0) r.err.append(chunk, static_cast<size_t>(n));
      else if (errno != EINTR) break;
    close(err[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    struct stat st;
    if (stat(out_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) r.out = file_contents(out_path);
    return r;
  }

  // A node of the full device, on which every write fails with "No space
  // left on device": made here where the system lets this process, else the
  // system's own; "" with the reason in `why` when neither opens.
  std::string full_device(std::string& why) const {
    const std::string made = dir_.path() + "/full";
    if (mknod(made.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) why = std::string("mknod: ") + strerror(errno);
    for (const std::string& node : {made, std::string("/dev/full")}) {
      struct stat st;
      if (stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 7)) continue;
      const int fd = open(node.c_str(), O_WRONLY);
      if (fd < 0) {
        why += std::string("; ") + node + ": " + strerror(errno);
        continue;
      }
      close(fd);
      return node;
    }
    return "";
  }
};

TEST_F(StandardOutput, AWriteThatFailsIsNamedAndFailsTheTool) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  std::string why;
  const std::string full = full_device(why);
  if (full.empty()) GTEST_SKIP() << "no full device opens here: " << why;
  // What the tools read: a save file that stands (so that a limited run
  // writes none), an archive, and a demo tree of tables whose files a second
  // run finds as they are and leaves alone.
  ASSERT_EQ(run("korr_runner", "--assets '" + demo + "' --save s.dat --frames 1").status, 0);
  dir_.write("tree/d/a.txt", "abc");
  ASSERT_EQ(run("korr_archive_tool", "pack tree a.vrk").status, 0);
  ASSERT_EQ(run("korr_demo_tree", std::string("--out tables ") + demo_tree_tables_only()).status, 0);
  // Each prints more than 16 bytes.
  const struct {
    const char* tool;
    std::string args;
    // What a file limited to 16 bytes holds after (the runner's summary and
    // every tool's usage are written whole or not at all); -1: not tried, as
    // the tool writes files of its own that the limit would cut first.
    int kept;
  } cases[] = {
      {"korr_runner", "--assets '" + demo + "' --save s.dat --frames 1 --state 0:state.json", 0},
      {"korr_runner", "--help", 0},
      {"korr_runner", "--showcase s.png", -1},
      {"korr_draw_showcase", "s.png", -1},
      {"korr_soak", "--assets '" + demo + "' --frames 1 --progress 0 --save soak.dat", 16},
      {"korr_soak", "--help", 0},
      {"korr_archive_tool", "list a.vrk", 16},
      {"korr_archive_tool", "--help", 0},
      {"korr_demo_tree", std::string("--out tables --list ") + demo_tree_tables_only(), 16},
      {"bench_draw", "1", 16},
      {"bench_stage", "1 '" + demo + "'", 16},
      {"bench_loading", "tables", 16},
      {"bench_tables", "'" + demo + "'", 16},
      {"bench_sound", "'" + demo + "/sound'", 16},
      {"bench_archive", "tables --no-lz", -1},
      {"bench_startup", "1 1", -1},
      {"korr_demo_tree", "--help", 0},
      {"korr_draw_showcase", "--help", 0},
      {"bench_draw", "--help", 0},
      {"bench_stage", "--help", 0},
      {"bench_loading", "--help", 0},
      {"bench_tables", "--help", 0},
      {"bench_sound", "--help", 0},
      {"bench_archive", "--help", 0},
      {"bench_startup", "--help", 0},
  };
  const std::string file = dir_.path() + "/stdout.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    const std::string named = std::string(c.tool) + ": standard output: ";
    Result r = run_into(c.tool, c.args, full, 0);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(lines_naming(r.err, named), 1) << r.err;
    EXPECT_NE(r.err.find(named + strerror(ENOSPC) + "\n"), std::string::npos) << r.err;
    if (c.kept < 0) continue;
    r = run_into(c.tool, c.args, file, 16);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(lines_naming(r.err, named), 1) << r.err;
    EXPECT_NE(r.err.find(named + strerror(EFBIG) + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.size(), static_cast<size_t>(c.kept));
  }
  // The runner's other outputs are written all the same.
  EXPECT_NE(file_contents(dir_.path() + "/state.json").find("\"frame_counter\": "), std::string::npos);
}

// The runner's summary is written whole or not at all into a file emptied
// (`>`) or appended to (`>>`): a write cut short cuts the file back to where
// it stood, what went before in it kept. A file opened without being emptied
// (`1<>`) is never cut shorter than it was: it keeps its length, the
// summary's first bytes written over its start.
TEST_F(StandardOutput, TheRunnersSummaryIsWrittenWholeOrNotAtAll) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  const std::string args = "--assets '" + demo + "' --save s.dat --frames 1";
  ASSERT_EQ(run("korr_runner", args).status, 0);
  const std::string file = dir_.path() + "/summary.json";
  const std::string line = "an earlier line\n";
  std::string lines;
  while (lines.size() < 10000) lines += line;
  lines.resize(10000);
  const struct {
    const char* name;
    bool append, read_write;
    std::string before;
  } cases[] = {
      {">", false, false, line},
      {">>", true, false, line},
      {"1<>", false, true, lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("summary.json", c.before);
    // 1 KiB: the summary is longer.
    const Result r = run_into("korr_runner", args, file, 1024, c.append, c.read_write);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korr_runner: standard output: " + std::string(strerror(EFBIG)) + "\n");
    // Unlimited, the summary is written.
    dir_.write("summary.json", c.before);
    const Result whole = run_into("korr_runner", args, file, 0, c.append, c.read_write);
    EXPECT_EQ(whole.status, 0) << whole.err;
    ASSERT_GE(whole.out.size(), c.before.size());
    const std::string summary = whole.out.substr(c.append ? c.before.size() : 0);
    EXPECT_EQ(summary.rfind("{\"runner\": ", 0), 0u) << whole.out;
    if (c.read_write) {
      // The summary's first KiB (its figures are those of its own run) over
      // the start, the rest as it stood.
      EXPECT_EQ(r.out.size(), c.before.size());
      EXPECT_EQ(r.out.rfind("{\"runner\": ", 0), 0u) << r.out.substr(0, 64);
      EXPECT_LT(r.out.find("\n\"state\": {\n"), 1024u);
      EXPECT_EQ(r.out.substr(1024), c.before.substr(1024));
    } else {
      EXPECT_EQ(r.out, c.append ? c.before : "");
      EXPECT_TRUE(whole.out.ends_with("}\n"));
      EXPECT_EQ(whole.out.rfind(c.append ? c.before : "", 0), 0u);
    }
  }
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = file_contents(e.path().string() + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(stat.c_str() + end + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// bench_startup stopped by an interrupt, SIGTERM or SIGHUP while a runner runs: the
// runner is stopped, the scratch directory is gone and the status is 128 +
// the signal.
TEST_F(ToolCommandLines, BenchmarkStartupStoppedLeavesNothingBehind) {
  const std::string demo = std::string(KORR_BUILD_DIR) + "/demo";
  if (!is_file(demo + "/script")) GTEST_SKIP() << "demo tree not built";
  const std::string bench = std::string(KORR_BUILD_DIR) + "/bench_startup";
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    const std::string tmp = dir_.path() + "/tmp" + std::to_string(c.signal);
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string out = dir_.path() + "/startup.out";
    // Everything the child needs is made before the fork: it only opens,
    // redirects and starts the benchmark, with TMPDIR set to `tmp`.
    EnvironmentWithTmpdir env(tmp);
    // One run of far more frames than the test waits for.
    char* const bench_argv[] = {const_cast<char*>(bench.c_str()), const_cast<char*>("1"),
                                const_cast<char*>("2000"), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
      // The signal counts however the suite was started (in the background
      // it comes with SIGINT ignored, which the benchmark would keep).
      let_signal_act(c.signal);
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      execve(bench.c_str(), bench_argv, env.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait for the timed run's runner (the one given 2000 frames).
    const std::string long_run("--frames\0" "2000\0", 14);
    pid_t runner = 0;
    bool scratch_seen = false;
    for (int i = 0; i < 1000 && !runner; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& e : std::filesystem::directory_iterator(tmp))
        scratch_seen |= e.path().filename().string().rfind("korr_bench_startup.", 0) == 0;
      for (pid_t child : children_of(pid))
        if (file_contents("/proc/" + std::to_string(child) + "/cmdline").find(long_run) != std::string::npos)
          runner = child;
    }
    EXPECT_TRUE(scratch_seen);
    EXPECT_NE(runner, 0) << "no runner started: " << file_contents(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, c.signal);
    int status = 0;
    pid_t waited = 0;
    for (int i = 0; i < 500 && waited == 0; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      waited = waitpid(pid, &status, WNOHANG);
    }
    if (waited == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "bench_startup went on after the signal";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << "status " << status << ": " << file_contents(out);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "left in " << tmp;
    if (runner > 0 && kill(runner, 0) == 0) {
      kill(runner, SIGKILL);
      ADD_FAILURE() << "the runner went on";
    }
  }
}

}  // namespace
