/*
 * Writes a 54-byte header, then the rows from the last to the first through one reused line
 * buffer, so that no second copy of the image is held. The sizes are worked out in 64 bits and
 * checked before the first byte goes out.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "qxrender_pixels/ImageWriters.h"

namespace QXRenderNS {

namespace {

// Low byte first by shifting, as BMP wants it, whatever the machine's own byte order.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

} // namespace

bool writeBmp(const PixelRows& rows, double dpi, std::ostream& out) {
    if (rows.width <= 0 || rows.height <= 0 || rows.kind != PixelRows::Rgb) return false;
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    const uint64_t rowSize = (uint64_t(rows.width) * 3 + 3) / 4 * 4;
    const uint64_t imageSize = rowSize * uint64_t(rows.height);
    if (imageSize + 54 > 0xFFFFFFFFull) return false;
    std::vector<uint8_t> header;
    header.reserve(54);
    header.push_back('B');
    header.push_back('M');
    put32(header, uint32_t(54 + imageSize));
    put32(header, 0);
    put32(header, 54);
    put32(header, 40); // BITMAPINFOHEADER
    put32(header, uint32_t(rows.width));
    put32(header, uint32_t(rows.height)); // bottom-up
    put16(header, 1);
    put16(header, 24);
    put32(header, 0); // BI_RGB
    put32(header, uint32_t(imageSize));
    // Dots per inch to pixels per metre: 96 / 0.0254 rounds to 3780.
    const uint32_t ppm = uint32_t(std::lround(dpi / 0.0254));
    put32(header, ppm);
    put32(header, ppm);
    put32(header, 0);
    put32(header, 0);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // Zeroed once; the pixel loop stops short of the padding bytes, so they stay 0.
    std::vector<uint8_t> line(size_t(rowSize), 0);
    for (int y = rows.height - 1; y >= 0 && out; --y) {
        const uint8_t* src = rows.row(y);
        for (int x = 0; x < rows.width; ++x) {
            line[size_t(x) * 3] = src[x * 3 + 2]; // BGR
            line[size_t(x) * 3 + 1] = src[x * 3 + 1];
            line[size_t(x) * 3 + 2] = src[x * 3];
        }
        out.write(reinterpret_cast<const char*>(line.data()), std::streamsize(line.size()));
    }
    out.flush();
    return bool(out);
}

} // namespace QXRenderNS
