// SVG figure files: painted paths and clipped images, placed relative to the figure box.
#include <algorithm>
#include <cmath>
#include <string>

#include <qxcommon/QXString.h>
#include <qxsvg/QXSvgWriter.h>

#include "kolt_figure.h"
#include "kolt_file.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

using namespace QXSvgNS;

namespace {

constexpr const char* kGenerator = "QXPDFAnalyzer";

QXSvgPaint PaintOf(const CQXPW_GraphicState& state, int paintType) {
    QXSvgPaint p;
    switch (paintType) {
    case QXPW_PaintStroke:
    case QXPW_PaintCloseStroke:
        p.stroke = true;
        break;
    case QXPW_PaintFill:
    case QXPW_PaintEOFill:
    case QXPW_PaintFillOther:
        p.fill = true;
        break;
    case QXPW_PaintFillStroke:
    case QXPW_PaintCloseFillStroke:
    case QXPW_PaintEOFillStroke:
    case QXPW_PaintCloseEOFillStroke:
        p.fill = p.stroke = true;
        break;
    default:
        break;
    }
    const bool evenOdd = paintType == QXPW_PaintEOFill || paintType == QXPW_PaintEOFillStroke ||
                         paintType == QXPW_PaintCloseEOFillStroke;
    p.fillRule = evenOdd ? QXSvgFillRule::EvenOdd : QXSvgFillRule::NonZero;
    p.fillRGB = state.fillColor.getRGB();
    p.strokeRGB = state.strokeColor.getRGB();
    p.strokeWidth = state.lineWidth;
    p.dash = state.dashArray;
    p.lineCap = state.lineCap == 1 ? QXSvgLineCap::Round : state.lineCap == 2 ? QXSvgLineCap::Square
                                                                              : QXSvgLineCap::Butt;
    p.lineJoin = state.lineJoin == 1   ? QXSvgLineJoin::Round
                 : state.lineJoin == 2 ? QXSvgLineJoin::Bevel
                                       : QXSvgLineJoin::Miter;
    // The PDF default miter limit.
    p.miterLimit = 10;
    return p;
}

// The operators as SVG path data, relative to the origin. A rectangle keeps the corner order
// of the content stream, so the winding that nonzero fills depend on stays as drawn. checkOnly:
// the drawing is kept nowhere, so the path only tells whether it could be written.
QXSvgPath PathOf(const std::vector<CQXPW_Operator>& operators, double ox, double oy, bool closeAtEnd, bool checkOnly) {
    QXSvgPath p = checkOnly ? QXSvgPath::checkedOnly() : QXSvgPath();
    for (const CQXPW_Operator& op : operators) {
        switch (op.kind) {
        case QXPW_OpLineTo:
            p.lineTo(op.x1 - ox, op.y1 - oy);
            break;
        case QXPW_OpRectangle:
            p.rect(op.x1 - ox, op.y1 - oy, op.x2, op.y2);
            break;
        case QXPW_OpCurveTo:
            p.cubicTo(op.x1 - ox, op.y1 - oy, op.x2 - ox, op.y2 - oy, op.x3 - ox, op.y3 - oy);
            break;
        case QXPW_OpCurveV:
            if (p.hasCurrentPoint())
                p.cubicTo(p.currentX(), p.currentY(), op.x1 - ox, op.y1 - oy, op.x2 - ox, op.y2 - oy);
            else
                p.cubicTo(op.x1 - ox, op.y1 - oy, op.x1 - ox, op.y1 - oy, op.x2 - ox, op.y2 - oy);
            break;
        case QXPW_OpCurveY:
            p.cubicTo(op.x1 - ox, op.y1 - oy, op.x2 - ox, op.y2 - oy, op.x2 - ox, op.y2 - oy);
            break;
        case QXPW_OpMoveTo:
            p.moveTo(op.x1 - ox, op.y1 - oy);
            break;
        case QXPW_OpClose:
            p.close();
            break;
        default:
            break;
        }
    }
    if (closeAtEnd)
        p.close();
    return p;
}

// The clipping groups open in a figure file. Graphics drawn in turn mostly share their
// clipping paths (a page clipped once, then every graphic inside it): the groups they share
// stay open, and each distinct path is defined once in the file, so the file grows with the
// graphics and the distinct paths, not with graphics times clips.
class ClipGroups {
public:
    // checkOnly: the drawing is kept nowhere (KOLT_FigureFile::unwritten).
    ClipGroups(QXSvgWriter& w, bool checkOnly) : m_w(w), m_checkOnly(checkOnly) {}
    bool CheckOnly() const { return m_checkOnly; }

    bool Enter(const CQXPW_ClipList& clips, double ox, double oy) {
        std::vector<std::string> wanted;
        std::vector<const CQXPW_Clipping*> drawn;
        wanted.reserve(clips.size());
        for (const CQXPW_Clipping& clip : clips) {
            if (clip.path.empty())
                continue;
            // The same clipping as the previous graphic's at this depth: its id, without
            // writing its path data again to look it up.
            const size_t depth = drawn.size();
            drawn.push_back(&clip);
            if (depth < m_openClips.size() && (m_openClips[depth] == &clip || *m_openClips[depth] == clip)) {
                wanted.push_back(m_open[depth]);
                continue;
            }
            const QXSvgFillRule rule = clip.kind == QXPW_ClipEvenOdd ? QXSvgFillRule::EvenOdd : QXSvgFillRule::NonZero;
            std::string id = m_w.defineClip(PathOf(clip.path, ox, oy, false, m_checkOnly), rule);
            if (id.empty())
                return false;
            wanted.push_back(std::move(id));
        }
        size_t shared = 0;
        while (shared < wanted.size() && shared < m_open.size() && wanted[shared] == m_open[shared])
            ++shared;
        while (m_open.size() > shared) {
            if (!m_w.endGroup())
                return false;
            m_open.pop_back();
        }
        for (size_t i = shared; i < wanted.size(); ++i) {
            if (!m_w.clipWith(wanted[i]))
                return false;
            m_open.push_back(wanted[i]);
        }
        m_openClips = std::move(drawn);
        return true;
    }

private:
    QXSvgWriter& m_w;
    bool m_checkOnly;
    std::vector<std::string> m_open;                // ids of the open groups, outermost first
    std::vector<const CQXPW_Clipping*> m_openClips; // the clippings they were made from
};

bool DrawGraphic(QXSvgWriter& w, ClipGroups& groups, const CQXPW_Graphic& g, double ox, double oy) {
    return groups.Enter(g.clips, ox, oy) &&
           KOLT_WriteSvgPath(w, g.path, g.paintType, g.state, ox, oy, groups.CheckOnly());
}

bool Open(QXSvgWriter& w, const KOLT_FigureFile& file, const KOLT_Box& box) {
    w.setGenerator(kGenerator);
    if (file.unwritten)
        return w.openUnwritten(box.x1 - box.x0, box.y1 - box.y0);
    if (file.memory) {
        std::ostream* out = file.memory->CreateMemoryFile(file.path);
        return out && w.open(*out, box.x1 - box.x0, box.y1 - box.y0);
    }
    return w.open(KOLT_ToPath(file.path), box.x1 - box.x0, box.y1 - box.y0);
}

KOLT_FigureWrite Done(bool ok) {
    return ok ? KOLT_FigureWrite::Written : KOLT_FigureWrite::Failed;
}

// The image's placement: its pixel square (x right, y down, 0..1) mapped onto the page, from
// the image matrix (PDF orientation) and the corner its origin lands on.
bool ImageMatrix(const CQXPW_Image& im, QXSvgMatrix& m) {
    const CQXPW_TransMatrix& t = im.matrix;
    const double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return false;
    // The page point of the matrix origin is the corner of the (0,0)-(1,1) diagonal's box that
    // the diagonal starts from; page y grows downwards.
    const double ox = t.a + t.c >= 0 ? im.diagX0 : im.diagX1;
    const double oy = t.b + t.d >= 0 ? im.diagY1 : im.diagY0;
    m = QXSvgMatrix{t.a, -t.b, -t.c, t.d, ox + t.c, oy - t.d};
    return std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

bool KOLT_WriteSvgPath(QXSvgWriter& w, const std::vector<CQXPW_Operator>& operators, int paintType,
                       const CQXPW_GraphicState& state, double originX, double originY, bool checkOnly) {
    const bool closeAtEnd = paintType == QXPW_PaintCloseStroke || paintType == QXPW_PaintCloseFillStroke ||
                            paintType == QXPW_PaintCloseEOFillStroke;
    return w.drawPath(PathOf(operators, originX, originY, closeAtEnd, checkOnly), PaintOf(state, paintType));
}

bool KOLT_WriteSvgClips(QXSvgWriter& w, const CQXPW_ClipList& clips, double originX, double originY, bool checkOnly) {
    ClipGroups groups(w, checkOnly);
    return groups.Enter(clips, originX, originY);
}

KOLT_FigureWrite KOLT_WriteGraphicSvg(const KOLT_FigureFile& file, const CQXPW_Graphic& graphic, double pageWidth,
                                      double pageHeight, KOLT_Box& box) {
    box = KOLT_GraphicFigureBox(graphic, pageWidth, pageHeight);
    if (!KOLT_IsDrawableGraphic(graphic) || box == KOLT_Box{})
        return KOLT_FigureWrite::Skipped;
    box = KOLT_RoomyFigureBox(box);
    QXSvgWriter w;
    ClipGroups groups(w, file.unwritten);
    return Done(Open(w, file, box) && DrawGraphic(w, groups, graphic, box.x0, box.y0) && w.finish());
}

KOLT_FigureWrite KOLT_WriteRegionSvg(const KOLT_FigureFile& file, const std::vector<const CQXPW_Graphic*>& graphics,
                                     double pageWidth, double pageHeight, KOLT_Box& box,
                                     const std::function<void()>& eachGraphic) {
    std::vector<const CQXPW_Graphic*> drawn;
    for (const CQXPW_Graphic* g : graphics) {
        const KOLT_Box b = KOLT_GraphicFigureBox(*g, pageWidth, pageHeight);
        if (!KOLT_IsDrawableGraphic(*g) || b == KOLT_Box{})
            continue;
        box = drawn.empty() ? b : KOLT_BoxUnion(box, b);
        drawn.push_back(g);
    }
    if (drawn.empty())
        return KOLT_FigureWrite::Skipped;
    box = KOLT_RoomyFigureBox(box);
    QXSvgWriter w;
    ClipGroups groups(w, file.unwritten);
    bool ok = Open(w, file, box);
    for (const CQXPW_Graphic* g : drawn) {
        if (eachGraphic)
            eachGraphic();
        ok = ok && DrawGraphic(w, groups, *g, box.x0, box.y0);
    }
    return Done(ok && w.finish());
}

KOLT_FigureWrite KOLT_WriteImageSvg(const KOLT_FigureFile& file, const CQXPW_Image& image, double pageWidth,
                                    double pageHeight, KOLT_Box& box) {
    if (!KOLT_IsDrawableImage(image))
        return KOLT_FigureWrite::Skipped;
    // The drawing covers what the clipping leaves of the image, as its frame on the page does.
    box = KOLT_ClippedImageBox(image, pageWidth, pageHeight);
    box.x1 = std::max(box.x1, box.x0 + 1);
    box.y1 = std::max(box.y1, box.y0 + 1);
    const double ox = box.x0, oy = box.y0;
    const auto* bytes = image.data;
    const auto size = static_cast<size_t>(image.dataSize);

    QXSvgWriter w;
    bool ok = Open(w, file, box) && w.pushState() && KOLT_WriteSvgClips(w, image.clips, ox, oy, file.unwritten);
    QXSvgMatrix m;
    if (ok && ImageMatrix(image, m)) {
        m.e -= ox;
        m.f -= oy;
        ok = w.beginGroup(m) && w.drawEmbeddedImage(0, 0, 1, 1, bytes, size) && w.endGroup();
    } else if (ok) {
        // No usable matrix: the image fills its bounding box.
        ok = w.drawEmbeddedImage(image.x0 - ox, image.y0 - oy, image.x1 - image.x0, image.y1 - image.y0, bytes, size);
    }
    return Done(ok && w.popState() && w.finish());
}

} // namespace KOLT_ANALYZER
