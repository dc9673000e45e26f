// However a tool ends, its scratch goes: a reader that leaves (SIGPIPE), an
// interrupt, SIGTERM, SIGHUP or a file-size limit, with the directories under
// a TMPDIR made for each run left empty; and a signal the tool was started
// ignoring stays ignored, the scratch going at its normal end.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

std::string build_path(const std::string& tool) { return std::string(KORR_BUILD_DIR) + "/" + tool; }

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    names.push_back(e.path().string().substr(dir.size() + 1));
  return names;
}

class ToolEndings : public ::testing::Test {
 protected:
  // Where standard output goes: a file in the test's directory, or a pipe
  // with no reader (the reader left before the tool wrote).
  enum class Out { file, no_reader };

  struct Start {
    std::string tool;
    std::vector<std::string> args;
    Out out = Out::file;
    int ignored = 0;      // a signal the tool is started ignoring (0: none)
    rlim_t limit = 0;     // a file-size limit (0: none)
    bool traced = false;  // stopped at the start for ptrace (see stop_in_write)
  };

  // Starts build/TOOL in the test's directory with TMPDIR set to `tmp`,
  // every signal that ends a tool acting (but `ignored`), standard error to
  // err.txt.
  pid_t start(const Start& s, const std::string& tmp) {
    const std::string path = build_path(s.tool);
    const std::string out = dir_.path() + "/out.txt", err = dir_.path() + "/err.txt";
    // Everything the child needs is made before the fork.
    EnvironmentWithTmpdir env(tmp);
    std::vector<std::string> arg_text = {path};
    arg_text.insert(arg_text.end(), s.args.begin(), s.args.end());
    std::vector<char*> argv;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    if (s.out == Out::no_reader && pipe(pipe_fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      for (int sig : ending_signals) let_signal_act(sig);
      if (s.ignored) signal(s.ignored, SIG_IGN);
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      const int out_fd = s.out == Out::file ? open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : pipe_fds[1];
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(126);
      if (pipe_fds[0] >= 0) close(pipe_fds[0]);
      if (s.limit > 0) {
        rlimit r;
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = s.limit;
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
      }
      if (s.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
      execve(path.c_str(), argv.data(), env.data());
      _exit(127);
    }
    if (pipe_fds[0] >= 0) {
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    }
    return pid;
  }

  // True once a name starting with `prefix` stands in `tmp` (within 30 s).
  static bool wait_for_scratch(const std::string& tmp, const std::string& prefix, pid_t pid) {
    for (int i = 0; i < 1500; i++) {
      for (const std::string& name : names_in(tmp))
        if (name.rfind(prefix, 0) == 0) return true;
      siginfo_t info {};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The wait status of `pid` (within 60 s, else it is killed and the test
  // fails).
  static int wait_for_end(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 3000; i++) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the tool went on";
    return status;
  }

  std::string tmp_dir(const std::string& name) {
    const std::string tmp = dir_.path() + "/" + name;
    EXPECT_EQ(mkdir(tmp.c_str(), 0700), 0) << tmp;
    return tmp;
  }

  std::string err() const { return file_contents(dir_.path() + "/err.txt"); }

  TempDir dir_;
};

std::string demo_tree() { return std::string(KORR_BUILD_DIR) + "/demo"; }

// Standard output piped into a reader that has left, and a file-size limit
// that fails a write: each tool that makes scratch ends (killed by SIGPIPE;
// with status 1 after naming what failed) with its TMPDIR empty.
TEST_F(ToolEndings, ScratchGoesWhenTheReaderLeavesOrAWriteFails) {
  if (!exists(demo_tree() + "/script")) GTEST_SKIP() << "demo tree not built";
  // Started in the test's directory, where no tree is: the benchmarks given
  // none make their data in their scratch.
  const std::vector<Start> tools = {
      {"korr_runner", {"--assets", demo_tree(), "--frames", "1"}},
      {"korr_soak", {"--assets", demo_tree(), "--frames", "1", "--progress", "0"}},
      {"bench_startup", {"1", "1"}},
      {"bench_stage", {"1", demo_tree()}},
      {"bench_tables", {}},
      {"bench_sound", {}},
      {"bench_archive", {"--no-lz"}},
  };
  int n = 0;
  for (Start s : tools) {
    for (const bool limited : {false, true}) {
      SCOPED_TRACE(s.tool + (limited ? ": a file-size limit" : ": no reader"));
      const std::string tmp = tmp_dir("tmp" + std::to_string(n++));
      s.out = limited ? Out::file : Out::no_reader;
      s.limit = limited ? 16 : 0;
      const int status = wait_for_end(start(s, tmp));
      if (limited)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << ": " << err();
      else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status << ": " << err();
      EXPECT_EQ(names_in(tmp), std::vector<std::string>()) << "left in " << tmp;
    }
  }
}

// An interrupt, SIGTERM or SIGHUP while the tool runs with its scratch made
// ends it by that signal (bench_startup: with status 128 + it, see
// BenchmarkStartupStoppedLeavesNothingBehind), the scratch gone.
TEST_F(ToolEndings, ScratchGoesWhenASignalEndsTheTool) {
  if (!exists(demo_tree() + "/script")) GTEST_SKIP() << "demo tree not built";
  const struct {
    Start start;
    const char* scratch;
  } tools[] = {
      {{"korr_runner", {"--assets", demo_tree(), "--frames", "1000000", "--paced"}}, "korr_runner_"},
      {{"korr_soak", {"--assets", demo_tree(), "--frames", "100000000", "--progress", "0"}}, "korr_soak_"},
      {{"bench_stage", {"1000000", demo_tree()}}, "korr_bench_stage."},
  };
  int n = 0;
  for (const auto& t : tools)
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
      SCOPED_TRACE(t.start.tool + ": " + strsignal(sig));
      const std::string tmp = tmp_dir("tmp" + std::to_string(n++));
      const pid_t pid = start(t.start, tmp);
      ASSERT_GT(pid, 0);
      EXPECT_TRUE(wait_for_scratch(tmp, t.scratch, pid)) << err();
      kill(pid, sig);
      const int status = wait_for_end(pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status << ": " << err();
      EXPECT_EQ(names_in(tmp), std::vector<std::string>()) << "left in " << tmp;
    }
}

// Runs the traced child `pid` (stopped at its start) until it enters a write
// into a file whose name holds `part`, then sends it `sig` and lets it go.
// False when it ended first or cannot be traced.
bool stop_in_write(pid_t pid, const std::string& part, int sig, std::string& seen) {
#if defined(__x86_64__)
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  int pass = 0;
  bool entering = true;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(pass))) != 0) return false;
    pass = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
      continue;
    }
    const bool entry = entering;
    entering = !entering;
    user_regs_struct regs {};
    if (!entry || ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0 || regs.orig_rax != SYS_write) continue;
    char link[4096];
    const std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(regs.rdi);
    const ssize_t n = readlink(fd.c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    link[n] = 0;
    if (strstr(link, part.c_str()) == nullptr) continue;
    seen = link;
    kill(pid, sig);
    return ptrace(PTRACE_DETACH, pid, nullptr, nullptr) == 0;
  }
#else
  (void)pid, (void)part, (void)sig, (void)seen;
  return false;
#endif
}

// Each signal that comes while the showcase's writer writes a picture into
// its temporary file: the mask picture beside mask.bmp in its scratch
// directory, or the output beside s.png. The tool ends by that signal with
// its scratch directory gone, no temporary file left beside the output, and
// the output as it stood before: none, or the old one, bytes and mode. A
// broken pipe does not end the tool while it writes its output (a write into
// a pipe fails instead, see BrokenPipeFails): the output is written whole.
TEST_F(ToolEndings, TheShowcaseEndedInAWriteLeavesNothingNew) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the test reads the system call's registers as on x86-64";
#endif
  const struct {
    const char* stopped_in;  // a part of the written file's path
    bool in_scratch;
    bool old_output;
  } cases[] = {
      {"/mask.bmp.writing-", true, false},
      {"/s.png.writing-", false, false},
      {"/s.png.writing-", false, true},
  };
  const std::string old_bytes = "an old picture";
  constexpr mode_t old_mode = 0640;
  int n = 0;
  for (const auto& c : cases)
    for (const char* tool : {"korr_draw_showcase", "korr_runner"})
      for (int sig : ending_signals) {
        SCOPED_TRACE(std::string(tool) + " in " + c.stopped_in + (c.old_output ? " over an old output: " : ": ") +
                     strsignal(sig));
        const std::string run = std::to_string(n++);
        const std::string tmp = tmp_dir("tmp" + run), out_dir = tmp_dir("out" + run), out = out_dir + "/s.png";
        if (c.old_output) {
          dir_.write("out" + run + "/s.png", old_bytes);
          ASSERT_EQ(chmod(out.c_str(), old_mode), 0);
        }
        Start s{tool, {out}};
        if (s.tool == "korr_runner") s.args.insert(s.args.begin(), "--showcase");
        s.traced = true;
        const pid_t pid = start(s, tmp);
        ASSERT_GT(pid, 0);
        std::string seen;
        if (!stop_in_write(pid, c.stopped_in, sig, seen)) {
          int status = 0;
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          if (WIFEXITED(status) && WEXITSTATUS(status) == 125) GTEST_SKIP() << "ptrace is refused here";
          FAIL() << "the tool never wrote into " << c.stopped_in << ": status " << status << ": " << err();
        }
        EXPECT_EQ(seen.rfind((c.in_scratch ? tmp : out_dir) + "/", 0), 0u) << seen;
        const int status = wait_for_end(pid);
        const bool written = !c.in_scratch && sig == SIGPIPE;
        if (written)
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << err();
        else
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status << ": " << err();
        EXPECT_EQ(names_in(tmp), std::vector<std::string>()) << "left in " << tmp;
        const bool stands = c.old_output || written;
        EXPECT_EQ(names_in(out_dir), stands ? std::vector<std::string>{"s.png"} : std::vector<std::string>())
            << "left in " << out_dir;
        if (written) {
          const std::string png = file_contents(out);
          EXPECT_TRUE(png.starts_with("\x89PNG") && png.ends_with("IEND\xae\x42\x60\x82")) << "not whole";
        } else if (c.old_output) {
          EXPECT_EQ(file_contents(out), old_bytes);
        }
        if (c.old_output) {
          struct stat st {};
          EXPECT_EQ(stat(out.c_str(), &st), 0);
          EXPECT_EQ(st.st_mode & 07777, old_mode);
        }
      }
}

// A signal the runner was started ignoring (a background job of a script,
// nohup) stays ignored: the run goes on to its end, status 0 and the summary
// written, and its scratch goes then. With SIGPIPE ignored, a reader that
// left fails the summary's write, named, with status 1.
TEST_F(ToolEndings, ASignalIgnoredAtStartStaysIgnored) {
  if (!exists(demo_tree() + "/script")) GTEST_SKIP() << "demo tree not built";
  int n = 0;
  for (int sig : ending_signals) {
    SCOPED_TRACE(strsignal(sig));
    const std::string tmp = tmp_dir("tmp" + std::to_string(n++));
    // About a second of paced frames.
    Start s{"korr_runner", {"--assets", demo_tree(), "--frames", "60", "--paced"}};
    s.ignored = sig;
    s.out = sig == SIGPIPE ? Out::no_reader : Out::file;
    const pid_t pid = start(s, tmp);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_for_scratch(tmp, "korr_runner_", pid)) << err();
    for (int i = 0; i < 3; i++) {
      kill(pid, sig);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int status = wait_for_end(pid);
    if (sig == SIGPIPE) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << ": " << err();
      EXPECT_EQ(err(), "korr_runner: standard output: " + std::string(strerror(EPIPE)) + "\n");
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << err();
      EXPECT_TRUE(file_contents(dir_.path() + "/out.txt").ends_with("}\n"));
    }
    EXPECT_EQ(names_in(tmp), std::vector<std::string>()) << "left in " << tmp;
  }
}

}  // namespace
