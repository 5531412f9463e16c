/*
 * Orders, intersects and joins rectangles and converts points to whole display units, keeping
 * empty boxes and extreme values from distorting the results.
 */
#include "corvane_recognition/CFrameRect.h"

#include <algorithm>
#include <cmath>

#include "brasken_common/CRVCommon.h"

using Tallowin::GleanerRect;

GleanerRect NormalizeRect(const GleanerRect& r) {
    return GleanerRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
}

GleanerRect IntersectRects(const GleanerRect& a, const GleanerRect& b) {
    const GleanerRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom));
    // Spans 0 to 10 and 20 to 30 give left 20 and right 10; an empty result like this is replaced
    // by the default rectangle.
    return r.IsRectEmpty() ? GleanerRect() : r;
}

bool RectsIntersect(const GleanerRect& a, const GleanerRect& b) { return !IntersectRects(a, b).IsRectEmpty(); }

GleanerRect UnionRects(const GleanerRect& a, const GleanerRect& b) {
    if (a.IsRectEmpty()) return b.IsRectEmpty() ? GleanerRect() : b;
    if (b.IsRectEmpty()) return a;
    return GleanerRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

int PointsToDisplay(float points, int dpi) {
    const float v = CRVCommon::pt2Disp(points, float(dpi));
    // NaN would pass through the clamp, and converting it to int is undefined, so it is caught
    // first; infinities clamp to the limit.
    if (std::isnan(v)) return 0;
    // Keep well inside the int range so later sums and widths cannot overflow.
    constexpr float limit = 1.0e9f;
    return int(std::clamp(v, -limit, limit));
}
