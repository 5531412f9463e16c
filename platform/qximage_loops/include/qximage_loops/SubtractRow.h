// The Up filter's arithmetic: a row's bytes less those of the row above.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QXImageNS {

// out = in less above, byte by byte (modulo 256); out may be neither in nor above.
void subtractRow(const uint8_t* in, const uint8_t* above, size_t size, uint8_t* out);

} // namespace QXImageNS
