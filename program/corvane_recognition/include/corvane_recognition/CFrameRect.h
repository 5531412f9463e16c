// One frame found by recognition, in display units of its page.
#pragma once

#include "corvane_recognition_export.h"

#include <QString>

#include "gleaner/CGleanerTable.h"
#include "gleaner/GleanerTypes.h"

class CORVANE_RECOGNITION_EXPORT CFrameRect {
public:
    int vertical = 0;           // 0 horizontal, 1 vertical writing
    Tallowin::GleanerRect rect; // normalised
    int runs = 0;               // text items found in the frame; 0 for tables and images
    bool isTable = false;
    int areaType = 0; // 0 body text, 1 to 6 heading level, 7 image
    Tallowin::CGleanerTable table;
    QString text;

    CFrameRect() = default;
    CFrameRect(int vertical, const Tallowin::GleanerRect& rect, int runs, int areaType)
        : vertical(vertical), rect(rect), runs(runs), areaType(areaType) {}
    CFrameRect(const CFrameRect&) = default;
    CFrameRect& operator=(const CFrameRect&) = default;
    virtual ~CFrameRect() = default;
};

// left/right and top/bottom put in order.
CORVANE_RECOGNITION_EXPORT Tallowin::GleanerRect NormalizeRect(const Tallowin::GleanerRect& rect);
// The intersection has a positive area.
CORVANE_RECOGNITION_EXPORT bool RectsIntersect(const Tallowin::GleanerRect& a, const Tallowin::GleanerRect& b);
// The intersection; an empty rectangle (all zero) when there is none.
CORVANE_RECOGNITION_EXPORT Tallowin::GleanerRect IntersectRects(const Tallowin::GleanerRect& a, const Tallowin::GleanerRect& b);
// The smallest rectangle holding both; an empty one does not count.
CORVANE_RECOGNITION_EXPORT Tallowin::GleanerRect UnionRects(const Tallowin::GleanerRect& a, const Tallowin::GleanerRect& b);
// Points to display units at dpi, truncated toward zero; NaN gives 0 and values beyond the int
// range stop at its ends.
CORVANE_RECOGNITION_EXPORT int PointsToDisplay(float points, int dpi);
