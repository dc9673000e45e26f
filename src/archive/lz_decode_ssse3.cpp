// Built with SSSE3 on x86 (see CMakeLists.txt); called only where the
// processor has it. Elsewhere this is the portable decoder again.
#include "archive/lz_decode.h"

#include "archive/format.h"
#include "archive/lz_decode_body.h"

int64_t lz_decode_ssse3(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size) {
  return lz_decode_body(stream, stream_size, dest, dest_size);
}
