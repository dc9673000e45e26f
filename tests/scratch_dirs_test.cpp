// Where the tests and the fuzz targets make their scratch files: under
// TMPDIR, and /tmp (or, for the fuzz targets, /dev/shm) when it is unset or
// empty.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"
// The fuzz targets' shared header; this is the one file of the tests that
// includes it.
#include "../fuzz/fuzz_target.h"

namespace {

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets TMPDIR (nullptr: unsets it) and puts back what it was when it ends.
class TmpdirAs {
 public:
  explicit TmpdirAs(const char* value) {
    const char* was = getenv("TMPDIR");
    had_ = was != nullptr;
    if (had_) was_ = was;
    if (value)
      setenv("TMPDIR", value, 1);
    else
      unsetenv("TMPDIR");
  }
  ~TmpdirAs() {
    if (had_)
      setenv("TMPDIR", was_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string was_;
};

}  // namespace

TEST(ScratchDirs, MadeUnderTmpdirElseTmpAndRemoved) {
  TempDir outer;
  ASSERT_TRUE(is_directory(outer.path()));
  ASSERT_EQ(mkdir((outer.path() + "/rel").c_str(), 0700), 0);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(outer.path().c_str()), 0);
  const std::string here = std::filesystem::current_path().string();
  const struct {
    const char* tmpdir;  // nullptr: unset
    std::string root;    // where the directory is made
  } cases[] = {
      {outer.path().c_str(), outer.path()},
      {"rel", here + "/rel"},  // from where the test stands, kept absolute
      {"", "/tmp"},
      {nullptr, "/tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir ? std::string("TMPDIR='") + c.tmpdir + "'" : "TMPDIR unset");
    TmpdirAs tmpdir(c.tmpdir);
    std::string made;
    {
      TempDir dir;
      made = dir.path();
      EXPECT_EQ(made.rfind(c.root + "/korr_test_", 0), 0u) << made;
      EXPECT_EQ(made.size(), c.root.size() + std::string("/korr_test_XXXXXX").size()) << made;
      EXPECT_TRUE(is_directory(made)) << made;
      dir.write("a/b.txt", "x");
    }
    EXPECT_FALSE(is_directory(made)) << made << " stayed";
    const std::string e2e = make_scratch_dir("korr_stage_e2e_");
    EXPECT_EQ(e2e.rfind(c.root + "/korr_stage_e2e_", 0), 0u) << e2e;
    EXPECT_EQ(rmdir(e2e.c_str()), 0) << e2e;
  }
  // A TMPDIR that cannot hold one fails the test with the directory named.
  {
    TmpdirAs tmpdir((outer.path() + "/missing").c_str());
    std::string made = "unset";
    EXPECT_NONFATAL_FAILURE(made = make_scratch_dir("korr_test_"),
                            "cannot make a scratch directory " + outer.path() +
                                "/missing/korr_test_XXXXXX: No such file or directory");
    EXPECT_EQ(made, "");
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(ScratchDirs, FuzzTargetsFollowTmpdirElseMemory) {
  const std::string memory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  const struct {
    const char* tmpdir;
    std::string dir;
  } cases[] = {{"/somewhere/else", "/somewhere/else"}, {"", memory}, {nullptr, memory}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir ? std::string("TMPDIR='") + c.tmpdir + "'" : "TMPDIR unset");
    TmpdirAs tmpdir(c.tmpdir);
    EXPECT_EQ(fuzz_memory_dir(), c.dir);
  }
}
