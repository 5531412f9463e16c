/*
 * Turns one page into text and picture areas, numbered in reading order. RecognizePage has the
 * page copied and analysed twice, first for text and tables, then for pictures. Each run collects
 * frames in display units at text_dpi, which Order merges and sorts through CSectionProcessing
 * before ImportFrames turns them into areas. The text run has to come first: it sets page.tate,
 * which the sorting of both runs reads when the flow option is 0, and its tables decide which
 * pictures are dropped.
 */
#include "corvane/CLayoutRecognizer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "brasken/CRVCommon.h"
#include "corvane/CAnalyzeFrame.h"
#include "corvane/CSectionProcessing.h"
#include "lorvex/QXPDFXMLReader.h"

using namespace QXPDFXMLReaderNS;
using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

GleanerRect displayRect(const QxpRect& r, int dpi) {
    return NormalizeRect(GleanerRect(PointsToDisplay(r.getL(), dpi), PointsToDisplay(r.getT(), dpi),
                                     PointsToDisplay(r.getR(), dpi), PointsToDisplay(r.getB(), dpi)));
}

// Converts the page through the analyser into reader.
void analyse(const CLayoutRecognizer::PageWriter& writer, int pageIndex, int rotation, int options,
             QXPDFXMLReader& reader) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    // An unset writer and a failed copy end the same way, in an exception, so a page that could
    // not be copied is not mistaken for an empty one.
    if (!writer || !writer(pageIndex, rotation, stream)) throw CPageCopyError(pageIndex);
    // The writing may leave state flags set, and seekg does nothing on a failed stream, so the
    // flags go before the rewind.
    stream.clear();
    stream.seekg(0);
    reader.setOption(options);
    reader.setTargetOption(0);
    reader.open(&stream);
}

// Dividers of a table: the running sum of every size but the last, in display units.
template <class SizeOf>
QList<float> dividers(int count, SizeOf sizeOf, int dpi) {
    // Positions count from the table's own edge, not the page's. Three rows of 20, 30 and 25 units
    // give 20 and 50; one row or none gives an empty list.
    QList<float> result;
    float sum = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const float size = CRVCommon::pt2Disp(sizeOf(i), float(dpi));
        // A size the file gives as NaN or infinite adds nothing.
        if (std::isfinite(size)) sum += size;
        // Appended even when the size was left out, so the list keeps count - 1 entries and the
        // divider repeats the one before it.
        result.append(sum);
    }
    return result;
}

// The merged blocks of a table: each first cell of a block with the columns and rows it spans.
QList<Tallowin::GleanerCellSpan> mergedCells(const QxpTable& table) {
    QList<Tallowin::GleanerCellSpan> spans;
    for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
        const QxpRow& row = table.getTableRow(r);
        for (int c = 0; c < row.getNumberOfTableCells(); ++c) {
            const QxpCell& cell = row.getTableCell(c);
            // A cell that reports a span below 1 counts as a single cell.
            const int columns = std::max(cell.getBoundHorizontalNum(), 1), rows = std::max(cell.getBoundVerticalNum(), 1);
            // The other cells of a block are passed over, so each block is listed once. One at row
            // 0, column 1 that is two columns wide and one row high gives {0, 1, 1, 2}.
            if (cell.getBoundFirst() && (columns > 1 || rows > 1)) spans.append(Tallowin::GleanerCellSpan{r, c, rows, columns});
        }
    }
    return spans;
}

// Whether at least nine tenths of inner's area lie inside outer.
bool LiesWithin(const GleanerRect& inner, const GleanerRect& outer) {
    // Both sides are tested for being positive, since two negative ones would multiply to a
    // positive overlap. A 100 by 10 picture with 95 of its width inside gives 950 of 1000 and
    // passes.
    const double w = std::min(inner.right, outer.right) - std::max(inner.left, outer.left);
    const double h = std::min(inner.bottom, outer.bottom) - std::max(inner.top, outer.top);
    const double area = double(inner.right - inner.left) * double(inner.bottom - inner.top);
    return w > 0 && h > 0 && area > 0 && w * h >= 0.9 * area;
}

} // namespace

CLayoutRecognizer::CLayoutRecognizer(PageWriter writer, const Tallowin::CGleanerOption& options)
    : m_writer(std::move(writer)), m_options(options) {}

std::vector<CFrameRect> CLayoutRecognizer::Order(const CGleanerPage& page, std::vector<CFrameRect> frames,
                                                  bool keepApart) const {
    // A new object for each list, because ordering narrows the content box it holds. The
    // constructor reads page.tate, so that must be set by now.
    CSectionProcessing order(page, m_options.flow);
    if (!keepApart) CSectionProcessing::MergeFrames(frames, m_options.text_dpi);
    order.SetOutputOrder(frames);
    return order.OrderedFrames();
}

std::vector<CFrameRect> CLayoutRecognizer::RecognizeTextByAnalysis(int pageIndex, CGleanerPage& page, bool keepApart) {
    const int dpi = m_options.text_dpi;
    std::vector<CFrameRect> frames;
    QXPDFXMLReader reader;
    analyse(m_writer, pageIndex, page.page_rotate, kTextOptions, reader);

    QxpDocument& document = reader.getDocument();
    // Leaves before the vote on direction, so page.tate keeps its former value.
    if (document.getNumberOfPages() < 1) return {};
    const QxpPage& analysed = document.getPage(0);
    CAnalyzeFrame walker(false, dpi, &frames, &reader);
    walker.GetAverageFontSize(analysed);

    long long horizontalRuns = 0, verticalRuns = 0;
    for (int s = 0; s < analysed.getNumberOfSections(); ++s) {
        const QxpSection& section = analysed.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            switch (frame.getFrameType()) {
            case FrameTypeText:
            case FrameTypeTextbox: {
                QString text;
                int runs = 0;
                // A frame the walker refuses is dropped, and its runs have no say in the page's
                // direction.
                if (!walker.GetFrameText(frame, text, runs)) break;
                const int vertical = frame.getWritingMode() != icu::UnicodeString(u"horizontal") ? 1 : 0;
                (vertical ? verticalRuns : horizontalRuns) += runs;
                CFrameRect record(vertical, displayRect(frame.getRect(), dpi), runs, 0);
                record.text = text;
                frames.push_back(record);
                break;
            }
            case FrameTypeTable:
            case FrameTypeTextboxTable: {
                // Tables carry no runs and count as horizontal, so they do not sway the direction
                // of the page.
                CFrameRect record(0, displayRect(frame.getRect(), dpi), 0, 0);
                const QxpTable& table = frame.getTable();
                record.table.y = dividers(table.getNumberOfTableRows(),
                                          [&](int i) { return table.getTableRow(i).getRect().getHeight(); }, dpi);
                record.table.x = dividers(table.getNumberOfTableColumns(),
                                          [&](int i) { return table.getTableColumn(i).getWidth(); }, dpi);
                record.table.spans = mergedCells(table);
                record.isTable = true;
                frames.push_back(record);
                break;
            }
            default:
                break;
            }
        }
    }
    // The majority of runs decides: 40 horizontal against 60 vertical gives 1, and a tie or a page
    // without text gives 0. This has to stand before Order, which builds its layout from it.
    page.tate = horizontalRuns < verticalRuns ? 1 : 0;
    return Order(page, std::move(frames), keepApart);
}

std::vector<CFrameRect> CLayoutRecognizer::RecognizeImages(int pageIndex, const CGleanerPage& page, bool keepApart) {
    // With picture areas switched off, the second copy and analysis are saved.
    if (m_options.create_imagearea == 0) return {};
    const int dpi = m_options.text_dpi;
    QXPDFXMLReader reader;
    analyse(m_writer, pageIndex, page.page_rotate, kImageOptions, reader);

    QxpDocument& document = reader.getDocument();
    if (document.getNumberOfPages() < 1) return {};
    const QxpPage& analysed = document.getPage(0);
    // Compared with the frames in the analyser's units, before any rounding to display units.
    // Reaching the full width or the full height is enough to be skipped: on a page 595 wide, a
    // picture 595 by 100 goes.
    const float pageWidth = analysed.getWidth();
    const float pageHeight = analysed.getHeight();
    std::vector<CFrameRect> frames;
    for (int s = 0; s < analysed.getNumberOfSections(); ++s) {
        const QxpSection& section = analysed.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            if (frame.getFrameType() != FrameTypeImage) continue;
            // A picture as large as the page is its background, not a figure.
            if (!(frame.getRect().getWidth() < pageWidth && frame.getRect().getHeight() < pageHeight)) continue;
            const GleanerRect rect = displayRect(frame.getRect(), dpi);
            if (rect.right > 0 && rect.top > 0) frames.push_back(CFrameRect(0, rect, 0, Tallowin::GleanerAreaImage));
        }
    }
    return Order(page, std::move(frames), keepApart);
}

QList<CGleanerArea> CLayoutRecognizer::ImportFrames(const std::vector<CFrameRect>& ordered) {
    QList<CGleanerArea> areas;
    for (const CFrameRect& frame : ordered) {
        CGleanerArea area;
        area.rect = frame.rect;
        area.tate = frame.vertical != 0 ? 1 : 0;
        area.runs = frame.runs;
        area.is_table = frame.isTable ? 1 : 0;
        area.table = frame.table;
        area.area_type = frame.areaType;
        // Taken before the append, so ids start at 1. Text and picture lists are numbered
        // separately, and an id is unique only within its list.
        area.id = int(areas.size()) + 1;
        areas.append(area);
    }
    return areas;
}

// Numbers run on from text to pictures: three text areas get 1 to 3, two pictures 4 and 5.
void CLayoutRecognizer::RenumberOutputOrder(CGleanerPage& page) {
    int order = 1;
    for (CGleanerArea& area : page.text_areas) area.output_order = order++;
    for (CGleanerArea& area : page.image_areas) area.output_order = order++;
}

void CLayoutRecognizer::RecognizePage(int pageIndex, CGleanerPage& page, bool keepApart) {
    // Cleared first, so a page whose copy fails is left without areas rather than with those of an
    // earlier run.
    page.text_areas.clear();
    page.image_areas.clear();
    const std::vector<CFrameRect> text = RecognizeTextByAnalysis(pageIndex, page, keepApart);
    std::vector<CFrameRect> images = RecognizeImages(pageIndex, page, keepApart);
    // The image analysis runs without table recognition, so a ruled table comes back from it
    // as a drawing too; a picture that lies within a table area is that table's rules.
    std::erase_if(images, [&](const CFrameRect& image) {
        // Only tables remove pictures; one lying over plain text stays. This happens before
        // ImportFrames, so the ids have no gaps.
        return std::any_of(text.begin(), text.end(),
                           [&](const CFrameRect& t) { return t.isTable && LiesWithin(image.rect, t.rect); });
    });
    page.text_areas = ImportFrames(text);
    page.image_areas = ImportFrames(images);
    RenumberOutputOrder(page);
}
