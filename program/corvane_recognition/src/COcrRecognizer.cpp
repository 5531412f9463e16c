#include "corvane_recognition/COcrRecognizer.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>

#include "corvane_docsvc/PageCopy.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_recognition/COcrEngine.h"
#include "qximage/ImageDecoder.h"
#include "qxocr/OcrEngine.h"
#include "qxocr/OcrPixels.h"
#include "qxocr/OcrResult.h"
#include "qxrender/PDFDocument.h"

using QXOCRNS::OcrRect;
using QXOCRNS::OcrZone;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

GleanerRect displayRect(const OcrRect& r) { return NormalizeRect(GleanerRect(r.left, r.top, r.right, r.bottom)); }

// Whether [a0, a1) and [b0, b1) share anything.
bool overlaps(int a0, int a1, int b0, int b1) { return std::max(a0, b0) < std::min(a1, b1); }

// The dividers between the parts whose far edges are given: every edge but the last, inside
// (0, extent), ascending.
QList<float> dividersFrom(std::vector<int> edges, int extent) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (!edges.empty()) edges.pop_back();
    QList<float> dividers;
    for (int e : edges)
        if (e > 0 && e < extent) dividers.append(float(e));
    return dividers;
}

} // namespace

COcrRecognizer::COcrRecognizer(COcrEngine& engine, const Tallowin::CGleanerOption& options, QStringList& imagePaths,
                               QString workFolder)
    : m_engine(engine), m_options(options), m_imagePaths(imagePaths), m_workFolder(std::move(workFolder)) {}

QString COcrRecognizer::PageImageName(int pageIndex) {
    return QStringLiteral("OCR_%1_tmphidenontext.png").arg(pageIndex + 1);
}

bool COcrRecognizer::MakeOcrPageImage(int pageIndex, const CGleanerPage& page, CSharedRenderer& shared) {
    if (pageIndex < 0 || pageIndex >= m_imagePaths.size() || m_workFolder.isEmpty()) return false;
    if (!m_imagePaths[pageIndex].isEmpty() && QFile::exists(m_imagePaths[pageIndex])) return true;
    const QString path = QDir(m_workFolder).filePath(PageImageName(pageIndex));
    const int pageNo = pageIndex + 1, dpi = m_options.text_dpi;
    static constexpr int kDegrees[4] = {0, 90, 180, 270};
    const int rotation = page.GetRotation();
    const int degrees = rotation >= 1 && rotation <= 3 ? kDegrees[rotation] : 0;
    QXRenderNS::RasterImage raster;
    {
        const CSharedRenderer::Drawing renderer = shared.Draw();
        if (!CPageCopy::IsPageRenderable(renderer.get(), pageNo, dpi, 0)) return false;
        // The page as it is shown, pictures and all: a scanned page is all picture. A picture
        // beyond any page image is left out, and the rest of the page read.
        renderer->setPageRotation(pageNo, degrees);
        const QXRenderNS::TwipSize size = renderer->getPageSize(pageNo);
        const QXRenderNS::TwipRect clip{0, 0, size.cx, size.cy};
        if (!renderer->renderPage(pageNo, dpi, "100%", &clip, raster)) return false;
    }
    if (!QXRenderNS::writePngFile(raster, QXRenderNS::ColorOcr, dpi, QFile::encodeName(path).toStdString())) return false;
    m_imagePaths[pageIndex] = path;
    return true;
}

void COcrRecognizer::RemoveOcrPageImage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= m_imagePaths.size() || m_imagePaths[pageIndex].isEmpty()) return;
    QFile::remove(m_imagePaths[pageIndex]);
    m_imagePaths[pageIndex].clear();
}

void COcrRecognizer::RemoveAllOcrPageImages() {
    for (int i = 0; i < m_imagePaths.size(); ++i) RemoveOcrPageImage(i);
}

Tallowin::CGleanerTable COcrRecognizer::CellGrid(const OcrZone& zone) {
    const GleanerRect table = displayRect(zone.rect);
    std::vector<GleanerRect> taken;
    std::vector<int> rights, bottoms;
    // Smaller cells first: a cell joined across columns (or rows) taken before the single cells
    // under it would hide their dividers.
    std::vector<GleanerRect> cells;
    for (const QXOCRNS::OcrCell& cell : zone.cells) cells.push_back(displayRect(cell.rect));
    std::stable_sort(cells.begin(), cells.end(), [](const GleanerRect& a, const GleanerRect& b) {
        return static_cast<long long>(a.right - a.left) * (a.bottom - a.top) <
               static_cast<long long>(b.right - b.left) * (b.bottom - b.top);
    });
    for (const GleanerRect& r : cells) {
        const bool newColumn = std::none_of(taken.begin(), taken.end(), [&](const GleanerRect& t) {
            return overlaps(r.left, r.right, t.left, t.right);
        });
        const bool newRow = std::none_of(taken.begin(), taken.end(), [&](const GleanerRect& t) {
            return overlaps(r.top, r.bottom, t.top, t.bottom);
        });
        if (newColumn) rights.push_back(r.right - table.left);
        if (newRow) bottoms.push_back(r.bottom - table.top);
        if (newColumn || newRow) taken.push_back(r);
    }
    Tallowin::CGleanerTable grid;
    grid.x = dividersFrom(rights, table.right - table.left);
    grid.y = dividersFrom(bottoms, table.bottom - table.top);
    // Cells across dividers are merged blocks: their text belongs to their first cell.
    const auto place = [](const QList<float>& dividers, int from, int to, int& first, int& count) {
        constexpr float slack = 2;
        first = int(std::count_if(dividers.begin(), dividers.end(), [&](float d) { return d <= from + slack; }));
        count = 1 + int(std::count_if(dividers.begin(), dividers.end(),
                                      [&](float d) { return d > from + slack && d < to - slack; }));
    };
    for (const GleanerRect& r : cells) {
        Tallowin::GleanerCellSpan span;
        place(grid.x, r.left - table.left, r.right - table.left, span.column, span.columns);
        place(grid.y, r.top - table.top, r.bottom - table.top, span.row, span.rows);
        if ((span.rows > 1 || span.columns > 1) && !grid.spans.contains(span)) grid.spans.append(span);
    }
    return grid;
}

namespace {

// The text and table frames of the zones of placed, in its pixels, each table with the grid of
// its cells on the page image (onImage: the same zones there).
std::vector<CFrameRect> framesOf(const QXOCRNS::OcrPage& placed, const QXOCRNS::OcrPage& onImage,
                                 long long& horizontalRuns, long long& verticalRuns) {
    std::vector<CFrameRect> frames;
    for (size_t i = 0; i < placed.zones.size() && i < onImage.zones.size(); ++i) {
        const OcrZone& zone = placed.zones[i];
        if (zone.type == QXOCRNS::OcrZoneText) {
            int runs = 0;
            for (const QXOCRNS::OcrLine& line : zone.lines) runs += int(line.words.size());
            if (runs == 0) continue; // nothing was read in it
            const bool vertical = zone.direction == QXOCRNS::OcrVertical;
            (vertical ? verticalRuns : horizontalRuns) += runs;
            frames.emplace_back(vertical ? 1 : 0, displayRect(zone.rect), runs, 0);
        } else if (zone.type == QXOCRNS::OcrZoneTable) {
            CFrameRect frame(0, displayRect(zone.rect), 0, 0);
            frame.table = COcrRecognizer::CellGrid(onImage.zones[i]);
            frame.isTable = true;
            frames.push_back(frame);
        }
    }
    return frames;
}

// The box in the engine's frame round a rectangle of the page image.
GleanerRect frameRect(const QXOCRNS::OcrPage& result, const GleanerRect& r) {
    // toSource undone here: the program reads results without loading the engine's library.
    const QXOCRNS::OcrAffine& m = result.toSource;
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return r;
    double xs[4], ys[4];
    const auto toFrame = [&](double x, double y, int i) {
        xs[i] = (m.d * (x - m.e) - m.c * (y - m.f)) / det;
        ys[i] = (m.a * (y - m.f) - m.b * (x - m.e)) / det;
    };
    toFrame(r.left, r.top, 0);
    toFrame(r.right, r.top, 1);
    toFrame(r.left, r.bottom, 2);
    toFrame(r.right, r.bottom, 3);
    // A range given far off the page stays far off it, within int.
    const auto edge = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
    return GleanerRect(edge(*std::min_element(xs, xs + 4)), edge(*std::min_element(ys, ys + 4)),
                       edge(*std::max_element(xs, xs + 4)), edge(*std::max_element(ys, ys + 4)));
}

} // namespace

std::vector<CFrameRect> COcrRecognizer::ZoneFrames(const QXOCRNS::OcrPage& recognised, long long& horizontalRuns,
                                                   long long& verticalRuns) {
    // Frames stand on the page image, whatever the engine turned or straightened to read it.
    const QXOCRNS::OcrPage result = recognised.inSourcePixels();
    return framesOf(result, result, horizontalRuns, verticalRuns);
}

std::vector<CFrameRect> COcrRecognizer::RecognizeTextByOcr(int pageIndex, CGleanerPage& page,
                                                           const CLayoutRecognizer& layout, bool keepApart) {
    const int dpi = m_options.text_dpi;
    if (pageIndex < 0 || pageIndex >= m_imagePaths.size() || m_imagePaths[pageIndex].isEmpty())
        throw CPageError(CPageError::NoOcrImage, "the page has no OCR image", pageIndex);
    QFile file(m_imagePaths[pageIndex]);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::string why;
    const std::optional<QXImageNS::GrayImage> png =
        QXImageNS::ImageDecoder::decodeGrayPng(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), why);
    if (!png) throw CPageError(CPageError::NoOcrImage, "the OCR image of the page cannot be read", pageIndex);
    const QXOCRNS::OcrPixels image = QXOCRNS::OcrPixels::fromGray8(png->gray.data(), png->width, png->height, png->width, dpi);
    if (image.empty()) throw CPageError(CPageError::NoOcrImage, "the OCR image of the page cannot be read", pageIndex);

    QXOCRNS::OcrPage result;
    m_engine.Recognize(image, m_options.language, result);
    long long horizontalRuns = 0, verticalRuns = 0;
    const QXOCRNS::OcrPage onImage = result.inSourcePixels();
    // Horizontal lines above vertical writing read as OCR reads lines: from the top.
    constexpr bool linesAsRows = true;
    if (result.orientation % 360 == 0) {
        std::vector<CFrameRect> frames = framesOf(onImage, onImage, horizontalRuns, verticalRuns);
        page.tate = horizontalRuns < verticalRuns ? 1 : 0;
        std::erase_if(frames, [&](CFrameRect& f) { return !CLayoutRecognizer::CutToPage(f, page); });
        return layout.Order(page, std::move(frames), keepApart, false, linesAsRows);
    }
    // A page the engine turned upright to read it reads as the upright page does: its frames
    // are ordered there, then placed on the page image (a table's grid is that of its cells on
    // the image all along: the ordering moves frames, not their grids).
    std::vector<CFrameRect> frames = framesOf(result, onImage, horizontalRuns, verticalRuns);
    page.tate = horizontalRuns < verticalRuns ? 1 : 0;
    const CGleanerPage upright = CLayoutRecognizer::OrderedPageAs(page, result.width, result.height,
                                                                  [&](const GleanerRect& r) { return frameRect(result, r); });
    std::vector<CFrameRect> ordered = layout.Order(upright, std::move(frames), keepApart, false, linesAsRows);
    for (CFrameRect& f : ordered) {
        const OcrRect placed = result.sourceRect(OcrRect{f.rect.top, f.rect.left, f.rect.bottom, f.rect.right});
        f.rect = displayRect(placed);
    }
    std::erase_if(ordered, [&](CFrameRect& f) { return !CLayoutRecognizer::CutToPage(f, page); });
    return ordered;
}

void COcrRecognizer::RecognizePage(int pageIndex, CGleanerPage& page, CLayoutRecognizer& layout, bool keepApart) {
    page.text_areas.clear();
    page.image_areas.clear();
    layout.RecognizePage(pageIndex, page, RecognizeTextByOcr(pageIndex, page, layout, keepApart), keepApart);
    // What OCR found is read by OCR, table cells too: a scan has no text layer to read.
    for (Tallowin::CGleanerArea& area : page.text_areas)
        area.text_ocr = m_hasText && m_hasText(pageIndex, area) ? 0 : 1;
}
