// The content walk of a page: reads operators until one page item is ready, the walk enters a
// form XObject, or the page's content ends.
#pragma once

#include "GraphicBuilder.h"
#include "ImageBuilder.h"
#include "TextRunBuilder.h"
#include "pathwen/QXPWRecords.h"

namespace QXPDFNS {
class QXPDFOperator;
class QXPDFGraphicState;
} // namespace QXPDFNS

namespace Pathwen {

class QXPDFExplorerLib;

class ContentWalker {
public:
    // Operators read on one page before its walk is cut off (forms that invoke forms many times
    // over could otherwise make the walk of a small file endless).
    static constexpr long long MaxOperatorsPerPage = 20'000'000;

    ContentType load(QXPDFExplorerLib& s, unsigned mask);
    // Forgets per-document caches (fonts).
    void clear() { m_text.clear(); }
    // Releases the image bytes of the last image record.
    void releaseImage() { m_image.release(); }

private:
    enum class Step { Continue, Item };
    Step dispatch(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op, ContentType& result);
    bool enterForm(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op);
    // Leaves the innermost form; false when there is none.
    bool leaveForm(QXPDFExplorerLib& s);
    ContentType finish(QXPDFExplorerLib& s);

    TextRunBuilder m_text;
    GraphicBuilder m_graphic;
    ImageBuilder m_image;
};

} // namespace Pathwen
