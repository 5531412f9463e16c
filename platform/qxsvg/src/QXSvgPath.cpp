/*
 * Appends path commands to one string while tracking the current point and the start of the
 * subpath. Segments pass their coordinates through check() first, and since the invalid flag is
 * never reset, one non-finite value also stops the segments after it.
 */
#include "qxsvg/QXSvgPath.h"

#include <cmath>

#include "SvgNumber.h"

namespace QXSvgNS {

bool QXSvgPath::check(double v) {
    if (!std::isfinite(v))
        m_valid = false;
    return m_valid;
}

QXSvgPath QXSvgPath::checkedOnly() {
    QXSvgPath p;
    // The data stays empty, so isEmpty() is true even after segments were added.
    p.m_keepData = false;
    return p;
}

void QXSvgPath::put(char op) {
    if (m_keepData)
        m_data += op;
}

void QXSvgPath::point(double x, double y) {
    if (!m_keepData)
        return;
    QXSvgAppendNumber(m_data, x);
    put(' ');
    QXSvgAppendNumber(m_data, y);
}

void QXSvgPath::moveTo(double x, double y) {
    if (!check(x) || !check(y))
        return;
    put('M');
    point(x, y);
    m_hasCurrent = true;
    m_cx = m_sx = x;
    m_cy = m_sy = y;
}

void QXSvgPath::lineTo(double x, double y) {
    if (!check(x) || !check(y))
        return;
    // SVG path data must begin with a move: a line without a current point starts there.
    if (!m_hasCurrent) {
        moveTo(x, y);
        return;
    }
    put('L');
    point(x, y);
    m_cx = x;
    m_cy = y;
}

void QXSvgPath::cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (!check(x1) || !check(y1) || !check(x2) || !check(y2) || !check(x) || !check(y))
        return;
    // Without a current point the curve starts at its first control point.
    if (!m_hasCurrent)
        moveTo(x1, y1);
    put('C');
    point(x1, y1);
    put(' ');
    point(x2, y2);
    put(' ');
    point(x, y);
    m_cx = x;
    m_cy = y;
}

void QXSvgPath::close() {
    if (!m_hasCurrent)
        return;
    put('Z');
    // m_hasCurrent stays true, so a line added next continues from here without a new move.
    m_cx = m_sx;
    m_cy = m_sy;
}

void QXSvgPath::rect(double x, double y, double w, double h) {
    if (!check(x) || !check(y) || !check(w) || !check(h))
        return;
    // Finite arguments can still overflow when added: x and w of 1e308 give infinity, which lineTo
    // rejects.
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    close();
}

} // namespace QXSvgNS
