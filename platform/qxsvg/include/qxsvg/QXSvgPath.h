// Path data of an SVG path element ("d"), built segment by segment in the drawing's user
// units. Numbers are written locale-independently with at most three decimals.
#pragma once

#include "qxsvg_export.h"

#include <string>

namespace QXSvgNS {

class QXSVG_EXPORT QXSvgPath {
public:
    QXSvgPath() = default;
    // A path that keeps no data, only whether it is valid and its current point: for a drawing
    // checked but kept nowhere, where formatting the numbers would be the whole cost.
    static QXSvgPath checkedOnly();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y);
    // Closes the current subpath; the current point goes back to its start.
    void close();
    // A closed rectangle: (x, y), (x + w, y), (x + w, y + h), (x, y + h), whatever the signs of
    // w and h, so its winding follows them.
    void rect(double x, double y, double w, double h);

    bool isEmpty() const { return m_data.empty(); }
    // False once a coordinate was not finite; such a path is never written.
    bool isValid() const { return m_valid; }
    const std::string& data() const { return m_data; }

    // The current point (the end of the last segment), and whether there is one.
    bool hasCurrentPoint() const { return m_hasCurrent; }
    double currentX() const { return m_cx; }
    double currentY() const { return m_cy; }

private:
    bool check(double v);
    void put(char op);
    void point(double x, double y);

    std::string m_data;
    bool m_keepData = true;
    bool m_valid = true;
    bool m_hasCurrent = false;
    double m_cx = 0, m_cy = 0;
    double m_sx = 0, m_sy = 0; // start of the current subpath
};

} // namespace QXSvgNS
