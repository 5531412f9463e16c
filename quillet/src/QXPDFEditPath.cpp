/*
 * Keeps a path as an ordered list of items, each wrapping one path construction operator, and
 * derives content stream text, an enclosing quad and copies from that list. The public calls
 * forward to the implementation object, which holds the items, the kind (painted or one of two
 * clips) and the paint bits. Items are appended in drawing order, because the start of the running
 * subpath passes from one item to the next as they come in. The quad is worked out on first demand
 * and kept, while the operator text is built anew at each write.
 */
#include "quillet/QXPDFEditPath.h"

#include <algorithm>

#include "quillet/QXPDFEditGraphicState.h"
#include "ElementCopy.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditGraphicStateImpl.h"
#include "QXPDFEditPathImpl.h"
#include "TextItemGeometry.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPointT;
using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFRect;

// ---- facade ----------------------------------------------------------------------------------

QXPDFEditPath::QXPDFEditPath() { setImplObject(new QXPDFEditPathImpl()); }

QXPDFEditPathImpl* QXPDFEditPath::getPathImpl() const { return static_cast<QXPDFEditPathImpl*>(m_impl); }
uint16_t QXPDFEditPath::getPaintOp() const { return getPathImpl()->paintOp; }
void QXPDFEditPath::setPaintOp(uint16_t op) { getPathImpl()->paintOp = op; }
void QXPDFEditPath::appendItem(QXPtr<QXPDFEditPathItem> item) { getPathImpl()->appendItem(item); }
int QXPDFEditPath::getItemCount() const { return static_cast<int>(getPathImpl()->items.size()); }

QXPtr<QXPDFEditPathItem> QXPDFEditPath::getItem(int index) const {
    const auto& items = getPathImpl()->items;
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<size_t>(index)];
}

// ---- implementation --------------------------------------------------------------------------

QXPDFEditPathImpl::~QXPDFEditPathImpl() {
    // Items may outlive the path in a caller's hands: they no longer map through it.
    for (auto& item : items)
        if (item && item->getImplObject()->path == this) item->getImplObject()->path = nullptr;
}

// Ties the item to this path, whose matrix it then maps through; an item points to one path at a
// time, so a later append elsewhere redirects it. The operator has to be set beforehand, since m
// and re hand over the start they recorded from it. Example: after m at (10, 20), a line to (50,
// 20) gets (10, 20) as its subpath start.
void QXPDFEditPathImpl::appendItem(const QXPtr<QXPDFEditPathItem>& item) {
    if (!item) return;
    QXPDFEditPathItemImpl* impl = item->getImplObject();
    impl->path = this;
    if (impl->kind == MoveTo || impl->kind == Rect)
        subPathStart = impl->subPathStart;
    else
        impl->subPathStart = subPathStart;
    items.push_back(item);
}

// The order of the tests matters: the two combined masks come before the single bits, or a path
// that fills and strokes would end at the stroke test and lose its fill. A paintOp of 0x6 gives
// "B", and "b" when PaintClose is set too. Fill alone has no closing form, as PDF closes open
// subpaths implicitly when filling.
std::string QXPDFEditPathImpl::paintingOperator() const {
    // For a clip the paint bits are ignored: W only marks the path as clip, and n ends it without
    // painting.
    if (kind == ClipNonZero) return "W n";
    if (kind == ClipEvenOdd) return "W* n";
    const unsigned p = paintOp;
    const bool close = p & PaintClose;
    if ((p & 0x6) == 0x6) return close ? "b" : "B";
    if ((p & 0xA) == 0xA) return close ? "b*" : "B*";
    if (p & PaintStroke) return close ? "s" : "S";
    if (p & PaintFill) return "f";
    if (p & PaintFillEvenOdd) return "f*";
    return "n";
}

void QXPDFEditPathImpl::writeOperators(QXPDFEditContentImpl* ctx) {
    QXPDFNS::QXPDFContent* out = ctx ? ctx->getTarget() : nullptr;
    // An empty path writes nothing at all, so no painting operator appears without a path before
    // it.
    if (!out || items.empty()) return;
    for (const auto& item : items) {
        // Items created without an operator are skipped.
        const auto& op = item->getImplObject()->operatorObject;
        if (op) out->append(op->serialize(), true);
    }
    // Must come last, because the painting operator ends path construction.
    out->append(paintingOperator(), true);
}

// Looks only at the path's own state and adds black just where a colour is needed but missing; a
// colour already set there stays.
void QXPDFEditPathImpl::completeGraphicState() {
    const bool fills = paintOp & (PaintFill | PaintFillEvenOdd);
    const bool strokes = paintOp & PaintStroke;
    auto needs = [this](bool stroke) {
        QXPDFEditGraphicStateImpl* s = implOf(ownState.get());
        return !s || !(stroke ? s->strokeColor : s->fillColor);
    };
    const bool fill = fills && needs(false), stroke = strokes && needs(true);
    // Leaves before a state is created, so a path that needs no default keeps a null ownState.
    if (!fill && !stroke) return;
    if (!ownState) ownState = QXPtr<QXPDFEditGraphicState>(new QXPDFEditGraphicState());
    if (fill) ownState->setFillColor(ElementCopy::black());
    if (stroke) ownState->setStrokeColor(ElementCopy::black());
}

namespace {

// A box that grows by the points taken in; empty until the first one.
struct Box {
    bool empty = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void take(double x, double y) {
        // The first point sets both corners; otherwise the initial zeros would pull the origin
        // into the box.
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

} // namespace

// Walks the items in path coordinates with c as current point and s as subpath start, then maps
// the corners of the box and widens them for the stroke. A quad that is not empty is returned
// without a new walk.
QXQuadPoint QXPDFEditPathImpl::getQuadPoint() {
    if (!quad.isEmpty()) return quad;
    Box box;
    QXPointT<double> c, s;
    for (const auto& item : items) {
        const QXPDFEditPathItemImpl* it = item->getImplObject();
        switch (it->kind) {
        case MoveTo: {
            const auto p = it->rawPoint();
            box.take(p.x, p.y);
            c = s = QXPointT<double>(p.x, p.y);
            break;
        }
        case LineTo: {
            // A line from the current point: the box holds its start too.
            if (box.empty) box.take(c.x, c.y);
            const auto p = it->rawPoint();
            box.take(p.x, p.y);
            c = QXPointT<double>(p.x, p.y);
            break;
        }
        case CurveTo:
        case CurveToV:
        case CurveToY: {
            const QXPointT<double> p0 = c;
            const auto end = it->rawPoint3();
            const QXPointT<double> p3(end.x, end.y);
            // The defaults serve the short forms: v uses the current point as first control point,
            // y the end point as second.
            QXPointT<double> p1 = p0, p2 = p3;
            if (it->kind != CurveToV) p1 = QXPointT<double>(it->rawPoint1().x, it->rawPoint1().y);
            if (it->kind != CurveToY) p2 = QXPointT<double>(it->rawPoint2().x, it->rawPoint2().y);
            // Sampled, not solved for extrema: 20 points and a small margin.
            for (int i = 0; i < 20; ++i) {
                const double t = i / 20.0, u = 1 - t;
                // Weights of the cubic Bezier. For (0,0), (0,10), (10,10), (10,0) at i = 10, t is
                // 0.5, the weights are 0.125, 0.375, 0.375, 0.125 and the point is (5, 7.5). The
                // loop stops at t = 0.95, so the end point is taken separately.
                const double a = u * u * u, b = 3 * t * u * u, cc = 3 * t * t * u, d = t * t * t;
                box.take(a * p0.x + b * p1.x + cc * p2.x + d * p3.x, a * p0.y + b * p1.y + cc * p2.y + d * p3.y);
            }
            box.take(p3.x, p3.y);
            if (box.x0 < p0.x) box.x0 -= 0.01;
            if (box.y0 < p0.y) box.y0 -= 0.01;
            if (box.x1 > p3.x) box.x1 += 0.01;
            if (box.y1 > p3.y) box.y1 += 0.01;
            c = p3;
            break;
        }
        case Close:
            box.take(s.x, s.y);
            break;
        case Rect: {
            const auto p = it->rawPoint();
            const auto sz = it->rawSize();
            // Taking all four corners keeps negative sizes right: x = 10 with width -5 spans 5 to
            // 10.
            box.take(p.x, p.y);
            box.take(double(p.x) + sz.cx, p.y);
            box.take(double(p.x) + sz.cx, double(p.y) + sz.cy);
            box.take(p.x, double(p.y) + sz.cy);
            c = s = QXPointT<double>(p.x, double(p.y) + sz.cy);
            break;
        }
        }
    }
    if (box.empty) return quad;
    const QXTransMatrix m = getMatrix(true);
    // Corner order: upper left, upper right, lower left, lower right; the signs below depend on
    // it.
    QXQuadPoint q(TextItemGeometry::map(m, box.x0, box.y1), TextItemGeometry::map(m, box.x1, box.y1),
                  TextItemGeometry::map(m, box.x0, box.y0), TextItemGeometry::map(m, box.x1, box.y0));
    if (auto state = mergedGraphicState()) {
        // Each corner moves outward by half the line width, so a width of 4 adds 2 on every side.
        const float h = state->getLineWidth() * 0.5f;
        q.x1 -= h;
        q.y1 += h;
        q.x2 += h;
        q.y2 += h;
        q.x3 -= h;
        q.y3 -= h;
        q.x4 += h;
        q.y4 -= h;
    }
    quad = q;
    return quad;
}

QXPDFRect QXPDFEditPathImpl::getBBox() { return bboxFromQuad(); }

// Flag 0x1 asks for the graphic state and is handled here, so it is masked out before the common
// part runs. The copy gets new items that share the operators: appending the original items would
// redirect their path pointer to the copy.
QXPtr<QXPDFEditElement> QXPDFEditPathImpl::copy(unsigned flags, bool inPage) {
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath());
    QXPDFEditPathImpl* target = path->getPathImpl();
    const QXTransMatrix m = ElementCopy::sourceMatrix(*this, inPage);
    if (!m.isUnitMatrix()) target->setMatrix(m, true);
    if (flags & 0x1) {
        if (auto state = mergedGraphicState()) target->setGraphicState(state);
    }
    if (isClipPath) {
        target->isClipPath = true;
        target->referenceCount += 1;
    }
    target->kind = kind;
    target->paintOp = paintOp;
    for (const auto& item : items) {
        QXPtr<QXPDFEditPathItem> copied = QXPDFEditPathItemImpl::createEmpty(item->getImplObject()->kind);
        // Set before appendItem, which reads the subpath start that m and re record here.
        copied->getImplObject()->setOperator(item->getImplObject()->operatorObject);
        target->appendItem(copied);
    }
    ElementCopy::copyCommon(*this, *target, flags & ~0x1u, inPage);
    return QXPtr<QXPDFEditElement>(path.get());
}

} // namespace QXPDFEditNS
