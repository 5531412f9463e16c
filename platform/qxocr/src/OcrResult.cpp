/*
 * Composes and inverts affine transforms and tells whether a page holds more than plain text
 * zones.
 */
#include "qxocr/OcrResult.h"

namespace QXOCRNS {

OcrAffine OcrAffine::after(const OcrAffine& first) const {
    // this(first(p))
    OcrAffine r;
    r.a = a * first.a + c * first.b;
    r.b = b * first.a + d * first.b;
    r.c = a * first.c + c * first.d;
    r.d = b * first.c + d * first.d;
    r.e = a * first.e + c * first.f + e;
    r.f = b * first.e + d * first.f + f;
    return r;
}

OcrAffine OcrAffine::inverted() const {
    const double det = a * d - b * c;
    // A transform that flattens the plane has no inverse; a default one is returned.
    if (det == 0) return OcrAffine();
    OcrAffine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Undoes the shift after the inverse scaling: a = d = 2 with e = 10 gives -5, so 3 maps to 16
    // and back to 3.
    r.e = -(r.a * e + r.c * f);
    r.f = -(r.b * e + r.d * f);
    return r;
}

bool OcrPage::hasFormatting() const {
    if (!ruledLines.empty()) return true;
    for (const auto& z : zones)
        if (z.type != OcrZoneText) return true;
    return false;
}

} // namespace QXOCRNS
