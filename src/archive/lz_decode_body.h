// The LZ decoding loop, included by the two translation units that build it:
// lz_decode.cpp for any x86-64 (or other) machine, and lz_decode_ssse3.cpp,
// compiled with SSSE3, whose near copies take one byte shuffle. Everything
// here has internal linkage, so each unit keeps its own build of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "archive/format.h"

namespace {

inline uint32_t lz_get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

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

#if defined(__SSSE3__)

// For each distance below 16, the byte shuffle that repeats the distance's
// pattern over 16 bytes, and the longest whole number of periods within 16
// bytes; row 16 (any distance from 16 on) is a plain copy.
struct PatternTables {
  alignas(16) uint8_t shuffle[17][16];
  uint8_t step[17];
};
constexpr PatternTables make_pattern_tables() {
  PatternTables t{};
  for (int d = 1; d <= 16; d++) {
    for (int i = 0; i < 16; i++) t.shuffle[d][i] = static_cast<uint8_t>(i % d);
    t.step[d] = static_cast<uint8_t>(16 - 16 % d);
  }
  return t;
}
constexpr PatternTables pattern_tables = make_pattern_tables();

// Copies `length` bytes from `distance` back, the pattern repeating when the
// copy overlaps itself; may write up to lz_slack bytes past the end. The
// first 16 bytes take one shuffle whatever the distance, so the common
// short copy has no branch on it. The 16 bytes read at `out - distance`
// stay inside the destination (the slack); those at or past `out` are not
// used by the shuffle.
inline void copy_match_wild(uint8_t* out, size_t distance, size_t length) {
  const uint8_t* from = out - distance;
  uint8_t* stop = out + length;
  size_t row = distance < 16 ? distance : 16;
  __m128i v = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
      _mm_load_si128(reinterpret_cast<const __m128i*>(pattern_tables.shuffle[row])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  if (length <= 16) return;
  if (distance >= 16) {
    out += 16;
    from += 16;
    do {
      copy16(out, from);
      out += 16;
      from += 16;
    } while (out < stop);
  } else {
    size_t step = pattern_tables.step[row];
    for (out += step; out < stop; out += step) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
}

#else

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

#endif

int64_t lz_decode_body(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size) {
  if (!stream || stream_size < 4) return -1;
  uint32_t decoded = lz_get32(stream);
  if (!dest) return decoded;
  if (stream_size < lz_header_size) return -1;
  uint32_t encoded = lz_get32(stream + 4);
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

}  // namespace
