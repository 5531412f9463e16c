#include "qxrender_pixels/ImageWriters.h"

#include <bit>

#include "qximage/ImageEncoder.h"

namespace QXRenderNS {

QXImageNS::ImageRows imageRows(const PixelRows& rows) {
    QXImageNS::ImageRows out;
    switch (rows.kind) {
    case PixelRows::Rgba: out.colorType = QXImageNS::ImageRows::RgbAlpha; break;
    case PixelRows::Gray: out.colorType = QXImageNS::ImageRows::Gray; break;
    case PixelRows::Mono:
        out.colorType = QXImageNS::ImageRows::Gray;
        out.bitDepth = 1;
        break;
    case PixelRows::Palette:
        out.colorType = QXImageNS::ImageRows::Palette;
        out.palette = rows.palette;
        break;
    default: out.colorType = QXImageNS::ImageRows::Rgb; break;
    }
    out.width = rows.width;
    out.height = rows.height;
    out.data = rows.data.data();
    out.rowBytes = size_t(rows.rowBytes);
    return out;
}

namespace {

QXImageNS::PngSettings pngSettings(double dpi) {
    QXImageNS::PngSettings settings;
    settings.dpi = dpi;
    // Exports write hundreds of these: level 1 takes about a third less time than level 3
    // (itself a quarter less than zlib's default) for files about 5 % larger, and one filter
    // for every row instead of the best of all for each takes less than half the time for
    // files about 5 % larger.
    settings.compressionLevel = 1;
    settings.filter = QXImageNS::PngSettings::Filter::Up;
    return settings;
}

} // namespace

bool writePng(const PixelRows& rows, double dpi, std::ostream& out) {
    return QXImageNS::WritePng(imageRows(rows), pngSettings(dpi), out);
}

bool writeSurfacePng(const RasterView& image, double dpi, std::ostream& out) {
    QXImageNS::ImageRows rows;
    rows.colorType = QXImageNS::ImageRows::BgraOnWhite;
    rows.width = image.width;
    rows.height = image.height;
    rows.data = image.data;
    rows.rowBytes = size_t(image.stride);
    return QXImageNS::WritePng(rows, pngSettings(dpi), out);
}

bool encodePng(const RasterView& image, int colorType, bool alpha, double dpi, std::ostream& out) {
    // Colour pixels laid on white go to the file from where they are, without a converted copy
    // (the bytes are blue, green, red and alpha on a little-endian machine only).
    if (colorType == ColorFull && !alpha && std::endian::native == std::endian::little)
        return writeSurfacePng(image, dpi, out);
    return writePng(forColorType(image, colorType, alpha), dpi, out);
}

} // namespace QXRenderNS
