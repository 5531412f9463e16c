// The text inside an area of a page, one box per UTF-16 unit, from the PDF's text layer and,
// for areas that ask for it, the characters OCR found; table areas give CSV rows.
#pragma once

#include "corvane_docsvc_export.h"

#include <functional>

#include <QList>
#include <QString>

#include "gleaner/CGleanerArea.h"
#include "gleaner/GleanerTypes.h"

namespace Keld {
class KeldTool;
}
namespace QXToolkitNS {
class KeldTool_ExtractText;
}
namespace Tallowin {
class CGleanerTemplate;
}
class COnePageCache;
class COcrCharSource;

class CORVANE_DOCSVC_EXPORT CAreaTextExtractor {
public:
    // model: the document's pages, ranges and options, read at every extraction; document: the
    // open document's toolkit handle; cache: its one-page PDFs; ocr: the OCR characters (null:
    // none); displayScale: view pixels per display unit, read at every extraction. None of them
    // is owned.
    CAreaTextExtractor(const Tallowin::CGleanerTemplate& model, Keld::KeldTool& document, COnePageCache& cache,
                       COcrCharSource* ocr, std::function<double()> displayScale);

    // Told of an area (or a rectangle) that asks for OCR when the page's recognition failed:
    // its text then comes from the text layer alone. Once per call of the three below.
    using OcrFailureSink = std::function<void(int page, const Tallowin::GleanerRect& rect, const QString& why)>;
    void SetOcrFailureSink(OcrFailureSink sink) { m_ocrFailureSink = std::move(sink); }

    // The text of rect (display units) on page. percent: the small-text limit (0: none);
    // the ratios are percentages; useOcr 1 merges the area's OCR characters. Boxes are in view
    // pixels, one per unit of text. With applyRange the page's extraction range bounds the
    // area (else the whole page, and a character counts once 0.1 % of it is inside); with
    // applyExclusion characters inside the page's exclusion range are left out. False, with
    // the boxes emptied and the text untouched, when the area misses the range; false too when
    // the page cannot be read.
    bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes,
                         bool applyRange, bool applyExclusion);

    // The area's text (replacing text and boxes), or for a table area its CSV rows appended to
    // them: cells quoted, quotes doubled, commas between cells, a line feed after each row;
    // the added characters have empty boxes. False when an extraction fails (the one-page
    // cache is then dropped on an exception); a table then appends nothing.
    bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes,
                     bool applyRange);

    // The cells of a table area row by row (CGleanerTable::CellRects). Each row is read once
    // across the area, and every word goes whole to the cell that holds most of it, so no word
    // is cut at a divider; the text of a merged block of the table's spans goes to its first
    // cell. White space between words of different cells belongs to neither. A cell of no
    // width or height is empty; one that misses the extraction range, or whose row cannot be
    // read, has ok false. False on an exception (the one-page cache is then dropped).
    bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange, Tallowin::GleanerTableText& cells);

    // Sets up extraction as area text is read for export: words spaced in reading order,
    // transparent text and control characters left out (a tab read as a space), other text drawn
    // over text left out. overlap and omit are the area's ratios, from 0 to 1.
    static void ApplyExportSettings(QXToolkitNS::KeldTool_ExtractText& extraction, double overlap, double omit);

private:
    // table: the region is a table's row, read as the model places it (see ExtractionRegion).
    bool Extract(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                 const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes, bool applyRange,
                 bool applyExclusion, bool table = false);

    // Tells the sink of a recognition that failed during the call, and forgets it.
    void ReportOcrFailure(int page, const Tallowin::GleanerRect& rect);

    const Tallowin::CGleanerTemplate& m_model;
    Keld::KeldTool& m_document;
    COnePageCache& m_cache;
    COcrCharSource* m_ocr;
    std::function<double()> m_displayScale;
    OcrFailureSink m_ocrFailureSink;
    QString m_ocrFailure; // why the last recognition failed; empty when none did
};
