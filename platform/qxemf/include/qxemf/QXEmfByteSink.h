// Little-endian output buffer: the metafile writer builds its records in one.
#pragma once

#include "qxemf_export.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "qxemf/QXEmfTypes.h"

namespace QXEMFNS {

// Appends values to one growing vector, splitting integers by shifts so the output is the same on
// any host byte order. Nothing here pads, so callers must keep records a multiple of 4 bytes.
class QXEMF_EXPORT QXEmfByteSink {
public:
    std::vector<uint8_t> bytes;

    void u32(uint32_t v) {
        // Lowest byte first: 0x464D4520 goes out as 20 45 4D 46.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u8(uint8_t v) { bytes.push_back(v); }
    void f32(float v) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof v);
        // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000,
        // not 1.
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void rect(const QXEmfRect& r) {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // `more` must not be this sink's own `bytes`, since insert forbids iterators into the vector
    // it grows.
    void append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

} // namespace QXEMFNS
