// Adler-32 as zlib's adler32 computes it, 32 bytes a step where the processor has AVX2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QXImageNS {

// adler continued over size bytes from data (start with 1, as zlib's adler32(0, nullptr, 0)).
uint32_t adler32Of(uint32_t adler, const uint8_t* data, size_t size);

// The same with 32-byte vectors; false (and adler untouched) where the processor lacks AVX2.
bool adler32Vectored(uint32_t& adler, const uint8_t* data, size_t size);

} // namespace QXImageNS
