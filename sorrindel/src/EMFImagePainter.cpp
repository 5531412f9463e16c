/*
 * Turns an image record into one stretched bitmap in two steps. prepare() works out the placement,
 * decodes the pixels and keeps both in m_place and m_dib; draw() writes them to the canvas and
 * then drops them. A caller can therefore hold back its clipping records until prepare() has
 * succeeded. An image whose edges follow the page axes becomes a plain rectangle, a turned or
 * sheared one is drawn under a world transform.
 */
#include "EMFImagePainter.h"

#include <algorithm>

#include "qximage/ImageDecoder.h"

using namespace QXEMFNS;

namespace Sorrindel {

namespace {

// Bitmap records carry no transparency that players honour: put translucent pixels on white.
void flattenOnWhite(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Adding 127 rounds the division by 255 to the nearest value: black at alpha 128 gives (0
        // + 255 * 127 + 127) / 255 = 127.
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 255 * (255 - a) + 127) / 255);
        rgba[i + 3] = 255;
    }
}

// Moves whole RGBA pixels as 32-bit units, which keeps their channel order; the buffer must hold
// width * height * 4 bytes.
void mirror(QXImageNS::DecodedImage& img, bool acrossX, bool downY) {
    const size_t w = size_t(img.width), h = size_t(img.height);
    uint32_t* px = reinterpret_cast<uint32_t*>(img.rgba.data());
    if (acrossX)
        for (size_t y = 0; y < h; ++y) std::reverse(px + y * w, px + (y + 1) * w);
    if (downY)
        for (size_t y = 0; y < h / 2; ++y) std::swap_ranges(px + y * w, px + (y + 1) * w, px + (h - 1 - y) * w);
}

} // namespace

bool EMFImagePainter::prepare(const CQXPW_Image& image, int rotation, std::string& error) {
    // Cleared before the checks, so that a failure after an earlier success leaves draw() nothing
    // to draw.
    m_ready = false;
    const std::optional<EMFImagePlacement> place = placeImage(image, rotation);
    if (!place) {
        error = "image is narrower or lower than 1 pt, or its matrix is degenerate";
        return false;
    }
    if (!image.data || image.dataSize <= 0) {
        error = "image has no data";
        return false;
    }
    std::optional<QXImageNS::DecodedImage> decoded = QXImageNS::ImageDecoder::decode(image.data, size_t(image.dataSize), error);
    if (!decoded) return false;
    if (decoded->hasAlpha) flattenOnWhite(decoded->rgba);

    m_place = *place;
    // Along the page axes the bitmap is drawn without a transform; mirroring goes into the
    // pixels so that the target rectangle keeps positive extents.
    if (m_place.isAxisAligned()) mirror(*decoded, m_place.acrossX < 0, m_place.downY < 0);
    m_dib = QXEmfDib::fromRGBA(decoded->width, decoded->height, decoded->rgba.data(), false);
    m_ready = true;
    return true;
}

void EMFImagePainter::draw() {
    if (!m_ready) return;
    QXEmfWriter& w = m_canvas.writer();
    const EMFImagePlacement& p = m_place;
    if (p.isAxisAligned()) {
        // Both edges are converted before subtracting: at 40/3 units per point, 50 to 250 pt
        // becomes 666 to 3333, an extent of 2667.
        const int32_t x0 = m_canvas.toDevice(std::min(p.originX, p.originX + p.acrossX));
        const int32_t x1 = m_canvas.toDevice(std::max(p.originX, p.originX + p.acrossX));
        const int32_t y0 = m_canvas.toDevice(std::min(p.originY, p.originY + p.downY));
        const int32_t y1 = m_canvas.toDevice(std::max(p.originY, p.originY + p.downY));
        w.stretchDIBits(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0), m_dib);
    } else {
        // Map the bitmap's own pixel rectangle onto the page by the image's matrix.
        const double s = m_canvas.scale();
        QXEmfXForm xf;
        // Divided by the bitmap's size because the rectangle drawn below is measured in bitmap
        // pixels: 200 pt over 2 pixels at 40/3 is 1333.3 units per pixel.
        xf.m11 = float(p.acrossX * s / m_dib.width);
        xf.m12 = float(p.acrossY * s / m_dib.width);
        xf.m21 = float(p.downX * s / m_dib.height);
        xf.m22 = float(p.downY * s / m_dib.height);
        xf.dx = float(p.originX * s);
        xf.dy = float(p.originY * s);
        w.saveDC();
        w.modifyWorldTransform(xf, MWT_LEFTMULTIPLY);
        w.stretchDIBits(0, 0, m_dib.width, m_dib.height, m_dib);
        w.restoreDC(-1);
    }
    m_ready = false;
    m_dib = QXEmfDib{};
}

} // namespace Sorrindel
