/*
 * Implements a rectangle of four CRVValue edges with arithmetic, a hit test and storage in an
 * archive. The shorter overloads forward to the ones that name each edge, so a change to the
 * arithmetic belongs there. Edges are never sorted or checked.
 */
#include "brasken/CRVRect.h"

#include <qxcommon/QXLength.h>

#include "brasken/CRVArchive.h"

void CRVRect::SetRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

int CRVRect::Equal(const CRVRect& r) const {
    return (left == r.left) && (top == r.top) && (right == r.right) && (bottom == r.bottom);
}

CRVSize CRVRect::CenterPoint() const {
    // The divisor has to be a CRVValue too, because the division works between two values of that
    // type.
    const CRVValue two(2.0f, QXCommonNS::QXUnitPixel);
    return CRVSize((right + left) / two, (top + bottom) / two);
}

void CRVRect::InflateRect(const CRVRect& r) { InflateRect(r.left, r.top, r.right, r.bottom); }
void CRVRect::InflateRect(const CRVSize& s) { InflateRect(s.cx, s.cy, s.cx, s.cy); }
void CRVRect::InflateRect(const CRVValue& x, const CRVValue& y) { InflateRect(x, y, x, y); }
// Each edge moves outwards: 10 to 20 inflated by 1 becomes 9 to 21, so the width grows by 2.
void CRVRect::InflateRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRVRect::DeflateRect(const CRVRect& r) { DeflateRect(r.left, r.top, r.right, r.bottom); }
void CRVRect::DeflateRect(const CRVSize& s) { DeflateRect(s.cx, s.cy, s.cx, s.cy); }
void CRVRect::DeflateRect(const CRVValue& x, const CRVValue& y) { DeflateRect(x, y, x, y); }
// Nothing stops the edges from crossing: 10 to 20 deflated by 6 becomes 16 to 14, and PtInRect
// then finds no point inside.
void CRVRect::DeflateRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b) {
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

void CRVRect::OffsetRect(const CRVSize& s) { OffsetRect(s.cx, s.cy); }
void CRVRect::OffsetRect(const CRVValue& x, const CRVValue& y) {
    left += x;
    right += x;
    top += y;
    bottom += y;
}

int CRVRect::PtInRect(const CRVSize& point) const {
    // All four edges belong to the rectangle, so with edges 10 and 20 both 10 and 20 are inside.
    return (left <= point.cx) && (point.cx <= right) && (top <= point.cy) && (point.cy <= bottom);
}

// Each edge is stored behind its number, and the end mark closes the list. Reading picks the
// member by that number, so the order written here does not matter, but the numbers must stay the
// same.
void CRVRect::Serialize(CRVArchive& ar) {
    if (ar.IsStoring()) {
        ar << (unsigned short)1;
        left.Serialize(ar);
        ar << (unsigned short)3;
        right.Serialize(ar);
        ar << (unsigned short)2;
        top.Serialize(ar);
        ar << (unsigned short)4;
        bottom.Serialize(ar);
        ar << CRVArchive::endId;
        return;
    }
    ar.ReadProperties([&](unsigned short id) {
        CRVValue* member = id == 1 ? &left : id == 2 ? &top
                                         : id == 3   ? &right
                                         : id == 4   ? &bottom
                                                     : nullptr;
        if (!member) return false;
        member->Serialize(ar);
        return true;
    });
}
