// A pair of unit values: a size (cx, cy) or a point (x, y).
#pragma once

#include "brasken_export.h"

#include "brasken/CRVValue.h"

class BRASKEN_EXPORT CRVSize {
public:
    CRVValue cx;
    CRVValue cy;

    CRVSize() = default;
    CRVSize(const CRVValue& x, const CRVValue& y) : cx(x), cy(y) {}
    virtual ~CRVSize() = default;
    CRVSize(const CRVSize&) = default;
    CRVSize& operator=(const CRVSize&) = default;

    int operator==(const CRVSize& s) const { return Equal(s); }
    int operator!=(const CRVSize& s) const { return !Equal(s); }

    // Property record: 1 cx, 2 cy (nested value records). Members missing from a
    // loaded record keep their values.
    void Serialize(CRVArchive& ar);

protected:
    int Equal(const CRVSize& s) const { return (cx == s.cx) && (cy == s.cy); }
};
