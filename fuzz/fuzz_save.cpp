// libFuzzer target: a save file of arbitrary bytes (any length), loaded as at
// start-up, written back and loaded again. The values the game indexes with
// and the volumes must come out in range, and a save must read back as it was
// written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "shell/save_file.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "save fuzz: %s\n", what);
  abort();
}

void check_ranges(const SaveData& d) {
  for (int v : {d.bgm_volume, d.se_volume, d.voice_volume}) check(v >= 0 && v <= 100, "volume out of range");
  for (const SaveSlot& s : d.slots) {
    check(s.trace_balance >= 0, "negative trace balance");
    check(s.character == 0 || s.character == 1, "character out of range");
    for (int k = 0; k < used_skill_count; k++)
      check(s.skill_levels[k] >= 0 && s.skill_levels[k] <= 3, "skill level out of range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      fuzz_scratch_dir(fuzz_memory_dir()) + "/korr_fuzz_save_" + std::to_string(getpid()) + ".dat";
  set_save_file_path(path.c_str());
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  load_game();
  check_ranges(save_data);
  const SaveData loaded = save_data;
  check(save_game(), "the save was not written");
  // A save of the wrong size is kept aside by that save; the next input
  // starts without it.
  unlink((path + ".wrong-size").c_str());

  uint8_t written[save_file_size + 1];
  f = fopen(path.c_str(), "rb");
  check(f != nullptr, "the save cannot be opened again");
  size_t got = fread(written, 1, sizeof written, f);
  fclose(f);
  check(got == save_file_size, "the save is not 892 bytes");
  uint8_t expect[save_file_size];
  save_data_to_bytes(loaded, expect);
  check(memcmp(written, expect, save_file_size) == 0, "the save differs from the data loaded");

  load_game();
  uint8_t again[save_file_size];
  save_data_to_bytes(save_data, again);
  check(memcmp(again, expect, save_file_size) == 0, "a save does not load back as written");
  return 0;
}
