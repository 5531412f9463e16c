/*
 * Maps points and vectors from user space to the turned page, and tests user space points against
 * the crop box.
 */
#include "PageView.h"

namespace QXToolkitNS::extract {

using Point = QXCommonNS::QXPointT<double>;

PageView::PageView(double x0, double y0, double x1, double y1, int rotation)
    : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1), m_rotation(rotation) {}

Point PageView::toView(double x, double y) const {
    // With a crop box of 0, 0, 600, 800 and rotation 90, the point (100, 700) becomes (700, 500).
    switch (m_rotation) {
    case 90: return {y - m_y0, m_x1 - x};
    case 180: return {m_x1 - x, m_y1 - y};
    case 270: return {m_y1 - y, x - m_x0};
    default: return {x - m_x0, y - m_y0};
    }
}

// Turned but not shifted by the crop box, since a vector has no position.
Point PageView::directionToView(double dx, double dy) const {
    switch (m_rotation) {
    case 90: return {dy, -dx};
    case 180: return {-dx, -dy};
    case 270: return {-dy, dx};
    default: return {dx, dy};
    }
}

bool PageView::insideCrop(double x, double y) const { return x >= m_x0 && x <= m_x1 && y >= m_y0 && y <= m_y1; }

} // namespace QXToolkitNS::extract
