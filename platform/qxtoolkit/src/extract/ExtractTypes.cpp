/*
 * Box arithmetic for the extraction, and the turning of view boxes into a line's own frame.
 */
#include "ExtractTypes.h"

#include <algorithm>

namespace QXToolkitNS::extract {

double Box::intersectionArea(const Box& o) const {
    const double w = std::min(x1, o.x1) - std::max(x0, o.x0);
    const double h = std::min(y1, o.y1) - std::max(y0, o.y0);
    // Both sides are tested because two negative ones would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0.0;
}

void Box::add(const Box& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

Box Box::around(const QXQuad& q) {
    const auto b = q.bounds();
    return Box{b.x0, b.y0, b.x1, b.y1};
}

LineBox LineBox::of(const Box& b, Direction d) {
    // Negating an axis swaps its ends to keep u0 <= u1: for TopToBottom, y 700 to 710 becomes u
    // -710 to -700, so u grows downwards.
    switch (d) {
    case TopToBottom: return {-b.y1, -b.y0, b.x0, b.x1};
    case RightToLeft: return {-b.x1, -b.x0, -b.y1, -b.y0};
    case BottomToTop: return {b.y0, b.y1, -b.x1, -b.x0};
    default: return {b.x0, b.x1, b.y0, b.y1};
    }
}

} // namespace QXToolkitNS::extract
