// A rectangle of four unit values. Its edges belong to it: PtInRect is true on all four.
#pragma once

#include "brasken_export.h"

#include "brasken/CRVSize.h"
#include "brasken/CRVValue.h"

// Holds the four edges as public values and derives sizes and corners from them on each call, so a
// direct change to an edge shows in the next result. The constructor stores the edges as given,
// without sorting them.
class BRASKEN_EXPORT CRVRect {
public:
    CRVValue left;
    CRVValue top;
    CRVValue right;
    CRVValue bottom;

    CRVRect() = default;
    CRVRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b)
        : left(l), top(t), right(r), bottom(b) {}
    // Virtual so that a derived rectangle can be deleted through a CRVRect pointer.
    virtual ~CRVRect() = default;
    CRVRect(const CRVRect&) = default;
    CRVRect& operator=(const CRVRect&) = default;

    void SetRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b);
    int operator==(const CRVRect& r) const { return Equal(r); }
    int operator!=(const CRVRect& r) const { return !Equal(r); }

    // The inclusive edges add nothing here: left 10 and right 30 give 20. Reversed edges, left 30
    // and right 10, give 10 − 30.
    CRVValue Width() const { return right - left; }
    CRVValue Height() const { return bottom - top; }
    // The corner is a new point, x in cx and y in cy; changing it leaves the rectangle alone.
    CRVSize TopLeft() const { return CRVSize(left, top); }
    CRVSize BottomRight() const { return CRVSize(right, bottom); }
    CRVSize CenterPoint() const;

    void InflateRect(const CRVRect& r);
    void InflateRect(const CRVSize& s);
    void InflateRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b);
    void InflateRect(const CRVValue& x, const CRVValue& y);
    void DeflateRect(const CRVRect& r);
    void DeflateRect(const CRVSize& s);
    void DeflateRect(const CRVValue& l, const CRVValue& t, const CRVValue& r, const CRVValue& b);
    void DeflateRect(const CRVValue& x, const CRVValue& y);
    void OffsetRect(const CRVSize& s);
    void OffsetRect(const CRVValue& x, const CRVValue& y);
    int PtInRect(const CRVSize& point) const;

    // Property record written 1 left, 3 right, 2 top, 4 bottom; read in any order.
    void Serialize(CRVArchive& ar);

protected:
    // Not virtual: == and != on a CRVRect reference use this version even for a derived object.
    int Equal(const CRVRect& r) const;
};
