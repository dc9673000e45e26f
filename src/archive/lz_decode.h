// The two builds of the LZ decoder behind lz_decode (format.h), each open to
// the tests: the portable one, and the one for processors with SSSE3.
#pragma once

#include <cstddef>
#include <cstdint>

int64_t lz_decode_portable(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size);
int64_t lz_decode_ssse3(const uint8_t* stream, size_t stream_size, uint8_t* dest, size_t dest_size);
// Whether this processor runs lz_decode_ssse3.
bool lz_ssse3_available();
