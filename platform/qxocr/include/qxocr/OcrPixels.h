// An 8-bit grey page image in plain memory (0 black, 255 white, rows packed), as callers make
// it for the engine: holding one needs neither Tesseract nor Leptonica, so a program can load
// the engine only when it recognises a page. Everything here is inline for that reason.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QXOCRNS {

// Images larger than this are refused (a 300 dpi page of 2 x 2 metres).
inline constexpr long long kOcrMaxPixels = 600LL * 1000 * 1000;

inline bool ocrSizeUsable(int width, int height) {
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kOcrMaxPixels;
}

// The grey value of a pixel in cairo's ARGB32 layout (premultiplied): what is not covered shows
// the white page behind it.
inline uint8_t ocrGreyOfArgb32(uint32_t v) {
    const unsigned a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    const unsigned grey = ((r * 77 + g * 150 + b * 29) >> 8) + (255 - a);
    return static_cast<uint8_t>(std::min(grey, 255u));
}

struct OcrPixels {
    std::vector<uint8_t> grey; // width * height bytes
    int width = 0;
    int height = 0;
    int dpi = 0;

    bool empty() const { return grey.empty(); }
    // The grey value at (x, y); 255 outside.
    uint8_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 255;
        return grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    // From 32-bit pixels in cairo's ARGB32 layout (native byte order) or from 8-bit grey rows.
    // Empty when the size is 0 or too large.
    static OcrPixels fromArgb32(const uint8_t* pixels, int width, int height, int stride, int dpi) {
        OcrPixels out;
        if (!pixels || !ocrSizeUsable(width, height) || stride < width * 4) return out;
        out.resize(width, height, dpi);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
            uint8_t* line = out.grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) line[x] = ocrGreyOfArgb32(row[x]);
        }
        return out;
    }
    static OcrPixels fromGray8(const uint8_t* pixels, int width, int height, int stride, int dpi) {
        OcrPixels out;
        if (!pixels || !ocrSizeUsable(width, height) || stride < width) return out;
        out.resize(width, height, dpi);
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + static_cast<size_t>(y) * stride, width,
                        out.grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
        return out;
    }

private:
    void resize(int w, int h, int resolution) {
        width = w;
        height = h;
        dpi = resolution;
        grey.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    }
};

} // namespace QXOCRNS
