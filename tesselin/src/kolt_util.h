// Geometry and formatting helpers shared by the analyser's passes.
#pragma once

#include <cstddef>

#include <unicode/unistr.h>

class CQXPW_Graphic;
class CQXPW_Operator;

namespace KOLT_ANALYZER {

// A box in page space: left, top, right, bottom (y grows downwards). A coordinate of exactly
// 0 counts as not set yet when boxes grow.
struct KOLT_Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const KOLT_Box&) const = default;
};

// Grows box by other; an unset (0) coordinate takes the other's value, at least 0.1.
void KOLT_ExtendBox(KOLT_Box& box, const KOLT_Box& other);
// As KOLT_ExtendBox, with the right and bottom edges capped at the limit's.
void KOLT_ExtendBoxWithin(KOLT_Box& box, const KOLT_Box& other, const KOLT_Box& limit);
// Bounding box of a painted path, narrowed by its clipping paths.
KOLT_Box KOLT_GetGraphicBounds(const CQXPW_Graphic& graphic, double pageWidth, double pageHeight);
void KOLT_ExtendBoundsByOperator(const CQXPW_Operator& op, double& minX, double& maxX,
                                 double& minY, double& maxY);

icu::UnicodeString KOLT_IntToString(int value);
// printf-style formatting of one double into buf; the character count, or -1 on error.
int KOLT_FormatString(char* buf, size_t size, const char* format, double value);
// Whether the ASCII word occurs in the text.
bool KOLT_TextContains(const icu::UnicodeString& text, const char* word);
// False for U+0020 and U+3000.
bool KOLT_IsNonSpaceChar(char16_t c);

// "a <= b within t": a <= b, or a exceeds b by less than t.
inline bool KOLT_LessEqualWithin(double a, double b, double t) { return a <= b || a - b < t; }

// Whether inner lies within outer, each side allowed to stick out by less than tol.
// Inline: the line and figure passes call it for every pair of pieces.
inline bool KOLT_BoxWithin(const KOLT_Box& inner, const KOLT_Box& outer, double tol) {
    return outer.x0 - inner.x0 < tol && outer.y0 - inner.y0 < tol && inner.x1 - outer.x1 < tol &&
           inner.y1 - outer.y1 < tol;
}

// Lines and paragraphs: the box with its smaller coordinates first.
inline KOLT_Box KOLT_NormalizedBox(const KOLT_Box& b) {
    return KOLT_Box{b.x0 < b.x1 ? b.x0 : b.x1, b.y0 < b.y1 ? b.y0 : b.y1, b.x0 < b.x1 ? b.x1 : b.x0,
                    b.y0 < b.y1 ? b.y1 : b.y0};
}
// Lines and paragraphs: turned by a right angle (90 or 270 degrees, either sign).
inline bool KOLT_IsRightAngle(int degrees) {
    return degrees == 90 || degrees == -90 || degrees == 270 || degrees == -270;
}

} // namespace KOLT_ANALYZER
