// Drawing-surface pixels (blue, green, red and a byte left out, or alpha) as the RGB rows a PNG
// stores.
#pragma once

#include <cstdint>

namespace QXImageNS {

// One row of width pixels; out has room for width * 3 bytes and four more.
void bgrxToRgb(const uint8_t* in, int width, uint8_t* out);
// The same of pixels whose colours are premultiplied by their alpha, laid on white.
void bgraOnWhiteToRgb(const uint8_t* in, int width, uint8_t* out);

} // namespace QXImageNS
