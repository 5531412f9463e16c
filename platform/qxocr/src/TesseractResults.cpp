/*
 * Turns Tesseract's block analysis and its recognition results into this library's own rectangles,
 * blocks and zones. One pass goes block by block and, inside text blocks, line by line, to settle
 * each block's direction and usual line thickness. The other goes symbol by symbol through a
 * finished recognition, opens a zone, line or word where the iterator reaches the start of one,
 * and prunes what stayed empty at the end. Both take their boxes from the same helper.
 */
#include "TesseractResults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unicode/unistr.h>

namespace QXOCRNS {

// Tables and equations count as text, so layout() measures their lines too. Kinds such as noise
// answer false here and in the two tests below.
bool LayoutBlock::isText() const {
    switch (kind) {
    case tesseract::PT_FLOWING_TEXT:
    case tesseract::PT_HEADING_TEXT:
    case tesseract::PT_PULLOUT_TEXT:
    case tesseract::PT_VERTICAL_TEXT:
    case tesseract::PT_CAPTION_TEXT:
    case tesseract::PT_TABLE:
    case tesseract::PT_EQUATION:
    case tesseract::PT_INLINE_EQUATION:
        return true;
    default:
        return false;
    }
}

bool LayoutBlock::isPicture() const {
    return kind == tesseract::PT_FLOWING_IMAGE || kind == tesseract::PT_HEADING_IMAGE ||
           kind == tesseract::PT_PULLOUT_IMAGE;
}

bool LayoutBlock::isRule() const { return kind == tesseract::PT_HORZ_LINE || kind == tesseract::PT_VERT_LINE; }

namespace {

OcrRect boxOf(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom)) return OcrRect{};
    // OcrRect takes top before left, unlike the order Tesseract fills in.
    return OcrRect{top, left, bottom, right};
}

// Right and bottom edges are exclusive, so of two areas that touch only one holds the centre: a
// rect from 100 to 201 has cx 150, outside an area 0 to 150 and inside one 150 to 300.
bool inside(const OcrRect& r, const std::vector<OcrRect>& areas) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (const auto& a : areas)
        if (cx >= a.left && cx < a.right && cy >= a.top && cy < a.bottom) return true;
    return false;
}

int languageCode(const char* name) {
    // Comparing only the prefix lets "jpn_vert" count as Japanese too; null and all other names
    // give English.
    if (name && std::strncmp(name, "jpn", 3) == 0) return OcrJapanese;
    return OcrEnglish;
}

std::u16string utf16(const char* utf8) {
    if (!utf8) return {};
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8);
    // The length is in UTF-16 units, so a character beyond the basic plane takes two.
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

bool blank(const std::u16string& text) {
    // Empty text is blank as well, since the loop never runs. 0x3000 is the ideographic space.
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != 0x3000) return false;
    return true;
}

// Sizes come from the line: the height of its box in points, tenths.
int sizeTenths(const OcrRect& line, int direction, int resolution) {
    const int extent = direction == OcrVertical ? line.width() : line.height();
    // 50 pixels at 300 dpi give 50 * 72 * 10 / 300 = 120, or 12 points. A resolution of 0 or less
    // counts as 1, which keeps the division defined.
    return static_cast<int>(std::lround(extent * 72.0 * 10.0 / std::max(resolution, 1)));
}

} // namespace

namespace TesseractResults {

std::vector<LayoutBlock> layout(tesseract::TessBaseAPI& api) {
    std::vector<LayoutBlock> blocks;
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (!it) return blocks;
    do {
        LayoutBlock b;
        b.rect = boxOf(*it, tesseract::RIL_BLOCK);
        b.kind = it->BlockType();
        tesseract::Orientation orientation;
        tesseract::WritingDirection writing;
        tesseract::TextlineOrder order;
        float deskew = 0;
        it->Orientation(&orientation, &writing, &order, &deskew);
        // The block type says nothing of the direction: on a page of mostly vertical writing
        // Tesseract analyses the page turned, and "vertical text" there is horizontal lines.
        // The shape of its lines decides; where they are not plainly long one way, the writing
        // direction Tesseract reads the block in.
        int across = 0, down = 0;
        std::vector<OcrRect> lines;
        if (b.isText()) {
            // A copy walks the lines, so the outer iterator stays on its block.
            tesseract::PageIterator line(*it);
            do {
                const OcrRect r = boxOf(line, tesseract::RIL_TEXTLINE);
                // continue jumps to the loop's condition, so the walk still moves on.
                if (r.empty()) continue;
                lines.push_back(r);
                // 200 by 40 votes across, 40 by 200 down, and 50 by 40 not at all.
                if (r.width() >= 2 * r.height()) ++across;
                else if (r.height() >= 2 * r.width()) ++down;
            } while (!line.IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_TEXTLINE) &&
                     line.Next(tesseract::RIL_TEXTLINE));
        }
        // A tie includes 0 to 0, as for blocks that are not text.
        b.vertical = across != down ? down > across : writing == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM;
        b.lines = static_cast<int>(lines.size());
        if (!lines.empty()) {
            std::vector<int> sizes;
            for (const auto& r : lines) sizes.push_back(b.vertical ? r.width() : r.height());
            // The median resists outliers: 30, 32, 34 and 90 give 34, the upper of the middle two.
            std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
            b.lineSize = sizes[sizes.size() / 2];
        }
        if (!b.rect.empty()) blocks.push_back(b);
    } while (it->Next(tesseract::RIL_BLOCK));
    return blocks;
}

void readText(tesseract::TessBaseAPI& api, int resolution, int direction, const std::vector<OcrRect>& skip,
              std::vector<OcrZone>& zones) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return;
    it->Begin();
    if (it->Empty(tesseract::RIL_SYMBOL)) return;
    // These point at the last element of growing vectors. Each is taken again right after its
    // vector grows, and the inner ones are reset when an outer one changes, so none is used after
    // a reallocation.
    OcrZone* zone = nullptr;
    OcrLine* line = nullptr;
    OcrWord* word = nullptr;
    bool skipping = false;
    do {
        if (it->Empty(tesseract::RIL_SYMBOL)) continue;
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            const OcrRect rect = boxOf(*it, tesseract::RIL_BLOCK);
            // Decided at the block's first symbol and kept until the next block starts.
            skipping = inside(rect, skip);
            if (!skipping) {
                zones.emplace_back();
                zone = &zones.back();
                zone->type = OcrZoneText;
                zone->rect = rect;
                int dir = direction;
                if (dir == 0) {
                    tesseract::Orientation orientation;
                    tesseract::WritingDirection writing;
                    tesseract::TextlineOrder order;
                    float deskew = 0;
                    it->Orientation(&orientation, &writing, &order, &deskew);
                    dir = writing == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM ? OcrVertical : OcrHorizontal;
                }
                zone->direction = dir;
                line = nullptr;
                word = nullptr;
            }
        }
        // After a skipped block, zone still points at the earlier one, so without the first test
        // the skipped text would land there.
        if (skipping || !zone) continue;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || !line) {
            zone->lines.emplace_back();
            line = &zone->lines.back();
            line->rect = boxOf(*it, tesseract::RIL_TEXTLINE);
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (zone->direction == OcrVertical) {
                // For vertical lines the baseline is an x coordinate, the middle of the column.
                line->baseline = (line->rect.left + line->rect.right) / 2;
            } else if (it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) && x2 != x1) {
                line->slope = static_cast<double>(y2 - y1) / (x2 - x1);
                // The baseline is carried to the line's left edge: from (100, 500) to (300, 510)
                // the slope is 0.05, and a left edge of 80 gives 499.
                line->baseline = static_cast<int>(std::lround(y1 + line->slope * (line->rect.left - x1)));
            } else {
                line->baseline = line->rect.bottom;
            }
            word = nullptr;
        }
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) || !word) {
            line->words.emplace_back();
            word = &line->words.back();
            word->rect = boxOf(*it, tesseract::RIL_WORD);
            word->confidence = it->Confidence(tesseract::RIL_WORD);
        }
        // GetUTF8Text hands over an array made with new[], hence the char[] form.
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        OcrChar c;
        c.text = utf16(text.get());
        if (c.text.empty() || blank(c.text)) continue;
        c.rect = boxOf(*it, tesseract::RIL_SYMBOL);
        c.language = languageCode(it->WordRecognitionLanguage());
        c.direction = zone->direction;
        c.sizeTenths = sizeTenths(line->rect, zone->direction, resolution);
        bool bold = false, italic = false, underlined = false, mono = false, serif = false, smallcaps = false;
        int points = 0, fontId = 0;
        // Font attributes belong to the word, so its characters share them. Without a font name
        // the OcrChar defaults stay; points goes unused because the size comes from the line.
        if (const char* font = it->WordFontAttributes(&bold, &italic, &underlined, &mono, &serif, &smallcaps, &points,
                                                      &fontId)) {
            c.fontName = font;
            c.bold = bold;
            c.italic = italic;
        }
        word->chars.push_back(std::move(c));
    } while (it->Next(tesseract::RIL_SYMBOL));

    // Words, lines and zones that kept no character go.
    for (auto& z : zones) {
        // Innermost first, since dropping words can empty a line, and dropping lines a zone.
        for (auto& l : z.lines)
            std::erase_if(l.words, [](const OcrWord& w) { return w.chars.empty(); });
        std::erase_if(z.lines, [](const OcrLine& l) { return l.words.empty(); });
    }
    // This also covers zones the caller had in the vector already; the type test spares those that
    // are not text.
    std::erase_if(zones, [](const OcrZone& z) { return z.type == OcrZoneText && z.lines.empty(); });
}

} // namespace TesseractResults
} // namespace QXOCRNS
