#include "archive/format.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files.h"

namespace {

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

bool archive_lead_byte(uint8_t b, int char_set) {
  if (char_set == 0 || char_set == 1) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x80;
}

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
  size_t padded = (n + 4) / 4 * 4;
  memset(key.upper + n, 0, padded - n);
  key.byte_sum = sum;
  key.unit_count = static_cast<uint16_t>(padded / 4);
  return static_cast<int>(i);
}

namespace {

// Bytes the fast paths may write past the end of a literal run or a copy
// (they are overwritten by the codes that follow): a fast path runs only
// when the destination has this much room left beyond what it must write.
constexpr size_t lz_slack = 16;

inline void copy16(uint8_t* out, const uint8_t* from) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
  uint64_t a, b;
  memcpy(&a, from, 8);
  memcpy(&b, from + 8, 8);
  memcpy(out, &a, 8);
  memcpy(out + 8, &b, 8);
#endif
}

// Offset of the first escape byte among the 16 bytes at `in`, or 16.
inline unsigned escape_in_16(const uint8_t* in, uint8_t escape) {
#if defined(__SSE2__)
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  unsigned m = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(escape)))));
  return m ? static_cast<unsigned>(__builtin_ctz(m)) : 16u;
#else
  for (unsigned k = 0; k < 16; k++)
    if (in[k] == escape) return k;
  return 16;
#endif
}

inline void copy8(uint8_t* out, const uint8_t* from) {
  uint64_t v;
  memcpy(&v, from, 8);
  memcpy(out, &v, 8);
}

// Copies `length` bytes from `distance` back, the pattern repeating when the
// copy overlaps itself; may write up to lz_slack bytes past the end.
inline void copy_match_wild(uint8_t* out, size_t distance, size_t length) {
  const uint8_t* from = out - distance;
  uint8_t* stop = out + length;
  if (distance >= 8) {
    // Most copies are short: 16 bytes without a loop.
    copy8(out, from);
    copy8(out + 8, from + 8);
    if (length <= 16) return;
    out += 16;
    from += 16;
    do {
      copy8(out, from);
      out += 8;
      from += 8;
    } while (out < stop);
  } else if (distance == 1) {
    uint64_t v = from[0] * 0x0101010101010101ull;
    memcpy(out, &v, 8);
    memcpy(out + 8, &v, 8);
    for (out += 16; out < stop; out += 16) {
      memcpy(out, &v, 8);
      memcpy(out + 8, &v, 8);
    }
  } else {
    // The first 8 bytes one by one; then the pattern repeats at a whole
    // number of periods of at least 8 bytes back.
    for (int k = 0; k < 8; k++) out[k] = from[k];
    out += 8;
    from = out - (distance == 3 ? 9 : distance == 5 ? 10 : distance == 6 ? 12 : distance == 7 ? 14 : 8);
    while (out < stop) {
      copy8(out, from);
      out += 8;
      from += 8;
    }
  }
}

}  // namespace

int64_t lz_decode(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size) {
  if (!stream || stream_size < 4) return -1;
  uint32_t decoded = get32(stream);
  if (!dest) return decoded;
  if (stream_size < lz_header_size) return -1;
  uint32_t encoded = get32(stream + 4);
  if (encoded < lz_header_size || encoded > stream_size || decoded > dest_size) return -1;
  const uint8_t escape = stream[8];
  const uint8_t* in = stream + lz_header_size;
  const uint8_t* end = stream + encoded;
  uint8_t* out = dest;
  uint8_t* out_end = dest + decoded;
  // Fast loop: whole codes while the stream has 32 bytes left to look at
  // and the destination room for a run of literals or the longest copy of a
  // 4-byte code without its slack; the checked loop below finishes.
  while (end - in >= 32) {
    unsigned k = escape_in_16(in, escape);
    if (static_cast<size_t>(out_end - out) < 16) break;
    copy16(out, in);
    in += k;
    out += k;
    if (k == 16) continue;
    // in[0] is the escape byte.
    uint8_t c = in[1];
    if (c == escape) {
      *out++ = c;
      in += 2;
      continue;
    }
    unsigned d = c > escape ? c - 1u : c;
    if ((d & 3) == 3) return -1;
    size_t length = d >> 3;
    const uint8_t* p = in + 2;
    if (d & 4) length |= static_cast<size_t>(*p++) << 5;
    length += 4;
    uint32_t field;
    memcpy(&field, p, 4);
    unsigned field_bytes = (d & 3) + 1;
    size_t distance = (field & (0xFFFFFFu >> (8 * (3 - field_bytes)))) + 1;
    if (distance > static_cast<size_t>(out - dest)) return -1;
    size_t room = static_cast<size_t>(out_end - out);
    if (length > room) return -1;
    if (room - length < lz_slack) break;  // the checked loop takes this code again
    in = p + field_bytes;
    copy_match_wild(out, distance, length);
    out += length;
  }
  while (in < end) {
    if (in == end) break;
    uint8_t c = *in++;
    if (c != escape) {
      if (out == out_end) return -1;
      *out++ = c;
      continue;
    }
    if (in == end) return -1;
    c = *in++;
    if (c == escape) {
      if (out == out_end) return -1;
      *out++ = c;
      continue;
    }
    unsigned d = c > escape ? c - 1u : c;
    size_t length = d >> 3;
    if (d & 4) {
      if (in == end) return -1;
      length |= static_cast<size_t>(*in++) << 5;
    }
    length += 4;
    unsigned field_bytes = (d & 3) + 1;
    if (field_bytes == 4 || static_cast<size_t>(end - in) < field_bytes) return -1;
    size_t distance = in[0];
    if (field_bytes > 1) distance |= static_cast<size_t>(in[1]) << 8;
    if (field_bytes > 2) distance |= static_cast<size_t>(in[2]) << 16;
    in += field_bytes;
    distance += 1;
    if (distance > static_cast<size_t>(out - dest)) return -1;
    size_t room = static_cast<size_t>(out_end - out);
    if (length > room) return -1;
    if (room - length >= lz_slack) {
      copy_match_wild(out, distance, length);
      out += length;
      continue;
    }
    const uint8_t* from = out - distance;
    if (distance >= length) {
      memcpy(out, from, length);
      out += length;
    } else {
      // The copy overlaps its own output: repeat the pattern, doubling it.
      size_t left = length;
      while (left > 0) {
        size_t n = distance < left ? distance : left;
        memcpy(out, from, n);
        out += n;
        left -= n;
        distance += n;
      }
    }
  }
  if (out != out_end) return -1;
  return decoded;
}
