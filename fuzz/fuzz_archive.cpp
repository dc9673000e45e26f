// libFuzzer target: an archive file of arbitrary bytes, opened streamed and
// over memory, with look-ups, listings and member reads and seeks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/member.h"
#include "archive/reader.h"
#include "fuzz_target.h"

namespace {

const char* const paths[] = {"A", "A\\B", "A\\B\\C.TXT", "X.PNG", "TITLE\\X.PNG", "A/B/C",
                             "\\A", "..", "A\\..\\B", "\x83\x61\\Z"};
const char* const patterns[] = {"*", "A\\*", "*.PNG", "A\\B\\?*", "..\\*"};

void exercise(ArchiveRecord& r) {
  for (const char* p : paths) {
    MemberStream s;
    if (member_open(s, r, p, 0) == 0) {
      uint8_t buffer[512];
      member_read(s, buffer, 100);
      member_seek(s, -7, 2);
      member_read(s, buffer, sizeof buffer);
      member_seek(s, 3, 0);
      member_read(s, buffer, sizeof buffer);
      member_close(s);
    }
    archive_change_directory(r, p, 0, nullptr);
    archive_change_directory(r, "\\", 0, nullptr);
  }
  for (const char* p : patterns) {
    ArchiveFindData fd;
    ArchiveSearch* s = archive_find_first(r, p, fd);
    if (!s) continue;
    int guard = 0;
    while (archive_find_next(*s, fd) == 0 && guard++ < 4096) s->position++;
    archive_find_close(s);
  }
}

std::string scratch_file() {
  const char* tmp = getenv("TMPDIR");
  return fuzz_scratch_dir(tmp ? tmp : "/tmp") + "/korr_fuzz_archive_" + std::to_string(getpid()) + ".vrk";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file opens under the game's key or the retry key; the memory image
  // under no key or the retry key.
  static const std::string path = scratch_file();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  ArchiveRecord r;
  if (archive_open_streamed(r, path.c_str(), "KORRBRAS") == 0) {
    exercise(r);
    archive_record_close(r);
  }
  std::vector<uint8_t> image(data, data + size);
  ArchiveRecord m;
  if (archive_open_memory(m, image.data(), image.size(), nullptr) == 0) {
    exercise(m);
    archive_record_close(m);
  }
  return 0;
}
