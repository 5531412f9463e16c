/*
 * Turns premultiplied 32-bit pixels into the row layouts of the image writers. Grey, black and
 * white and palette rows take each pixel through colourAt, which lays it on white, and then reduce
 * that colour by luma or paletteIndex. Full colour without alpha goes through a faster row
 * conversion instead, which must give the same result as colourAt. Rows are packed without
 * padding, so rowBytes follows from the width and kind alone.
 */
#include "qxrender_pixels/PixelRows.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "qximage_loops/SurfaceToRgb.h"

namespace QXRenderNS {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Un-premultiplied colour of a cairo ARGB32 pixel, laid on white unless alpha is kept.
Rgba colourAt(const RasterView& img, int x, int y, bool keepAlpha) {
    const uint32_t p = img.pixel(x, y);
    const uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (keepAlpha) {
        // Nothing can be recovered from a fully transparent pixel, and the division below would be
        // by zero.
        if (a == 0) return {0, 0, 0, 0};
        if (a < 255) {
            // Undoes the premultiplying: 64 at alpha 128 gives 64 * 255 / 128 = 127. The cap holds
            // a component larger than its alpha, which would otherwise wrap round in the cast to a
            // byte.
            r = std::min(255u, r * 255 / a);
            g = std::min(255u, g * 255 / a);
            b = std::min(255u, b * 255 / a);
        }
        return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    }
    // Premultiplied over white: c + (255 - a).
    return {uint8_t(std::min(255u, r + 255 - a)), uint8_t(std::min(255u, g + 255 - a)),
            uint8_t(std::min(255u, b + 255 - a)), 255};
}

// The weights add up to 1000 and the 500 rounds to nearest, so white stays exactly 255.
uint8_t luma(const Rgba& c) { return uint8_t((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000); }

// The bytes start at 0, which toMono relies on: it sets the white bits and never clears one.
PixelRows shape(const RasterView& img, PixelRows::Kind kind, int rowBytes) {
    PixelRows rows;
    rows.kind = kind;
    rows.width = img.width;
    rows.height = img.height;
    rows.rowBytes = rowBytes;
    rows.data.assign(size_t(rowBytes) * size_t(img.height), 0);
    return rows;
}

// The fixed palette: a 6x6x6 colour cube, then 40 greys between its grey steps.
const std::array<uint8_t, 256 * 3>& fixedPalette() {
    // Built on the first call and shared after that; 216 cube entries and 40 greys fill the 256
    // exactly.
    static const std::array<uint8_t, 256 * 3> palette = [] {
        std::array<uint8_t, 256 * 3> p{};
        int i = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b, ++i) {
                    p[size_t(i) * 3] = uint8_t(r * 51);
                    p[size_t(i) * 3 + 1] = uint8_t(g * 51);
                    p[size_t(i) * 3 + 2] = uint8_t(b * 51);
                }
        for (int k = 0; k < 40; ++k, ++i) {
            // Runs from 6 to 248: black and white are left out, as the cube already has them.
            const uint8_t v = uint8_t((k + 1) * 255 / 41);
            p[size_t(i) * 3] = p[size_t(i) * 3 + 1] = p[size_t(i) * 3 + 2] = v;
        }
        return p;
    }();
    return palette;
}

uint8_t paletteIndex(const Rgba& c) {
    // Rounds to the nearest of the six levels, 51 apart: 25 gives 0, 26 gives 1 and 255 gives 5.
    auto step = [](uint8_t v) { return (v + 25) / 51; };
    const int cube = step(c.r) * 36 + step(c.g) * 6 + step(c.b);
    const auto& p = fixedPalette();
    auto distance = [&](int i) {
        const int dr = int(p[size_t(i) * 3]) - c.r, dg = int(p[size_t(i) * 3 + 1]) - c.g, db = int(p[size_t(i) * 3 + 2]) - c.b;
        return dr * dr + dg * dg + db * db;
    };
    int best = cube;
    // A grey entry is tried for nearly neutral colours alone; for stronger ones the cube entry
    // stands without a comparison.
    if (std::abs(int(c.r) - c.g) < 16 && std::abs(int(c.g) - c.b) < 16) {
        // Inverts the grey ramp of fixedPalette: luma 128 gives 21 - 1 = 20, so entry 236 of value
        // 130, nearer than the cube's 153. The clamp keeps luma 0 from landing on entry 215, a
        // cube colour.
        const int grey = 216 + std::clamp((luma(c) * 41 + 127) / 255 - 1, 0, 39);
        // On a tie the cube entry stays, so pure black and white keep their exact entries.
        if (distance(grey) < distance(best)) best = grey;
    }
    return uint8_t(best);
}

} // namespace

PixelRows toRgb(const RasterView& img, bool keepAlpha) {
    const int channels = keepAlpha ? 4 : 3;
    PixelRows rows = shape(img, keepAlpha ? PixelRows::Rgba : PixelRows::Rgb, img.width * channels);
    // Rows laid on white as colourAt lays them, a few pixels a step (the pixel bytes are B, G,
    // R, A); the conversion writes four bytes past a row.
    std::vector<uint8_t> line(keepAlpha ? 0 : size_t(rows.rowBytes) + 4);
    for (int y = 0; y < img.height; ++y) {
        uint8_t* out = rows.data.data() + size_t(y) * size_t(rows.rowBytes);
        if (!keepAlpha) {
            // Goes through the spare line because the four extra bytes would otherwise spill into
            // the next row, or past the buffer on the last one.
            QXImageNS::bgraOnWhiteToRgb(img.row(y), img.width, line.data());
            std::copy_n(line.data(), rows.rowBytes, out);
            continue;
        }
        for (int x = 0; x < img.width; ++x) {
            const Rgba c = colourAt(img, x, y, keepAlpha);
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
            if (keepAlpha) *out++ = c.a;
        }
    }
    return rows;
}

PixelRows toGray(const RasterView& img) {
    PixelRows rows = shape(img, PixelRows::Gray, img.width);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            rows.data[size_t(y) * size_t(rows.rowBytes) + size_t(x)] = luma(colourAt(img, x, y, false));
    return rows;
}

PixelRows toMono(const RasterView& img) {
    // A last partial byte counts whole: 10 pixels take 2 bytes, and the 6 unused bits stay 0.
    PixelRows rows = shape(img, PixelRows::Mono, (img.width + 7) / 8);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (luma(colourAt(img, x, y, false)) >= 128)
                rows.data[size_t(y) * size_t(rows.rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return rows;
}

PixelRows toPalette(const RasterView& img) {
    PixelRows rows = shape(img, PixelRows::Palette, img.width);
    const auto& p = fixedPalette();
    // The palette travels with the rows, so paletteToRgb can undo the indices without knowing the
    // table.
    rows.palette.assign(p.begin(), p.end());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            rows.data[size_t(y) * size_t(rows.rowBytes) + size_t(x)] = paletteIndex(colourAt(img, x, y, false));
    return rows;
}

PixelRows paletteToRgb(const PixelRows& indexed) {
    PixelRows rows;
    rows.kind = PixelRows::Rgb;
    rows.width = indexed.width;
    rows.height = indexed.height;
    rows.rowBytes = indexed.width * 3;
    rows.data.resize(size_t(rows.rowBytes) * size_t(rows.height));
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x) {
            // The palette is not checked for length: it must hold a triple for each index used.
            const size_t i = indexed.row(y)[x];
            std::copy_n(indexed.palette.data() + i * 3, 3, rows.data.data() + size_t(y) * size_t(rows.rowBytes) + size_t(x) * 3);
        }
    return rows;
}

PixelRows forColorType(const RasterView& img, int colorType, bool keepAlpha) {
    switch (colorType) {
    case Color256: return toPalette(img);
    case ColorGray:
    case ColorOcr: return toGray(img);
    case ColorMono: return toMono(img);
    default: return toRgb(img, keepAlpha);
    }
}

} // namespace QXRenderNS
