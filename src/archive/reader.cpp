/*
 * Opens archives in one of two ways and answers path look-ups and listings from their table block.
 * A streamed open reads the header, then copies and unscrambles the table block into memory the
 * record owns. A memory open unscrambles the caller's whole image in place and scrambles it back
 * on close. Look-ups walk the directory table from the record's current directory by search key;
 * directory entries point into that table through their data offset. A process-wide,
 * reference-counted table holds streamed archives by path, closes only unreferenced ones when
 * purged, and logs each path that fails to open once.
 */
#include "archive/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/log.h"

namespace {

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Low 32-bit word first, high word at p + 4.
uint64_t get64(const uint8_t* p) {
  return static_cast<uint64_t>(get32(p)) | static_cast<uint64_t>(get32(p + 4)) << 32;
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// ---- bounds-checked views of the table block -----------------------------------

struct DirEntry {
  // Directory-table offset of the parent; the root holds archive_no_parent here.
  uint32_t parent;
  // Number of consecutive file entries that belong to this directory.
  uint32_t count;
  // Offset within the file table of the directory's first file entry.
  uint32_t first;
};

// `dir` is a byte offset into the directory table, not an index. The sums are done in 64 bits so a
// huge offset or count cannot wrap around. False when the entry itself or any of its file entries
// would run past table_size.
bool read_dir(const ArchiveRecord& r, uint32_t dir, DirEntry& out) {
  uint64_t at = static_cast<uint64_t>(r.header.dir_table_offset) + dir;
  if (at + archive_dir_entry_size > r.header.table_size) return false;
  const uint8_t* p = r.block + at;
  // Bytes 0 to 3 of a directory entry are not read here.
  out.parent = get32(p + 4);
  out.count = get32(p + 8);
  out.first = get32(p + 12);
  // Every entry of the directory must lie in the table block.
  uint64_t end = static_cast<uint64_t>(r.header.file_table_offset) + out.first +
                 static_cast<uint64_t>(out.count) * archive_file_entry_size(r.header.version);
  return end <= r.header.table_size;
}

// Reads no bounds of its own, so it must only be given positions from entry_pos with k below a
// count that read_dir accepted.
ArchiveFileEntry read_entry(const ArchiveRecord& r, uint32_t pos) {
  // Callers have checked the directory's range (read_dir).
  const uint8_t* p = r.block + r.header.file_table_offset + pos;
  ArchiveFileEntry e;
  e.name_offset = get32(p);
  e.attributes = get32(p + 4);
  e.creation_time = get64(p + 8);
  e.access_time = get64(p + 16);
  e.write_time = get64(p + 24);
  e.data_offset = get32(p + 32);
  e.data_size = get32(p + 36);
  // Versions 0 and 1 have no packed-size field, so their members are always reported as stored.
  e.packed_size = r.header.version >= 2 ? get32(p + 40) : archive_stored;
  e.table_pos = pos;
  return e;
}

// Entry k sits k fixed-size file entries after the first one; the size depends on the version.
uint32_t entry_pos(const ArchiveRecord& r, const DirEntry& d, uint32_t k) {
  return d.first + k * static_cast<uint32_t>(archive_file_entry_size(r.header.version));
}

// The name entry of a file entry, or nullptr when it does not fit in the block.
const uint8_t* name_entry(const ArchiveRecord& r, uint32_t name_offset, uint32_t& units) {
  // Layout: a 16-bit unit count, a 16-bit byte sum, then 4 × units upper-case bytes followed by 4
  // × units stored bytes.
  uint64_t at = name_offset;
  if (at + 4 > r.header.table_size) return nullptr;
  const uint8_t* p = r.block + at;
  units = get16(p);
  // 8 bytes per unit covers both copies of the name.
  if (at + 4 + 8ull * units > r.header.table_size) return nullptr;
  return p;
}

bool name_equals(const ArchiveRecord& r, const ArchiveFileEntry& e, const ArchiveSearchKey& key) {
  uint32_t units;
  const uint8_t* p = name_entry(r, e.name_offset, units);
  // The cheap checks on unit count and byte sum reject most names before the memcmp.
  if (!p || units != key.unit_count || get16(p + 2) != key.byte_sum) return false;
  // Only the upper-case copy is compared; the stored copy is not used for look-ups.
  return memcmp(p + 4, key.upper, 4u * units) == 0;
}

// Copies the upper-case (which 0) or stored (which 1) name, zero-terminated.
void copy_name(const ArchiveRecord& r, const ArchiveFileEntry& e, int which, char* out,
               size_t out_size) {
  // Leaves an empty string when the name entry lies outside the block; out_size must be at least
  // 1.
  out[0] = 0;
  uint32_t units;
  const uint8_t* p = name_entry(r, e.name_offset, units);
  if (!p) return;
  const uint8_t* name = p + 4 + (which ? 4u * units : 0);
  size_t n = 0;
  // Stops at the first zero byte (names are padded to whole 4-byte units), at the end of the copy,
  // or when out_size - 1 bytes are written.
  while (n < 4u * units && name[n] && n + 1 < out_size) {
    out[n] = static_cast<char>(name[n]);
    n++;
  }
  out[n] = 0;
}

// Looks for `key` among the entries of `dir` that are (want_dir) or are not
// directories.
bool find_in_dir(const ArchiveRecord& r, uint32_t dir, const ArchiveSearchKey& key, bool want_dir,
                 ArchiveFileEntry& out) {
  DirEntry d;
  // A directory offset that fails the range check finds nothing.
  if (!read_dir(r, dir, d)) return false;
  for (uint32_t k = 0; k < d.count; k++) {
    ArchiveFileEntry e = read_entry(r, entry_pos(r, d, k));
    bool is_dir = (e.attributes & archive_dir_attribute) != 0;
    // This filter keeps a file and a directory of the same name apart.
    if (is_dir != want_dir) continue;
    if (name_equals(r, e, key)) {
      out = e;
      return true;
    }
  }
  return false;
}

// Returns an all-zero date when localtime_r fails.
ArchiveDate local_date(uint64_t filetime) {
  ArchiveDate d{};
  // 100-nanosecond steps since 1601-01-01 UTC.
  time_t t = static_cast<time_t>(filetime / 10000000ull) - static_cast<time_t>(11644473600ll);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

// `out` needs n + 1 bytes. A lead byte in the last position is treated as a single byte and may be
// upper-cased.
void upper_copy(const char* in, size_t n, int char_set, char* out) {
  size_t i = 0;
  while (i < n) {
    auto b = static_cast<uint8_t>(in[i]);
    if (archive_lead_byte(b, char_set) && i + 1 < n) {
      out[i] = in[i];
      out[i + 1] = in[i + 1];
      i += 2;
      continue;
    }
    out[i] = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : in[i];
    i++;
  }
  out[n] = 0;
}

}  // namespace

// ---- open and close ----------------------------------------------------------------

bool archive_read_bytes(ArchiveRecord& r, uint64_t position, void* buffer, size_t length) {
  // Written as a subtraction so that position + length cannot overflow.
  if (position > r.file_size || length > r.file_size - position) return false;
  // A memory image was unscrambled whole at open, so no xor is done here.
  if (r.from_memory) {
    memcpy(buffer, r.memory_image + position, length);
    return true;
  }
  // The seek is skipped when the handle already stands at `position`; file_position tracks that
  // handle.
  if (r.file_position != position) {
    if (disk_seek(r.archive_file, static_cast<int64_t>(position), 0) != 0) return false;
    r.file_position = position;
  }
  if (length == 0) return true;
  size_t got = disk_read(buffer, 1, length, r.archive_file);
  // Advanced by what was actually read, even on a short read, so the next call seeks correctly.
  r.file_position += got;
  if (got != length) return false;
  // The xor is keyed by absolute position, so any sub-range can be unscrambled on its own.
  archive_xor(buffer, length, position, r.key);
  return true;
}

namespace {

// Validates the header (retry key included); the record's key and header are
// set on success. `read` fetches raw (scrambled) bytes at a position.
const char* open_error = "";

// The header is tried with the given key first, then with the retry key. open_error is set before
// each step, so a false return leaves the reason for that step. `read` must return raw bytes so
// both keys can be applied to the same input.
template <class Read>
bool validate_header(ArchiveRecord& r, const char* key_string, Read read) {
  // Both buffers must hold archive_header_size for every version the code accepts.
  uint8_t raw[28];
  uint8_t bytes[28];
  open_error = "too short for an archive header";
  // The first 8 bytes carry the magic and the version.
  if (!read(0, raw, 8)) return false;
  r.key = expand_archive_key(key_string);
  // The xor is done on a copy so the retry key can start again from the raw bytes.
  memcpy(bytes, raw, 8);
  archive_xor(bytes, 8, 0, r.key);
  if (get16(bytes) != archive_magic) {
    r.key = archive_retry_key();
    memcpy(bytes, raw, 8);
    archive_xor(bytes, 8, 0, r.key);
    open_error = "not an archive, or packed with another key";
    if (get16(bytes) != archive_magic) return false;
  }
  int version = get16(bytes + 2);
  open_error = "an archive version above 4";
  if (version > archive_max_version) return false;
  size_t size = archive_header_size(version);
  open_error = "too short for an archive header";
  // The rest is xored starting at position 8 so the key stream lines up with the file.
  if (!read(8, raw + 8, size - 8)) return false;
  memcpy(bytes + 8, raw + 8, size - 8);
  archive_xor(bytes + 8, size - 8, 8, r.key);
  r.header = archive_parse_header(bytes, static_cast<int>(size));
  r.char_set = archive_char_set(r.header);
  const ArchiveHeader& h = r.header;
  // Everything the tables point at must lie in the file.
  open_error = "damaged or cut short: its tables lie outside the file";
  // A 64-bit sum, so offset plus size cannot wrap.
  if (static_cast<uint64_t>(h.table_offset) + h.table_size > r.file_size) return false;
  if (h.data_start > r.file_size) return false;
  // Only the file-table start is checked here; each directory's entries are checked later by
  // read_dir.
  if (h.file_table_offset > h.table_size) return false;
  // The root directory at offset 0 must fit, since every open starts there.
  if (static_cast<uint64_t>(h.dir_table_offset) + archive_dir_entry_size > h.table_size)
    return false;
  open_error = "";
  return true;
}

}  // namespace

const char* archive_open_error() { return open_error; }

// Returns 0 or -1. On failure the disk handle is closed and the record is cleared.
int archive_open_streamed(ArchiveRecord& r, const char* path, const char* key_string) {
  open_error = "already open";
  if (r.open) return -1;
  r.header = ArchiveHeader{};
  uint32_t file = disk_open(path, 0, 1, 0);
  if (!file) {
    char resolved[4096];
    // nullptr means the file does not exist; report_unopened stays silent in that case.
    open_error = nullptr;  // not there
    // When disk_open fails but the path resolves, fopen is tried to get the system's reason, such
    // as "Permission denied".
    if (path && resolve_disk_path(path, resolved, sizeof resolved)) {
      FILE* f = fopen(resolved, "rb");
      open_error = f ? "cannot be opened" : strerror(errno);
      if (f) fclose(f);
    }
    return -1;
  }
  open_error = "cannot be read";
  // Closes the handle and clears the record, including any table block already allocated.
  auto fail = [&]() {
    disk_close(file);
    archive_record_clear(r);
    return -1;
  };
  // The size comes from seeking to the end (origin 2) and reading the position.
  if (disk_seek(file, 0, 2) != 0) return fail();
  int64_t size = disk_tell(file);
  if (size < 0 || disk_seek(file, 0, 0) != 0) return fail();
  r.archive_file = file;
  r.file_size = static_cast<uint64_t>(size);
  r.file_position = 0;
  r.from_memory = false;
  // Returns undecoded bytes for validate_header and keeps file_position in step for the later
  // archive_read_bytes.
  auto read_raw = [&](uint64_t pos, uint8_t* out, size_t n) {
    if (pos + n > r.file_size) return false;
    if (r.file_position != pos && disk_seek(file, static_cast<int64_t>(pos), 0) != 0) return false;
    size_t got = disk_read(out, 1, n, file);
    r.file_position = pos + got;
    return got == n;
  };
  if (!validate_header(r, key_string, read_raw)) return fail();
  open_error = "no memory for its tables";
  // At least one byte is allocated, so an empty table still gives a non-null block.
  r.table_block.reset(new (std::nothrow) uint8_t[r.header.table_size ? r.header.table_size : 1]);
  if (!r.table_block) return fail();
  open_error = "its tables cannot be read";
  // By now r.key is the key that passed validation, so the copied block comes out unscrambled.
  if (!archive_read_bytes(r, r.header.table_offset, r.table_block.get(), r.header.table_size))
    return fail();
  r.block = r.table_block.get();
  // Each open starts at the root directory, offset 0.
  r.current_dir = 0;
  r.open = true;
  open_error = "";
  return 0;
}

// The image is unscrambled in place, so it must stay writable and alive until close. open_error is
// not updated on this path.
int archive_open_memory(ArchiveRecord& r, uint8_t* image, size_t size, const char* key_string) {
  if (r.open || !image) return -1;
  r.header = ArchiveHeader{};
  r.file_size = size;
  auto read_raw = [&](uint64_t pos, uint8_t* out, size_t n) {
    if (pos + n > size) return false;
    memcpy(out, image + pos, n);
    return true;
  };
  if (!validate_header(r, key_string, read_raw)) {
    archive_record_clear(r);
    return -1;
  }
  // Unscrambled whole with the key that matched, so later reads and the table block need no xor.
  archive_xor(image, size, 0, r.key);
  r.memory_image = image;
  r.memory_size = size;
  r.from_memory = true;
  r.scramble_on_close = true;
  // The table block points into the image; validate_header checked that it lies within `size`.
  r.block = image + r.header.table_offset;
  r.current_dir = 0;
  r.open = true;
  return 0;
}

// nullptr for a streamed archive.
uint8_t* archive_image(const ArchiveRecord& r) { return r.from_memory ? r.memory_image : nullptr; }

// Keeps the header, key and file size; archive_record_clear resets those fields.
void archive_close(ArchiveRecord& r) {
  if (!r.open) return;
  if (r.from_memory) {
    // Xoring again with the same key restores the scrambled bytes.
    if (r.scramble_on_close) archive_xor(r.memory_image, r.memory_size, 0, r.key);
  } else if (r.archive_file) {
    disk_close(r.archive_file);
  }
  r.table_block.reset();
  r.block = nullptr;
  r.archive_file = 0;
  r.open = false;
}

// Drops the handle without closing it, so call it only after archive_close or after a failed open.
void archive_record_clear(ArchiveRecord& r) {
  r.header = ArchiveHeader{};
  r.char_set = 0;
  r.open = false;
  r.archive_file = 0;
  r.file_size = r.file_position = 0;
  r.table_block.reset();
  r.block = nullptr;
  r.current_dir = 0;
  r.memory_image = nullptr;
  r.memory_size = 0;
  r.from_memory = r.scramble_on_close = false;
}

void archive_record_close(ArchiveRecord& r) {
  archive_close(r);
  archive_record_clear(r);
}

// ---- directories and look-ups -----------------------------------------------------

int archive_enter_directory(ArchiveRecord& r, const ArchiveSearchKey& key) {
  ArchiveFileEntry e;
  // A directory entry's data_offset is that directory's offset in the directory table.
  if (!find_in_dir(r, r.current_dir, key, true, e)) return -1;
  DirEntry check;
  // Checked before the move, so a bad offset leaves current_dir unchanged.
  if (!read_dir(r, e.data_offset, check)) return -1;
  r.current_dir = e.data_offset;
  return 0;
}

// Returns 0 or -1. On failure current_dir goes back to where it started only when `restore` is
// nonzero, and key_out receives the key of the component that did not resolve.
int archive_change_directory(ArchiveRecord& r, const char* path, int restore,
                             ArchiveSearchKey* key_out) {
  if (!r.open || !path) return -1;
  if (strcmp(path, ".") == 0) return 0;
  if ((path[0] == '\\' || path[0] == '/') && path[1] == 0) {
    r.current_dir = 0;
    return 0;
  }
  // ".." is handled here only when it is the whole path.
  if (strcmp(path, "..") == 0) {
    DirEntry d;
    // Fails at the root, or when the current or parent entry does not pass the range check.
    if (!read_dir(r, r.current_dir, d) || d.parent == archive_no_parent) return -1;
    DirEntry parent;
    if (!read_dir(r, d.parent, parent)) return -1;
    r.current_dir = d.parent;
    return 0;
  }
  uint32_t start = r.current_dir;
  ArchiveSearchKey key;
  const char* p = path;
  for (;;) {
    // A leading or doubled separator sends the walk back to the root.
    if (is_separator(*p)) {  // an empty component: back to the root
      r.current_dir = 0;
      p++;
      if (!*p) return 0;
      continue;
    }
    int used = archive_search_key(p, r.char_set, key);
    if (used < 0 || archive_enter_directory(r, key) != 0) {
      if (key_out && used >= 0) *key_out = key;
      if (restore) r.current_dir = start;
      return -1;
    }
    p += used;
    if (!*p) return 0;
    // A trailing separator still counts as success.
    p++;  // the separator
    if (!*p) return 0;
  }
}

// Intermediate components must be directories and the last one a non-directory. current_dir is
// always restored, whether the file is found or not.
bool archive_find_file(ArchiveRecord& r, const char* path, ArchiveFileEntry& out) {
  if (!r.open || !path) return false;
  uint32_t start = r.current_dir;
  ArchiveSearchKey key;
  const char* p = path;
  bool found = false;
  for (;;) {
    if (is_separator(*p)) {
      r.current_dir = 0;
      p++;
      // A path made only of separators names a directory, never a file.
      if (!*p) break;  // names only directories
      continue;
    }
    int used = archive_search_key(p, r.char_set, key);
    if (used < 0) break;
    if (!p[used]) {
      found = find_in_dir(r, r.current_dir, key, false, out);
      break;
    }
    // A trailing separator marks a directory, so no file is found.
    if (!p[used + 1]) break;  // ends with a separator: a directory
    if (archive_enter_directory(r, key) != 0) break;
    p += used + 1;
  }
  r.current_dir = start;
  return found;
}

// The position is absolute in the file: data_start 4096 plus data_offset 200 gives 4296. The size
// is data_size; packed_size is not consulted here.
int archive_member_info(ArchiveRecord& r, const char* path, uint64_t& position, uint64_t& size) {
  ArchiveFileEntry e;
  if (!archive_find_file(r, path, e)) return -1;
  position = static_cast<uint64_t>(r.header.data_start) + e.data_offset;
  size = e.data_size;
  return 0;
}

// ---- listings -------------------------------------------------------------------------

bool split_archive_path(const char* path, int char_set, char* name, size_t name_size, char* dir,
                        size_t dir_size) {
  // The second byte of a two-byte character is skipped, so a trail byte equal to '\\' does not
  // count as a cut.
  size_t n = strlen(path);
  size_t cut = 0;  // index after the last separator
  bool has_cut = false;
  for (size_t i = 0; i < n; i++) {
    auto b = static_cast<uint8_t>(path[i]);
    if (archive_lead_byte(b, char_set) && i + 1 < n) {
      i++;
      continue;
    }
    if (b == '\\' || b == '/' || b == ':') {
      cut = i + 1;
      has_cut = true;
    }
  }
  // The directory part excludes the final separator: "a/b/c.txt" gives dir "A/B" and name "C.TXT",
  // both upper-cased.
  size_t dir_len = has_cut ? cut - 1 : 0;
  size_t name_len = n - cut;
  // Each output needs room for its terminator.
  if (dir_len + 1 > dir_size || name_len + 1 > name_size) return false;
  upper_copy(path, dir_len, char_set, dir);
  upper_copy(path + cut, name_len, char_set, name);
  return true;
}

// '*' consumes the name up to the first occurrence of the pattern character after it, with no
// backtracking. '?' matches one byte.
bool archive_wildcard_match(const char* name, const char* pattern, int char_set) {
  const auto* n = reinterpret_cast<const uint8_t*>(name);
  const auto* p = reinterpret_cast<const uint8_t*>(pattern);
  for (;;) {
    if (!*n && !*p) return true;
    // A two-byte character must match as a whole pair.
    if (archive_lead_byte(*p, char_set) && p[1]) {
      if (n[0] != p[0] || n[1] != p[1]) return false;
      n += 2;
      p += 2;
    } else if (*p == '*') {
      while (*p == '*') p++;
      if (!*p) return true;
      while (*n && *n != *p) n++;
      if (!*n) return false;
      n++;
      p++;
    } else if (*p == '?') {
      if (!*n) return false;
      n++;
      p++;
    } else {
      if (*n != *p) return false;
      n++;
      p++;
    }
    // Once the pattern is used up, the name must be used up too.
    if (!*p) return !*n;
    if (!*n) return false;
  }
}

// Positions count the synthetic entries first: "." only at the root, "." and ".." elsewhere, then
// the file entries. The position is left on the entry returned, and callers add one before the
// next call. At the end it becomes the total and -1 is returned.
int archive_find_next(ArchiveSearch& s, ArchiveFindData& out) {
  ArchiveRecord& r = *s.archive;
  DirEntry d;
  if (!read_dir(r, s.dir, d)) return -1;
  int synthetic = s.dir == 0 ? 1 : 2;
  int64_t total = synthetic + static_cast<int64_t>(d.count);
  // Upper-case names are truncated to archive_max_search_bytes.
  char upper[archive_max_search_bytes + 1];
  for (int64_t i = s.position; i < total; i++) {
    if (i < synthetic) {
      const char* name = i == 0 ? "." : "..";
      if (!archive_wildcard_match(name, s.pattern, r.char_set)) continue;
      out = ArchiveFindData{};
      snprintf(out.find.name, sizeof out.find.name, "%s", name);
      out.find.is_directory = 1;
      s.position = static_cast<int>(i);
      return 0;
    }
    ArchiveFileEntry e = read_entry(r, entry_pos(r, d, static_cast<uint32_t>(i - synthetic)));
    // The pattern, upper-cased by split_archive_path, is matched against the upper-case copy, but
    // the stored name is what gets reported.
    copy_name(r, e, 0, upper, sizeof upper);
    if (!archive_wildcard_match(upper, s.pattern, r.char_set)) continue;
    out = ArchiveFindData{};
    copy_name(r, e, 1, out.find.name, sizeof out.find.name);
    out.find.is_directory = (e.attributes & archive_dir_attribute) ? 1 : 0;
    out.find.size = e.data_size;
    out.creation = local_date(e.creation_time);
    out.write = local_date(e.write_time);
    s.position = static_cast<int>(i);
    return 0;
  }
  s.position = static_cast<int>(total);
  return -1;
}

// Returns nullptr when the directory does not resolve, when allocation fails, or when nothing
// matches. The search keeps a pointer to the record, so the record must outlive it.
ArchiveSearch* archive_find_first(ArchiveRecord& r, const char* path, ArchiveFindData& out) {
  if (!r.open || !path) return nullptr;
  char dir[archive_path_max + 1];
  char pattern[archive_path_max + 1];
  if (!split_archive_path(path, r.char_set, pattern, sizeof pattern, dir, sizeof dir))
    return nullptr;
  uint32_t listed = r.current_dir;
  if (dir[0]) {
    uint32_t start = r.current_dir;
    if (archive_change_directory(r, dir, 1, nullptr) != 0) return nullptr;
    listed = r.current_dir;
    // The directory is used only to pick what gets listed; the record's current_dir is put back.
    r.current_dir = start;
  }
  auto* s = new (std::nothrow) ArchiveSearch;
  if (!s) return nullptr;
  s->archive = &r;
  memcpy(s->pattern, pattern, sizeof pattern);
  s->dir = listed;
  s->position = 0;
  if (archive_find_next(*s, out) != 0) {
    delete s;
    return nullptr;
  }
  // The next call starts after the entry just returned.
  s->position++;
  return s;
}

void archive_find_close(ArchiveSearch* s) { delete s; }

// ---- the table of open archives ----------------------------------------------------------

namespace {
// Archives already named on the error log as not opening: each is named once,
// not at every file the game opens below it.
constexpr int reported_capacity = 32;

// `count` is the number of used slots. `key` holds up to 12 characters of the key string.
struct ArchiveTable {
  ArchiveTableEntry slots[archive_table_capacity];
  int count = 0;
  char key[13] = {};
  bool key_set = false;
  char reported[reported_capacity][archive_path_max + 1] = {};
  int reported_count = 0;
};
// A function-local static, created on first use.
ArchiveTable& table() {
  static ArchiveTable t;
  return t;
}
// The first 32 failing paths are stored and named. The 33rd gets a one-off notice and is still
// named. Later new paths are dropped silently.
void report_unopened(const char* path, const char* disk_path) {
  const char* why = archive_open_error();
  if (!why) return;  // no such file: no archive there, nothing to say
  ArchiveTable& t = table();
  for (int i = 0; i < t.reported_count; i++)
    if (strcmp(t.reported[i], path) == 0) return;
  if (t.reported_count < reported_capacity)
    snprintf(t.reported[t.reported_count++], archive_path_max + 1, "%s", path);
  else if (t.reported_count++ == reported_capacity)
    error_log("archive: further archives that do not open are not named\n");
  else
    return;
  error_log("archive %s does not open: %s; the files below it are read from the disk\n",
            disk_path ? disk_path : path, why);
}

}  // namespace

// A null key clears key_set, so table opens pass nullptr as the key.
void archive_table_set_key(const char* key_string) {
  ArchiveTable& t = table();
  t.key_set = key_string != nullptr;
  snprintf(t.key, sizeof t.key, "%s", key_string ? key_string : "");
}

// Returns a slot with one more reference, or -1. A matching hint skips the scan.
int archive_table_open(int hint, const char* path, const char* disk_path) {
  ArchiveTable& t = table();
  if (!path || strlen(path) > archive_path_max) return -1;
  if (hint >= 0 && hint < archive_table_capacity && t.slots[hint].used &&
      strcmp(t.slots[hint].archive_path, path) == 0) {
    t.slots[hint].ref_count++;
    return hint;
  }
  int remembered = -1;
  int seen = 0;
  // The scan stops once all `count` used slots are seen, so a free slot past them is never
  // remembered.
  for (int i = 0; i < archive_table_capacity && seen < t.count; i++) {
    ArchiveTableEntry& e = t.slots[i];
    if (!e.used) {
      remembered = i;
      continue;
    }
    seen++;
    if (strcmp(e.archive_path, path) == 0) {
      e.ref_count++;
      return i;
    }
  }
  // A full table first closes unreferenced archives, then tries again.
  if (t.count >= archive_table_capacity) {
    archive_table_purge();
    if (t.count >= archive_table_capacity) return -1;
  }
  int slot = remembered;
  // With no gap seen, for example slots 0 to 2 used and count 3, remembered stays -1 and the first
  // free slot is searched for.
  if (slot < 0 || t.slots[slot].used) {
    slot = -1;
    for (int i = 0; i < archive_table_capacity; i++)
      if (!t.slots[i].used) {
        slot = i;
        break;
      }
    if (slot < 0) return -1;
  }
  ArchiveTableEntry& e = t.slots[slot];
  // Cleared first so stale fields of an earlier archive do not remain.
  archive_record_clear(e.record);
  if (archive_open_streamed(e.record, disk_path ? disk_path : path, t.key_set ? t.key : nullptr) != 0) {
    // The slot stays unused on failure.
    report_unopened(path, disk_path);
    return -1;
  }
  e.used = true;
  e.ref_count = 1;
  snprintf(e.archive_path, sizeof e.archive_path, "%s", path);
  snprintf(e.disk_path, sizeof e.disk_path, "%s", disk_path ? disk_path : "");
  t.count++;
  return slot;
}

// Only slots with no references are closed.
void archive_table_purge() {
  ArchiveTable& t = table();
  for (ArchiveTableEntry& e : t.slots) {
    if (!e.used || e.ref_count > 0) continue;
    archive_record_close(e.record);
    e.used = false;
    e.ref_count = 0;
    e.archive_path[0] = 0;
    e.disk_path[0] = 0;
    t.count--;
  }
}

int purge_archives() {
  archive_table_purge();
  return 0;
}

void archive_table_release(int index) {
  ArchiveTableEntry* e = archive_table_entry(index);
  // An invalid or unused index is ignored.
  if (e && e->ref_count > 0) e->ref_count--;
}

ArchiveTableEntry* archive_table_entry(int index) {
  // nullptr for an index out of range or an unused slot.
  if (index < 0 || index >= archive_table_capacity || !table().slots[index].used) return nullptr;
  return &table().slots[index];
}

int archive_table_count() { return table().count; }

void archive_table_close_all() {
  // Every reference is dropped first, so even referenced archives close. The reported list is also
  // emptied, so failures get logged again.
  for (ArchiveTableEntry& e : table().slots) e.ref_count = 0;
  archive_table_purge();
  table().reported_count = 0;
}
