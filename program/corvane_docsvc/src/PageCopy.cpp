#include "corvane_docsvc/PageCopy.h"

#include <mutex>

#include "corvane_docsvc/KeldTool.h"
#include "qxcommon/QXLength.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "qxrender/PDFDocument.h"

bool CPageCopy::WritePageCopy(Keld::KeldTool& document, int pageIndex, int rotation, std::ostream& out) {
    try {
        // The copy shows the page as the user turned it: its own rotation plus the user's. It is
        // a page of another document, so turning it leaves the source as it was.
        const int quarters = rotation >= 0 && rotation <= 3 ? rotation : 0;
        Keld::outbuf sink(&out);
        QXToolkitNS::PtlPDFDocument& source = document.GetDocument();
        // The renderer reads the same document, perhaps drawing on another thread.
        std::lock_guard<std::recursive_mutex> guard(source.useLock());
        source.getPages().writeCopy(pageIndex, quarters, sink);
        out.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CPageCopy::TurnPageCopy(std::shared_ptr<const std::string> copy, int quarters, std::ostream& out) {
    if (!copy || quarters < 0 || quarters > 3) return false;
    try {
        QXToolkitNS::PtlPDFDocument document;
        document.load(std::move(copy));
        if (document.getPages().getCount() != 1) return false;
        Keld::outbuf sink(&out);
        document.getPages().writeCopy(0, quarters, sink);
        out.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CPageCopy::IsPageRenderable(const QXRenderNS::PDFDocument* renderer, int pageNo, int dpi, int) {
    if (!renderer || !renderer->isOpen()) return false;
    const QXRenderNS::TwipSize size = renderer->getPageSize(pageNo);
    if (size.cx <= 0 || size.cy <= 0) return false;
    using QXCommonNS::QXLength;
    const float w = QXLength(float(size.cx), QXCommonNS::QXUnitTwip).getRealValue(QXCommonNS::QXUnitInch);
    const float h = QXLength(float(size.cy), QXCommonNS::QXUnitTwip).getRealValue(QXCommonNS::QXUnitInch);
    constexpr float a0Short = 33.11f, a0Long = 46.81f;
    if ((w > a0Short && h > a0Long) || (h > a0Short && w > a0Long)) return false;
    return !(w * h / 1000.0f * float(dpi) > a0Short * a0Long / 1000.0f * 200.0f);
}
