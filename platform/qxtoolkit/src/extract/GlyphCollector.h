// Walks a page's content (and the forms it draws) and makes one glyph record per shown code
// that is visible enough to count as text: inside the crop box and the clipping, not painted
// fully transparent, not clipping-only text, with some text left after the character filter.
// The /ActualText of a marked-content span replaces the text of the glyphs shown inside it:
// one character to a glyph when the counts agree, else all of it on the span's glyphs taken
// as one (those of its first line when it runs over several).
#pragma once

#include <string>
#include <vector>

#include "CharacterFilter.h"
#include "ExtractTypes.h"
#include "PageView.h"

namespace QXPDFNS {
class QXPDFContent;
class QXPDFOperator;
class QXPDFOperatorShowText;
class QXPDFPage;
} // namespace QXPDFNS

namespace QXToolkitNS::extract {

struct CollectOptions {
    bool ignoreTransparent = false;
    bool extractClipText = false;
    bool ignoreClipping = false;
};

class GlyphCollector {
public:
    // More glyphs than this on one page are not read.
    static constexpr size_t kMaxGlyphs = 1000000;
    // A page of this many glyphs is dense: the memory freed before it goes back to the system.
    static constexpr size_t kManyGlyphs = 20000;
    // Marked content nested deeper than this is not followed (its BMC/BDC and EMC are ignored).
    static constexpr size_t kMaxSpanDepth = 4096;

    GlyphCollector(const PageView& view, const CharacterFilter& filter, CollectOptions options);
    std::vector<Glyph> collect(QXPDFNS::QXPDFPage& page);

private:
    void read(QXPDFNS::QXPDFPage& page, QXPDFNS::QXPDFContent& content);
    void addText(const QXPDFNS::QXPDFOperatorShowText& op, const QXPDFNS::QXPDFContent& content);
    bool visible(double x, double y) const;
    void beginMarked(const QXPDFNS::QXPDFOperator& op);
    void endMarked();
    void replaceText(size_t first, const std::u16string& actual);

    const PageView& m_view;
    const CharacterFilter& m_filter;
    CollectOptions m_options;
    std::vector<Glyph> m_glyphs;
    Box m_clip;                 // user space
    std::vector<Box> m_saved;   // clips saved by q
    bool m_clipPending = false; // W seen, waiting for its painting operator
    int m_order = 0;
    // Open marked-content spans: whether each replaces its text, and from which glyph on.
    struct Span {
        bool replaces = false;
        std::u16string actualText;
        size_t firstGlyph = 0;
    };
    std::vector<Span> m_spans;
    size_t m_overflow = 0;    // spans begun beyond kMaxSpanDepth and not yet ended
    bool m_replacing = false; // a span with /ActualText is open
};

} // namespace QXToolkitNS::extract
