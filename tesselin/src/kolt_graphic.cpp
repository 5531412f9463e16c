/*
 * Turns one painted path into rule segments or a single dotted rule, and answers questions about
 * the path's shape. The constructor copies the graphics state, then either keeps the path as it is
 * (near-white fills and dotted rules) or sends it through Classify, which clips the points and
 * collects segments on the way. The box is taken from the stored path afterwards. FileRuleLines
 * hands the result to the page's rules, and the shape tests read the stored path too, so for a
 * classified graphic they see clipped coordinates.
 */
#include "kolt_graphic.h"

#include <algorithm>
#include <cmath>

#include "kolt_border.h"

namespace KOLT_ANALYZER {

namespace {

constexpr int kLowByte = 0xFF;

// The low byte of pointCount holds the number of points, and a value of 256 or more carries a mark
// besides: 260 means four points, marked.
int PointCount(const CQXPW_Operator& op) {
    return op.pointCount & kLowByte;
}

bool IsMarked(const CQXPW_Operator& op) {
    return op.pointCount >= 256;
}

// The point an operator ends at.
KOLT_PointD EndPoint(const CQXPW_Operator& op) {
    switch (op.kind) {
    case QXPW_OpCurveTo:
        return {op.x3, op.y3};
    case QXPW_OpCurveV:
    case QXPW_OpCurveY:
        return {op.x2, op.y2};
    case QXPW_OpRectangle:
        return {op.x1 + op.x2, op.y1 + op.y2};
    default:
        return {op.x1, op.y1};
    }
}

// Moves a value beyond an edge, or less than 3.6 inside it, onto that edge. For the range 100 to
// 200, 103 becomes 100, 197 and 250 become 200, and 150 stays. The low edge is tested first, so it
// wins in a very narrow range.
double SnapValue(double v, double lo, double hi) {
    if (v <= lo || v - lo < 3.6)
        return lo;
    if (v >= hi || hi - v < 3.6)
        return hi;
    return v;
}

void SnapPoint(KOLT_PointD& p, const KOLT_Box& r) {
    p.x = SnapValue(p.x, r.x0, r.x1);
    p.y = SnapValue(p.y, r.y0, r.y1);
}

// Width and height may be negative: x1 = 50 with x2 = -20 gives 30 to 50 after the swap.
KOLT_Box RectOf(const CQXPW_Operator& op) {
    KOLT_Box b{op.x1, op.y1, op.x1 + op.x2, op.y1 + op.y2};
    if (b.x0 > b.x1)
        std::swap(b.x0, b.x1);
    if (b.y0 > b.y1)
        std::swap(b.y0, b.y1);
    return b;
}

struct Box {
    bool set = false;
    KOLT_Box b;
    void Start(double x, double y) {
        set = true;
        b = {x, y, x, y};
    }
    void Extend(double x, double y) {
        // A cleared box starts afresh at the next point, so the old corners or the origin do not
        // stretch it.
        if (!set) {
            Start(x, y);
            return;
        }
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    double W() const { return b.x1 - b.x0; }
    double H() const { return b.y1 - b.y0; }
};

// Whether the first clipping is a five-point outline whose first two and next two points
// make axis-parallel sides: such an outline is treated as its bounding rectangle.
std::optional<KOLT_Box> FivePointRectangle(const CQXPW_Clipping& clip) {
    const auto& p = clip.path;
    if (p.size() != 5)
        return std::nullopt;
    // The comparisons are exact. (10,10), (10,50), (80,50), (80,10) passes by its x values; with
    // 10.01 as the second x it fails both ways, and the caller then clips against the outline's
    // edges instead.
    bool sides = (p[0].x1 == p[1].x1 && p[2].x1 == p[3].x1) ||
                 (p[0].y1 == p[1].y1 && p[2].y1 == p[3].y1);
    if (!sides)
        return std::nullopt;
    Box box;
    for (const auto& op : p)
        box.Extend(op.x1, op.y1);
    return box.b;
}

} // namespace

// The bounds start inverted, at 9999 for the minima and 0 for the maxima, and a path with no
// operator to count gives them back like that.
KOLT_Box KOLT_GetPathBounds(const CQXPW_Graphic& g, int* rectangleCount) {
    double minX = 9999, minY = 9999, maxX = 0, maxY = 0;
    int rects = 0;
    for (size_t i = 0; i < g.path.size(); ++i) {
        const CQXPW_Operator& op = g.path[i];
        // A move at the very end draws nothing and must not stretch the bounds.
        if (op.kind == QXPW_OpMoveTo && i + 1 == g.path.size())
            continue;
        if (op.kind == QXPW_OpRectangle)
            ++rects;
        KOLT_ExtendBoundsByOperator(op, minX, maxX, minY, maxY);
    }
    KOLT_Box b{minX, minY, maxX, maxY};
    const double half = g.state.lineWidth / 2;
    // A flat path gets the thickness of its line: a horizontal line at y = 100 with line width 2
    // spans 99 to 101.
    if (b.x0 == b.x1) {
        b.x0 -= half;
        b.x1 += half;
    }
    if (b.y0 == b.y1) {
        b.y0 -= half;
        b.y1 += half;
    }
    if (rectangleCount)
        *rectangleCount = rects;
    return b;
}

// Pulls both ends of a segment into a rectangle in place. An upright or level segment changes only
// along its length, and stays untouched when it fails the test of its position across the
// rectangle. For a rectangle from 100 to 300 both ways, a segment at x = 150 from y = 50 to 298
// becomes 100 to 300.
void KOLT_ClipSegmentToRect(KOLT_PointD& p, KOLT_PointD& q, const KOLT_Box& r) {
    if (std::fabs(p.x - q.x) < 3.6) {
        if (r.x0 - 1 < p.x && q.x < r.x1 + 1) {
            p.y = SnapValue(p.y, r.y0, r.y1);
            q.y = SnapValue(q.y, r.y0, r.y1);
        }
        return;
    }
    if (std::fabs(p.y - q.y) < 3.6) {
        if (p.y <= r.y0 - 1 || q.y >= r.y1 + 1)
            return;
        p.x = SnapValue(p.x, r.x0, r.x1);
        q.x = SnapValue(q.x, r.x0, r.x1);
        return;
    }
    // A slanted segment has each coordinate limited on its own, so its slope can change: (0,0) to
    // (100,100) in a rectangle 100 wide and 50 high becomes (0,0) to (100,50).
    p.y = SnapValue(p.y, r.y0, r.y1);
    q.y = SnapValue(q.y, r.y0, r.y1);
    p.x = SnapValue(p.x, r.x0, r.x1);
    q.x = SnapValue(q.x, r.x0, r.x1);
}

// Crosses the lines through s1-s2 and e1-e2 and tells where the point lies: 2 within the first
// segment, 1 within the second only, 0 for no usable crossing. For (0,0)-(4,4) and (0,10)-(10,0)
// the lines meet at (5,5), outside the first segment but within the second, so the result is 1.
// The crossing has a meaning only when the result is not 0.
int KOLT_IntersectSegments(const KOLT_PointD& s1, const KOLT_PointD& s2, const KOLT_PointD& e1,
                           const KOLT_PointD& e2, KOLT_PointD& crossing) {
    struct Line {
        KOLT_PointD a, b;
        bool vertical;
        double m = 0, c = 0;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    auto make = [](const KOLT_PointD& a, const KOLT_PointD& b) {
        Line l{a, b, a.x == b.x};
        if (!l.vertical) {
            l.m = (b.y - a.y) / (b.x - a.x);
            l.c = a.y - l.m * a.x;
        }
        l.minX = std::min(a.x, b.x);
        l.maxX = std::max(a.x, b.x);
        l.minY = std::min(a.y, b.y);
        l.maxY = std::max(a.y, b.y);
        return l;
    };
    const Line s = make(s1, s2);
    const Line e = make(e1, e2);
    // Two vertical lines have no slopes to compare, and equal slopes would divide by zero below,
    // so both cases leave here.
    if (s.vertical && e.vertical)
        return 0;
    if (!s.vertical && !e.vertical && s.m == e.m)
        return 0;
    // Segments whose bounding boxes are apart are dropped even if their lines would meet; boxes
    // that just touch go on.
    if (s.maxX < e.minX || e.maxX < s.minX || s.maxY < e.minY || e.maxY < s.minY)
        return 0;
    if (s.vertical) {
        crossing = {s.a.x, e.m * s.a.x + e.c};
    } else if (e.vertical) {
        crossing = {e.a.x, s.m * e.a.x + s.c};
    } else {
        double x = (e.c - s.c) / (s.m - e.m);
        crossing = {x, s.m * x + s.c};
    }
    auto inside = [&](const Line& l) {
        return crossing.x >= l.minX && crossing.x <= l.maxX && crossing.y >= l.minY &&
               crossing.y <= l.maxY;
    };
    if (inside(s))
        return 2;
    if (inside(e))
        return 1;
    return 0;
}

// Cuts a segment, in place, at the straight edges of the first clipping's path. A path with a
// curve, or one that gives fewer than two crossings, leaves the segment unchanged. Only line
// operators are tried as edges.
void KOLT_ClipSegmentToPath(KOLT_PointD& p, KOLT_PointD& q, const CQXPW_ClipList& clips) {
    if (clips.empty() || clips.front().path.empty())
        return;
    const auto& path = clips.front().path;
    for (const auto& op : path)
        if (op.kind >= QXPW_OpCurveTo && op.kind <= QXPW_OpCurveY)
            return;

    struct Crossing {
        KOLT_PointD pt;
        int result = 0;
    };
    auto before = [](const KOLT_PointD& u, const KOLT_PointD& v) {
        return u.x < v.x || (u.x == v.x && u.y < v.y);
    };
    std::optional<Crossing> a, b;
    KOLT_PointD prev{};
    for (const auto& op : path) {
        if (op.kind == QXPW_OpMoveTo) {
            prev = {op.x1, op.y1};
            continue;
        }
        if (op.kind != QXPW_OpLineTo)
            continue;
        KOLT_PointD to{op.x1, op.y1};
        KOLT_PointD x;
        int r = KOLT_IntersectSegments(p, q, prev, to, x);
        prev = to;
        if (r == 0)
            continue;
        Crossing c{x, r};
        // a and b hold the outermost crossings so far, ordered by x and then y. Once both are set,
        // a new crossing replaces one of them only if it lies further out and its result is no
        // lower, so a point on the segment is not given up for one beside it.
        if (!a) {
            a = c;
        } else if (!b) {
            b = c;
            if (before(b->pt, a->pt))
                std::swap(a, b);
        } else if (before(c.pt, a->pt) && c.result >= a->result) {
            a = c;
        } else if (before(b->pt, c.pt) && c.result >= b->result) {
            b = c;
        }
    }
    if (!a || !b)
        return;
    // One crossing lies on the segment and one off it, so a single end moves to the point on it.
    // With p.x = 100, q.x = 250, the crossing off at x = 80 and the one on at x = 200, the clip
    // lies to the left and q, the right end, moves to 200.
    if ((a->result == 2 && b->result == 1) || (a->result == 1 && b->result == 2)) {
        const KOLT_PointD on = a->result == 2 ? a->pt : b->pt;
        const KOLT_PointD off = a->result == 2 ? b->pt : a->pt;
        const bool leftwards = p.x - q.x >= 3.6;
        if (off.x <= std::max(p.x, q.x))
            (leftwards ? p : q) = on;
        else
            (leftwards ? q : p) = on;
    } else if (a->result == 2 && b->result == 2) {
        KOLT_PointD lo{std::min(a->pt.x, b->pt.x), std::min(a->pt.y, b->pt.y)};
        KOLT_PointD hi{std::max(a->pt.x, b->pt.x), std::max(a->pt.y, b->pt.y)};
        if (p.x >= q.x) {
            p = hi;
            q = lo;
        } else {
            p = lo;
            q = hi;
        }
    }
}

CKOLT_Graphic::CKOLT_Graphic(int graphicId, int serialNumber, const CQXPW_Graphic& source, int options)
    : serial(serialNumber) {
    kind = KOLT_KIND_GRAPHIC;
    id = graphicId;
    pageNo = 0;
    formNo = -1;
    opeNo = -1;
    path.pageNo = source.pageNo;
    path.formObjNo = source.formObjNo;
    path.opeNo = source.opeNo;
    // AddSegment and GetBounds read the line width and dashes from this copy, so it must be set
    // before the path is classified or measured.
    path.state = source.state;
    path.x0 = source.x0;
    path.y0 = source.y0;
    path.x1 = source.x1;
    path.y1 = source.y1;
    path.paintType = source.paintType;
    path.clips = source.clips;

    // Nothing is drawn by an empty path or a lone move, and measuring one would give the inverted
    // start bounds, so the box is not set.
    if (source.path.empty())
        return;
    if (source.path.size() == 1 && source.path.front().kind == QXPW_OpMoveTo)
        return;

    m_dotted = DetectDottedRule(source, id);
    const bool whiteFill = (source.paintType == QXPW_PaintFill ||
                            source.paintType == QXPW_PaintEOFill ||
                            source.paintType == QXPW_PaintFillOther) &&
                           KOLT_IsNearWhite(source.state.fillColor);
    // These paths skip Classify and get no segments: a near-white fill files no rules, and a
    // dotted rule files its one line instead of the edges of every dot. Their points are kept
    // unclipped.
    if (whiteFill || m_dotted) {
        path.path = source.path;
        // A close at the very end is left out, as in Classify; the list holds only closes with
        // more path after them.
        for (size_t i = 0; i + 1 < source.path.size(); ++i)
            if (source.path[i].kind == QXPW_OpClose)
                closeIndexes.push_back(static_cast<int>(i));
    } else {
        Classify(source, options);
    }
    // Needs the stored path, so it comes after both branches; clipped points therefore count in
    // the box.
    KOLT_Box box;
    GetBounds(box);
    SetBox(box);
}

void CKOLT_Graphic::AddSegment(double xa, double ya, double xb, double yb, int operatorIndex,
                               bool closing) {
    KOLT_RuleSegment s;
    s.x1 = xa;
    s.y1 = ya;
    s.x2 = xb;
    s.y2 = yb;
    s.width = path.state.lineWidth;
    s.style = path.state.dashArray.empty() ? KOLT_RULE_SOLID : KOLT_RULE_DASHED;
    s.graphicId = id;
    s.operatorIndex = operatorIndex;
    s.closing = closing;
    m_segments.push_back(s);
}

// Walks the operators once, clipping each as its kind requires, adding segments and storing the
// result in path. Every operator is stored, even one clipped to nothing, so the indexes in
// segments and closeIndexes fit both the source and the stored path.
void CKOLT_Graphic::Classify(const CQXPW_Graphic& source, int options) {
    const bool hasClip = !source.clips.empty();
    std::optional<KOLT_Box> clipRect;
    std::optional<KOLT_Box> outlineRect;
    // Only the first clipping counts. A single rectangle limits lines, rectangles, moves and the
    // tracked curve points; a five-point outline or any other path limits lines only.
    if (hasClip) {
        const CQXPW_Clipping& first = source.clips.front();
        if (first.path.size() == 1 && first.path.front().kind == QXPW_OpRectangle)
            clipRect = RectOf(first.path.front());
        else
            outlineRect = FivePointRectangle(first);
    }
    // A filled shape of at most four operators, such as move, line, line, close, that is over 10
    // in both directions is an area. Its lines are clipped and stored but give no segments.
    bool smallFilledPolygon = false;
    if (source.paintType == QXPW_PaintFill && source.path.size() <= 4) {
        KOLT_Box b = KOLT_GetPathBounds(source);
        smallFilledPolygon = b.x1 - b.x0 > 10 && b.y1 - b.y0 > 10;
    }

    // P is the current point, where the next line begins. S is the point a close is measured
    // against: a move sets it, and so does a curve, to its first point.
    KOLT_PointD P, S;
    const size_t n = source.path.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, since the clipped coordinates are written into it before it is stored.
        CQXPW_Operator op = source.path[i];
        const int index = static_cast<int>(i);
        switch (op.kind) {
        case QXPW_OpLineTo: {
            KOLT_PointD p = P;
            KOLT_PointD q{op.x1, op.y1};
            if (hasClip) {
                if (clipRect)
                    KOLT_ClipSegmentToRect(p, q, *clipRect);
                else if (outlineRect)
                    KOLT_ClipSegmentToRect(p, q, *outlineRect);
                else
                    KOLT_ClipSegmentToPath(p, q, source.clips);
            }
            if (!smallFilledPolygon)
                AddSegment(p.x, p.y, q.x, q.y, index, false);
            op.x1 = q.x;
            op.y1 = q.y;
            // The next line starts from the clipped end, not from the point in the source.
            P = q;
            break;
        }
        case QXPW_OpRectangle: {
            if (clipRect) {
                KOLT_Box r = RectOf(op);
                const KOLT_Box& c = *clipRect;
                const double unionW = std::max(r.x1, c.x1) - std::min(r.x0, c.x0);
                const double unionH = std::max(r.y1, c.y1) - std::min(r.y0, c.y0);
                // A gap of 1 or more in either direction means that the rectangle lies outside the
                // clip. With the clip at y 0 to 100 and the rectangle at 150 to 180, 30 + 100 + 1
                // = 131 is no more than the union's 180, so its size becomes zero.
                if ((r.y1 - r.y0) + (c.y1 - c.y0) + 1 <= unionH ||
                    (r.x1 - r.x0) + (c.x1 - c.x0) + 1 <= unionW) {
                    op.x2 = 0;
                    op.y2 = 0;
                } else {
                    // The common part, with no coordinate below 0. A gap under 1 also comes here
                    // and leaves a slightly negative width or height, which is why the tests below
                    // take absolute values.
                    KOLT_Box x{std::max(0.0, std::max(r.x0, c.x0)), std::max(0.0, std::max(r.y0, c.y0)),
                               std::max(0.0, std::min(r.x1, c.x1)), std::max(0.0, std::min(r.y1, c.y1))};
                    op.x1 = x.x0;
                    op.y1 = x.y0;
                    op.x2 = x.x1 - x.x0;
                    op.y2 = x.y1 - x.y0;
                }
            }
            const double x0 = op.x1, y0 = op.y1, w = op.x2, h = op.y2;
            // A rectangle at most 6 thick is taken as a drawn rule and becomes the middle line
            // along its longer side: 200 × 2 at (50,100) gives (50,101) to (250,101).
            if (std::fabs(w) <= 6 || std::fabs(h) <= 6) {
                if (std::fabs(h) <= std::fabs(w))
                    AddSegment(x0, y0 + h / 2, x0 + w, y0 + h / 2, index, false);
                else
                    AddSegment(x0 + w / 2, y0, x0 + w / 2, y0 + h, index, false);
            } else if (!KOLT_IsFillPaint(source.paintType) || (options & 0x40000)) {
                // The four sides count as rules when the rectangle is not filled, or for a filled
                // one when the option bit asks for them; otherwise a filled rectangle is an area
                // without rules.
                AddSegment(x0, y0, x0 + w, y0, index, false);
                AddSegment(x0 + w, y0, x0 + w, y0 + h, index, false);
                AddSegment(x0, y0 + h, x0 + w, y0 + h, index, false);
                AddSegment(x0, y0, x0, y0 + h, index, false);
            }
            P = EndPoint(op);
            break;
        }
        case QXPW_OpCurveTo:
        case QXPW_OpCurveV:
        case QXPW_OpCurveY:
            // The curve adds no segment and is stored with its own coordinates; only the tracked
            // points are snapped to the clip.
            S = {op.x1, op.y1};
            P = EndPoint(op);
            if (clipRect) {
                SnapPoint(S, *clipRect);
                SnapPoint(P, *clipRect);
            }
            break;
        case QXPW_OpMoveTo:
            P = S = {op.x1, op.y1};
            if (clipRect) {
                SnapPoint(P, *clipRect);
                S = P;
                op.x1 = P.x;
                op.y1 = P.y;
            }
            break;
        case QXPW_OpClose:
            if (i + 1 != n)
                closeIndexes.push_back(index);
            // A close draws a line back unless the path is already within 1 of S in both
            // directions. After (0,0), (100,0), (100,50) the end is 100 and 50 away, so a closing
            // segment is added. The operator before it is read from the stored path, so its end is
            // the clipped one.
            if (i > 0) {
                const CQXPW_Operator& prev = path.path.back();
                const KOLT_PointD e = EndPoint(prev);
                if (PointCount(prev) != 0 &&
                    (std::fabs(e.x - S.x) > 1 || std::fabs(e.y - S.y) > 1))
                    AddSegment(S.x, S.y, e.x, e.y, index, true);
            }
            break;
        default:
            break;
        }
        path.path.push_back(op);
    }
}

// Recognises a row of small closed shapes as one dashed rule. Paths of fewer than 50 operators, or
// with anything but moves, lines and closes, are refused at once. At four corners a dot (move,
// three lines, close), 50 operators make ten dots.
std::optional<CKOLT_Graphic::DottedRule> CKOLT_Graphic::DetectDottedRule(const CQXPW_Graphic& g,
                                                                         int graphicId) {
    if (g.path.size() < 50)
        return std::nullopt;
    std::vector<KOLT_Box> pieces;
    Box piece;
    for (const auto& op : g.path) {
        switch (op.kind) {
        case QXPW_OpMoveTo:
            piece.Start(op.x1, op.y1);
            break;
        case QXPW_OpLineTo:
            piece.Extend(op.x1, op.y1);
            break;
        case QXPW_OpClose:
            // A closed piece that is 6 or larger in either direction is dropped, but does not end
            // the search.
            if (piece.set && piece.W() < 6 && piece.H() < 6)
                pieces.push_back(piece.b);
            piece.set = false;
            break;
        default:
            return std::nullopt;
        }
    }
    // The last piece may lack its close; it is taken without the size test.
    if (piece.set)
        pieces.push_back(piece.b);
    if (pieces.size() < 3)
        return std::nullopt;

    auto check = [&](bool vertical) -> std::optional<DottedRule> {
        // Along the rule: (lo, hi) across it, (start, end) along it.
        auto lo = [&](const KOLT_Box& b) { return vertical ? b.x0 : b.y0; };
        auto hi = [&](const KOLT_Box& b) { return vertical ? b.x1 : b.y1; };
        auto from = [&](const KOLT_Box& b) { return vertical ? b.y0 : b.x0; };
        auto to = [&](const KOLT_Box& b) { return vertical ? b.y1 : b.x1; };
        KOLT_RuleLine line;
        // Position and width come from the first piece alone; later pieces only lengthen the line.
        line.position = (lo(pieces[0]) + hi(pieces[0])) / 2;
        line.width = hi(pieces[0]) - lo(pieces[0]);
        line.start = from(pieces[0]);
        line.end = to(pieces[0]);
        for (size_t k = 1; k < pieces.size(); ++k) {
            const KOLT_Box& a = pieces[k - 1];
            const KOLT_Box& b = pieces[k];
            // Neighbours in drawing order must keep their place across the rule to about 1, and
            // the next must start less than 6 from the end of the one before. Dots at 10 to 12 and
            // 16 to 18 are 4 apart and pass; a second dot starting at 19 is 7 away, and the whole
            // path is refused.
            if (!(std::fabs(lo(a) - lo(b)) < 1 && hi(a) - hi(b) <= 1 && std::fabs(from(b) - to(a)) < 6))
                return std::nullopt;
            line.start = std::min(line.start, from(b));
            line.end = std::max(line.end, to(b));
        }
        line.style = KOLT_RULE_DASHED;
        line.graphicId = graphicId;
        line.operatorIndex = 0;
        return DottedRule{vertical, line};
    };
    const KOLT_Box& p0 = pieces[0];
    const KOLT_Box& p1 = pieces[1];
    // The first two pieces settle the direction: equal x extents mean a vertical row, equal y
    // extents a horizontal one. The check then holds all pieces to it.
    if (std::fabs(p0.x0 - p1.x0) < 0.1 && std::fabs(p0.x1 - p1.x1) < 0.1)
        return check(true);
    if (std::fabs(p0.y0 - p1.y0) < 0.1 && std::fabs(p0.y1 - p1.y1) < 0.1)
        return check(false);
    return std::nullopt;
}

void CKOLT_Graphic::FileRuleLines(KOLT_PageRules& rules) const {
    // A dotted graphic has no segments, so its finished line goes straight into the set for its
    // direction.
    if (m_dotted) {
        (m_dotted->vertical ? rules.vertical : rules.horizontal).insert(m_dotted->line);
        return;
    }
    for (const KOLT_RuleSegment& s : m_segments)
        KOLT_AddRuleLine(rules, s);
}

int CKOLT_Graphic::GetBounds(KOLT_Box& box) const {
    int rects = 0;
    box = KOLT_GetPathBounds(path, &rects);
    return rects;
}

// Looks for a rectangle or a straight-sided subpath larger than 1 both ways. Operators are judged
// in order: the first large shape that is closed answers true before any later line is seen, while
// a slanted line met earlier answers false.
bool CKOLT_Graphic::HasBoxOutline() const {
    Box box;
    box.Start(0, 0);
    KOLT_PointD prev;
    auto big = [&] { return box.W() > 1 && box.H() > 1; };
    for (const auto& op : path.path) {
        switch (op.kind) {
        case QXPW_OpLineTo:
            box.Extend(op.x1, op.y1);
            // A line counts as slanted only when it moves at least 3.1 in both directions, so
            // small drifts are accepted.
            if (std::fabs(op.x1 - prev.x) >= 3.1 && std::fabs(op.y1 - prev.y) >= 3.1)
                return false;
            prev = {op.x1, op.y1};
            break;
        case QXPW_OpRectangle:
            box.set = true;
            box.b = RectOf(op);
            if (big())
                return true;
            break;
        case QXPW_OpMoveTo:
            box.Start(op.x1, op.y1);
            prev = {op.x1, op.y1};
            break;
        case QXPW_OpClose:
            if (big())
                return true;
            break;
        default:
            break;
        }
    }
    return big();
}

// Collects one box per subpath and decides by their number and size. A QXPW_OpCurveTo answers true
// at once, no box gives false and a single box true. With several, one must resemble the
// reference, and a path that is not filled gives false even then.
bool CKOLT_Graphic::GetSubpathBoxes(const KOLT_Box& reference) const {
    std::vector<KOLT_Box> boxes;
    Box running;
    for (const auto& op : path.path) {
        switch (op.kind) {
        case QXPW_OpMoveTo:
            running.Start(op.x1, op.y1);
            break;
        case QXPW_OpLineTo:
            running.Extend(op.x1, op.y1);
            break;
        case QXPW_OpRectangle:
            boxes.push_back(RectOf(op));
            running.set = false;
            break;
        case QXPW_OpClose:
            if (running.set && running.W() > 0.1 && running.H() > 0.1)
                boxes.push_back(running.b);
            running.set = false;
            break;
        case QXPW_OpCurveTo:
            return true;
        default:
            break;
        }
    }
    // An unclosed last subpath counts if it extends in one direction, so a single line gives a
    // box; a closed one needs both.
    if (running.set && (running.W() > 0.1 || running.H() > 0.1))
        boxes.push_back(running.b);
    if (boxes.empty())
        return false;
    if (boxes.size() == 1)
        return true;

    const double rw = reference.x1 - reference.x0;
    const double rh = reference.y1 - reference.y0;
    bool anyLikeReference = false;
    // Alike means that each side differs by less than a fifth of the reference's: for 100 × 50, 81
    // × 41 passes and 80 × 41 does not.
    for (const KOLT_Box& b : boxes)
        if (std::fabs(rw - (b.x1 - b.x0)) < 0.2 * rw && std::fabs(rh - (b.y1 - b.y0)) < 0.2 * rh)
            anyLikeReference = true;
    if (!anyLikeReference)
        return false;

    const bool fill = KOLT_IsFillPaint(path.paintType);
    for (size_t k = 0; k + 1 < boxes.size(); ++k) {
        const KOLT_Box& a = boxes[k];
        const KOLT_Box& b = boxes[k + 1];
        const double d[4] = {std::fabs(a.x0 - b.x0), std::fabs(a.y0 - b.y0), std::fabs(a.x1 - b.x1),
                             std::fabs(a.y1 - b.y1)};
        const bool someFar = std::any_of(d, d + 4, [](double v) { return v >= 3.1; });
        if (fill)
            return someFar;
    }
    return false;
}

// Recounts the stored path into the member counters, which start from zero at each call and are
// filled in even when the result is false.
bool CKOLT_Graphic::CountSegments(int mode) {
    axisParallelCount = slantedCount = drawingOperatorCount = curveCount = 0;
    int marked = 0, shapes = 0;
    KOLT_PointD c;
    for (const auto& op : path.path) {
        if (IsMarked(op))
            ++marked;
        // A range test on the operator kinds, so it depends on the order of their enumeration.
        if (op.kind >= QXPW_OpLineTo && op.kind <= QXPW_OpMoveTo)
            ++drawingOperatorCount;
        switch (op.kind) {
        case QXPW_OpLineTo:
            ++shapes;
            // One small difference is enough, so a very short line counts as axis-parallel
            // whatever its direction.
            if (std::fabs(op.x1 - c.x) < 1.5 || std::fabs(op.y1 - c.y) < 1.5)
                ++axisParallelCount;
            else
                ++slantedCount;
            c = {op.x1, op.y1};
            break;
        case QXPW_OpRectangle:
            ++shapes;
            // A rectangle counts once, not per side, and one of at most 4 × 4 only adds to the
            // shapes.
            if (std::fabs(op.x2) > 4 || std::fabs(op.y2) > 4)
                ++axisParallelCount;
            break;
        case QXPW_OpCurveTo:
        case QXPW_OpCurveV:
        case QXPW_OpCurveY:
            ++shapes;
            ++curveCount;
            c = EndPoint(op);
            break;
        case QXPW_OpMoveTo:
            c = {op.x1, op.y1};
            break;
        default:
            break;
        }
    }
    // The half is rounded down: of 5 shapes, 2 marked operators pass and 3 fail.
    if (mode == 1 && marked > shapes / 2)
        return false;
    return true;
}

bool CKOLT_Graphic::PaintsOnlyWhite() const {
    // Paint types other than these two fail, as does a pattern fill, whose look the fill colour
    // does not tell.
    const int p = path.paintType;
    return (p == QXPW_PaintFill || p == QXPW_PaintEOFill) && !path.state.fillIsPattern &&
           KOLT_IsNearWhite(path.state.fillColor);
}

// Compares the unmarked lines and curves with all operators that are not moves, after turning away
// some near-white fills.
bool CKOLT_Graphic::IsDrawnContent(int options) const {
    int count = 0, nonMoves = 0;
    for (const auto& op : path.path) {
        if (op.kind >= QXPW_OpLineTo && op.kind <= QXPW_OpCurveY && !IsMarked(op))
            ++count;
        if (op.kind != QXPW_OpMoveTo)
            ++nonMoves;
    }
    const bool whiteFill = KOLT_IsFillPaint(path.paintType) && KOLT_IsNearWhite(path.state.fillColor);
    // With option bit 0x800, a near-white fill is no content if it starts with a rectangle, or
    // with a move followed only by lines that each keep exactly the x or y of the point before.
    if (whiteFill && !path.path.empty()) {
        const int first = path.path.front().kind;
        if ((options & 0x800) && first == QXPW_OpRectangle)
            return false;
        if (first == QXPW_OpMoveTo && (options & 0x800)) {
            bool axisLines = true;
            for (size_t i = 1; i < path.path.size() && axisLines; ++i) {
                const auto& op = path.path[i];
                const auto& pr = path.path[i - 1];
                axisLines = op.kind == QXPW_OpLineTo && (op.x1 == pr.x1 || op.y1 == pr.y1);
            }
            if (axisLines)
                return false;
        }
    }
    // The half is rounded down, so 5 operators other than moves need 3 unmarked ones to pass.
    // rectangleCount is read as it stands and not counted here.
    return count > 0 && nonMoves / 2 < count && count >= rectangleCount;
}

} // namespace KOLT_ANALYZER
