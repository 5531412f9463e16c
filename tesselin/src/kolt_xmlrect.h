// Small writers of the page tree shared by the cell, paragraph and frame writers: a box as the
// four rectangle attributes, and the empty paragraphs that stand for vertical space.
#pragma once

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_util.h"

namespace KOLT_ANALYZER {

// The attributes l, r, t, b (x0, x1, y0, y1), each "%.2f".
bool KOLT_WriteRectAttributes(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, const KOLT_Box& box);

// count empty p elements 10.5 pt high: stacked downwards from y at x (horizontal writing), or
// leftwards from x at y (vertical writing).
bool KOLT_WriteSpacerParagraphs(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, int count,
                                double x, double y, bool vertical);

// A double as the page tree writes it: "%.2f" in the C locale; "0.00" for NaN, infinities and
// values of more than 255 characters.
icu::UnicodeString KOLT_FormatPoints(double value);

} // namespace KOLT_ANALYZER
