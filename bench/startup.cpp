// Start-up benchmark: the time from the start of the process to its first
// frame and the process's peak memory, on the plain demo tree and on the
// packed one, each a whole process of the headless runner started afresh.
//
//   bench_startup [runs] [frames]
//
// runs: processes per tree (1 to 1000, default 5); frames: frames each runs
// (1 to 2147483647, default 300, about five seconds: the logo, the title
// with its opening skipped and its main menu open; the pictures decoded
// ahead of the scenes count in the peak). Each frame is given 16 ms of real
// time, as the game gives it. Prints the median and the range of the time to
// the first frame (from before the process is started, and from the runner's
// start-up call), of the peak memory and of the slowest frame of each run
// (the frame where the logo ends loads the music and the sound effects), and
// the number of threads that decoded pictures. Run it under
// `taskset -c 0,1` to see a two-core machine. An interrupt (SIGINT),
// SIGTERM or SIGHUP stops the runner then running, removes the scratch
// directory and ends the benchmark with status 128 + the signal (130, 143,
// 129); one the benchmark was started ignoring stays ignored.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "tool_options.h"

namespace fs = std::filesystem;

namespace {

struct Run {
  double process_first_frame_ms = -1;  // from before the fork: exec, loading, start-up, one frame
  double first_frame_ms = -1;          // from the runner's own start-up call
  double peak_mib = -1;
  double slowest_frame_ms = -1;
  int threads = 0;
};

// Runs the runner once on `tree` and reads the figures of its first line.
// Its output and save file go to `scratch` and are removed after the run, so
// that every run starts from a fresh save.
bool run_once(const std::string& runner, const std::string& tree, int frames,
              const std::string& pad, const ScratchDir& scratch, Run& out) {
  const std::string output = scratch.file("runner.out");
  const std::string save = scratch.file("runner.sav");
  int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  // The stop signals wait while the child is made and noted, so that the
  // handler always knows the child it has to stop.
  sigset_t before;
  tool_block_ending_signals(&before);
  if (tool_stop_signal()) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(fd);
    unlink(output.c_str());
    return false;
  }
  auto forked = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    tool_signals_as_at_start();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    dup2(fd, 1);
    std::string frames_text = std::to_string(frames);
    execl(runner.c_str(), runner.c_str(), "--assets", tree.c_str(), "--frames", frames_text.c_str(),
          "--paced", "--pad", pad.c_str(), "--save", save.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  tool_note_child(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(fd);
  int status = 0;
  struct rusage usage {};
  pid_t waited = pid < 0 ? pid : wait4(pid, &status, 0, &usage);
  while (waited < 0 && pid > 0 && errno == EINTR) waited = wait4(pid, &status, 0, &usage);
  tool_note_child(0);
  if (pid < 0 || waited != pid || !WIFEXITED(status) || WEXITSTATUS(status)) {
    unlink(output.c_str());
    unlink(save.c_str());
    return false;
  }
  FILE* f = fopen(output.c_str(), "r");
  char line[512] = {};
  bool ok = f && fgets(line, sizeof line, f);
  if (f) fclose(f);
  unlink(output.c_str());
  unlink(save.c_str());
  if (!ok) return false;
  const char* first = strstr(line, "\"first_frame_ms\": ");
  const char* clock = strstr(line, "\"first_frame_clock_ns\": ");
  if (!clock) return false;
  // The runner's steady clock is the system's monotonic clock, as is ours.
  long long at = atoll(clock + 24);
  out.process_first_frame_ms =
      static_cast<double>(at - std::chrono::duration_cast<std::chrono::nanoseconds>(forked.time_since_epoch()).count()) / 1e6;
  const char* threads = strstr(line, "\"decode_threads\": ");
  const char* slowest = strstr(line, "\"slowest_frame_ms\": ");
  if (!first || !threads || !slowest) return false;
  out.slowest_frame_ms = atof(slowest + 20);
  out.first_frame_ms = atof(first + 18);
  out.threads = atoi(threads + 18);
  out.peak_mib = usage.ru_maxrss / 1024.0;  // the whole process, as the system counted it
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench_start("bench_startup", "bench_startup [runs] [frames]",
              "Times the runner from its start to its first frame, and its peak memory,\n"
              "on the plain and on the packed demo tree.\n"
              "  runs    processes per tree, 1 to 1000 (default 5)\n"
              "  frames  frames each process runs, 1 to 2147483647 (default 300)\n");
  const std::vector<const char*> args = bench_arguments(argc, argv, 2);
  // Runs per tree (a thousand at most), and the frames of each, as the runner
  // takes them (at least one: the figures are those of the first frame).
  int runs = args.size() > 0 ? static_cast<int>(whole_number("runs", args[0], 1, 1000)) : 5;
  int frames = args.size() > 1 ? static_cast<int>(whole_number("frames", args[1], 1, INT32_MAX)) : 300;
  tool_stop_on_signals();
  fs::path self = fs::canonical("/proc/self/exe").parent_path();
  std::string runner = (self / "korr_runner").string();
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t set;
  int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : static_cast<int>(cpus);
  // Skip the opening (the title starts on frame 79) and open the main menu.
  ScratchDir scratch("korr_bench_startup");
  std::string pad = scratch.file("menu.pad");
  if (FILE* f = fopen(pad.c_str(), "w")) {
    fputs("80 Z\n84 Z\n", f);
    fclose(f);
  }
  printf("machine: %ld processors, this process may use %d; %d runs of %d frames per tree\n", cpus,
         allowed, runs, frames);
  for (const char* name : {"demo", "demo-packed"}) {
    fs::path tree = self / name;
    if (!fs::is_directory(tree)) {
      printf("%-12s missing (build the project first)\n", name);
      continue;
    }
    std::vector<double> process, first, peak, slowest;
    int threads = 0;
    Run warm;
    run_once(runner, tree.string(), 1, pad, scratch, warm);  // the disk cache
    if (tool_stop_signal()) return 128 + tool_stop_signal();
    for (int r = 0; r < runs; r++) {
      Run run;
      if (!run_once(runner, tree.string(), frames, pad, scratch, run)) {
        if (tool_stop_signal()) return 128 + tool_stop_signal();
        fprintf(stderr, "bench_startup: the runner failed on %s\n", name);
        return 1;
      }
      process.push_back(run.process_first_frame_ms);
      first.push_back(run.first_frame_ms);
      peak.push_back(run.peak_mib);
      slowest.push_back(run.slowest_frame_ms);
      threads = run.threads;
    }
    auto figure = [](const std::vector<double>& v) {
      char text[64];
      snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median(v), *std::min_element(v.begin(), v.end()),
               *std::max_element(v.begin(), v.end()));
      return std::string(text);
    };
    printf("%s\n", name);
    printf("  first frame, whole process:     %s ms\n", figure(process).c_str());
    printf("  first frame, from start-up:     %s ms\n", figure(first).c_str());
    printf("  peak memory:                    %s MiB\n", figure(peak).c_str());
    printf("  slowest frame:                  %s ms (a frame period is 16.7 ms)\n", figure(slowest).c_str());
    printf("  picture decoding threads:       %d\n", threads);
  }
  return standard_output_status(tool_stop_signal() ? 128 + tool_stop_signal() : 0);
}
