/*
 * Converts PDF path segments into the operator records of the page space and measures the result.
 * Points are mapped as they are read, so the current point and subpath start are kept in page
 * space and must not be mapped again. These two, with the closed and just-moved flags, outlive the
 * read method so that closeSubpath can finish the last subpath; it therefore belongs after a read
 * into the same vector.
 */
#include "PathReader.h"

#include <algorithm>
#include <limits>

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

namespace {

CQXPW_Operator segment(int kind, int pointCount) {
    CQXPW_Operator s;
    s.kind = kind;
    s.pointCount = pointCount;
    return s;
}

} // namespace

// Expects a point already in page space and leaves the flags to the caller.
void PathReader::lineTo(double x, double y, std::vector<CQXPW_Operator>& out) {
    CQXPW_Operator s = segment(QXPW_OpLineTo, 1);
    s.x1 = x, s.y1 = y;
    out.push_back(s);
    m_current = {x, y};
}

void PathReader::read(const std::vector<QXPDFNS::QXPDFPathSegment>& path, const Affine& ctm, const PageSpace& space,
                      std::vector<CQXPW_Operator>& out) {
    // Starting as closed means that a closing operator before any moveTo adds no line.
    m_closed = true;
    m_justMoved = false;
    m_current = m_subpathStart = PagePoint{};
    // Appends to what `out` holds; the extra place is for the line closeSubpath may add.
    out.reserve(out.size() + path.size() + 1);
    for (const QXPDFNS::QXPDFPathSegment& op : path) {
        const float* v = op.v;
        switch (op.op) {
        case QXPDFNameEnum::m: {
            const PagePoint p = space.mapPoint(ctm, v[0], v[1]);
            CQXPW_Operator s = segment(QXPW_OpMoveTo, 1);
            s.x1 = p.x, s.y1 = p.y;
            out.push_back(s);
            m_current = m_subpathStart = p;
            m_justMoved = true;
            m_closed = false;
            break;
        }
        case QXPDFNameEnum::l: {
            const PagePoint p = space.mapPoint(ctm, v[0], v[1]);
            lineTo(p.x, p.y, out);
            m_justMoved = false;
            break;
        }
        case QXPDFNameEnum::c:
        case QXPDFNameEnum::v:
        case QXPDFNameEnum::y: {
            PagePoint p1, p2, p3;
            if (op.op == QXPDFNameEnum::c) {
                p1 = space.mapPoint(ctm, v[0], v[1]);
                p2 = space.mapPoint(ctm, v[2], v[3]);
                p3 = space.mapPoint(ctm, v[4], v[5]);
            } else if (op.op == QXPDFNameEnum::v) {
                // The first control point is the current point, which is already mapped.
                p1 = m_current;
                p2 = space.mapPoint(ctm, v[0], v[1]);
                p3 = space.mapPoint(ctm, v[2], v[3]);
            } else {
                p1 = space.mapPoint(ctm, v[0], v[1]);
                // The second control point coincides with the end point, so all three curve forms
                // come out as full three-point curves.
                p2 = p3 = space.mapPoint(ctm, v[2], v[3]);
            }
            CQXPW_Operator s = segment(QXPW_OpCurveTo, 3);
            s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y, s.x3 = p3.x, s.y3 = p3.y;
            out.push_back(s);
            m_current = p3;
            m_justMoved = false;
            break;
        }
        case QXPDFNameEnum::h:
            // Closing is written as an explicit line: after a move to (0, 0) and lines to (10, 0)
            // and (10, 10), it adds a line to (0, 0). A subpath with nothing but its move gets
            // none.
            if (!m_justMoved && !m_closed) {
                lineTo(m_subpathStart.x, m_subpathStart.y, out);
            }
            m_current = m_subpathStart;
            m_closed = true;
            break;
        case QXPDFNameEnum::re: {
            const PagePoint p = space.mapPoint(ctm, v[0], v[1]);
            // The size is a signed vector from the origin corner. On an upright page with an
            // identity matrix, width 50 and height 30 give (50, -30), since the rectangle extends
            // upwards.
            const PagePoint size = space.mapVector(ctm, v[2], v[3]);
            CQXPW_Operator s = segment(QXPW_OpRectangle, 2);
            s.x1 = p.x, s.y1 = p.y, s.x2 = size.x, s.y2 = size.y;
            out.push_back(s);
            // A rectangle is a closed subpath starting and ending at its origin corner.
            m_current = m_subpathStart = p;
            m_closed = true;
            m_justMoved = false;
            break;
        }
        default: break;
        }
    }
}

// Returns true only if a line was added; a second call then returns false.
bool PathReader::closeSubpath(std::vector<CQXPW_Operator>& out) {
    if (m_justMoved || m_closed) return false;
    lineTo(m_subpathStart.x, m_subpathStart.y, out);
    m_closed = true;
    return true;
}

// The box of the operators' points in page space. For curves only the end point counts, not the
// control points.
PageBox PathReader::bounds(const std::vector<CQXPW_Operator>& path) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    PageBox b{inf, inf, -inf, -inf};
    bool any = false;
    auto add = [&](double x, double y) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        any = true;
    };
    for (size_t i = 0; i < path.size(); ++i) {
        const CQXPW_Operator& s = path[i];
        switch (s.kind) {
        case QXPW_OpMoveTo:
            // A move at the very end starts a subpath that draws nothing, so it must not widen the
            // box.
            if (i + 1 == path.size()) break;
            [[fallthrough]];
        case QXPW_OpLineTo: add(s.x1, s.y1); break;
        case QXPW_OpRectangle:
            add(s.x1, s.y1);
            // Adding the signed size gives the opposite corner, whichever way the rectangle
            // extends.
            add(s.x1 + s.x2, s.y1 + s.y2);
            break;
        case QXPW_OpCurveTo: add(s.x3, s.y3); break;
        case QXPW_OpCurveV:
        // These kinds carry two points, the second being the end point; the read method writes
        // full curves instead.
        case QXPW_OpCurveY: add(s.x2, s.y2); break;
        default: break;
        }
    }
    // Without any point the infinities would remain, so an all-zero box is returned.
    return any ? b : PageBox{};
}

} // namespace Pathwen
