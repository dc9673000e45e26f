// The command lines of the soak, the archive tool and the benchmarks: every
// number is read whole and within its range, and a wrong option or value
// stops the tool with status 2 before it does anything, the first line
// naming the option and what was given, the second pointing to the usage.
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

  // Runs build/TOOL with `args` (shell words), in the scratch directory.
  Result run(const std::string& tool, const std::string& args) {
    const std::string path = std::string(KORR_BUILD_DIR) + "/" + tool;
    EXPECT_TRUE(is_file(path)) << path << " is not built";
    const std::string out = dir_.path() + "/out.txt", err = dir_.path() + "/err.txt";
    const std::string cmd = "cd '" + dir_.path() + "' && '" + path + "' " + args + " > '" + out + "' 2> '" + err + "'";
    const int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = read_text(out);
    r.err = read_text(err);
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

// The benchmarks take their numbers in order, each whole and within its
// range; a wrong one (or an argument too many) is named before anything runs,
// with the benchmark's usage on the second line.
TEST_F(ToolCommandLines, BenchmarksNameAWrongArgument) {
  const Case draw[] = {
      {"abc", "frames: 'abc' is not a whole number from 1 to 1000000"},
      {"0", "frames: '0' is not a whole number from 1 to 1000000"},
      {"1000001", "frames: '1000001' is not a whole number from 1 to 1000000"},
      {"20 ours.png more", "'more' is one argument too many"},
  };
  expect_refused("bench_draw", "", draw, "usage: bench_draw [frames] [ours.png]");
  const Case stage[] = {
      {"-3", "frames: '-3' is not a whole number from 1 to 1000000"},
      {"1e3", "frames: '1e3' is not a whole number from 1 to 1000000"},
      {"5 demo frame.png more", "'more' is one argument too many"},
  };
  expect_refused("bench_stage", "", stage, "usage: bench_stage [frames] [tree] [frame.png]");
  const Case startup[] = {
      {"0", "runs: '0' is not a whole number from 1 to 1000"},
      {"x", "runs: 'x' is not a whole number from 1 to 1000"},
      {"2 300x", "frames: '300x' is not a whole number from 1 to 2147483647"},
      {"2 0", "frames: '0' is not a whole number from 1 to 2147483647"},
      {"2 30 more", "'more' is one argument too many"},
  };
  expect_refused("bench_startup", "", startup, "usage: bench_startup [runs] [frames]");
}

}  // namespace
