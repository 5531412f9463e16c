/*
 * Composes one affine matrix from recognition-frame pixels to PDF user space and applies it to
 * matrices, points and rectangles. Once make has filled frameToUser, the other methods only read
 * it. The page's rotation and crop box are used up in make and not kept.
 */
#include "PagePlacement.h"

#include <algorithm>

namespace QXOCRIRISNS {

using QXOCRNS::OcrAffine;

PagePlacement PagePlacement::make(const QXOCRNS::OcrPage& page, const QXPDFNS::QXPDFRect& cropBox, int rotation,
                                  int dpi) {
    PagePlacement p;
    p.scale = 72.0 / (dpi > 0 ? dpi : 300);
    QXPDFNS::QXPDFRect box = cropBox;
    box.normalize();
    const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    // Shown page (points, origin top left, y down) to user space.
    OcrAffine shown;
    // The remainder of a negative angle is negative in C++, so 360 is added first: -90 becomes
    // 270. An angle outside the three cases is placed as upright, where shown (0, 0) lands on (x0,
    // y1).
    switch (((rotation % 360) + 360) % 360) {
    case 90: shown = OcrAffine{0, 1, 1, 0, x0, y0}; break;
    case 180: shown = OcrAffine{-1, 0, 0, 1, x1, y0}; break;
    case 270: shown = OcrAffine{0, -1, -1, 0, x1, y1}; break;
    default: shown = OcrAffine{1, 0, 0, -1, x0, y1}; break;
    }
    const OcrAffine pixels{p.scale, 0, 0, p.scale, 0, 0};
    // Applied from right to left: frame to source image, pixels to points, then shown page to user
    // space.
    p.frameToUser = shown.after(pixels).after(page.toSource);
    return p;
}

QXCommonNS::QXTransMatrix PagePlacement::toUser(const OcrAffine& inFrame) const {
    const OcrAffine m = frameToUser.after(inFrame);
    return QXCommonNS::QXTransMatrix(static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                                     static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f));
}

// All four corners are mapped, since after a turn or slant two opposite corners need not bound the
// rectangle.
QXPDFNS::QXPDFRect PagePlacement::rect(const QXOCRNS::OcrRect& r) const {
    double xs[4], ys[4];
    point(r.left, r.top, xs[0], ys[0]);
    point(r.right, r.top, xs[1], ys[1]);
    point(r.left, r.bottom, xs[2], ys[2]);
    point(r.right, r.bottom, xs[3], ys[3]);
    return QXPDFNS::QXPDFRect(static_cast<float>(*std::min_element(xs, xs + 4)),
                              static_cast<float>(*std::min_element(ys, ys + 4)),
                              static_cast<float>(*std::max_element(xs, xs + 4)),
                              static_cast<float>(*std::max_element(ys, ys + 4)));
}

} // namespace QXOCRIRISNS
