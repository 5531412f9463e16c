// A rendered page's pixels in the layout an image file wants: colour, colour with alpha, grey,
// black and white (1 bit, most significant first, 1 = white) or palette indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qxrender/RenderTypes.h"

namespace QXRenderNS {

struct PixelRows {
    enum Kind { Rgb, Rgba, Gray, Mono, Palette };
    Kind kind = Rgb;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> palette; // RGB triples (Palette only)

    const uint8_t* row(int y) const { return data.data() + size_t(y) * size_t(rowBytes); }
};

// Converts cairo ARGB32 pixels. Transparent pixels are laid on white except for Rgba.
PixelRows toRgb(const RasterImage& image, bool keepAlpha);
PixelRows toGray(const RasterImage& image);
PixelRows toMono(const RasterImage& image);
PixelRows toPalette(const RasterImage& image);
// Palette indices back to RGB (for JPEG, which has no palette).
PixelRows paletteToRgb(const PixelRows& indexed);

// The rows a colour type asks for (ColorType values; others as full colour).
PixelRows forColorType(const RasterImage& image, int colorType, bool keepAlpha);

} // namespace QXRenderNS
