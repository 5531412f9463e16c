// Values of the page renderer's interface.
#pragma once

#include "qxrender_export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QXRenderNS {

// A rectangle on a page in twips (1/1440 inch), y measured upwards from the page bottom, as
// Win32 RECT fields: with P the page height and (l, t, r, b) an area measured from the top
// left, the fields are (l, P - b, r, P - t). Either order of the edges is accepted.
struct QXRENDER_EXPORT TwipRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

struct QXRENDER_EXPORT TwipSize {
    long cx = 0;
    long cy = 0;
};

// Colours of PNG and JPEG page images.
enum ColorType : int {
    ColorFull = 0, // 24-bit colour
    Color256 = 1,  // 256 colours (a fixed palette: 6x6x6 colour cube and 40 greys)
    ColorGray = 2, // 8-bit grey
    ColorMono = 3, // black and white (1 bit, threshold at mid grey)
    ColorOcr = 4,  // 8-bit grey for character recognition
};

// Why the last drawing of a document failed; None when it did not, or when only writing its
// image to the stream failed.
enum class DrawFailure : int {
    None = 0,
    Unreadable,  // the page cannot be read (or the drawing engine cannot be had)
    TooLarge,    // the image asked for is larger than the renderer makes
    OutOfMemory, // memory ran out while drawing
    Drawing,     // the drawing itself failed
    // the part drawn shows a picture that declares more pixels than any page image holds (or
    // one whose decoding would take more memory than a drawing may), which is not drawn; only
    // the page images made for files are refused so, drawings of a page leave it out
    PictureTooLarge,
};

// A picture a page drawing left out: it declares more pixels than any page image holds, or its
// decoding would take more memory than a drawing may. Its place shows what lies under it.
struct QXRENDER_EXPORT LeftOutPicture {
    int object = 0; // its object number and generation
    int generation = 0;
    long long width = 0; // the pixels it declares
    long long height = 0;
    bool tooCostly = false; // within the page image limit, but its decoding needs too much memory
};

// Pixels of a rendered page: cairo's ARGB32 (premultiplied alpha, native byte order), the
// layout of QImage::Format_ARGB32_Premultiplied.
struct QXRENDER_EXPORT RasterImage {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    std::vector<uint8_t> pixels;

    uint32_t pixel(int x, int y) const {
        const uint8_t* p = pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

} // namespace QXRenderNS
