// A rendered page's pixels in the layout an image file wants: colour, colour with alpha, grey,
// black and white (1 bit, most significant first, 1 = white) or palette indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qxrender/RenderTypes.h"

namespace QXRenderNS {

// Pixels laid out as RasterImage's, held elsewhere: a whole image or a part of one.
struct RasterView {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    RasterView() = default;
    RasterView(const RasterImage& image) // NOLINT: any image is a view of itself
        : data(image.pixels.data()), width(image.width), height(image.height), stride(image.stride) {}
    RasterView(const uint8_t* d, int w, int h, int s) : data(d), width(w), height(h), stride(s) {}

    const uint8_t* row(int y) const { return data + size_t(y) * size_t(stride); }
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = row(y) + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

struct PixelRows {
    enum Kind {
        Rgb,
        Rgba,
        Gray,
        Mono,
        Palette
    };
    Kind kind = Rgb;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> palette; // RGB triples (Palette only)

    const uint8_t* row(int y) const { return data.data() + size_t(y) * size_t(rowBytes); }
};

// Converts cairo ARGB32 pixels. Transparent pixels are laid on white except for Rgba.
PixelRows toRgb(const RasterView& image, bool keepAlpha);
PixelRows toGray(const RasterView& image);
PixelRows toMono(const RasterView& image);
PixelRows toPalette(const RasterView& image);
// Palette indices back to RGB (for JPEG, which has no palette).
PixelRows paletteToRgb(const PixelRows& indexed);

// The rows a colour type asks for (ColorType values; others as full colour).
PixelRows forColorType(const RasterView& image, int colorType, bool keepAlpha);

} // namespace QXRenderNS
