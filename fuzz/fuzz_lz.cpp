// libFuzzer target: LZ decoding of arbitrary streams, every build of the
// decoder this processor runs giving the same answer and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/format.h"
#include "archive/lz_decode.h"
#include "fuzz_target.h"

namespace {

// Decodes with the portable build and, where it runs, the SSSE3 build into
// buffers of `capacity` bytes; any difference is a fault.
void decode_both(const uint8_t* data, size_t size, size_t capacity) {
  if (capacity == 0) return;  // no buffer: both only read the declared size
  std::vector<uint8_t> a(capacity), b(capacity);
  int64_t ra = lz_decode_portable(data, size, a.data(), capacity);
  if (!lz_ssse3_available()) return;
  int64_t rb = lz_decode_ssse3(data, size, b.data(), capacity);
  if (ra != rb) abort();
  if (ra > 0 && memcmp(a.data(), b.data(), static_cast<size_t>(ra)) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t declared = lz_decode(data, size, nullptr, 0);
  if (declared < 0) return 0;
  // Decode into a buffer of the declared size (capped) and into a short one.
  size_t capacity = static_cast<size_t>(declared) < (1u << 20) ? static_cast<size_t>(declared) : (1u << 20);
  decode_both(data, size, capacity);
  if (capacity > 0) decode_both(data, size, capacity / 2);
  return 0;
}
