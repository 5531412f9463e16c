/*
 * Reads the text inside an area of a page, with one box for each character in display coordinates.
 * Plain areas go through Extract, which takes a one-page PDF from the page cache, clips the area
 * to the extraction range, reads the text layer, adds OCR characters and leaves out what the
 * exclusion rectangle covers. Tables call Extract once per row and then share the row's words out
 * among the cells. An OCR failure does not stop an extraction: its message waits in m_ocrFailure,
 * which the entry points empty before they start and hand to the sink when they finish.
 */
#include "corvane_docsvc/AreaTextExtractor.h"

#include <algorithm>
#include <sstream>

#include "AreaCharacters.h"
#include "TableCellText.h"
#include "brasken_common/CRVCommon.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/OcrCharSource.h"
#include "corvane_docsvc/OnePageCache.h"
#include "corvane_docsvc/PageCopy.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerGeometry.h"
#include "qxpdf/QXPDFLib.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

using Tallowin::GleanerRect;
using Tallowin::GleanerRectF;

namespace {

// Takes the rectangle by value, so the caller's stays without the offsets. Rectangles that are
// compared must all have been shifted, or none.
GleanerRect shifted(GleanerRect r, const Tallowin::CGleanerPage& page) {
    r.OffsetRect(page.page_offset_x, page.page_offset_y);
    return r;
}

// Spans 0 to 100 and 150 to 200 do not meet and would give left 150 and right 100; such a result
// is replaced by a default rectangle, so that no inverted one reaches the callers.
GleanerRect intersect(const GleanerRect& a, const GleanerRect& b) {
    GleanerRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return r.IsRectEmpty() ? GleanerRect() : r;
}

// The region that text extraction reads for an area (display units, page offsets applied), in
// the page's view space: the model's conversion, which takes the page's height from its size in
// whole millimetres and moves the area up by half a millimetre. Those can put the region up to
// a millimetre off the area, along the lines of text that reads down the page as shown (on a
// page turned a quarter), whose last characters the area's bottom edge then cut. With
// widen, the region also takes in the area's exact place on the page, from the page copy's
// crop box and turn. Table rows keep the model's region alone: widened, a row reaches into the
// next and takes in its words.
QXToolkitNS::KeldTool_ExtractText::Rect ExtractionRegion(const Tallowin::CGleanerPage& record, const GleanerRect& region,
                                                         int textDpi, const QXPDFNS::QXPDFRect& crop, int rotate,
                                                         bool widen) {
    const GleanerRectF model = Tallowin::DispRectToPdfRect(record, GleanerRectF::fromRect(region), textDpi);
    float bottom = model.bottom, top = model.top;
    if (widen) {
        // Brings negative and repeated turns into 0 to 359: -90 becomes 270, 450 becomes 90.
        const int turn = ((rotate % 360) + 360) % 360;
        // A page turned a quarter is shown with its crop box's width as its height. The crop box
        // must be normalized by now, or the height could come out negative.
        const double height = turn == 90 || turn == 270 ? crop.x1 - crop.x0 : crop.y1 - crop.y0;
        const float dpi = float(textDpi);
        // By no more than the rounding and the shift can put it off (a millimetre), whatever
        // size a damaged page claims.
        constexpr float kMostOff = 3.0f;
        // Display units run down from the top, so the height less the region's edge gives the
        // distance up from the bottom. The bottom can only move down and the top only up, each by
        // at most 3 points. With the model's bottom at 100, an exact 98.5 is taken as it is, while
        // an exact 40 stops at 97.
        bottom = std::max(std::min(bottom, float(height) - CRVCommon::disp2Pt(float(region.bottom), dpi)), bottom - kMostOff);
        top = std::min(std::max(top, float(height) - CRVCommon::disp2Pt(float(region.top), dpi)), top + kMostOff);
    }
    return QXToolkitNS::KeldTool_ExtractText::Rect(model.left, bottom, model.right, top);
}

} // namespace

// ocr may be null, which leaves out OCR characters even for areas that ask for them. displayScale
// may be an empty function, which leaves the boxes at scale 1.
CAreaTextExtractor::CAreaTextExtractor(const Tallowin::CGleanerTemplate& model, Keld::KeldTool& document,
                                       COnePageCache& cache, COcrCharSource* ocr, std::function<double()> displayScale)
    : m_model(model), m_document(document), m_cache(cache), m_ocr(ocr), m_displayScale(std::move(displayScale)) {}

// Turns exceptions from Extract into false. The ratios are whole percentages, and the OCR report
// goes out whether or not the extraction succeeded.
bool CAreaTextExtractor::ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                         int useOcr, const GleanerRect& rect, QString& text, QList<GleanerRect>& boxes,
                                         bool applyRange, bool applyExclusion) {
    m_ocrFailure.clear();
    bool done = false;
    try {
        done = Extract(page, percent, omitRatio, overlapRatio, excludeRatio, useOcr, rect, text, boxes, applyRange,
                       applyExclusion);
    } catch (const std::exception&) {
        done = false;
    }
    ReportOcrFailure(page, rect);
    return done;
}

// Empties the message even when no sink is set, so a failure is told once and a second call does
// nothing. The sink must not throw, since GetTableCells gets here from a destructor.
void CAreaTextExtractor::ReportOcrFailure(int page, const GleanerRect& rect) {
    if (m_ocrFailure.isEmpty()) return;
    if (m_ocrFailureSink) m_ocrFailureSink(page, rect, m_ocrFailure);
    m_ocrFailure.clear();
}

// Must run before extract is called. overlap and omit are fractions, not the percentages the areas
// hold.
void CAreaTextExtractor::ApplyExportSettings(QXToolkitNS::KeldTool_ExtractText& extraction, double overlap,
                                             double omit) {
    extraction.setUnicodeToRemove(244);
    extraction.setTextType(2);
    extraction.needSpace(true);
    extraction.setIgnoreTranceparentText(true);
    extraction.setExtractTextClipping(true);
    extraction.setTextOverlapRatio(overlap);
    extraction.setSameTextOmitRatio(omit);
    extraction.setOverlapAsLine(0.65);
    extraction.setDifferentTextOmitRatio(0.7, true);
    extraction.needQuadPont(true, false);
    // Line feeds and carriage returns go with the other control characters. Tab is spared because
    // it becomes a space, which keeps the words on either side of it apart.
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\t') extraction.setUnicodeToRemove(c);
    extraction.setUnicodeToSpace(u'\t');
}

// On true, text and boxes have the same length and match by index; true with both empty means that
// nothing was found. On false, neither is to be used. Only exceptions from OCR are caught here, so
// callers must catch the rest.
bool CAreaTextExtractor::Extract(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                                 const GleanerRect& rect, QString& text, QList<GleanerRect>& boxes, bool applyRange,
                                 bool applyExclusion, bool table) {
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
    const Tallowin::CGleanerOption& options = m_model.option;
    double overlap = overlapRatio / 100.0;
    const double exclude = excludeRatio / 100.0;
    const double omit = omitRatio / 100.0;
    GleanerRect range = Tallowin::GetExtractRect(m_model, page);
    // Without the range the whole page is the limit, and 0.001 replaces the caller's overlap ratio
    // for the text layer and the OCR characters alike.
    if (!applyRange) {
        range = GleanerRect(0, 0, record.page_width, record.page_height);
        overlap = 0.001;
    }
    boxes.clear();

    // The page's one-page PDF, made on the first extraction from it (or by the analysis of the
    // page, whose copy is the same).
    COnePageCache::Entry* entry = m_cache.Open(page, record.page_rotate, [this](int index, int rotation, std::ostream& out) {
        return CPageCopy::WritePageCopy(m_document, index, rotation, out);
    });
    if (!entry) return false;

    // OCR characters are made for areas that use them only; a failed recognition costs the area
    // only the characters OCR would have added, and is reported.
    QList<OcrCharEntry> ocrChars;
    // Both rectangles carry the same page offset. With an offset of 10, an area from 0 to 100 and
    // a range from 50 to 200 give 60 to 110.
    const GleanerRect region = intersect(shifted(rect, record), shifted(range, record));
    if (useOcr == 1 && m_ocr) {
        try {
            m_ocr->EnsureOcrChars(page);
            ocrChars = AreaChars::ocrInRegion(m_ocr->GetOcrChars(page), region, overlap, percent);
        } catch (const std::exception& e) {
            m_ocrFailure = QString::fromUtf8(e.what());
            if (m_ocrFailure.isEmpty()) m_ocrFailure = QStringLiteral("OCR");
        }
    }

    // The copy holds this one page alone, so its number is 1 whatever page is.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> pdfPage = entry->pdf->getPage(1);
    if (!pdfPage) return false;
    QXPDFNS::QXPDFRect crop;
    pdfPage->getCropBox(crop);
    crop.normalize();
    // An area wholly outside the range is a failure, not an empty text.
    if (region.IsRectEmpty()) return false;

    QXToolkitNS::KeldTool_ExtractText extraction(*entry->pdf, *pdfPage);
    extraction.setTextCache(entry->text);
    extraction.setViewRectExtract({ExtractionRegion(record, region, options.text_dpi, crop, pdfPage->getRotate(), !table)});
    ApplyExportSettings(extraction, overlap, omit);
    if (options.clipping_textarea) extraction.setIgnoreClipping(true);

    text.clear();
    std::u16string layer;
    if (!extraction.extract(layer)) return false;

    // PDF coordinates run upwards, so y1 is the top and y0 the bottom.
    const GleanerRectF cropBox(crop.x0, crop.y1, crop.x1, crop.y0);
    std::vector<AreaChars::Character> chars =
        AreaChars::fromRuns(extraction.getExtrctTexts(), record, cropBox, options.text_dpi);
    std::vector<AreaChars::Item> items;
    if (!chars.empty()) {
        // The writing direction is judged from all the characters, before the small ones are
        // dropped. Without a text layer the OCR characters are used alone, in the order they came.
        const bool vertical = AreaChars::isVertical(chars);
        AreaChars::dropSmallText(chars, percent);
        items = AreaChars::merge(chars, ocrChars, vertical);
    } else {
        for (const OcrCharEntry& e : ocrChars) items.push_back(AreaChars::Item{e.ch, e.box});
    }

    // The character boxes and the excluded rectangle get the same scale; otherwise the covered
    // part below would compare different units.
    const double scale = m_displayScale ? m_displayScale() : 1.0;
    const GleanerRect excluded =
        Tallowin::ScaleAreaRect(shifted(Tallowin::GetExcludeRect(m_model, page), record), scale, scale);
    for (const AreaChars::Item& item : items) {
        const GleanerRect box = Tallowin::ScaleAreaRect(item.box, scale, scale);
        // With an excludeRatio of 50, a character covered by 60 percent is dropped and one covered
        // by exactly 50 stays. Its box is skipped with it, which keeps the two lists in step.
        if (applyExclusion && AreaChars::coveredPart(box, excluded) > exclude) continue;
        text.append(QChar(item.ch));
        boxes.append(box);
    }
    return true;
}

// A table becomes comma-separated lines with every cell in quotes: cells a"b and c give "a""b","c"
// and a line feed. The added quotes, commas and line feeds get default boxes, so that boxes still
// matches text by index.
bool CAreaTextExtractor::GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                                     QList<GleanerRect>& boxes, bool applyRange) {
    if (!area.is_table) {
        m_ocrFailure.clear();
        bool done = false;
        try {
            done = Extract(page, area.GetTextPoint(m_model.option), area.same_text_omit_ratio, area.text_overlap_ratio,
                           area.text_exclude_ratio, area.text_ocr, area.rect, text, boxes, applyRange, true);
        } catch (const std::exception&) {
            // After an exception the cached page is given up, so that the next extraction does not
            // go on with it.
            m_cache.Clear();
            done = false;
        }
        ReportOcrFailure(page, area.rect);
        return done;
    }
    Tallowin::GleanerTableText cells;
    if (!GetTableCells(page, area, applyRange, cells)) return false;
    // One unreadable cell fails the whole table. This is checked before the first append, so a
    // failed table adds nothing to text.
    for (const QList<Tallowin::GleanerCellText>& row : cells)
        for (const Tallowin::GleanerCellText& cell : row)
            if (!cell.ok) return false;
    for (const QList<Tallowin::GleanerCellText>& row : cells) {
        bool first = true;
        for (const Tallowin::GleanerCellText& cell : row) {
            if (!first) {
                text.append(u',');
                boxes.append(GleanerRect());
            }
            text.append(u'"');
            boxes.append(GleanerRect());
            for (qsizetype i = 0; i < cell.text.size(); ++i) {
                text.append(cell.text[i]);
                boxes.append(i < cell.boxes.size() ? cell.boxes[i] : GleanerRect());
                if (cell.text[i] == u'"') {
                    text.append(u'"');
                    boxes.append(GleanerRect());
                }
            }
            text.append(u'"');
            boxes.append(GleanerRect());
            first = false;
        }
        text.append(u'\n');
        boxes.append(GleanerRect());
    }
    return true;
}

// Reads each row as one band and assigns whole words to columns, so a word that crosses a cell
// border is not cut. True does not mean that every cell was read: callers must look at each cell's
// ok. After an exception the result is false and cells is empty.
bool CAreaTextExtractor::GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                                       Tallowin::GleanerTableText& cells) {
    using TableCellText::Placed;
    using TableCellText::RowText;
    cells.clear();
    m_ocrFailure.clear();
    // Told once for the whole table, however many of its rows missed their OCR characters.
    struct Report {
        CAreaTextExtractor& self;
        int page;
        const GleanerRect& rect;
        // Runs on every way out, after the catch as well. When several rows failed, the message is
        // that of the last one.
        ~Report() { self.ReportOcrFailure(page, rect); }
    } report{*this, page, area.rect};
    try {
        const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
        const GleanerRect range = shifted(applyRange ? Tallowin::GetExtractRect(m_model, page)
                                                     : GleanerRect(0, 0, record.page_width, record.page_height),
                                          record);
        // Extract asks for the scale again for each row, so it must not change while the table is
        // read, or the words would not line up with the columns.
        const double scale = m_displayScale ? m_displayScale() : 1.0;
        const QList<QList<GleanerRect>> rects = area.table.CellRects(area.rect);
        const int rowCount = int(rects.size());
        // Taken from the first row and used to index all of them, so the rows must be equally
        // long.
        const int columnCount = rowCount > 0 ? int(rects.front().size()) : 0;

        std::vector<RowText> rows(static_cast<size_t>(rowCount));
        // The words each cell receives, by cell (row-major).
        std::vector<std::vector<Placed>> placed(size_t(rowCount) * size_t(columnCount));
        for (int r = 0; r < rowCount; ++r) {
            const QList<GleanerRect>& row = rects[r];
            QList<Tallowin::GleanerCellText> out(columnCount);
            bool readable = false;
            for (int c = 0; c < columnCount; ++c) {
                // Cells with an empty rectangle neither fail nor make the row worth reading. Cells
                // outside the range fail alone, and the rest of the row is still read.
                if (row[c].IsRectEmpty()) continue;
                if (intersect(shifted(row[c], record), range).IsRectEmpty()) out[c].ok = false;
                else readable = true;
            }
            // The first cell alone gives the band its top and bottom.
            const GleanerRect band(row.front().left, row.front().top, row.back().right, row.front().bottom);
            RowText& read = rows[size_t(r)];
            if (readable && !Extract(page, area.GetTextPoint(m_model.option), area.same_text_omit_ratio,
                                     area.text_overlap_ratio, area.text_exclude_ratio, area.text_ocr, band, read.text,
                                     read.boxes, applyRange, true, true)) {
                for (int c = 0; c < columnCount; ++c)
                    if (!row[c].IsRectEmpty()) out[c].ok = false;
                // Drops whatever the failed extraction left, so that no words of it are placed.
                // The next rows are still read.
                read = RowText();
            }
            cells.append(out);
            read.words = TableCellText::SplitWords(read.text, read.boxes);
            if (read.words.empty()) continue;

            std::vector<std::pair<int, int>> columns;
            for (const GleanerRect& cell : row) {
                const GleanerRect v = Tallowin::ScaleAreaRect(shifted(cell, record), scale, scale);
                // An empty cell keeps a place of zero width, so that an index into columns stays
                // the column number.
                columns.emplace_back(v.left, v.IsRectEmpty() ? v.left : v.right);
            }
            for (size_t w = 0; w < read.words.size(); ++w) {
                const int c = TableCellText::ColumnOf(read.words[w].box, columns);
                const auto [ownerRow, ownerColumn] = area.table.SpanOwner(r, c, rowCount, columnCount);
                // Row by row: with 3 columns, the owner in row 2, column 1 has index 7. The word
                // is kept as row and word numbers, so rows must keep its words until the cells are
                // built.
                placed[size_t(ownerRow) * size_t(columnCount) + size_t(ownerColumn)].push_back(Placed{r, w});
            }
        }
        // Runs only once all rows are read, since a cell spanning rows collects words from several
        // of them.
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < columnCount; ++c)
                TableCellText::BuildCell(rows, placed[size_t(r) * size_t(columnCount) + size_t(c)], cells[r][c]);
        return true;
    } catch (const std::exception&) {
        m_cache.Clear();
        cells.clear();
        return false;
    }
}
