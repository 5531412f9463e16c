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
class QXPDFTextState;
struct QXPDFPathSegment;
} // namespace QXPDFNS

namespace Pathwen {

class QXPDFExplorerLib;

class ContentWalker {
public:
    // Operators read on one page before its walk is cut off (forms that invoke forms many times
    // over could otherwise make the walk of a small file endless).
    static constexpr long long MaxOperatorsPerPage = 20'000'000;
    // Operators read ahead to find whether a run is the last one of its ActualText span.
    static constexpr int MaxLookAhead = 512;

    ContentType load(QXPDFExplorerLib& s, unsigned mask);
    // Forgets per-document caches (fonts).
    void clear() { m_text.clear(); }
    // Releases the image bytes of the last image record.
    void releaseImage() { m_image.release(); }
    // Makes the bytes of the last image record, if not made yet.
    void fillImageData(CQXPW_Image& image) { m_image.fillData(image); }

private:
    // An operator with the graphics state, text state and path in force at it.
    struct OperatorView {
        const QXPDFNS::QXPDFOperator* op = nullptr;
        const QXPDFNS::QXPDFGraphicState* state = nullptr;
        const QXPDFNS::QXPDFTextState* textState = nullptr;
        const std::vector<QXPDFNS::QXPDFPathSegment>* path = nullptr;
    };
    enum class Step {
        Continue,
        Item
    };
    Step dispatch(QXPDFExplorerLib& s, const OperatorView& v, unsigned mask, ContentType& result);
    // Whether the ActualText span in force ends before another text-showing operator (reading
    // ahead into the pending queue; a form or too long a look ends the search with false).
    bool lastRunOfSpan(QXPDFExplorerLib& s, unsigned mask);
    bool enterForm(QXPDFExplorerLib& s, const QXPDFNS::QXPDFOperator& op);
    // Leaves the innermost form; false when there is none.
    bool leaveForm(QXPDFExplorerLib& s);
    ContentType finish(QXPDFExplorerLib& s);

    TextRunBuilder m_text;
    GraphicBuilder m_graphic;
    ImageBuilder m_image;
};

} // namespace Pathwen
