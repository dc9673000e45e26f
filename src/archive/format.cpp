/*
 * Decodes and encodes the little-endian archive header, maps its code page to a character set, and
 * builds the 12-byte key that archive_xor applies by file position. It also turns one path
 * component into an upper-cased, zero-padded search key with a byte sum.
 */
#include "archive/format.h"

#include <cstring>

#include "platform/files.h"

namespace {

// Multi-byte header fields are little-endian: the bytes 34 12 read as 0x1234.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t rotl(uint8_t b, int n) { return static_cast<uint8_t>(b << n | b >> (8 - n)); }
uint8_t swap_nibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }

// The fixed transformation of each key byte position.
uint8_t transform_key_byte(int i, uint8_t b) {
  switch (i) {
    case 0: return static_cast<uint8_t>(~b);
    case 1: return swap_nibbles(b);
    case 2: return rotl(b, 3);
    case 3: return b ^ 0x5C;
    case 4: return rotl(static_cast<uint8_t>(~b), 1);
    case 5: return swap_nibbles(b) ^ 0x3A;
    case 6: return rotl(b, 5);
    case 7: return b ^ 0xA7;
    case 8: return swap_nibbles(static_cast<uint8_t>(~b));
    case 9: return rotl(b, 2) ^ 0x96;
    case 10: return rotl(swap_nibbles(b), 1);
    default: return rotl(b ^ 0x1F, 7);
  }
}

}  // namespace

// Magic and version are read from any buffer. The offsets need 24 available bytes, and the code
// page also needs version 4 or later and 28 bytes, so a short header keeps ArchiveHeader's initial
// values for the rest.
ArchiveHeader archive_parse_header(const uint8_t* b, int available) {
  ArchiveHeader h;
  h.magic = get16(b);
  h.version = get16(b + 2);
  if (available < 24) return h;
  h.table_size = get32(b + 4);
  h.data_start = get32(b + 8);
  h.table_offset = get32(b + 12);
  h.file_table_offset = get32(b + 16);
  h.dir_table_offset = get32(b + 20);
  if (h.version >= 4 && available >= 28) h.code_page = get32(b + 24);
  return h;
}

void archive_write_header(const ArchiveHeader& h, uint8_t* out) {
  put16(out, h.magic);
  put16(out + 2, h.version);
  put32(out + 4, h.table_size);
  put32(out + 8, h.data_start);
  put32(out + 12, h.table_offset);
  put32(out + 16, h.file_table_offset);
  put32(out + 20, h.dir_table_offset);
  if (h.version >= 4) put32(out + 24, h.code_page);
}

int archive_char_set(const ArchiveHeader& h) {
  if (h.version < 4) return 0;
  switch (h.code_page) {
    case 932: return 1;
    case 936: return 4;
    case 949: return 2;
    case 950: return 3;
    default: return 0;
  }
}

// Character sets 0 and 1 take 0x81–0x9F and 0xE0–0xFC as lead bytes; every other set takes any
// byte with the high bit set.
bool archive_lead_byte(uint8_t b, int char_set) {
  if (char_set == 0 || char_set == 1) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x80;
}

// Key bytes cycle through at most 12 string bytes: with an 8-byte string, positions 8 to 11 reuse
// bytes 0 to 3. A null or empty string uses archive_key_fill at every position before the
// per-position transform.
ArchiveKey expand_archive_key(const char* key_string) {
  ArchiveKey key;
  size_t n = key_string ? strlen(key_string) : 0;
  if (n > 12) n = 12;
  for (int i = 0; i < 12; i++) {
    uint8_t b = n ? static_cast<uint8_t>(key_string[i % n]) : archive_key_fill;
    key.bytes[i] = transform_key_byte(i, b);
  }
  return key;
}

ArchiveKey archive_retry_key() {
  ArchiveKey key;
  memset(key.bytes, archive_retry_byte, sizeof key.bytes);
  return key;
}

// The key index is the absolute file position mod 12, so a read starting at offset 25 begins with
// key byte 1 and matches the same bytes decoded in a read of the whole file.
void archive_xor(void* buffer, size_t length, uint64_t position, const ArchiveKey& key) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t k = static_cast<size_t>(position % 12);
  for (size_t i = 0; i < length; i++) {
    p[i] ^= key.bytes[k];
    if (++k == 12) k = 0;
  }
}

bool archive_read_at(uint32_t disk_file, void* buffer, size_t length, const ArchiveKey& key) {
  int64_t position = disk_tell(disk_file);
  if (position < 0) return false;
  if (length == 0) return true;
  if (disk_read(buffer, 1, length, disk_file) != length) return false;
  archive_xor(buffer, length, static_cast<uint64_t>(position), key);
  return true;
}

// Stops at the end or the first slash or backslash and returns how many name bytes it consumed, or
// -1 past archive_max_search_bytes. Only ASCII letters are upper-cased; a lead byte and its
// follower are copied and summed unchanged.
int archive_search_key(const char* name, int char_set, ArchiveSearchKey& key) {
  size_t n = 0;
  size_t i = 0;
  uint16_t sum = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(name);
  while (s[i] && s[i] != '\\' && s[i] != '/') {
    uint8_t b = s[i];
    if (archive_lead_byte(b, char_set) && s[i + 1]) {
      if (n + 2 > archive_max_search_bytes) return -1;
      key.upper[n++] = b;
      key.upper[n++] = s[i + 1];
      sum = static_cast<uint16_t>(sum + b + s[i + 1]);
      i += 2;
      continue;
    }
    if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    if (n + 1 > archive_max_search_bytes) return -1;
    key.upper[n++] = b;
    sum = static_cast<uint16_t>(sum + b);
    i++;
  }
  // Pads to the next multiple of 4 with at least one zero: five bytes give 8 and unit_count 2,
  // four give 8 too, and an empty name gives 4.
  size_t padded = (n + 4) / 4 * 4;
  memset(key.upper + n, 0, padded - n);
  key.byte_sum = sum;
  key.unit_count = static_cast<uint16_t>(padded / 4);
  return static_cast<int>(i);
}
