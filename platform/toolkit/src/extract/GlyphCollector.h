// Walks a page's content (and the forms it draws) and makes one glyph record per shown code
// that is visible enough to count as text: inside the crop box and the clipping, not painted
// fully transparent, not clipping-only text, with some text left after the character filter.
#pragma once

#include <vector>

#include "CharacterFilter.h"
#include "ExtractTypes.h"
#include "PageView.h"

namespace QXPDFNS {
class QXPDFContent;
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

    GlyphCollector(const PageView& view, const CharacterFilter& filter, CollectOptions options);
    std::vector<Glyph> collect(QXPDFNS::QXPDFPage& page);

private:
    void read(QXPDFNS::QXPDFPage& page, QXPDFNS::QXPDFContent& content);
    void addText(const QXPDFNS::QXPDFOperatorShowText& op, const QXPDFNS::QXPDFContent& content);
    bool visible(double x, double y) const;

    const PageView& m_view;
    const CharacterFilter& m_filter;
    CollectOptions m_options;
    std::vector<Glyph> m_glyphs;
    Box m_clip;                 // user space
    std::vector<Box> m_saved;   // clips saved by q
    bool m_clipPending = false; // W seen, waiting for its painting operator
    int m_order = 0;
};

} // namespace QXToolkitNS::extract
