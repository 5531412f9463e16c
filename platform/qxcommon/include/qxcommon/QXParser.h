// Reads a value from text: "12", "-3.7", "1e3", "12.5mm", "10pt", "1in", " 72 ".
#pragma once

#include "qxcommon_export.h"

#include <unicode/unistr.h>

#include "qxcommon/QXValue.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXParser {
public:
    // Empty or blank text gives null. A decimal number (optional sign, digits with an optional
    // fraction and exponent) gives an integer when it has neither fraction nor exponent and
    // fits 64 bits, else a real; a unit suffix (mm, cm, in, pt, px, tw, twip, any letter case)
    // gives a real in that unit, a number without one takes defaultUnit. Text that is no number,
    // and numbers beyond the float range, give a string value holding the text.
    // valueType asks for a type: QXValueTypeNull finds it from the text, QXValueTypeString keeps
    // the text as a string, QXValueTypeInteger and QXValueTypeReal convert the number.
    static QXValue parse(const icu::UnicodeString& text, int valueType = QXValueTypeNull,
                         int defaultUnit = QXUnitNone);
};

} // namespace QXCommonNS
