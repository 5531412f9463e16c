// Small shared types of the extraction model: area and image kinds, rectangles.
#pragma once

#include "gleaner_export.h"

#include <cstdint>

#include <QRect>

namespace Tallowin {

// What an area is. 8, 11, 13 and 14 only name colour roles.
enum GleanerAreaType : int {
    GleanerAreaNormal = 0,
    GleanerAreaHeader1 = 1,
    GleanerAreaHeader2 = 2,
    GleanerAreaHeader3 = 3,
    GleanerAreaHeader4 = 4,
    GleanerAreaHeader5 = 5,
    GleanerAreaHeader6 = 6,
    GleanerAreaImage = 7,
    GleanerAreaIndex = 8,
    GleanerAreaBorder = 9,   // extraction range
    GleanerAreaExclude = 10, // exclusion range
    GleanerAreaEmphasis = 11,
    GleanerAreaBreak = 12, // paragraph break
    GleanerAreaThumb = 13,
    GleanerAreaTable = 14,
};

enum GleanerImageType : int {
    GleanerImagePng = 0,
    GleanerImageJpeg = 1,
    GleanerImageSvg = 2,
    GleanerImageBmp = 3,
};

// Encodings of exported text files.
enum GleanerTextEncoding : int {
    GleanerEncodingUtf8 = 0,
    GleanerEncodingUtf8Bom = 1,
    GleanerEncodingShiftJis = 2,
    GleanerEncodingUtf16Le = 3,
    GleanerEncodingUtf16Be = 4,
};

// Colours are Win32 COLORREF values, 0x00BBGGRR.
using COLORREF = uint32_t;

// True for body text and headings (0 to 6).
GLEANER_EXPORT bool IsTextAreaType(int areaType);

// A rectangle in the Win32 layout: right and bottom are edges, so the width is
// right − left (unlike QRect, whose right() is the last pixel inside).
struct GLEANER_EXPORT GleanerRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    GleanerRect() = default;
    GleanerRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static GleanerRect fromQRect(const QRect& r) { return GleanerRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

    bool operator==(const GleanerRect&) const = default;
};

// Four floats in the order the coordinate transforms give them; what each of them
// means (which edge, which direction y grows) is said with each transform.
struct GLEANER_EXPORT GleanerRectF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    GleanerRectF() = default;
    GleanerRectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    static GleanerRectF fromRect(const GleanerRect& r) {
        return GleanerRectF(float(r.left), float(r.top), float(r.right), float(r.bottom));
    }
    bool operator==(const GleanerRectF&) const = default;
};

} // namespace Tallowin
