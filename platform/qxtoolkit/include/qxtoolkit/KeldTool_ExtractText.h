// Text of a page inside rectangles, in reading order, with the place of every character.
//
//   KeldTool_ExtractText x(pdf, *page);
//   x.setViewRectExtract({{72, 500, 300, 700}});
//   std::u16string text;
//   x.extract(text);
//   for (const KeldTool_ExtractedText& run : x.getExtrctTexts()) ... run.getQuad() ...
//
// Spaces. Regions are given in the page's view space: points, origin at the lower left corner
// of the crop box as the page is shown (turned by its /Rotate), y up. Quadrilaterals come back
// in the page's user space (PDF points, y up, unrotated).
//
// What is taken: every glyph of a text-showing operator of the page's content and of the forms
// it draws, that lies inside the crop box and inside the clipping (unless clipping is ignored),
// whose character box lies inside a region by more than the overlap ratio of its area, and
// that is not a repeat of an earlier glyph (same text drawn again over it: faked bold; other
// text drawn over it, when enabled). Invisible text (render mode 3) counts as text: it is the
// text layer of scanned pages. Character boxes are the glyph's advance by one em (0.2 below the
// baseline, 0.8 above; for vertical fonts the advance downwards and one glyph width across).
//
// Reading order (text type 1 or 2): glyphs are joined into lines in content order, fragments of
// one line are merged, and the lines are ordered by cutting the set at its widest gaps: columns
// in reading direction (left to right, or right to left for vertical writing), rows from the
// top. Text type 0 keeps the lines in content order.
#pragma once

#include "qxtoolkit_export.h"

#include <set>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qxcommon/QXGeometry.h"

namespace QXPDFNS {
class QXPDF;
class QXPDFPage;
} // namespace QXPDFNS

namespace QXToolkitNS {

// Four corners in the text's own orientation: 0 top left, 1 top right, 2 bottom left, 3 bottom
// right (as the text reads, so a vertical run's "right" is its lower end).
struct QXTOOLKIT_EXPORT QXQuad {
    QXCommonNS::QXPointT<double> pt[4];
    // The smallest upright rectangle around the corners (x0 <= x1, y0 <= y1).
    QXCommonNS::QXRectT<double> bounds() const;
};

// Classes of characters removed by setUnicodeToRemove(int): a bit set.
enum QXUnicodeClass : int {
    QXUnicodeSpaces = 0x01,       // every white space character
    QXUnicodeControls = 0x02,     // C0 and C1 controls
    QXUnicodeUnmapped = 0x04,     // U+FFFD and U+FFFF: codes without Unicode
    QXUnicodeSoftHyphen = 0x08,   // U+00AD
    QXUnicodePrivateUse = 0x10,   // U+E000-U+F8FF and planes 15, 16
    QXUnicodeFormat = 0x20,       // zero-width and direction controls (general category Cf)
    QXUnicodeSurrogate = 0x40,    // unpaired surrogates
    QXUnicodeNoncharacter = 0x80, // U+FDD0-U+FDEF and U+nFFFE
};

// One run: characters of one line, in reading order.
class QXTOOLKIT_EXPORT KeldTool_ExtractedText {
public:
    KeldTool_ExtractedText(std::u16string text, QXQuad quad, std::vector<QXQuad> charQuads)
        : m_text(std::move(text)), m_quad(quad), m_charQuads(std::move(charQuads)) {}
    const std::u16string& getText() const { return m_text; }
    // The run's quadrilateral in user space.
    const QXQuad& getQuad() const { return m_quad; }
    // One quadrilateral per UTF-16 code unit of the text (the two units of a surrogate pair
    // share one; the characters a ligature glyph stands for share its width equally).
    const std::vector<QXQuad>& getCharQuads() const { return m_charQuads; }

private:
    std::u16string m_text;
    QXQuad m_quad;
    std::vector<QXQuad> m_charQuads;
};

// The glyphs of one page kept between extractions: give the same cache to every extraction from
// that page, and the page's content is read once for all of them (it is read again when the
// character filter or the clipping and transparency settings differ from the last read).
class QXTOOLKIT_EXPORT KeldTool_TextCache {
public:
    KeldTool_TextCache();
    ~KeldTool_TextCache();
    KeldTool_TextCache(const KeldTool_TextCache&) = delete;
    KeldTool_TextCache& operator=(const KeldTool_TextCache&) = delete;

    struct Data;
    Data& data() { return *m_data; }

private:
    std::unique_ptr<Data> m_data;
};

class QXTOOLKIT_EXPORT KeldTool_ExtractText {
public:
    using Rect = QXCommonNS::QXRectT<double>;

    // The document and page are not owned; they must outlive extract().
    KeldTool_ExtractText(QXPDFNS::QXPDF& doc, QXPDFNS::QXPDFPage& page);
    ~KeldTool_ExtractText();
    KeldTool_ExtractText(const KeldTool_ExtractText&) = delete;
    KeldTool_ExtractText& operator=(const KeldTool_ExtractText&) = delete;

    // Regions in view space. None: the whole page.
    void setViewRectExtract(const std::vector<Rect>& regions);
    // Removes every character of the classes (QXUnicodeClass bits); adds to earlier calls.
    void setUnicodeToRemove(int classes);
    // Removes one character.
    void setUnicodeToRemove(char16_t ch);
    // Turns one character into a space.
    void setUnicodeToSpace(char16_t ch);
    // 0 content order; 1 reading order; 2 reading order with the Latin ligatures U+FB00 to
    // U+FB06 spelled out as their letters (the default).
    void setTextType(int type);
    // Inserts spaces: between glyphs of a line that stand apart by more than 0.1 em beyond the
    // character spacing (0.3 em beside CJK text, a whole em between two CJK characters), also
    // where a line goes on further along the row of the one before it; and at the end of a
    // line that the next one follows, unless text of a spaceless script meets there or a
    // hyphen breaks a word (QXTextJoin.h). A space at a line end has a quadrilateral of a
    // quarter em after the line's last glyph.
    void needSpace(bool on);
    // Leaves out text that paints with an opacity of 0 (render mode 3 is still taken).
    void setIgnoreTranceparentText(bool on);
    // Takes text that only adds to the clipping path (render mode 7).
    void setExtractTextClipping(bool on);
    // A glyph is inside a region when more than this part of its box is (0 to 1; default 0.5).
    void setTextOverlapRatio(double ratio);
    // A glyph with the text of an earlier one is left out when more than this part of its box
    // covers it (default 0.8; 0 or less: never).
    void setSameTextOmitRatio(double ratio);
    // Glyphs are on one line when their extents across the line overlap by this part of the
    // smaller one (default 0.65).
    void setOverlapAsLine(double ratio);
    // With on, a glyph that covers an earlier glyph of other text by more than ratio of the
    // smaller box is left out; white space, marks and accents, and text set inside a glyph at
    // least twice its size, stay.
    void setDifferentTextOmitRatio(double ratio, bool on);
    // quads: fill quadrilaterals (always done); perCharacter: one run per character.
    void needQuadPont(bool quads, bool perCharacter);
    // Takes text outside the clipping path too.
    void setIgnoreClipping(bool on);

    // Reuses (and fills) the page's glyphs kept in cache; the cache must belong to this page.
    void setTextCache(std::shared_ptr<KeldTool_TextCache> cache) { m_cache = std::move(cache); }

    // Runs the extraction: text gets the runs' texts joined. False when the page cannot be read
    // (its document closed); a page without text in the regions gives true and no runs.
    bool extract(std::u16string& text);
    const std::vector<KeldTool_ExtractedText>& getExtrctTexts() const { return m_runs; }

    struct Options {
        std::vector<Rect> regions;
        int removeClasses = 0;
        std::set<char16_t> remove;
        std::set<char16_t> toSpace;
        int textType = 2;
        bool needSpace = false;
        bool ignoreTransparent = false;
        bool extractClipText = false;
        double overlapRatio = 0.5;
        double sameTextOmitRatio = 0.8;
        double lineOverlap = 0.65;
        double differentTextOmitRatio = 0.7;
        bool differentTextOmit = false;
        bool perCharacter = false;
        bool ignoreClipping = false;
    };

private:
    QXPDFNS::QXPDF& m_doc;
    QXPDFNS::QXPDFPage& m_page;
    Options m_options;
    std::shared_ptr<KeldTool_TextCache> m_cache;
    std::vector<KeldTool_ExtractedText> m_runs;
};

} // namespace QXToolkitNS
