/*
 * Brings the rows to a kind the encoder takes, then hands them over with the quality and
 * resolution. Pixels with alpha are refused, since nothing here lays them on a background.
 */
#include <algorithm>

#include "qxrender_pixels/ImageWriters.h"

#include "qximage/ImageEncoder.h"

namespace QXRenderNS {

namespace {

PixelRows widened(const PixelRows& rows) {
    if (rows.kind == PixelRows::Palette) return paletteToRgb(rows);
    if (rows.kind != PixelRows::Mono) return rows;
    PixelRows gray;
    gray.kind = PixelRows::Gray;
    gray.width = rows.width;
    gray.height = rows.height;
    gray.rowBytes = rows.width;
    gray.data.resize(size_t(rows.width) * size_t(rows.height));
    // The highest bit is the leftmost pixel: x = 10 reads byte 1 with mask 0x20.
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            gray.data[size_t(y) * size_t(rows.width) + size_t(x)] = (rows.row(y)[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    return gray;
}

} // namespace

bool writeJpeg(const PixelRows& source, int quality, double dpi, std::ostream& out) {
    if (source.width <= 0 || source.height <= 0 || source.kind == PixelRows::Rgba) return false;
    // Must stay alive through the call below: imageRows points into these rows rather than copying
    // them.
    const PixelRows rows = widened(source);
    QXImageNS::JpegSettings settings;
    settings.quality = quality;
    settings.dpi = std::max(dpi, 1.0); // the resolution is always recorded, at least 1 dpi
    return QXImageNS::WriteJpeg(imageRows(rows), settings, out);
}

} // namespace QXRenderNS
