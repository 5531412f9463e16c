// The page as it is shown: user space to view space (crop box origin at the lower left of the
// turned page, y up).
#pragma once

#include "qxcommon/QXGeometry.h"

namespace QXToolkitNS::extract {

class PageView {
public:
    // cropBox in user space; rotation 0, 90, 180 or 270 (clockwise, as /Rotate).
    PageView(double x0, double y0, double x1, double y1, int rotation);

    QXCommonNS::QXPointT<double> toView(double x, double y) const;
    // A direction (vector) of user space in view space.
    QXCommonNS::QXPointT<double> directionToView(double dx, double dy) const;
    bool insideCrop(double x, double y) const;

private:
    double m_x0, m_y0, m_x1, m_y1;
    int m_rotation;
};

} // namespace QXToolkitNS::extract
