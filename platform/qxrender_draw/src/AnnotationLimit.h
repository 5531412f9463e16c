// Poppler refuses a page with more annotations than it takes (32768 in Debian 12's Poppler) and
// reads every one it takes along with the page: a copy of such a page keeps the first ones.
#pragma once

namespace QXPDFNS {
class QXPDF;
} // namespace QXPDFNS

namespace QXRenderNS {

// The annotations a page is drawn with at most.
inline constexpr int kMaxDrawnAnnotations = 10000;

// Drops the annotations of page 1 beyond the first kMaxDrawnAnnotations; false when the page
// cannot be read.
bool keepDrawnAnnotations(QXPDFNS::QXPDF& pdf);

} // namespace QXRenderNS
