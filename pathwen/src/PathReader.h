// Turns the path construction operators of a content into page-space path segments.
#pragma once

#include <vector>

#include <qxpdf/QXPDFContent.h>

#include "PageSpace.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class PathReader {
public:
    // Appends one segment per construction operator (m l c v y h re) to `out`, each point
    // mapped by the CTM into the page space. h closes an open subpath with a line back to its
    // start; re makes one rectangle segment whose second point is the size vector.
    void read(const std::vector<QXPDFNS::QXPDFPathSegment>& path, const Affine& ctm, const PageSpace& space,
              std::vector<CQXPW_Operator>& out);

    // After read(): appends a line back to the start of the last subpath when it is still open
    // (s, b and b* close the path before painting it). False when nothing was appended.
    bool closeSubpath(std::vector<CQXPW_Operator>& out);

    // The bounds of a path: end points of lines, moves (a trailing move does not count) and
    // curves, both corners of rectangles; control points do not count. All 0 when no point
    // counts.
    static PageBox bounds(const std::vector<CQXPW_Operator>& path);

private:
    void lineTo(double x, double y, std::vector<CQXPW_Operator>& out);

    PagePoint m_current;
    PagePoint m_subpathStart;
    bool m_justMoved = false;
    bool m_closed = true;
};

} // namespace Pathwen
