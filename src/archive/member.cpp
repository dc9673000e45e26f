/*
 * Opens one member of an archive as a stream: member_open finds the entry and, for a compressed
 * member, decodes the whole content at once into the stream's buffer, while stored members are
 * read from the archive file at each call. Reads and seeks move a position held within the
 * member's size; member_close clears every field and also ends each failed open.
 */
#include "archive/member.h"

#include <cstring>
#include <new>

namespace {

bool is_stored(const ArchiveRecord& r, const ArchiveFileEntry& e) {
  // Archives before version 2 carry no packed size, so every member there is stored.
  return r.header.version <= 1 || e.packed_size == archive_stored;
}

uint64_t data_position(const ArchiveRecord& r, const ArchiveFileEntry& e) {
  return static_cast<uint64_t>(r.header.data_start) + e.data_offset;
}

}  // namespace

int member_open(MemberStream& s, ArchiveRecord& r, const char* path, int async) {
  ArchiveFileEntry e;
  if (!archive_find_file(r, path, e)) return -1;
  s.archive = &r;
  s.entry = e;
  s.position = 0;
  s.at_eof = 0;
  s.async = async;
  s.async_state = 0;
  s.decoded.reset();
  uint64_t at = data_position(r, e);
  if (is_stored(r, e)) {
    // The member's bytes must lie in the archive.
    if (at + e.data_size > r.file_size) return member_close(s), -1;
    return 0;
  }
  uint64_t packed = e.packed_size;
  // The ratio bound keeps a damaged entry from asking for a huge buffer: 9 packed bytes allow at
  // most 18441 decoded bytes.
  if (packed < lz_header_size || at + packed > r.file_size ||
      e.data_size > packed * lz_max_ratio)
    return member_close(s), -1;
  // At least one byte, so an empty member still has a buffer and its reads take the memory path.
  s.decoded.reset(new (std::nothrow) uint8_t[e.data_size ? e.data_size : 1]);
  if (!s.decoded) return member_close(s), -1;
  int64_t decoded = -1;
  if (r.from_memory) {
    decoded = lz_decode(r.memory_image + at, packed, s.decoded.get(), e.data_size);
  } else {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[packed]);
    if (bytes && archive_read_bytes(r, at, bytes.get(), packed))
      decoded = lz_decode(bytes.get(), packed, s.decoded.get(), e.data_size);
  }
  // The decoded size written in the stream must match the entry's size exactly.
  if (decoded != e.data_size) return member_close(s), -1;
  return 0;
}

size_t member_read(MemberStream& s, void* buffer, size_t length) {
  if (!s.archive || s.at_eof) return 0;
  uint32_t size = s.entry.data_size;
  if (s.position >= size) {
    s.at_eof = 1;
    return 0;
  }
  size_t n = length < size - s.position ? length : size - s.position;
  if (s.decoded) {
    memcpy(buffer, s.decoded.get() + s.position, n);
  } else if (!archive_read_bytes(*s.archive, data_position(*s.archive, s.entry) + s.position,
                                 buffer, n)) {
    return 0;  // the archive file failed under us
  }
  s.position += static_cast<uint32_t>(n);
  s.at_eof = 0;
  return n;
}

int member_seek(MemberStream& s, int64_t offset, int origin) {
  int64_t size = s.entry.data_size;
  int64_t base = origin == 1 ? s.position : origin == 2 ? size : 0;
  int64_t target;
  // An overflowing sum clamps to the end or the start, so a seek never fails.
  if (__builtin_add_overflow(offset, base, &target)) target = offset > 0 ? size : 0;
  if (target > size) target = size;
  if (target < 0) target = 0;
  s.position = static_cast<uint32_t>(target);
  s.at_eof = 0;
  return 0;
}

int64_t member_tell(const MemberStream& s) { return s.position; }
int member_eof(const MemberStream& s) { return s.at_eof ? -1 : 0; }
int member_poll(MemberStream&) { return 1; }

int member_close(MemberStream& s) {
  s.decoded.reset();
  s.archive = nullptr;
  s.entry = ArchiveFileEntry{};
  s.position = 0;
  s.at_eof = 0;
  s.async = s.async_state = 0;
  return 0;
}
