#include "corvane_recognition/CLayoutRecognizer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "brasken_common/CRVCommon.h"
#include "corvane_recognition/CAnalyzeFrame.h"
#include "corvane_recognition/CSectionProcessing.h"
#include "lorvex/QXPDFXMLReader.h"
#include "lorvex/XML2DOCError.h"
#include "qxpdf/QXPDFParse.h"
#include "tesselin/KOLT_Converter.h"
#include "tesselin/KOLT_WalkedPdf.h"

using namespace QXPDFXMLReaderNS;
using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

GleanerRect displayRect(const QxpRect& r, int dpi) {
    return NormalizeRect(GleanerRect(PointsToDisplay(r.getL(), dpi), PointsToDisplay(r.getT(), dpi),
                                     PointsToDisplay(r.getR(), dpi), PointsToDisplay(r.getB(), dpi)));
}

// The page's box in display units; empty when the page has no size.
GleanerRect pageBox(const CGleanerPage& page) { return GleanerRect(0, 0, page.page_width, page.page_height); }

} // namespace

// A table's dividers keep their place on the page and those left outside go.
bool CLayoutRecognizer::CutToPage(CFrameRect& frame, const CGleanerPage& page) {
    const GleanerRect box = pageBox(page);
    if (box.IsRectEmpty()) return true; // a page of unknown size cuts nothing
    const GleanerRect cut = IntersectRects(frame.rect, box);
    if (cut.IsRectEmpty()) return false;
    // Keeps the dividers inside the cut, moved to its edge; gives how many went before it.
    auto shift = [](QList<float>& dividers, int moved, int extent) {
        QList<float> kept;
        int before = 0;
        for (float d : dividers) {
            if (d - float(moved) <= 0) ++before;
            else if (d - float(moved) < float(extent)) kept.append(d - float(moved));
        }
        dividers = kept;
        return before;
    };
    if (frame.isTable) {
        const int columnsBefore = shift(frame.table.x, cut.left - frame.rect.left, cut.right - cut.left);
        const int rowsBefore = shift(frame.table.y, cut.top - frame.rect.top, cut.bottom - cut.top);
        // Merged blocks follow their cells; what is left of a block off the page goes.
        QList<Tallowin::GleanerCellSpan> spans;
        for (Tallowin::GleanerCellSpan span : frame.table.spans) {
            const int row = std::max(span.row - rowsBefore, 0), column = std::max(span.column - columnsBefore, 0);
            const int rowEnd = std::min(span.row + span.rows - rowsBefore, int(frame.table.y.size()) + 1);
            const int columnEnd = std::min(span.column + span.columns - columnsBefore, int(frame.table.x.size()) + 1);
            span = {row, column, rowEnd - row, columnEnd - column};
            if (span.rows >= 1 && span.columns >= 1 && (span.rows > 1 || span.columns > 1)) spans.append(span);
        }
        frame.table.spans = spans;
    }
    frame.rect = cut;
    return true;
}

namespace {

// Dividers of a table: the running sum of every size but the last, in display units.
template <class SizeOf>
QList<float> dividers(int count, SizeOf sizeOf, int dpi) {
    QList<float> result;
    float sum = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const float size = CRVCommon::pt2Disp(sizeOf(i), float(dpi));
        // A size the file gives as NaN or infinite adds nothing.
        if (std::isfinite(size)) sum += size;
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
            const int columns = std::max(cell.getBoundHorizontalNum(), 1), rows = std::max(cell.getBoundVerticalNum(), 1);
            if (cell.getBoundFirst() && (columns > 1 || rows > 1)) spans.append(Tallowin::GleanerCellSpan{r, c, rows, columns});
        }
    }
    return spans;
}

double area(const GleanerRect& r) { return double(r.right - r.left) * double(r.bottom - r.top); }

// Whether at least nine tenths of inner's area lie inside outer.
bool LiesWithin(const GleanerRect& inner, const GleanerRect& outer) {
    const GleanerRect common = IntersectRects(inner, outer);
    return !common.IsRectEmpty() && area(inner) > 0 && area(common) >= 0.9 * area(inner);
}

// Pictures that run across the whole page and together cover nearly all of it are one
// background cut in bands, as some producers slice a page-sized picture: bands as wide as the
// page stacked down it, or as high as the page side by side. A band is at most a quarter of
// the page, so that a few large photographs set edge to edge stay pictures.
void dropBackgroundBands(std::vector<CFrameRect>& frames, const GleanerRect& page) {
    for (const bool stacked : {true, false}) {
        const double across = stacked ? page.right - page.left : page.bottom - page.top;
        const double along = stacked ? page.bottom - page.top : page.right - page.left;
        auto isBand = [&](const CFrameRect& f) {
            const double length = stacked ? f.rect.right - f.rect.left : f.rect.bottom - f.rect.top;
            const double thickness = stacked ? f.rect.bottom - f.rect.top : f.rect.right - f.rect.left;
            return length >= 0.98 * across && thickness <= 0.25 * along;
        };
        std::vector<std::pair<long, long>> spans;
        for (const CFrameRect& f : frames)
            if (isBand(f)) spans.emplace_back(stacked ? f.rect.top : f.rect.left, stacked ? f.rect.bottom : f.rect.right);
        std::sort(spans.begin(), spans.end());
        long covered = 0, reach = stacked ? page.top : page.left;
        for (const auto& [from, to] : spans) {
            covered += std::max(0L, to - std::max(from, reach));
            reach = std::max(reach, to);
        }
        if (covered >= 0.9 * along) std::erase_if(frames, isBand);
    }
}

// A box in display units back in the points the conversion works in.
KOLT_ANALYZER::KOLT_WalkedPdf::Box pageUnits(const GleanerRect& r, int dpi) {
    const auto points = [dpi](int v) { return double(CRVCommon::disp2Pt(float(v), float(dpi))); };
    return {points(r.left), points(r.top), points(r.right), points(r.bottom)};
}

} // namespace

std::vector<CFrameRect> CLayoutRecognizer::PicturesBesideTableRules(const KOLT_ANALYZER::KOLT_WalkedPdf& walked,
                                                                    const CFrameRect& image,
                                                                    const std::vector<CFrameRect>& text) const {
    const int dpi = m_options.text_dpi;
    if (dpi <= 0) return {image};
    std::vector<KOLT_ANALYZER::KOLT_WalkedPdf::Box> tables;
    for (const CFrameRect& t : text)
        if (t.isTable && !IntersectRects(t.rect, image.rect).IsRectEmpty()) tables.push_back(pageUnits(t.rect, dpi));
    std::vector<KOLT_ANALYZER::KOLT_WalkedPdf::Box> beside;
    // The one-page copy is page 1 of its walk.
    if (tables.empty() || !walked.PaintsRulesBesideDecoration(1, pageUnits(image.rect, dpi), tables, beside))
        return {image};
    std::vector<CFrameRect> pictures;
    // Rounded outwards, so that the decoration's edge pixels stay in the picture.
    const auto display = [dpi](double points) { return double(CRVCommon::pt2Disp(float(points), float(dpi))); };
    for (const KOLT_ANALYZER::KOLT_WalkedPdf::Box& b : beside) {
        const GleanerRect narrowed(int(std::floor(display(b.x0))), int(std::floor(display(b.y0))),
                                   int(std::ceil(display(b.x1))), int(std::ceil(display(b.y1))));
        CFrameRect picture = image;
        picture.rect = IntersectRects(narrowed, image.rect);
        if (!picture.rect.IsRectEmpty()) pictures.push_back(picture);
    }
    return pictures;
}

bool CLayoutRecognizer::DrawsOnlyRules(const KOLT_ANALYZER::KOLT_WalkedPdf& walked, const CFrameRect& image) const {
    const int dpi = m_options.text_dpi;
    // The one-page copy is page 1 of its walk.
    return dpi > 0 && walked.DrawsOnlyRules(1, pageUnits(image.rect, dpi));
}

CLayoutRecognizer::CLayoutRecognizer(PageWriter writer, const Tallowin::CGleanerOption& options)
    : m_writer(std::move(writer)), m_options(options) {}

std::shared_ptr<QXPDFNS::QXPDFParse> CLayoutRecognizer::CopyOf(int pageIndex, int rotation) {
    const bool kept = m_copy && m_copy->page == pageIndex && m_copy->rotation == rotation;
    if (kept && m_copy->copy) return m_copy->copy;
    std::shared_ptr<QXPDFNS::QXPDFParse> copy = m_copies ? m_copies(pageIndex, rotation) : nullptr;
    if (!copy) {
        std::ostringstream out(std::ios::out | std::ios::binary);
        if (!m_writer || !m_writer(pageIndex, rotation, out)) throw CPageCopyError(pageIndex);
        copy = std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(std::move(out).str()));
    }
    if (kept) m_copy->copy = copy;
    return copy;
}

void CLayoutRecognizer::Analyse(int pageIndex, int rotation, int options, QXPDFXMLReader& reader,
                                const WalkedPage& walked) {
    const std::shared_ptr<QXPDFNS::QXPDFParse> copy = CopyOf(pageIndex, rotation);
    reader.setOption(options);
    reader.setTargetOption(0);
    reader.setWalkedPdf(walked);
    // Only the model is read back: the analyser's files need not reach the disk.
    reader.setInMemory(true);
    try {
        reader.open(copy);
    } catch (const XML2DOCError& e) {
        if (e.getCode() == KOLT_ANALYZER::KOLT_PAGE_ERROR) throw CPageOverBudget(pageIndex, e.getCode());
        throw;
    }
}

int CLayoutRecognizer::LineDirection(const QxpPage& analysed, QXPDFXMLReader& reader, bool vertical) {
    long long backwards = 0, forwards = 0;
    for (int s = 0; s < analysed.getNumberOfSections(); ++s) {
        const QxpSection& section = analysed.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            if ((frame.getWritingMode() != icu::UnicodeString(u"horizontal")) != vertical) continue;
            for (int p = 0; p < frame.getNumberOfParagraphs(); ++p) {
                const QxpParagraph& paragraph = frame.getParagraph(p);
                for (int l = 0; l < paragraph.getNumberOfLines(); ++l) {
                    const QxpLine& line = paragraph.getLine(l);
                    const int runs = line.getNumberOfRuns();
                    if (!vertical) {
                        for (int r = 0; r < runs; ++r) {
                            const QxpRun& run = line.getRun(r);
                            const float turn = reader.getStyles().getStyleRun(run.getSid()).getFont().getRotation();
                            (std::fabs(turn) == 180 ? backwards : forwards) += run.getCharacters().length();
                        }
                        continue;
                    }
                    if (runs < 2) continue;
                    const float first = line.getRun(0).getRect().getT(), last = line.getRun(runs - 1).getRect().getT();
                    long long chars = 0;
                    for (int r = 0; r < runs; ++r) chars += line.getRun(r).getCharacters().length();
                    if (last < first) backwards += chars;
                    else if (last > first) forwards += chars;
                }
            }
        }
    }
    return backwards > forwards ? 1 : backwards < forwards ? -1
                                                           : 0;
}

namespace {

// The rectangle turned a half turn on a page of the given size.
GleanerRect HalfTurned(const GleanerRect& r, int width, int height) {
    return GleanerRect(width - r.right, height - r.bottom, width - r.left, height - r.top);
}

// The page is shown upside down: turned 180 degrees by its own rotation and the user's.
bool ShownUpsideDown(const CGleanerPage& page) { return (page.page_org_rotate + page.page_rotate) % 4 == 2; }

// The frames turned a half turn on the page.
std::vector<CFrameRect> HalfTurned(std::vector<CFrameRect> frames, const CGleanerPage& page) {
    for (CFrameRect& frame : frames) frame.rect = HalfTurned(frame.rect, page.page_width, page.page_height);
    return frames;
}

// Frames found on the page turned back, on the page as shown. A table's grid would read its
// rows from the bottom up as shown: the recognition reads its text as running text at the end
// (TablesAsText), and until then it only marks where the table is.
std::vector<CFrameRect> TurnedBack(std::vector<CFrameRect> frames, const CGleanerPage& page) {
    for (CFrameRect& frame : frames) frame.table = {};
    return HalfTurned(std::move(frames), page);
}

// The tables of a page read turned back become text areas (see TurnedBack).
void TablesAsText(CGleanerPage& page) {
    for (CGleanerArea& area : page.text_areas)
        if (area.is_table) {
            area.is_table = 0;
            area.table = {};
        }
}

} // namespace

int CLayoutRecognizer::AnalysisTurns(const CGleanerPage& page) {
    return ShownUpsideDown(page) ? (page.page_rotate + 2) % 4 : page.page_rotate;
}

bool CLayoutRecognizer::ReadsTurnedBack(const CGleanerPage& page) const {
    return !m_readAsShown && ShownUpsideDown(page);
}

int CLayoutRecognizer::CopyTurns(const CGleanerPage& page) const {
    return m_readAsShown ? page.page_rotate : AnalysisTurns(page);
}

CGleanerPage CLayoutRecognizer::OrderedPageAs(const CGleanerPage& page, int width, int height,
                                              const std::function<GleanerRect(const GleanerRect&)>& move) {
    CGleanerPage moved;
    moved.page_width = width;
    moved.page_height = height;
    moved.tate = page.tate;
    moved.range_areas = page.range_areas;
    moved.exclude_areas = page.exclude_areas;
    for (CGleanerArea& a : moved.range_areas) a.rect = move(a.rect);
    for (CGleanerArea& a : moved.exclude_areas) a.rect = move(a.rect);
    return moved;
}

std::vector<CFrameRect> CLayoutRecognizer::Order(const CGleanerPage& page, std::vector<CFrameRect> frames,
                                                 bool keepApart, bool backwards, bool linesAsRows) const {
    if (!keepApart) {
        CSectionProcessing::MergeFrames(frames, m_options.text_dpi, page, m_options.flow);
        // A merged frame takes in its neighbours' margin, which may reach past the page.
        std::erase_if(frames, [&](CFrameRect& f) { return !CutToPage(f, page); });
    }
    if (!backwards) {
        CSectionProcessing order(page, m_options.flow);
        order.SetLinesAboveAsRows(linesAsRows);
        order.SetOutputOrder(frames);
        return order.OrderedFrames();
    }
    // Turned a half turn, lines that read up the page read down it, in columns from right to
    // left as vertical writing does, and lines upside down read upright: the page is ordered so
    // and its frames turned back. A frame's table is kept as it was.
    const int w = page.page_width, h = page.page_height;
    const CGleanerPage turned = OrderedPageAs(page, w, h, [&](const GleanerRect& r) { return HalfTurned(r, w, h); });
    frames = HalfTurned(std::move(frames), page);
    CSectionProcessing order(turned, m_options.flow);
    order.SetLinesAboveAsRows(linesAsRows);
    order.SetOutputOrder(frames);
    // The ordering copies the frames as they are: only their rectangles are turned back.
    return HalfTurned(order.OrderedFrames(), page);
}

std::vector<CFrameRect> CLayoutRecognizer::TextFrames(const QxpPage& analysed, QXPDFXMLReader& reader,
                                                      const CGleanerPage& page, int dpi, long long& horizontalRuns,
                                                      long long& verticalRuns) {
    std::vector<CFrameRect> frames;
    CAnalyzeFrame walker(false, dpi, &frames, &reader);
    walker.GetAverageFontSize(analysed);
    for (int s = 0; s < analysed.getNumberOfSections(); ++s) {
        const QxpSection& section = analysed.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            switch (frame.getFrameType()) {
            case FrameTypeText:
            case FrameTypeTextbox: {
                QString text;
                int runs = 0;
                if (!walker.GetFrameText(frame, text, runs)) break;
                const int vertical = frame.getWritingMode() != icu::UnicodeString(u"horizontal") ? 1 : 0;
                CFrameRect record(vertical, displayRect(frame.getRect(), dpi), runs, 0);
                record.text = text;
                if (!CutToPage(record, page)) break;
                (vertical ? verticalRuns : horizontalRuns) += runs;
                frames.push_back(record);
                break;
            }
            case FrameTypeTable:
            case FrameTypeTextboxTable: {
                CFrameRect record(0, displayRect(frame.getRect(), dpi), 0, 0);
                const QxpTable& table = frame.getTable();
                record.table.y = dividers(
                    table.getNumberOfTableRows(),
                    [&](int i) { return table.getTableRow(i).getRect().getHeight(); }, dpi);
                record.table.x = dividers(
                    table.getNumberOfTableColumns(),
                    [&](int i) { return table.getTableColumn(i).getWidth(); }, dpi);
                record.table.spans = mergedCells(table);
                record.isTable = true;
                if (CutToPage(record, page)) frames.push_back(record);
                break;
            }
            default:
                break;
            }
        }
    }
    // A text frame within a table, such as the footnote marks and line ends the table left out,
    // would give its text twice: the table's cells take everything inside it.
    std::vector<GleanerRect> tables;
    for (const CFrameRect& f : frames)
        if (f.isTable) tables.push_back(f.rect);
    if (!tables.empty())
        std::erase_if(frames, [&](const CFrameRect& f) {
            return !f.isTable && std::any_of(tables.begin(), tables.end(),
                                             [&](const GleanerRect& t) { return LiesWithin(f.rect, t); });
        });
    return frames;
}

std::vector<CFrameRect> CLayoutRecognizer::ImageFrames(const QxpPage& analysed, const CGleanerPage& page, int dpi,
                                                       bool pageHasText) {
    const GleanerRect pageRect = pageBox(page);
    std::vector<CFrameRect> frames;
    for (int s = 0; s < analysed.getNumberOfSections(); ++s) {
        const QxpSection& section = analysed.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            if (frame.getFrameType() != FrameTypeImage) continue;
            CFrameRect record(0, displayRect(frame.getRect(), dpi), 0, Tallowin::GleanerAreaImage);
            // An image touching the top or left edge is an image like any other; one wholly
            // off the page is none.
            if (!CutToPage(record, page)) continue;
            // A picture covering the page behind text is its background; on a page without
            // text it is the page's content.
            if (pageHasText && !pageRect.IsRectEmpty() && area(record.rect) >= 0.9 * area(pageRect)) continue;
            frames.push_back(record);
        }
    }
    if (pageHasText && !pageRect.IsRectEmpty()) dropBackgroundBands(frames, pageRect);
    return frames;
}

std::vector<CFrameRect> CLayoutRecognizer::RecognizeTextByAnalysis(int pageIndex, CGleanerPage& page, bool keepApart,
                                                                   const WalkedPage& walked) {
    QXPDFXMLReader reader;
    const int turns = CopyTurns(page);
    Analyse(pageIndex, turns, kTextOptions, reader, walked);
    QxpDocument& document = reader.getDocument();
    if (document.getNumberOfPages() < 1) return {};
    long long horizontalRuns = 0, verticalRuns = 0;
    std::vector<CFrameRect> frames =
        TextFrames(document.getPage(0), reader, page, m_options.text_dpi, horizontalRuns, verticalRuns);
    page.tate = horizontalRuns < verticalRuns ? 1 : 0;
    // Where no line says which way the page reads, upright text of a page shown turned 270
    // degrees reads up it.
    const int direction = LineDirection(document.getPage(0), reader, page.tate != 0);
    const bool analysedAt270 = (page.page_org_rotate + turns) % 4 == 3;
    const bool backwards = direction > 0 || (direction == 0 && page.tate != 0 && analysedAt270);
    if (!ReadsTurnedBack(page)) return Order(page, std::move(frames), keepApart, backwards);
    return Order(page, TurnedBack(std::move(frames), page), keepApart, !backwards);
}

std::vector<CFrameRect> CLayoutRecognizer::RecognizeImages(int pageIndex, const CGleanerPage& page, bool keepApart,
                                                           bool pageHasText, const WalkedPage& walked) {
    if (m_options.create_imagearea == 0) return {};
    // A page that draws only text has no picture to find: its one-page copy, walked by the
    // text conversion, is page 1.
    if (walked && walked->DrawsOnlyText(1)) return {};
    QXPDFXMLReader reader;
    // Only the picture frames are read of this run.
    reader.setPicturesOnly(true);
    Analyse(pageIndex, CopyTurns(page), kImageOptions, reader, walked);
    QxpDocument& document = reader.getDocument();
    if (document.getNumberOfPages() < 1) return {};
    std::vector<CFrameRect> frames = ImageFrames(document.getPage(0), page, m_options.text_dpi, pageHasText);
    if (!ReadsTurnedBack(page)) return Order(page, std::move(frames), keepApart);
    return Order(page, TurnedBack(std::move(frames), page), keepApart, true);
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
        area.id = int(areas.size()) + 1;
        areas.append(area);
    }
    return areas;
}

void CLayoutRecognizer::RenumberOutputOrder(CGleanerPage& page) {
    int order = 1;
    for (CGleanerArea& area : page.text_areas) area.output_order = order++;
    for (CGleanerArea& area : page.image_areas) area.output_order = order++;
}

void CLayoutRecognizer::RecognizePage(int pageIndex, CGleanerPage& page, bool keepApart, WalkedPage* walk) {
    page.text_areas.clear();
    page.image_areas.clear();
    m_textTurns = -1;
    m_textWithoutUnicode = false;
    // The text conversion keeps its walk for the image conversion, images included when there
    // are image areas to find, and for the turn of the page's text.
    const WalkedPage walked = walk && *walk ? *walk
                                            : std::make_shared<KOLT_ANALYZER::KOLT_WalkedPdf>(m_options.create_imagearea != 0);
    if (walk) *walk = walked;
    // Both conversions read the one copy of the page.
    m_copy = PageCopy{pageIndex, CopyTurns(page), {}};
    struct DropCopy {
        std::optional<PageCopy>& copy;
        ~DropCopy() { copy.reset(); }
    } dropCopy{m_copy};
    std::vector<CFrameRect> text = RecognizeTextByAnalysis(pageIndex, page, keepApart, walked);
    m_textTurns = walked->TextTurns(1);
    m_textWithoutUnicode = walked->TextWithoutUnicode(1);
    RecognizePage(pageIndex, page, text, keepApart, walked);
    if (ReadsTurnedBack(page)) TablesAsText(page);
}

void CLayoutRecognizer::RecognizePage(int pageIndex, CGleanerPage& page, const std::vector<CFrameRect>& text,
                                      bool keepApart, const WalkedPage& walked) {
    page.text_areas.clear();
    page.image_areas.clear();
    std::vector<CFrameRect> images = RecognizeImages(pageIndex, page, keepApart, !text.empty(), walked);
    // The image analysis runs without table recognition, so a ruled table comes back from it
    // as a drawing too; a picture that lies within a table area is that table's rules.
    std::erase_if(images, [&](const CFrameRect& image) {
        return std::any_of(text.begin(), text.end(),
                           [&](const CFrameRect& t) { return t.isTable && LiesWithin(image.rect, t.rect); });
    });
    // It may also take in several tables and what lies between them: a picture that paints
    // nothing but the rules of tables is those tables, and one that paints page decoration
    // besides is that decoration.
    if (walked) {
        // The walk is of the copy the analyser read: a page shown upside down, turned back.
        const bool turned = ReadsTurnedBack(page);
        const std::vector<CFrameRect> walkedText = turned ? HalfTurned(text, page) : text;
        std::vector<CFrameRect> kept;
        for (const CFrameRect& image : turned ? HalfTurned(images, page) : images)
            for (CFrameRect& picture : PicturesBesideTableRules(*walked, image, walkedText))
                if (!DrawsOnlyRules(*walked, picture)) kept.push_back(std::move(picture));
        images = turned ? HalfTurned(std::move(kept), page) : std::move(kept);
    }
    page.text_areas = ImportFrames(text);
    page.image_areas = ImportFrames(images);
    RenumberOutputOrder(page);
}
