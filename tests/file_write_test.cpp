// Files written whole: a failure part-way leaves what stood there, a link
// is written through, a device or a pipe is written in place and kept.
#include "platform/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The names in a directory, but . and ..
int entries_in(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") n++;
    closedir(d);
  }
  return n;
}

// Holds the process's file-size limit at `bytes` (writes past it fail with
// "File too large" rather than end the process) until it goes out of scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_;
  sighandler_t old_signal_;
};

// The ordinary user the tests act as when they run as root.
constexpr uid_t player = 65534;

// Runs `body` in a child process as an ordinary user (as whoever runs the
// test when that is not root) whose groups are its own and `groups`, with
// `dir` handed to that user first. The body's exit code; 125 when the user
// cannot enter `dir` (a TMPDIR only root may enter), 126 when there is no
// user to switch to.
int as_player(const std::string& dir, const std::function<int()>& body, const std::vector<gid_t>& groups = {}) {
  if (geteuid() == 0) chown(dir.c_str(), player, player);
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(groups.size(), groups.data()) != 0 || setgid(player) != 0 || setuid(player) != 0))
      _exit(126);
    if (access(dir.c_str(), X_OK) != 0) _exit(125);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes "new" over `path` under the umask `mask` (by default one that
// would change each mode were it applied): 0, else 1 with the reason on
// standard error.
int write_new(const std::string& path, const WholeWrite& how = WholeWrite{}, mode_t mask = 0077) {
  umask(mask);
  std::string reason;
  if (!write_file_whole(path, "new", 3, &reason, how)) {
    fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  return 0;
}

TEST(FileWriteWhole, ANewFileOrAnOldOneReplacedWithItsMode) {
  TempDir dir;
  const std::string path = dir.path() + "/out.txt";
  std::string reason;
  ASSERT_TRUE(write_file_whole(path, "first", 5, &reason)) << reason;
  EXPECT_EQ(file_contents(path), "first");
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_file_whole(path, "second!", 7, &reason)) << reason;
  EXPECT_EQ(file_contents(path), "second!");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries_in(dir.path()), 1) << "no temporary file is left";
}

TEST(FileWriteWhole, AWriteThatFailsPartWayLeavesTheOldFileByteForByte) {
  TempDir dir;
  const std::string path = dir.path() + "/out.bin";
  const std::string old(3000, 'o');
  dir.write("out.bin", old);
  const std::string bigger(5000, 'n');
  std::string reason;
  bool written;
  {
    FileSizeLimit limit(4096);
    written = write_file_whole(path, bigger.data(), bigger.size(), &reason);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, std::string("cannot write: ") + strerror(EFBIG));
  EXPECT_EQ(file_contents(path), old);
  EXPECT_EQ(entries_in(dir.path()), 1) << "the cut temporary file is removed";
}

TEST(FileWriteWhole, ALinkIsWrittenThroughAndStaysALink) {
  TempDir dir;
  dir.write("real.txt", "old");
  const std::string link_path = dir.path() + "/link.txt";
  ASSERT_EQ(symlink("real.txt", link_path.c_str()), 0);
  std::string reason;
  ASSERT_TRUE(write_file_whole(link_path, "new", 3, &reason)) << reason;
  struct stat st;
  ASSERT_EQ(lstat(link_path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(file_contents(dir.path() + "/real.txt"), "new");
}

TEST(FileWriteWhole, APipeIsWrittenInPlaceAndKept) {
  TempDir dir;
  const std::string fifo = dir.path() + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader waits on the pipe, so that the write does not block.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string reason;
  ASSERT_TRUE(write_file_whole(fifo, "through", 7, &reason)) << reason;
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST(FileWriteWhole, ADeviceThatRefusesEveryWriteIsKept) {
  // A node of the full device (every write fails with "No space left on
  // device") made here: it must stay where it is, a device still.
  TempDir dir;
  const std::string node = dir.path() + "/full";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << strerror(errno);
  int probe = open(node.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened here: " << strerror(errno);
  close(probe);
  std::string reason;
  EXPECT_FALSE(write_file_whole(node, "x", 1, &reason));
  EXPECT_EQ(reason, std::string("cannot write: ") + strerror(ENOSPC));
  struct stat after;
  ASSERT_EQ(lstat(node.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, makedev(1, 7));
  EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST(FileWriteWhole, AFileThePlayerCannotWriteIsLeftAsItIs) {
  // As an ordinary user (root may write any file): a read-only file would
  // be replaced by the rename were it not checked first.
  TempDir dir;
  dir.write("kept.txt", "old");
  const std::string path = dir.path() + "/kept.txt";
  chmod(path.c_str(), 0444);
  if (geteuid() == 0) {
    const uid_t player = 65534;
    chown(dir.path().c_str(), player, player);
    chown(path.c_str(), player, player);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(player) != 0 || setuid(player) != 0) _exit(3);
      if (access(dir.path().c_str(), X_OK) != 0) _exit(4);
      std::string reason;
      bool written = write_file_whole(path, "new", 3, &reason);
      _exit(written ? 1 : reason == std::string("cannot write: ") + strerror(EACCES) ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "an ordinary user cannot enter " << dir.path() << " (see TMPDIR)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: another reason, 3: no user to switch to";
  } else {
    std::string reason;
    EXPECT_FALSE(write_file_whole(path, "new", 3, &reason));
    EXPECT_EQ(reason, std::string("cannot write: ") + strerror(EACCES));
  }
  EXPECT_EQ(file_contents(path), "old");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST(FileWriteWhole, WhatCannotBeWrittenIsNamedWithTheReason) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  const std::string loop = dir.path() + "/loop";
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.path() + "/sub", "it is a directory, not a file"},
      {dir.path() + "/missing/out.txt", std::string("cannot create a file beside it: ") + strerror(ENOENT)},
      {dir.path() + "/loop", strerror(ELOOP)},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(write_file_whole(c.path, "x", 1, &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  EXPECT_EQ(entries_in(dir.path() + "/sub"), 0);
}

// The file that replaces another keeps its permission bits exactly, its
// owner and group too where the writer may give them (an administrator);
// a new file gets the mode a plain create gives it under the umask.
TEST(FileWriteWhole, AReplacedFileKeepsItsModeOwnerAndGroup) {
  struct Case {
    mode_t mode;
    bool as_player;  // else as root, who may write any file (skipped when not root)
  } cases[] = {
      {0444, false}, {0000, false}, {0400, false}, {0200, false}, {0604, false}, {04755, false},
      {0200, true},  {0600, true},  {0620, true},  {0644, true},  {0751, true},  {0660, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.as_player ? " as an ordinary user" : " as root"));
    const mode_t test_mask = umask(0);
    umask(test_mask);
    if (!c.as_player && geteuid() != 0) continue;
    TempDir dir;
    const std::string path = dir.path() + "/kept.bin";
    dir.write("kept.bin", "old bytes");
    // As root, the file is someone else's: it stays theirs.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), player, player), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    auto write_it = [&path] { return write_new(path); };
    int status = c.as_player ? as_player(dir.path(), write_it) : write_it();
    umask(test_mask);
    if (status == 125) GTEST_SKIP() << "an ordinary user cannot enter " << dir.path() << " (see TMPDIR)";
    ASSERT_EQ(status, 0) << "1: not written, 126: no user to switch to";
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    chmod(path.c_str(), 0644);
    EXPECT_EQ(file_contents(path), "new");
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(entries_in(dir.path()), 1);
  }
  for (mode_t mask : {0000, 0022, 0027, 0077}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    TempDir dir;
    const std::string path = dir.path() + "/new.bin";
    mode_t old_mask = umask(mask);
    std::string reason;
    bool written = write_file_whole(path, "new", 3, &reason);
    umask(old_mask);
    ASSERT_TRUE(written) << reason;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  }
}

// An ordinary user may give the new file only a group it is in: the old
// file's group where the writer is in it (its owner the writer, who cannot
// give another), else the writer's own group. The mode bits always.
TEST(FileWriteWhole, AnOrdinaryUserGivesTheNewFileTheGroupsItIsIn) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file in a group of an ordinary user";
  constexpr gid_t crew = 65533;  // the player's other group
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    gid_t group_after;
  } cases[] = {
      {"another user's file in the player's other group", 0, crew, 0660, crew},
      {"the player's own file in its other group", player, crew, 0640, crew},
      {"another user's file in a group the player is not in", 0, 0, 0666, player},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.path() + "/kept.bin";
    dir.write("kept.bin", "old bytes");
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const int status = as_player(dir.path(), [&path] { return write_new(path); }, {crew});
    if (status == 125) GTEST_SKIP() << "an ordinary user cannot enter " << dir.path() << " (see TMPDIR)";
    ASSERT_EQ(status, 0) << "1: not written, 126: no user to switch to";
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(file_contents(path), "new");
    EXPECT_EQ(after.st_uid, player);
    EXPECT_EQ(after.st_gid, c.group_after);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(entries_in(dir.path()), 1);
  }
}

// What a file system that keeps no modes (vfat, some FUSE mounts) answers a
// change of a file's owner, group or mode: refused, for root too.
int refuse_owner(int, uid_t, gid_t) {
  errno = EPERM;
  return -1;
}
int refuse_mode(int, mode_t) {
  errno = EPERM;
  return -1;
}

// On a file system that refuses to change the new file's mode (and its
// owner), the bytes are written all the same: the old file is replaced and
// nothing is left beside it. No one gets more of the new file than the old
// one gave them, with its owner's read and write.
TEST(FileWriteWhole, AFileSystemThatKeepsNoModesStillTakesTheBytes) {
  WholeWrite save_like;
  save_like.temp_infix = ".saving-";
  save_like.durable = true;
  save_like.mode_adds = 0600;
  struct Case {
    mode_t mode;
    FileWriteCalls calls;
    WholeWrite how;
  } cases[] = {
      {0644, {fchown, refuse_mode}, WholeWrite{}},
      {0640, {refuse_owner, refuse_mode}, WholeWrite{}},
      {0664, {refuse_owner, refuse_mode}, save_like},
      {0200, {refuse_owner, refuse_mode}, save_like},
  };
  const FileWriteCalls system_calls = file_write_calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.how.durable ? " as a save" : ""));
    TempDir dir;
    const std::string path = dir.path() + "/kept.bin";
    dir.write("kept.bin", "old bytes");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // No umask: the new file is as open as it was made.
    const mode_t test_mask = umask(0);
    file_write_calls = c.calls;
    const int status = write_new(path, c.how, 0);
    file_write_calls = system_calls;
    umask(test_mask);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file_contents(path), "new");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777 & ~(c.mode | 0600), 0u) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(entries_in(dir.path()), 1);
  }
}

// A signal's handler that comes while the new file is written.
int signal_comes_then_mode(int fd, mode_t mode) {
  remove_file_being_written();
  return fchmod(fd, mode);
}

// A signal whose handler calls remove_file_being_written in the middle of a
// write removes the new file and never the target: the old file stands as it
// was, bytes and mode, alone in its directory (the write, going on, fails).
TEST(FileWriteWhole, TheNewFileIsRemovedByASignalInTheMiddleOfTheWrite) {
  TempDir dir;
  const std::string path = dir.path() + "/kept.bin";
  dir.write("kept.bin", "old bytes");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const FileWriteCalls system_calls = file_write_calls;
  file_write_calls.give_mode = signal_comes_then_mode;
  std::string reason;
  const bool written = write_file_whole(path, "new", 3, &reason);
  file_write_calls = system_calls;
  EXPECT_FALSE(written);
  EXPECT_EQ(reason, std::string("cannot replace the old file: ") + strerror(ENOENT));
  EXPECT_EQ(file_contents(path), "old bytes");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries_in(dir.path()), 1);
}

// A name the file system takes is written, however little room it leaves
// for the temporary file's name beside it.
TEST(FileWriteWhole, TheLongestNamesAreWrittenThroughAShortTemporaryName) {
  TempDir dir;
  const long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 245) << "a file system of short names under " << dir.path();
  std::string accented = "x";  // then two-byte characters: a cut never splits one
  while (accented.size() + 2 <= static_cast<size_t>(longest)) accented += "\xc3\xa9";
  const std::string names[] = {
      std::string(245, 'a'),
      std::string(static_cast<size_t>(longest), 'b'),
      std::string(static_cast<size_t>(longest) - 14, 'c'),  // the plain form would be 1 too long
      accented,
      std::string(".").append(static_cast<size_t>(longest) - 1, 'd'),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::Message() << name.size() << " bytes: " << name.substr(0, 12) << "...");
    const std::string path = dir.path() + "/" + name;
    std::string reason;
    ASSERT_TRUE(write_file_whole(path, "first", 5, &reason)) << reason;
    ASSERT_TRUE(write_file_whole(path, "second", 6, &reason)) << reason;
    EXPECT_EQ(file_contents(path), "second");
    const std::string stem = temporary_stem(dir.path(), name, ".writing-");
    EXPECT_LE(stem.size() + temporary_random_length, static_cast<size_t>(longest)) << stem;
    EXPECT_EQ(stem.rfind(std::string(".").append(name, 0, 8), 0), 0u) << stem;
    // Whole characters only: every lead byte keeps its continuation byte.
    EXPECT_EQ(std::count(stem.begin(), stem.end(), '\xc3'), std::count(stem.begin(), stem.end(), '\xa9')) << stem;
    EXPECT_EQ(entries_in(dir.path()), 1) << "no temporary file is left";
    unlink(path.c_str());
  }
  // Names that fit keep the plain form; long names that differ only at the
  // end get short names of their own.
  EXPECT_EQ(temporary_stem(dir.path(), "SaveData.dat", ".saving-"), "SaveData.dat.saving-");
  const size_t plain = static_cast<size_t>(longest) - 9 - temporary_random_length;
  EXPECT_EQ(temporary_stem(dir.path(), std::string(plain, 'e'), ".writing-"), std::string(plain, 'e') + ".writing-");
  EXPECT_NE(temporary_stem(dir.path(), std::string(250, 'f') + "1", ".writing-"),
            temporary_stem(dir.path(), std::string(250, 'f') + "2", ".writing-"));
}

}  // namespace
