// What Poppler's cairo output (Debian 12's Poppler 22.12) loses memory on, found in a page's
// resources, and a rewrite of a one-page copy that draws the same without it:
// - A soft mask set at the top level of a tiling pattern's cell outlives the cell and is lost,
//   with its surface as large as the drawing, every time the page is drawn. The cell's content
//   is wrapped in q ... Q, which draws the same and ends the mask with the cell.
// - A picture wider or taller than cairo's largest surface is never drawn, and the failed
//   pattern made for it is lost every time. It becomes a 1 x 1 stencil that paints nothing,
//   which is what Poppler draws there.
// Only the annotations a copy of the page looks at are looked at (the first
// QXToolkitNS::PtlPages::kMaxAnnotationsRead): a page with more is drawn from a copy, which draws
// none of the others, so no annotation is drawn unlooked at, and the page shows the same however
// it is drawn (hidden content left out, a part of it, or whole). Debian 12's Poppler refuses such
// a page anyway: told here, it is not asked of Poppler in vain, nor drawn whole by a Poppler that
// takes it.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace QXRenderNS {

struct CairoLeaks {
    bool maskedPatterns = false;    // tiling patterns whose resources set a soft mask
    bool hugePictures = false;      // pictures (or their masks) beyond cairo's surface sizes
    bool unreadAnnotations = false; // annotations past those looked at
    bool any() const { return maskedPatterns || hugePictures || unreadAnnotations; }
};

// The leaks drawing the page would meet: in its resources, its forms, patterns, soft masks,
// Type 3 fonts and annotation appearances. Annotations past those looked at are told even when
// the page is too large to look through.
CairoLeaks cairoLeaksOf(QPDFObjectHandle page);

// Rewrites page 1 of pdf so that drawing it meets none of them; false when it cannot.
bool drawWithoutCairoLeaks(QPDF& pdf);

} // namespace QXRenderNS
