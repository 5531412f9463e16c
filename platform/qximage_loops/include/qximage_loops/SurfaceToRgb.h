// Drawing-surface pixels (blue, green, red and alpha, the colours premultiplied by alpha) as
// the RGB rows a PNG stores, laid on white.
#pragma once

#include <cstdint>

namespace QXImageNS {

// One row of width pixels; out has room for width * 3 bytes and four more.
void bgraOnWhiteToRgb(const uint8_t* in, int width, uint8_t* out);

} // namespace QXImageNS
