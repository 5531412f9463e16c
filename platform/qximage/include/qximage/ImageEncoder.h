// PNG and JPEG files from rows of pixels. Each writer makes a complete file and answers whether
// every step and the output succeeded; nothing is thrown.
#pragma once

#include "qximage_export.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace QXImageNS {

// Rows of pixels as a PNG file stores them: samples big-endian, rows packed to whole bytes;
// or (BgraOnWhite, 8 bits only) blue, green, red and alpha, the colours premultiplied by
// alpha, as a drawing surface holds them, stored as Rgb laid on white (each colour plus 255
// less alpha, at most 255).
struct QXIMAGE_EXPORT ImageRows {
    enum ColorType {
        Gray,
        Rgb,
        RgbAlpha,
        Palette,
        BgraOnWhite
    };
    ColorType colorType = Rgb;
    int width = 0;
    int height = 0;
    int bitDepth = 8;              // 1, 2, 4 or 8 for Gray and Palette; 8 or 16 for Rgb and RgbAlpha
    const uint8_t* data = nullptr; // height rows of rowBytes each
    size_t rowBytes = 0;
    std::vector<uint8_t> palette; // RGB triples (Palette), at most 256

    const uint8_t* row(int y) const { return data + size_t(y) * rowBytes; }
};

struct QXIMAGE_EXPORT PngSettings {
    // How rows are filtered before deflating. Adaptive tries every filter on every row and
    // keeps the best: the smallest files, at about twice the time of one fixed filter. Up (each
    // byte less the one above) costs little and loses a few per cent on drawn pictures; it
    // applies to rows of 8 and 16 bits that are not Palette (packed and Palette rows are better
    // left unfiltered, and are). None stores the rows as they are (fastest, largest).
    enum class Filter {
        Adaptive,
        Up,
        None
    };
    int compressionLevel = -1; // zlib level 0 to 9; below 0, libpng's default
    Filter filter = Filter::Adaptive;
    double dpi = 0; // above 0, recorded as the file's resolution
    // Threads that deflate a large picture with a fixed filter (Up or None), each its own
    // bands of some hundred KB of rows joined into one stream: 0 takes the machine's cores, at
    // most 4, shared by the pictures written at once. The file is the same whatever the
    // number, unless 1: libpng deflates the rows as one band (the same rows, a file within
    // about 1 % of the size). Small pictures are always written that way.
    int threads = 0;
};

QXIMAGE_EXPORT bool WritePng(const ImageRows& rows, const PngSettings& settings, std::ostream& out);
// Replaces out with the file.
QXIMAGE_EXPORT bool WritePng(const ImageRows& rows, const PngSettings& settings, std::string& out);

// A PNG file around rows that are already filtered and deflated as PNG stores them (one zlib
// stream); rows gives the size and layout, its data is not used. Replaces out with the file.
QXIMAGE_EXPORT bool WrapPngData(const ImageRows& rows, std::string_view zlibData, std::string& out);

struct QXIMAGE_EXPORT JpegSettings {
    int quality = 75; // 1 to 100
    double dpi = 0;   // above 0, recorded as the file's resolution
};

// Gray or Rgb rows of 8 bits.
QXIMAGE_EXPORT bool WriteJpeg(const ImageRows& rows, const JpegSettings& settings, std::ostream& out);

} // namespace QXImageNS
