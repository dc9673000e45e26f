/*
 * Picks at run time which build of the LZ decoder serves lz_decode: the SSSE3 build when the
 * processor supports it, otherwise the portable one; both compile the same loop from
 * lz_decode_body.h.
 */
#include "archive/lz_decode.h"

#include "archive/format.h"
#include "archive/lz_decode_body.h"

int64_t lz_decode_portable(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size) {
  return lz_decode_body(stream, stream_size, dest, dest_size);
}

bool lz_ssse3_available() {
#if defined(__x86_64__) || defined(__i386__)
  // Asked once on the first call; later calls reuse the answer.
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
#else
  return false;
#endif
}

int64_t lz_decode(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size) {
  if (lz_ssse3_available()) return lz_decode_ssse3(stream, stream_size, dest, dest_size);
  return lz_decode_portable(stream, stream_size, dest, dest_size);
}
