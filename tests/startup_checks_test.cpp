// The windowed game's start-up checks: a video driver that shows nothing, and
// children (the start-up question's dialog) that end with the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/startup_checks.h"

TEST(StartupChecks, VideoDriverThatShowsNothing) {
  struct Case {
    const char* driver;     // what SDL picked
    const char* requested;  // SDL_VIDEODRIVER, null when not set
    bool stops;
  } cases[] = {
      // No display: SDL falls back to a driver without a screen.
      {"offscreen", nullptr, true},
      {"dummy", nullptr, true},
      {"evdev", nullptr, true},
      {"OFFSCREEN", nullptr, true},
      // Set but empty: SDL ignores it, so nobody asked.
      {"offscreen", "", true},
      // The user asked for a driver: the game runs unseen on purpose.
      {"offscreen", "offscreen", false},
      {"dummy", "dummy", false},
      {"offscreen", "x11,offscreen", false},
      // Drivers that show the window.
      {"x11", nullptr, false},
      {"wayland", nullptr, false},
      {"KMSDRM", nullptr, false},
      {"x11", "x11", false},
      // No driver at all is the failed start's business, not this check's.
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(video_driver_shows_nothing(c.driver, c.requested), c.stops)
        << (c.driver ? c.driver : "(none)") << " with SDL_VIDEODRIVER "
        << (c.requested ? c.requested : "(unset)");
}

namespace {

// Makes this process the reaper of its orphaned descendants for the length of
// a test, so that it can see how a grandchild ended.
struct ReaperScope {
  ReaperScope() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~ReaperScope() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

void ignore_term(int) {}

void nap_ms(int ms) {
  timespec t{0, ms * 1000L * 1000L};
  nanosleep(&t, nullptr);
}

// Waits up to five seconds for the child `pid` to end; its wait status, or -1
// when it still runs (it is then killed).
int wait_for(pid_t pid) {
  for (int waited = 0; waited < 5000; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    nap_ms(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool ended_by_sigterm(int status) {
  return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

}  // namespace

// A game that forks a child (the dialog) and is then ended: the child lives
// as long as the game and gets SIGTERM when it ends, also when the child runs
// another program (a dialog helper) or the game has a SIGTERM handler of its
// own (as SDL sets one).
TEST(StartupChecks, ChildEndsWithItsParent) {
  struct Case {
    const char* what;
    void (*parent_on_term)(int);  // the game's own disposition of SIGTERM
    bool child_runs_program;
  } cases[] = {
      {"a forked copy", SIG_DFL, false},
      {"a forked copy, the game catching SIGTERM", ignore_term, false},
      {"a forked copy, the game ignoring SIGTERM", SIG_IGN, false},
      {"a program run by the child", SIG_DFL, true},
      {"a program, the game ignoring SIGTERM", SIG_IGN, true},
  };
  ReaperScope reaper;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int to_test[2];  // the dialog's pid, for this test
    ASSERT_EQ(pipe(to_test), 0);
    pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      // The game: installs the handler as start-up does, forks the dialog and
      // ends once the dialog runs.
      alarm(10);
      close(to_test[0]);
      signal(SIGTERM, c.parent_on_term);
      if (!end_children_with_parent()) _exit(2);
      int running[2];  // closes in the dialog when it runs
      if (pipe2(running, O_CLOEXEC) != 0) _exit(3);
      pid_t dialog = fork();
      if (dialog < 0) _exit(4);
      if (dialog == 0) {
        alarm(10);  // a dialog left behind ends by SIGALRM, not SIGTERM
        close(running[0]);
        pid_t self = getpid();
        if (write(to_test[1], &self, sizeof self) != sizeof self) _exit(5);
        close(to_test[1]);
        if (c.child_runs_program) {
          execlp("sleep", "sleep", "10", static_cast<char*>(nullptr));
          _exit(6);
        }
        close(running[1]);
        for (;;) pause();
      }
      close(to_test[1]);
      close(running[1]);
      char byte;
      if (read(running[0], &byte, 1) != 0) _exit(7);
      // While the game lives, so does its dialog.
      nap_ms(50);
      if (waitpid(dialog, nullptr, WNOHANG) != 0) _exit(8);
      _exit(0);
    }
    close(to_test[1]);
    pid_t dialog = -1;
    bool told = read(to_test[0], &dialog, sizeof dialog) == sizeof dialog;
    close(to_test[0]);
    int status = wait_for(game);
    // The dialog is this process's child now that the game has ended.
    int dialog_status = told ? wait_for(dialog) : -1;
    ASSERT_TRUE(told);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the game's side failed at step " << WEXITSTATUS(status);
    EXPECT_TRUE(ended_by_sigterm(dialog_status)) << "dialog status " << dialog_status;
  }
}

// The game ended between the fork and the child's request for the signal:
// the child sees it has another parent and ends at once. With its parent
// still there it goes on.
TEST(StartupChecks, ChildOfAParentGoneBeforeItsRequestEndsAtOnce) {
  ReaperScope reaper;
  for (bool parent_gone : {true, false}) {
    SCOPED_TRACE(parent_gone ? "parent gone" : "parent there");
    int to_test[2];
    ASSERT_EQ(pipe(to_test), 0);
    pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      alarm(10);
      close(to_test[0]);
      pid_t parent = getpid();
      pid_t dialog = fork();  // no handler installed: the request comes late
      if (dialog < 0) _exit(4);
      if (dialog == 0) {
        alarm(10);
        pid_t self = getpid();
        if (write(to_test[1], &self, sizeof self) != sizeof self) _exit(5);
        close(to_test[1]);
        if (parent_gone)
          while (getppid() == parent) nap_ms(5);
        end_with_parent(parent);
        _exit(0);
      }
      close(to_test[1]);
      if (parent_gone) _exit(0);
      // The dialog ends by itself while this parent waits for it.
      int status = 0;
      if (waitpid(dialog, &status, 0) != dialog) _exit(9);
      _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 10);
    }
    close(to_test[1]);
    pid_t dialog = -1;
    bool told = read(to_test[0], &dialog, sizeof dialog) == sizeof dialog;
    close(to_test[0]);
    int status = wait_for(game);
    ASSERT_TRUE(told);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (parent_gone) {
      EXPECT_TRUE(ended_by_sigterm(wait_for(dialog)));
    }
  }
}
