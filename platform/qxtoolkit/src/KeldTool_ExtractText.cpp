/*
 * Reads the glyphs of one PDF page and turns them into text runs, whose texts joined give the
 * extracted string. The setters store options for extract(), which collects the glyphs, selects
 * among them by region and overlap, joins accents, builds lines, orders them for text types other
 * than 0, and builds the runs. An attached cache carries the collected glyphs and what is derived
 * from them to later extractions. It records the options they were collected with but not the
 * page, so a cache must not be shared between pages.
 */
#include "qxtoolkit/KeldTool_ExtractText.h"

#include <algorithm>
#include <optional>

#include "extract/AccentJoiner.h"
#include "extract/CharacterFilter.h"
#include "extract/GlyphCollector.h"
#include "extract/GlyphRows.h"
#include "extract/GlyphSelection.h"
#include "extract/LineBuilder.h"
#include "extract/PageView.h"
#include "extract/ReadingOrder.h"
#include "extract/RunBuilder.h"
#include "extract/UprightColumns.h"
#include "extract/WordSets.h"
#include "qxpdf/QXPDFLib.h"

namespace QXToolkitNS {

using namespace extract;

// Starts from the first corner, not from zero, so a quad far from the origin is not stretched to
// it. The corners may come in any order: (2,1), (4,3), (3,4), (1,2) give x 1 to 4 and y 1 to 4.
QXCommonNS::QXRectT<double> QXQuad::bounds() const {
    QXCommonNS::QXRectT<double> b(pt[0].x, pt[0].y, pt[0].x, pt[0].y);
    for (const auto& p : pt) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

namespace {

// Used by the filter and by the cache's comparison alike, so the two cannot disagree on what the
// text type means.
bool spellsOutLigatures(const KeldTool_ExtractText::Options& o) { return o.textType == 2; }

} // namespace

struct KeldTool_TextCache::Data {
    bool filled = false;
    int removeClasses = 0;
    std::set<char16_t> remove, toSpace;
    bool expandLigatures = false;
    CollectOptions collect;
    std::vector<Glyph> glyphs;
    // The words of all the glyphs, read when an extraction first needs them.
    std::optional<WordSets> words;
    // The glyphs by bands, made when an extraction first needs them.
    std::optional<GlyphRows> rows;

    // Compares the options that shape the collected glyphs. Regions and overlap ratios act later,
    // so changing them keeps the cache usable; text types 0 and 1 share one set of glyphs, while 2
    // needs its own.
    bool matches(const KeldTool_ExtractText::Options& o) const {
        return filled && removeClasses == o.removeClasses && remove == o.remove && toSpace == o.toSpace &&
               expandLigatures == spellsOutLigatures(o) &&
               collect.ignoreTransparent == o.ignoreTransparent && collect.extractClipText == o.extractClipText &&
               collect.ignoreClipping == o.ignoreClipping;
    }
};

KeldTool_TextCache::KeldTool_TextCache() : m_data(std::make_unique<Data>()) {}
// Defined here because destroying the data needs the complete type.
KeldTool_TextCache::~KeldTool_TextCache() = default;

KeldTool_ExtractText::KeldTool_ExtractText(QXPDFNS::QXPDF& doc, QXPDFNS::QXPDFPage& page) : m_doc(doc), m_page(page) {}

KeldTool_ExtractText::~KeldTool_ExtractText() = default;

void KeldTool_ExtractText::setViewRectExtract(const std::vector<Rect>& regions) { m_options.regions = regions; }
// Classes add up over calls; a later call does not take back an earlier one.
void KeldTool_ExtractText::setUnicodeToRemove(int classes) { m_options.removeClasses |= classes; }
void KeldTool_ExtractText::setUnicodeToRemove(char16_t ch) { m_options.remove.insert(ch); }
void KeldTool_ExtractText::setUnicodeToSpace(char16_t ch) { m_options.toSpace.insert(ch); }
void KeldTool_ExtractText::setTextType(int type) { m_options.textType = type; }
void KeldTool_ExtractText::needSpace(bool on) { m_options.needSpace = on; }
void KeldTool_ExtractText::setIgnoreTranceparentText(bool on) { m_options.ignoreTransparent = on; }
void KeldTool_ExtractText::setExtractTextClipping(bool on) { m_options.extractClipText = on; }
void KeldTool_ExtractText::setTextOverlapRatio(double ratio) { m_options.overlapRatio = std::clamp(ratio, 0.0, 1.0); }
void KeldTool_ExtractText::setSameTextOmitRatio(double ratio) { m_options.sameTextOmitRatio = ratio; }
void KeldTool_ExtractText::setOverlapAsLine(double ratio) { m_options.lineOverlap = std::clamp(ratio, 0.0, 1.0); }
void KeldTool_ExtractText::setDifferentTextOmitRatio(double ratio, bool on) {
    m_options.differentTextOmitRatio = ratio;
    m_options.differentTextOmit = on;
}
void KeldTool_ExtractText::needQuadPont(bool, bool perCharacter) { m_options.perCharacter = perCharacter; }
void KeldTool_ExtractText::setIgnoreClipping(bool on) { m_options.ignoreClipping = on; }

// Returns false, with no runs and an empty text, when the document is not open or a step throws.
bool KeldTool_ExtractText::extract(std::u16string& text) {
    m_runs.clear();
    text.clear();
    if (!m_doc.isOpen()) return false;
    try {
        QXPDFNS::QXPDFRect crop;
        m_page.getCropBox(crop);
        crop.normalize();
        // The remainder keeps the sign in C++, hence the added 360: -90 becomes 270, and 450
        // becomes 90.
        int rotation = ((m_page.getRotate() % 360) + 360) % 360;
        if (rotation % 90 != 0) rotation = 0; // as viewers show such pages
        const PageView view(crop.x0, crop.y0, crop.x1, crop.y1, rotation);
        const CharacterFilter filter(m_options.removeClasses, m_options.remove, m_options.toSpace,
                                     spellsOutLigatures(m_options));

        const CollectOptions collect{m_options.ignoreTransparent, m_options.extractClipText, m_options.ignoreClipping};
        std::vector<Glyph> collected;
        const std::vector<Glyph>* all = &collected;
        if (m_cache && m_cache->data().matches(m_options)) {
            all = &m_cache->data().glyphs;
        } else {
            // Collected before the cache is touched, so a failure while reading the page leaves
            // the cache as it was.
            collected = GlyphCollector(view, filter, collect).collect(m_page);
            if (m_cache) {
                KeldTool_TextCache::Data& d = m_cache->data();
                d.filled = true;
                d.removeClasses = m_options.removeClasses;
                d.remove = m_options.remove;
                d.toSpace = m_options.toSpace;
                d.expandLigatures = spellsOutLigatures(m_options);
                d.collect = collect;
                d.glyphs = std::move(collected);
                // Words and bands were derived from the replaced glyphs and must go with them.
                d.words.reset();
                d.rows.reset();
                // The local vector has just been moved from, so the pointer has to follow the
                // glyphs into the cache.
                all = &d.glyphs;
            }
        }

        SelectionOptions selection;
        for (const Rect& r : m_options.regions) {
            Rect n = r;
            // Normalizes a copy, so corners given in reverse order work and the stored options
            // stay as set.
            n.normalize();
            selection.regions.push_back(Box{n.x0, n.y0, n.x1, n.y1});
        }
        selection.overlapRatio = m_options.overlapRatio;
        selection.sameTextOmitRatio = m_options.sameTextOmitRatio;
        selection.differentTextOmitRatio = m_options.differentTextOmitRatio;
        selection.differentTextOmit = m_options.differentTextOmit;
        const GlyphRows* rows = nullptr;
        // Bands are built only where they can be kept; without a cache the selection gets a null
        // pointer.
        if (m_cache && all == &m_cache->data().glyphs) {
            std::optional<GlyphRows>& kept = m_cache->data().rows;
            if (!kept) kept.emplace(*all);
            rows = &*kept;
        }
        std::vector<Glyph> glyphs = joinAccents(GlyphSelection(selection).select(*all, rows));
        // Changes the glyphs in place, so it must run before lines are built from them.
        stackUprightColumns(glyphs);

        std::vector<Line> lines = LineBuilder(m_options.lineOverlap).build(glyphs);
        if (m_options.textType != 0) ReadingOrder::order(lines, ReadingOrder::dominantDirection(glyphs));
        // The page's words, for a word a hyphen breaks at a line end that the region's lines
        // do not write elsewhere: read from all its glyphs once, kept with them in the cache.
        std::optional<WordSets> ownWords;
        std::optional<WordSets>& pageWords = m_cache && all == &m_cache->data().glyphs ? m_cache->data().words : ownWords;
        // Called back by the run builder on demand, and valid only during this extraction, as it
        // captures locals by reference.
        const auto readPageWords = [&]() -> const WordSets* {
            if (!pageWords) {
                const std::vector<Glyph> page = joinAccents(*all);
                const std::vector<Line> pageLines = LineBuilder(m_options.lineOverlap).build(page);
                pageWords.emplace();
                // Fixed spacing and character settings keep the words independent of the caller's;
                // no word reader is passed, so this cannot call itself.
                for (const KeldTool_ExtractedText& run : RunBuilder(true, false, m_options.lineOverlap).build(page, pageLines))
                    pageWords->add(run.getText());
            }
            return &*pageWords;
        };
        m_runs = RunBuilder(m_options.needSpace, m_options.perCharacter, m_options.lineOverlap).build(glyphs, lines, readPageWords);
    } catch (const std::exception&) { // memory, or anything the layers below let through
        m_runs.clear();
        return false;
    }
    // Nothing is put between runs, so any space or line end must already be in their texts.
    for (const KeldTool_ExtractedText& run : m_runs) text += run.getText();
    return true;
}

} // namespace QXToolkitNS
