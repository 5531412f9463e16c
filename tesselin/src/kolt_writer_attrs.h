// Attribute and small element writers shared by every level of the PDF-XML files: source
// numbers, orientation, margins, frame types, z-order, writing mode, colours and character
// codes. Each writes on the element currently open in the serializer (colour elements start
// and end their own element).
#pragma once

#include <string>

#include <qxcommon/QXColor.h>
#include <qxcommon/QXXmlSerializer.h>

#include "kolt_xmlrect.h"

namespace KOLT_ANALYZER {

class CKOLT_Lib;

// A coordinate passed through single precision, as some boxes of the page tree are written.
inline double KOLT_Single(double v) {
    return static_cast<double>(static_cast<float>(v));
}
KOLT_Box KOLT_SingleBox(const KOLT_Box& box);

// "%d".
icu::UnicodeString KOLT_FormatInt(int value);
// "#%06x" of the colour's 24-bit value.
icu::UnicodeString KOLT_FormatColor(const QXCommonNS::QXColor& color);

// "page-no", "str-no" (only when positive) and "ope-no".
void KOLT_WriteSourceAttributes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, int pageNo,
                                int strNo, int opeNo);
// "rotation", "flip-horizontal" and "flip-vertical" of a placement matrix, each only when it
// applies.
void KOLT_WriteOrientationAttributes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, double a,
                                     double b, double c, double d, double e, double f);
// "margin-l", "margin-r", "margin-t", "margin-b": absolute values.
void KOLT_WriteMarginAttributes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, double left,
                                double right, double top, double bottom);
// "frame-type" of a page-object kind.
void KOLT_WriteFrameType(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, int kind);
void KOLT_WriteZOrder(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, int number);
void KOLT_WriteWritingMode(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, bool vertical);
// An element of the given name with one attribute "rgb".
void KOLT_WriteColorElement(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns,
                            const icu::UnicodeString& name, const QXCommonNS::QXColor& color);
// A style reference ("s-id", "no-s-id"): "s" + id, when the id is not -1 and the conversion's
// style registry holds it.
void KOLT_WriteStyleId(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, const icu::UnicodeString& name,
                       CKOLT_Lib* lib, int styleId);
// "c-id": "#" and two lower-case hex digits per byte; nothing without bytes.
void KOLT_WriteCharacterCodes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns,
                              std::string_view codes);

// Add-space runs standing for a gap of the given width: trunc(gap / 4) spaces, as one run over
// the box or, with onePerSpace, one run per space over equal slices of it (along y in
// vertical writing). False when the gap holds no space.
bool KOLT_WriteAddSpaceRuns(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, int pageNo, int strNo,
                            bool onePerSpace, bool vertical, double gap, const KOLT_Box& box);

} // namespace KOLT_ANALYZER
