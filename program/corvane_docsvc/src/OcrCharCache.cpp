#include "corvane_docsvc/OcrCharCache.h"

#include <algorithm>
#include <sstream>

#include "corvane_docsvc/DocsvcError.h"
#include "gleaner/GleanerAccess.h"
#include "qxocr/OcrPixels.h"
#include "qxocr/OcrReadingOrder.h"
#include "qxocr/OcrResult.h"
#include "qxrender/PDFDocument.h"
#include "qxtoolkit/QXTextJoin.h"

using QXOCRNS::OcrLine;
using QXOCRNS::OcrPage;
using QXOCRNS::OcrRect;
using QXOCRNS::OcrZone;
using Tallowin::GleanerRect;

namespace {

GleanerRect normalised(const OcrRect& r) {
    return GleanerRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
}

// The code units of the first code point of text; none for a lone surrogate.
std::u16string firstCodePoint(const std::u16string& text) {
    if (text.empty()) return {};
    const char16_t first = text[0];
    if (first >= 0xD800 && first <= 0xDBFF)
        return text.size() > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF ? text.substr(0, 2) : std::u16string();
    if (first >= 0xDC00 && first <= 0xDFFF) return {};
    return text.substr(0, 1);
}

class CharCollector {
public:
    // Boxes are worked out in the engine's frame and given on the page image.
    CharCollector(const OcrPage& result, int page, int dpi, int rotation)
        : m_result(result), m_page(page), m_dpi(dpi), m_rotation(rotation) {}

    // Latin words of one line, of the next line and of the next zone or cell alike are parted
    // by a space: an area reads them as running text.
    void lines(const std::vector<OcrLine>& lines) {
        for (const OcrLine& line : lines) {
            m_newLine = true;
            for (const QXOCRNS::OcrWord& word : line.words) this->word(word);
        }
    }
    QList<OcrCharEntry> take(bool& any) {
        any = !m_out.isEmpty();
        return std::move(m_out);
    }

private:
    void word(const QXOCRNS::OcrWord& word) {
        std::u16string text;
        std::vector<std::pair<std::u16string, GleanerRect>> chars;
        const GleanerRect wordBox = normalised(word.rect);
        for (const QXOCRNS::OcrChar& c : word.chars) {
            std::u16string unit = firstCodePoint(c.text);
            if (unit.empty()) continue;
            text += unit;
            chars.emplace_back(std::move(unit), charBox(c.rect, wordBox));
        }
        if (chars.empty()) return;
        // Words of scripts set with spaces are parted by one; on a line the space fills the gap
        // between them, at a line's end it is a sliver at the last word's right edge, inside
        // it: the line may end at its area's edge, and a space past the edge would be left out.
        if (!m_last.empty() && QXToolkitNS::spaceAtJoin(m_last, text)) {
            const GleanerRect before = m_lastBox, after = chars.front().second;
            GleanerRect gap(before.right, std::min(before.top, after.top), after.left,
                            std::max(before.bottom, after.bottom));
            if (m_newLine || after.left <= before.right)
                gap = GleanerRect(before.right - 1, before.top, before.right, before.bottom);
            append(u' ', gap);
        }
        for (const auto& [unit, box] : chars)
            for (char16_t u : unit) append(u, box);
        m_lastBox = chars.back().second;
        m_last = text;
        m_newLine = false;
    }
    // The engine may give a character of vertical writing no width, or one of a line no height:
    // it takes the word's, and at least a pixel, so that it still lies in its area.
    static GleanerRect charBox(const OcrRect& rect, const GleanerRect& word) {
        GleanerRect box = normalised(rect);
        if (box.right <= box.left) {
            box.left = std::min(box.left, word.left);
            box.right = std::max({box.right, word.right, box.left + 1});
        }
        if (box.bottom <= box.top) {
            box.top = std::min(box.top, word.top);
            box.bottom = std::max({box.bottom, word.bottom, box.top + 1});
        }
        return box;
    }
    void append(char16_t unit, const GleanerRect& frameBox) {
        OcrCharEntry e;
        e.page = m_page;
        e.dpi = m_dpi;
        e.rotation = m_rotation;
        e.hasChar = true;
        e.ch = unit;
        const OcrRect onImage =
            m_result.sourceRect(OcrRect{frameBox.top, frameBox.left, frameBox.bottom, frameBox.right});
        e.box = GleanerRect(onImage.left, onImage.top, onImage.right, onImage.bottom);
        m_out.append(e);
    }

    const OcrPage& m_result;
    int m_page, m_dpi, m_rotation;
    QList<OcrCharEntry> m_out;
    std::u16string m_last;
    GleanerRect m_lastBox;
    bool m_newLine = true;
};

} // namespace

COcrCharCache::COcrCharCache(const Tallowin::CGleanerTemplate& model, PageCopies copies, Recognizer recognise)
    : m_model(model), m_copies(std::move(copies)), m_recognise(std::move(recognise)) {}

QList<OcrCharEntry> COcrCharCache::PageChars(const OcrPage& result, int page, int dpi, int rotation) {
    // Text zones as the plug-in reads them: the engine's order on a horizontal page (it reads
    // column after column; sorted by their tops, zones of two columns would take turns), tier
    // after tier on a vertical one.
    std::vector<const OcrZone*> text = QXOCRNS::textZonesInReadingOrder(result), tables;
    for (const OcrZone& zone : result.zones)
        if (zone.type == QXOCRNS::OcrZoneTable) tables.push_back(&zone);
    // On a horizontal page a table stands before the first text zone that starts below it
    // (last, it would move a table's text to the end of the page's); on a vertical page tables
    // come last.
    if (!QXOCRNS::mostlyVertical(result)) {
        for (const OcrZone* table : tables) {
            const auto below = std::find_if(text.begin(), text.end(), [&](const OcrZone* z) {
                return z->type == QXOCRNS::OcrZoneText && normalised(z->rect).top > normalised(table->rect).top;
            });
            text.insert(below, table);
        }
        tables.clear();
    }
    CharCollector chars(result, page, dpi, rotation);
    text.insert(text.end(), tables.begin(), tables.end());
    for (const OcrZone* zone : text) {
        if (zone->type == QXOCRNS::OcrZoneText) chars.lines(zone->lines);
        else
            for (const QXOCRNS::OcrCell& cell : zone->cells) chars.lines(cell.lines);
    }
    bool any = false;
    QList<OcrCharEntry> out = chars.take(any);
    if (!any) {
        OcrCharEntry none;
        none.page = page;
        none.dpi = dpi;
        none.rotation = rotation;
        out.append(none);
    }
    return out;
}

QXOCRNS::OcrPixels COcrCharCache::TextHiddenImage(const std::string& copy, int dpi) {
    std::istringstream in(copy, std::ios::in | std::ios::binary);
    QXRenderNS::PDFDocument renderer;
    if (!renderer.openDocument(in)) throw CDocsvcError(CDocsvcError::PageCopy, "the page copy cannot be opened for rendering");
    renderer.setHideText(true);
    renderer.setNonArtifactVisible(true);
    renderer.setArtifactVisible(false);
    QXRenderNS::RasterImage raster;
    if (!renderer.renderPage(1, dpi, "1.0", nullptr, raster)) throw CDocsvcError(CDocsvcError::PageImage, "the page image cannot be made");
    QXOCRNS::OcrPixels image =
        QXOCRNS::OcrPixels::fromArgb32(raster.pixels.data(), raster.width, raster.height, raster.stride, dpi);
    if (image.empty()) throw CDocsvcError(CDocsvcError::PageImage, "the page image cannot be made");
    return image;
}

void COcrCharCache::EnsureOcrChars(int page) {
    const int dpi = m_model.option.text_dpi;
    const int rotation = Tallowin::GetPageData(m_model, page).page_rotate;
    // A page recognised at another resolution or turned since gives its characters up.
    m_entries.removeIf([&](const OcrCharEntry& e) { return e.page == page && (e.dpi != dpi || e.rotation != rotation); });
    if (std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const OcrCharEntry& e) { return e.page == page; })) return;

    const std::shared_ptr<const std::string> copy = m_copies ? m_copies(page, rotation) : nullptr;
    if (!copy) throw CDocsvcError(CDocsvcError::PageCopy, "the page copy cannot be made");
    const QXOCRNS::OcrPixels image = TextHiddenImage(*copy, dpi);
    OcrPage result;
    if (!m_recognise) throw CDocsvcError(CDocsvcError::NoEngine, "no OCR engine");
    m_recognise(image, result);
    ++m_recognitions;
    m_entries.append(PageChars(result, page, dpi, rotation));
}

QList<OcrCharEntry> COcrCharCache::GetOcrChars(int page) const {
    QList<OcrCharEntry> out;
    for (const OcrCharEntry& e : m_entries)
        if (e.page == page) out.append(e);
    return out;
}
