// One-page copies of the open document and the size check of pages to be rendered.
#pragma once

#include "corvane_docsvc_export.h"

#include <memory>
#include <ostream>
#include <string>

namespace Keld {
class KeldTool;
}
namespace QXRenderNS {
class PDFDocument;
}

class CORVANE_DOCSVC_EXPORT CPageCopy {
public:
    // Writes page pageIndex (zero-based) of document as a complete, unencrypted one-page PDF
    // into out, shown turned by rotation more quarter turns (0 to 3; other values count as 0)
    // than the page's own rotation. The copy holds nothing of the source but its page, and its
    // fonts are shared with the other copies read in this process (PtlPages::writeCopy).
    // False when the toolkit refuses any step:
    // no such page, a digitally signed document, a damaged page, a failed write.
    static bool WritePageCopy(Keld::KeldTool& document, int pageIndex, int rotation, std::ostream& out);
    // Writes the one-page copy copy (as WritePageCopy writes them) turned by quarters more
    // quarter turns (0 to 3) into out: what WritePageCopy would write with the sum of the
    // turns, read from the copy alone, so that any thread may make it. False when the toolkit
    // refuses any step.
    static bool TurnPageCopy(std::shared_ptr<const std::string> copy, int quarters, std::ostream& out);

    // Whether page pageNo (one-based) of the renderer document can be rendered at dpi: false
    // without an open document or such a page, for a page beyond A0 (33.11 x 46.81 inches) in
    // both directions, and when width x height / 1000 x dpi exceeds A0's area / 1000 x 200.
    // colorType is accepted for callers and does not change the answer.
    static bool IsPageRenderable(const QXRenderNS::PDFDocument* renderer, int pageNo, int dpi, int colorType);
};
