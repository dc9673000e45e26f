// libFuzzer target: LZ decoding of arbitrary streams.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t declared = lz_decode(data, size, nullptr, 0);
  if (declared < 0) return 0;
  // Decode into a buffer of the declared size (capped) and into a short one.
  size_t capacity = static_cast<size_t>(declared) < (1u << 20) ? static_cast<size_t>(declared) : (1u << 20);
  std::vector<uint8_t> out(capacity);
  lz_decode(data, size, out.data(), out.size());
  if (capacity > 0) lz_decode(data, size, out.data(), capacity / 2);
  return 0;
}
