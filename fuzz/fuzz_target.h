// What every fuzz target shares: its scratch files and its quiet error log.
// Each target's source (one per target) includes it once.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/log.h"

// The directory a target keeps its scratch files in: the one scripts/fuzz.sh
// made for this run (KORR_FUZZ_SCRATCH, removed whole when the run ends), else
// `fallback`. The names below it carry the process id, as several targets or
// jobs may share it.
inline std::string fuzz_scratch_dir(const char* fallback) {
  const char* dir = getenv("KORR_FUZZ_SCRATCH");
  return dir && *dir ? dir : fallback;
}

// Where a target without KORR_FUZZ_SCRATCH keeps the scratch files it
// rewrites thousands of times a second: TMPDIR when it is set and not empty;
// else /dev/shm (in memory) where it can be written, else /tmp.
inline const char* fuzz_memory_dir() {
  const char* tmp = getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// The game's messages are the expected reaction to the damaged input a target
// makes by the thousand: they stay off the target's output. A failed check of
// the target itself still prints.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  error_log_set_quiet(true);
  return 0;
}
