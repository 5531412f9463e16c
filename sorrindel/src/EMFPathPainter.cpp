/*
 * Writes walker paths as EMF path brackets, either to paint them or to clip with them. paint()
 * picks pen, brush and fill mode from the paint type, opens a bracket, lets replay() write the
 * operators into it, closes it and paints; clip() does the same with a clip selection at the end.
 * While replaying, m_curves collects neighbouring curves and m_position holds the current point in
 * device units. Any record that follows curves must be preceded by flushCurves(), or it would land
 * in the file ahead of them.
 */
#include "EMFPathPainter.h"

#include <cmath>

using namespace QXEMFNS;

namespace Sorrindel {

namespace {

// Swaps red and blue, because a COLORREF keeps red in its lowest byte.
uint32_t colorRefOf(const QXCommonNS::QXColor& c) { return QXCommonNS::QXColor::reverseRGB(c.rgb); }

// Paint types that close the figure before painting.
bool closesFirst(int32_t paintType) {
    return paintType == QXPW_PaintCloseStroke || paintType == QXPW_PaintCloseFillStroke ||
           paintType == QXPW_PaintCloseEOFillStroke;
}

bool drawsSomething(int32_t paintType) {
    switch (paintType) {
    case QXPW_PaintStroke:
    case QXPW_PaintCloseStroke:
    case QXPW_PaintFill:
    case QXPW_PaintEOFill:
    case QXPW_PaintFillStroke:
    case QXPW_PaintCloseFillStroke:
    case QXPW_PaintEOFillStroke:
    case QXPW_PaintCloseEOFillStroke: return true;
    default: return false;
    }
}

} // namespace

QXEmfPen EMFPathPainter::penFor(double lineWidth, const std::vector<double>& dashes, uint32_t colorRef) const {
    QXEmfPen pen;
    // Widths are truncated, so 1.5 pt at 40/3 units per point is 20 and 2 pt is 26; a zero width
    // still gives a pen of 1.
    pen.width = uint32_t(std::max<int32_t>(1, m_canvas.toDevice(lineWidth)));
    pen.colorRef = colorRef;
    pen.style = PS_GEOMETRIC | PS_SOLID; // round caps and joins

    std::vector<uint32_t> entries;
    bool anyDash = false;
    for (double d : dashes) {
        int32_t e = (d > 0) ? m_canvas.toDevice(d) : 0; // negative or NaN lengths count as 0
        // A positive length under one device unit truncates to 0; 0.01 pt becomes 1 so that the
        // dash does not vanish.
        if (e == 0 && d > 0) e = 1;
        anyDash = anyDash || e > 0;
        entries.push_back(uint32_t(e));
    }
    if (!anyDash) return pen; // no dashes, or only zero lengths: a solid line
    // An odd array repeats with dashes and gaps swapped; spell that out, then keep what the
    // format can carry (an even count, so dashes stay dashes).
    if (entries.size() % 2) entries.insert(entries.end(), entries.begin(), entries.end());
    if (entries.size() > EMF_MAX_STYLE_ENTRIES) entries.resize(EMF_MAX_STYLE_ENTRIES);
    pen.style = PS_GEOMETRIC | PS_USERSTYLE;
    pen.styleEntries = std::move(entries);
    return pen;
}

// Writes the collected curves as one record. With nothing collected it writes none, so callers may
// flush before any step without checking.
void EMFPathPainter::flushCurves() {
    if (m_curves.empty()) return;
    m_canvas.writer().polyBezierTo(m_curves);
    m_curves.clear();
}

bool EMFPathPainter::replay(const std::vector<CQXPW_Operator>& path) {
    QXEmfWriter& w = m_canvas.writer();
    bool lineDrawn = false;
    auto curve = [&](QXEmfPoint a, QXEmfPoint b, QXEmfPoint c) {
        m_curves.insert(m_curves.end(), {a, b, c});
        m_position = c;
    };
    auto move = [&](QXEmfPoint p) {
        flushCurves();
        w.moveTo(p);
        m_position = p;
    };
    auto line = [&](QXEmfPoint p) {
        flushCurves();
        w.lineTo(p);
        m_position = p;
    };
    for (const CQXPW_Operator& op : path) {
        const QXEmfPoint p1 = m_canvas.point(op.x1, op.y1);
        // For a rectangle x2 and y2 are a size, not a point, so that case leaves p2 alone and
        // works from the operator.
        const QXEmfPoint p2 = m_canvas.point(op.x2, op.y2);
        switch (op.kind) {
        case QXPW_OpLineTo: line(p1); break;
        case QXPW_OpRectangle: {
            const double x = op.x1, y = op.y1, width = op.x2, height = op.y2;
            if (std::fabs(width) < 1.0 || std::fabs(height) < 1.0) {
                // Too thin to fill: a hairline along its long side.
                move(p1);
                line(std::fabs(width) >= 2.0 ? m_canvas.point(x + width, y) : m_canvas.point(x, y + height));
                lineDrawn = true;
            } else {
                // Added in points and converted once: x = 1.1 and width 1.1 give 2.2 pt = 29 units
                // at 40/3, where converting them apart would give 14 + 14 = 28.
                const QXEmfPoint far = m_canvas.point(x + width, y + height);
                move(p1);
                line({far.x, p1.y});
                line(far);
                line({p1.x, far.y});
                flushCurves();
                w.closeFigure();
            }
            break;
        }
        case QXPW_OpCurveTo: curve(p1, p2, m_canvas.point(op.x3, op.y3)); break;
        // m_position already counts curves still waiting in m_curves, so a curve that follows
        // another starts at that one's end.
        case QXPW_OpCurveV: curve(m_position, p1, p2); break;
        case QXPW_OpCurveY: curve(p1, p2, p2); break;
        case QXPW_OpMoveTo: move(p1); break;
        case QXPW_OpClose:
            flushCurves();
            w.closeFigure();
            break;
        default: break; // unknown kinds add nothing
        }
    }
    flushCurves();
    return lineDrawn;
}

uint32_t EMFPathPainter::selectPen(const QXEmfPen& pen) {
    const uint32_t ih = m_canvas.writer().extCreatePen(pen);
    if (ih) m_canvas.writer().selectObject(ih);
    return ih;
}

uint32_t EMFPathPainter::selectBrush(const QXCommonNS::QXColor& color) {
    const uint32_t ih = m_canvas.writer().createSolidBrush(colorRefOf(color));
    if (ih) m_canvas.writer().selectObject(ih);
    return ih;
}

// The stock object is selected first, because a GDI object must not be deleted while it is still
// selected. A handle of 0, meaning none was made, is skipped.
void EMFPathPainter::release(uint32_t object, uint32_t stock) {
    if (!object) return;
    m_canvas.writer().selectObject(stock);
    m_canvas.writer().deleteObject(object);
}

// Answers before the path opens what replay() finds out only while writing it, since the pen must
// be chosen by then. The test has to stay the same as the one in replay(), or a rectangle drawn as
// a line would be given a brush and no pen.
bool EMFPathPainter::drawsHairline(const std::vector<CQXPW_Operator>& path) {
    for (const CQXPW_Operator& op : path)
        if (op.kind == QXPW_OpRectangle && (std::fabs(op.x2) < 1.0 || std::fabs(op.y2) < 1.0)) return true;
    return false;
}

void EMFPathPainter::paint(const CQXPW_Graphic& g) {
    if (!drawsSomething(g.paintType)) return;
    const CQXPW_GraphicState& s = g.state;

    // A fill that cannot be shown as such (a hairline, or a pattern) is stroked in the fill
    // colour; an even-odd one a little wider.
    const bool strokeInstead = drawsHairline(g.path) || s.fillIsPattern;
    bool filled = true, stroked = true;
    uint32_t fillMode = ALTERNATE;
    double widthFactor = 1.0;
    QXCommonNS::QXColor penColor = s.strokeColor;
    switch (g.paintType) {
    case QXPW_PaintStroke:
    case QXPW_PaintCloseStroke: filled = false; break;
    case QXPW_PaintFill:
    case QXPW_PaintEOFill:
        fillMode = g.paintType == QXPW_PaintFill ? WINDING : ALTERNATE;
        if (strokeInstead) {
            filled = false;
            penColor = s.fillColor;
            // With a 1.5 pt line width at 40/3 units per point this makes a pen of 20 for a
            // nonzero fill and 30 for an even-odd one.
            widthFactor = g.paintType == QXPW_PaintFill ? 1.0 : 1.5;
        } else {
            stroked = false;
        }
        break;
    case QXPW_PaintFillStroke:
    case QXPW_PaintCloseFillStroke: fillMode = WINDING; break;
    default: break; // even-odd fill and stroke
    }

    // Pens, brushes and the fill mode are chosen before the path opens: some readers take a
    // path's style from the objects selected when it begins.
    QXEmfWriter& w = m_canvas.writer();
    if (filled) w.setPolyFillMode(fillMode);
    const uint32_t pen =
        stroked ? selectPen(penFor(s.lineWidth * widthFactor, s.dashArray, colorRefOf(penColor))) : 0;
    const uint32_t brush = filled ? selectBrush(s.fillColor) : 0;

    w.beginPath();
    replay(g.path);
    if (closesFirst(g.paintType)) w.closeFigure();
    w.endPath();
    if (filled && stroked) w.strokeAndFillPath();
    else if (filled) w.fillPath();
    else w.strokePath();

    release(brush, WHITE_BRUSH);
    release(pen, BLACK_PEN);
}

void EMFPathPainter::clip(const CQXPW_ClipList& clips) {
    QXEmfWriter& w = m_canvas.writer();
    for (const CQXPW_Clipping& c : clips) {
        if (c.kind != QXPW_ClipNonZero && c.kind != QXPW_ClipEvenOdd) continue;
        // The region made from a path follows the fill mode in force at selectClipPath, so each
        // clipping sets its own mode first. RGN_AND can only shrink the region, which makes the
        // result the overlap of the clippings.
        w.setPolyFillMode(c.kind == QXPW_ClipEvenOdd ? ALTERNATE : WINDING);
        w.beginPath();
        replay(c.path);
        w.endPath();
        w.selectClipPath(RGN_AND);
    }
}

} // namespace Sorrindel
