#include "platform/startup_checks.h"

#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>

namespace {

struct ChildState {
  pthread_once_t installed = PTHREAD_ONCE_INIT;
  bool ok = false;
  // The forking process, noted just before each fork (the same value in
  // every thread, so concurrent forks agree).
  std::atomic<pid_t> forking_parent{0};
};

ChildState children;

void before_fork() { children.forking_parent.store(getpid(), std::memory_order_relaxed); }

void in_child() { end_with_parent(children.forking_parent.load(std::memory_order_relaxed)); }

void install() {
  children.ok = pthread_atfork(before_fork, nullptr, in_child) == 0;
}

}  // namespace

bool video_driver_shows_nothing(const char* driver, const char* requested) {
  if (!driver) return false;
  if (requested && *requested) return false;
  for (const char* blind : {"offscreen", "dummy", "evdev"})
    if (strcasecmp(driver, blind) == 0) return true;
  return false;
}

bool end_children_with_parent() {
  pthread_once(&children.installed, install);
  return children.ok;
}

void end_with_parent(pid_t parent) {
  // A handler the parent set for SIGTERM (SDL's quit handler) would catch the
  // signal here and keep the child alive; a child that wants its own sets it
  // after the fork.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTERM, &plain, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) raise(SIGTERM);
}
