/*
 * Shortens the first page's /Annots array to its leading entries, in the open document itself; a
 * missing, non-array or short enough /Annots is left as it is and counts as success.
 */
#include "AnnotationLimit.h"

#include <vector>

#include "qxpdf/QXPDFLib.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXRenderNS {

bool keepDrawnAnnotations(QXPDFNS::QXPDF& pdf) {
    try {
        QPDF* qpdf = QXPDFNS::qpdfOf(pdf);
        if (!qpdf) return false;
        std::vector<QPDFObjectHandle> pages = qpdf->getAllPages();
        if (pages.empty()) return false;
        QPDFObjectHandle annots = pages.front().getKey("/Annots");
        if (!annots.isArray() || annots.getArrayNItems() <= kMaxDrawnAnnotations) return true;
        std::vector<QPDFObjectHandle> kept = annots.getArrayAsVector();
        // Only shrinks: the check above returned for shorter arrays.
        kept.resize(kMaxDrawnAnnotations);
        pages.front().replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace QXRenderNS
