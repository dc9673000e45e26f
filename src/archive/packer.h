// Archive packer: builds archives from a directory tree or from entries in
// memory. Used by the archive tool, the tests and the benchmarks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackOptions {
  int version = 4;            // 0 to 4
  bool compress = true;       // LZ-compress members where it saves bytes (versions 2 to 4)
  bool has_key = true;        // false: no key string (the fill byte)
  std::string key = "KORRBRAS";
  bool retry_key = false;     // scramble with the fixed retry key instead
  uint32_t code_page = 932;   // version 4 only
};

struct PackEntry {
  std::string path;  // relative, '/'-separated, e.g. "title/Logo.png"
  bool is_dir = false;
  std::vector<uint8_t> data;
  uint64_t write_time = 0;  // FILETIME
  // Force this member stored (or compressed even when it does not shrink).
  enum class Mode { automatic, stored, compressed } mode = Mode::automatic;
};

// LZ-encodes `data` into a whole stream (header included).
std::vector<uint8_t> lz_encode(const uint8_t* data, size_t size);

// Builds the archive bytes. Parent directories of entries are added as needed.
bool pack_entries(const std::vector<PackEntry>& entries, const PackOptions& options,
                  std::vector<uint8_t>& out, std::string& error);
// Reads every file and directory below `dir` into entries (paths relative to it).
bool collect_directory(const std::string& dir, std::vector<PackEntry>& entries, std::string& error);
// Packs `dir` into the archive file `archive_path`, written whole: on a
// failed write the error names the file and the system's reason
// ("out.vrk: cannot write: File too large") and what stood there is kept.
bool pack_directory(const std::string& dir, const std::string& archive_path,
                    const PackOptions& options, std::string& error);
uint64_t unix_to_filetime(int64_t seconds);
