/*
 * Reads the coordinates of path items out of the PDF operators they wrap. A public item owns an
 * implementation object chosen by its kind and forwards to it; the coordinates stay in the
 * operator, and only the subpath start is held beside it. Parsed operators enter through create,
 * new ones through the constructors with coordinates, and both end in the virtual setOperator. Raw
 * values are the operator's own numbers, while calls with inPage map them through the owning path,
 * so they need the item to have been appended first.
 */
#include "quillet/QXPDFEditPathItem.h"

#include <algorithm>

#include "QXPDFEditPathImpl.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPointT;
using QXCommonNS::QXPtr;
using QXCommonNS::QXSizeT;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFOperator;
using QXPDFNS::QXPDFRect;
using namespace QXPDFNS;
using PF = QXPointT<float>;

namespace {

// Item for the m operator. It begins a subpath, so its own point is also the subpath start that
// appendItem passes on to the items after it.
class MoveToImpl : public QXPDFEditPathItemImpl {
public:
    MoveToImpl() : QXPDFEditPathItemImpl(MoveTo) {}
    void setOperator(const QXPtr<QXPDFOperator>& o) override {
        // The base call goes first, because rawPoint reads the operator that it stores.
        QXPDFEditPathItemImpl::setOperator(o);
        subPathStart = rawPoint();
    }
    PF rawPoint() const override {
        auto* o = op<QXPDFOperatorMove>();
        return o ? o->getPoint() : PF();
    }
    // The operator is tested before mapping, so an item without one answers (0, 0). Mapping the
    // default point instead would give (100, 50) under a shift by (100, 50). The other kinds guard
    // their mapped points likewise.
    PF point(bool inPage) const override { return op<QXPDFOperatorMove>() ? map(rawPoint(), inPage) : PF(); }
    PF newCurrentPoint(bool inPage) const override { return point(inPage); }
};

// Item for the l operator. It records no subpath start of its own; that value arrives when the
// item is appended to a path.
class LineToImpl : public QXPDFEditPathItemImpl {
public:
    LineToImpl() : QXPDFEditPathItemImpl(LineTo) {}
    PF rawPoint() const override {
        auto* o = op<QXPDFOperatorLine>();
        return o ? o->getPoint() : PF();
    }
    PF point(bool inPage) const override { return op<QXPDFOperatorLine>() ? map(rawPoint(), inPage) : PF(); }
    PF newCurrentPoint(bool inPage) const override { return point(inPage); }
};

// Item for the c operator, which carries three points: index 0 and 1 are the control points, index
// 2 the end point. The end point becomes the new current point.
class CurveToImpl : public QXPDFEditPathItemImpl {
public:
    CurveToImpl() : QXPDFEditPathItemImpl(CurveTo) {}
    PF at(int i) const {
        auto* o = op<QXPDFOperatorBezier1>();
        return o ? o->getPoint(i) : PF();
    }
    PF rawPoint1() const override { return at(0); }
    PF rawPoint2() const override { return at(1); }
    PF rawPoint3() const override { return at(2); }
    PF point1(bool inPage) const override { return op<QXPDFOperatorBezier1>() ? map(at(0), inPage) : PF(); }
    PF point2(bool inPage) const override { return op<QXPDFOperatorBezier1>() ? map(at(1), inPage) : PF(); }
    PF point3(bool inPage) const override { return op<QXPDFOperatorBezier1>() ? map(at(2), inPage) : PF(); }
    PF newCurrentPoint(bool inPage) const override { return point3(inPage); }
};

// Item for the v operator, which carries two points, so the indexes shift: 0 is point 2 and 1 is
// point 3. For "30 40 50 60 v" rawPoint2 is (30, 40) and rawPoint3 is (50, 60). Point 1 is not
// overridden and answers (0, 0); code that needs the curve must put the current point there, as
// getQuadPoint does.
class CurveToVImpl : public QXPDFEditPathItemImpl {
public:
    CurveToVImpl() : QXPDFEditPathItemImpl(CurveToV) {}
    PF at(int i) const {
        auto* o = op<QXPDFOperatorBezier2>();
        return o ? o->getPoint(i) : PF();
    }
    PF rawPoint2() const override { return at(0); }
    PF rawPoint3() const override { return at(1); }
    PF point2(bool inPage) const override { return op<QXPDFOperatorBezier2>() ? map(at(0), inPage) : PF(); }
    PF point3(bool inPage) const override { return op<QXPDFOperatorBezier2>() ? map(at(1), inPage) : PF(); }
    PF newCurrentPoint(bool inPage) const override { return point3(inPage); }
};

// Item for the y operator, again with two points: index 0 is point 1 and index 1 is point 3. Point
// 2 answers (0, 0) from the base, so a caller has to use the end point as second control point.
class CurveToYImpl : public QXPDFEditPathItemImpl {
public:
    CurveToYImpl() : QXPDFEditPathItemImpl(CurveToY) {}
    PF at(int i) const {
        auto* o = op<QXPDFOperatorBezier3>();
        return o ? o->getPoint(i) : PF();
    }
    PF rawPoint1() const override { return at(0); }
    PF rawPoint3() const override { return at(1); }
    PF point1(bool inPage) const override { return op<QXPDFOperatorBezier3>() ? map(at(0), inPage) : PF(); }
    PF point3(bool inPage) const override { return op<QXPDFOperatorBezier3>() ? map(at(1), inPage) : PF(); }
    PF newCurrentPoint(bool inPage) const override { return point3(inPage); }
};

// Item for the h operator, which has no operands. The point calls all answer (0, 0) from the base,
// including newCurrentPoint; where the subpath closes to is found through subPathStart.
class CloseImpl : public QXPDFEditPathItemImpl {
public:
    CloseImpl() : QXPDFEditPathItemImpl(Close) {}
};

// Item for the re operator. It keeps position and size as the operator gives them, so width and
// height may be negative in rawSize, while rect answers a normalized rectangle.
class RectImpl : public QXPDFEditPathItemImpl {
public:
    RectImpl() : QXPDFEditPathItemImpl(Rect) {}
    void setOperator(const QXPtr<QXPDFOperator>& o) override {
        QXPDFEditPathItemImpl::setOperator(o);
        // A rectangle's subpath ends where it started: at (x, y + h).
        if (auto* r = op<QXPDFOperatorRectangle>()) subPathStart = PF(r->getX(), r->getY() + r->getHeight());
    }
    PF rawPoint() const override {
        auto* r = op<QXPDFOperatorRectangle>();
        return r ? PF(r->getX(), r->getY()) : PF();
    }
    QXSizeT<float> rawSize() const override {
        auto* r = op<QXPDFOperatorRectangle>();
        return r ? QXSizeT<float>(r->getWidth(), r->getHeight()) : QXSizeT<float>();
    }
    PF newCurrentPoint(bool inPage) const override {
        auto* r = op<QXPDFOperatorRectangle>();
        return r ? map(PF(r->getX(), r->getY() + r->getHeight()), inPage) : PF();
    }
    QXPDFRect rect(bool inPage) const override {
        auto* r = op<QXPDFOperatorRectangle>();
        if (!r) return {};
        // Two opposite corners are mapped, in the operator's own order. For "10 20 -5 30 re"
        // without a matrix they are (10, 20) and (5, 50).
        const PF a = map(PF(r->getX(), r->getY()), inPage);
        const PF b = map(PF(r->getX() + r->getWidth(), r->getY() + r->getHeight()), inPage);
        QXPDFRect out(a.x, a.y, b.x, b.y);
        // Negative sizes or a mirroring matrix can swap the corners; the example becomes 5, 20,
        // 10, 50.
        out.normalize();
        return out;
    }
};

} // namespace

// ---- implementation base ---------------------------------------------------------------------

void QXPDFEditPathItemImpl::setOperator(const QXPtr<QXPDFOperator>& o) { operatorObject = o; }

// An item that was never appended, or whose path has been destroyed, has a null path and gets its
// point back unmapped. With inPage the page matrix is used, otherwise the path's own from
// getMatrix(true).
PF QXPDFEditPathItemImpl::map(const PF& p, bool inPage) const {
    if (!path) return p;
    const QXTransMatrix m = inPage ? path->getPageMatrix() : path->getMatrix(true);
    if (m.isUnitMatrix()) return p;
    // Calculated in double and narrowed to float only at the end, to limit rounding.
    const QXPointT<double> q = m.translateD(p.x, p.y);
    return PF(static_cast<float>(q.x), static_cast<float>(q.y));
}

// The items come without operator except Close, whose constructor supplies one. A value outside
// the listed kinds gives null.
QXPtr<QXPDFEditPathItem> QXPDFEditPathItemImpl::createEmpty(PathItemType kind) {
    switch (kind) {
    case MoveTo: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo());
    case LineTo: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo());
    case CurveTo: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemCurveTo());
    case CurveToV: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemCurveToV());
    case CurveToY: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemCurveToY());
    case Close: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemClose());
    case Rect: return QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect());
    }
    return nullptr;
}

// Accepts just the seven path construction operators. Painting and clipping operators such as S or
// W fall to the default and give null, so the caller must check the result. The new item belongs
// to no path until it is appended.
QXPtr<QXPDFEditPathItem> QXPDFEditPathItemImpl::create(const QXPtr<QXPDFOperator>& o) {
    if (!o) return nullptr;
    PathItemType kind;
    switch (o->getOperatorEnum()) {
    case QXPDFNameEnum::m: kind = MoveTo; break;
    case QXPDFNameEnum::l: kind = LineTo; break;
    case QXPDFNameEnum::c: kind = CurveTo; break;
    case QXPDFNameEnum::v: kind = CurveToV; break;
    case QXPDFNameEnum::y: kind = CurveToY; break;
    case QXPDFNameEnum::h: kind = Close; break;
    case QXPDFNameEnum::re: kind = Rect; break;
    default: return nullptr;
    }
    QXPtr<QXPDFEditPathItem> item = createEmpty(kind);
    // Goes through the virtual call so that m and re also record their subpath start; assigning
    // operatorObject directly would leave it at (0, 0).
    item->getImplObject()->setOperator(o);
    return item;
}

// ---- facades ---------------------------------------------------------------------------------

QXPDFEditPathItem::QXPDFEditPathItem(QXPDFEditPathItemImpl* impl) : m_impl(impl) {}
// The item is the sole owner of its implementation, which is deleted through the virtual
// destructor of the base.
QXPDFEditPathItem::~QXPDFEditPathItem() { delete m_impl; }

// Hands out the shared operator, not a copy; it is null for an item built without coordinates,
// except for Close.
QXPtr<QXPDFOperator> QXPDFEditPathItem::getOperator() const { return m_impl->operatorObject; }
PathItemType QXPDFEditPathItem::getType() const { return m_impl->kind; }
// This overload and the three numbered ones below give raw operator coordinates, and (0, 0) for
// kinds that lack the value. The overloads with inPage in the derived classes give mapped ones.
PF QXPDFEditPathItem::getPoint() const { return m_impl->rawPoint(); }
QXSizeT<float> QXPDFEditPathItem::getSize() const { return m_impl->rawSize(); }
PF QXPDFEditPathItem::getPoint1() const { return m_impl->rawPoint1(); }
PF QXPDFEditPathItem::getPoint2() const { return m_impl->rawPoint2(); }
PF QXPDFEditPathItem::getPoint3() const { return m_impl->rawPoint3(); }
// The start is stored raw and mapped at each call, so it follows a later change of the path's
// matrix.
PF QXPDFEditPathItem::getSubPathPoint(bool inPage) const { return m_impl->map(m_impl->subPathStart, inPage); }
PF QXPDFEditPathItem::getNewCurrentPoint(bool inPage) const { return m_impl->newCurrentPoint(inPage); }

QXPDFEditPathItemMoveTo::QXPDFEditPathItemMoveTo() : QXPDFEditPathItem(new MoveToImpl()) {}
// Delegating to the default constructor first creates the implementation, so m_impl is ready when
// setOperator is called on it. The other constructors with coordinates follow the same pattern.
QXPDFEditPathItemMoveTo::QXPDFEditPathItemMoveTo(float x, float y) : QXPDFEditPathItemMoveTo() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorMove(x, y)));
}
QXPDFEditPathItemMoveTo::QXPDFEditPathItemMoveTo(const PF& p) : QXPDFEditPathItemMoveTo(p.x, p.y) {}
PF QXPDFEditPathItemMoveTo::getPoint(bool inPage) const { return m_impl->point(inPage); }

QXPDFEditPathItemLineTo::QXPDFEditPathItemLineTo() : QXPDFEditPathItem(new LineToImpl()) {}
QXPDFEditPathItemLineTo::QXPDFEditPathItemLineTo(float x, float y) : QXPDFEditPathItemLineTo() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorLine(x, y)));
}
QXPDFEditPathItemLineTo::QXPDFEditPathItemLineTo(const PF& p) : QXPDFEditPathItemLineTo(p.x, p.y) {}
PF QXPDFEditPathItemLineTo::getPoint(bool inPage) const { return m_impl->point(inPage); }

QXPDFEditPathItemCurveTo::QXPDFEditPathItemCurveTo() : QXPDFEditPathItem(new CurveToImpl()) {}
QXPDFEditPathItemCurveTo::QXPDFEditPathItemCurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
    : QXPDFEditPathItemCurveTo() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorBezier1(x1, y1, x2, y2, x3, y3)));
}
QXPDFEditPathItemCurveTo::QXPDFEditPathItemCurveTo(const PF& p1, const PF& p2, const PF& p3)
    : QXPDFEditPathItemCurveTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y) {}
PF QXPDFEditPathItemCurveTo::getPoint1(bool inPage) const { return m_impl->point1(inPage); }
PF QXPDFEditPathItemCurveTo::getPoint2(bool inPage) const { return m_impl->point2(inPage); }
PF QXPDFEditPathItemCurveTo::getPoint3(bool inPage) const { return m_impl->point3(inPage); }

QXPDFEditPathItemCurveToV::QXPDFEditPathItemCurveToV() : QXPDFEditPathItem(new CurveToVImpl()) {}
QXPDFEditPathItemCurveToV::QXPDFEditPathItemCurveToV(float x2, float y2, float x3, float y3)
    : QXPDFEditPathItemCurveToV() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorBezier2(x2, y2, x3, y3)));
}
QXPDFEditPathItemCurveToV::QXPDFEditPathItemCurveToV(const PF& p2, const PF& p3)
    : QXPDFEditPathItemCurveToV(p2.x, p2.y, p3.x, p3.y) {}
PF QXPDFEditPathItemCurveToV::getPoint2(bool inPage) const { return m_impl->point2(inPage); }
PF QXPDFEditPathItemCurveToV::getPoint3(bool inPage) const { return m_impl->point3(inPage); }

QXPDFEditPathItemCurveToY::QXPDFEditPathItemCurveToY() : QXPDFEditPathItem(new CurveToYImpl()) {}
QXPDFEditPathItemCurveToY::QXPDFEditPathItemCurveToY(float x1, float y1, float x3, float y3)
    : QXPDFEditPathItemCurveToY() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorBezier3(x1, y1, x3, y3)));
}
QXPDFEditPathItemCurveToY::QXPDFEditPathItemCurveToY(const PF& p1, const PF& p3)
    : QXPDFEditPathItemCurveToY(p1.x, p1.y, p3.x, p3.y) {}
PF QXPDFEditPathItemCurveToY::getPoint1(bool inPage) const { return m_impl->point1(inPage); }
PF QXPDFEditPathItemCurveToY::getPoint3(bool inPage) const { return m_impl->point3(inPage); }

// With no operands to wait for, the operator is set at once, so even an item from createEmpty can
// be written.
QXPDFEditPathItemClose::QXPDFEditPathItemClose() : QXPDFEditPathItem(new CloseImpl()) {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorCloseSubpath()));
}

// Leaves the item without operator: it has an empty rectangle, and writeOperators skips it until
// one is set.
QXPDFEditPathItemRect::QXPDFEditPathItemRect() : QXPDFEditPathItem(new RectImpl()) {}
QXPDFEditPathItemRect::QXPDFEditPathItemRect(float x, float y, float w, float h) : QXPDFEditPathItemRect() {
    m_impl->setOperator(QXPtr<QXPDFOperator>(new QXPDFOperatorRectangle(x, y, w, h)));
}
QXPDFRect QXPDFEditPathItemRect::getRect(bool inPage) const { return m_impl->rect(inPage); }

} // namespace QXPDFEditNS
