#include "ImageWriters.h"

#include "qximage/ImageEncoder.h"

namespace QXRenderNS {

QXImageNS::ImageRows imageRows(const PixelRows& rows)
{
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

bool writePng(const PixelRows& rows, double dpi, std::ostream& out)
{
    QXImageNS::PngSettings settings;
    settings.dpi = dpi;
    // Exports write hundreds of these: level 3 costs a quarter less time than zlib's default
    // for files about a tenth larger.
    settings.compressionLevel = 3;
    return QXImageNS::WritePng(imageRows(rows), settings, out);
}

} // namespace QXRenderNS
