/*
 * Formats values and writes the small attribute groups and elements that the page, paragraph and
 * article writers share. The functions keep no state: each gets the serializer and namespace and
 * writes into the element that is open at the time. Attribute writers must therefore be called
 * after startElement and before any child or text. The colour element and the space runs open and
 * close their own elements.
 */
#include "kolt_writer_attrs.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "kolt_lib.h"
#include "kolt_obj.h"
#include "kolt_util.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

namespace {

// A hostile page can be of any size; a gap never stands for more spaces than this.
constexpr int kMaxGapSpaces = 10000;

// An angle in [0, 2π).
double PositiveAngle(double y, double x) {
    // atan2 gives values from -π to π; the lower half is shifted up by a full turn, so -π/2
    // becomes 3π/2.
    double a = std::atan2(y, x);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

} // namespace

KOLT_Box KOLT_SingleBox(const KOLT_Box& box) {
    return KOLT_Box{KOLT_Single(box.x0), KOLT_Single(box.y0), KOLT_Single(box.x1), KOLT_Single(box.y1)};
}

icu::UnicodeString KOLT_FormatInt(int value) {
    return KOLT_IntToString(value);
}

icu::UnicodeString KOLT_FormatColor(const QXCommonNS::QXColor& color) {
    // The mask leaves 24 bits, so the text is '#' and exactly six digits, which fits the buffer
    // with its terminator. For example 0xFF8000 gives "#ff8000".
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(color.rgb & 0xFFFFFF));
    return icu::UnicodeString(buf, -1, US_INV);
}

void KOLT_WriteSourceAttributes(QXXmlSerializer& w, const icu::UnicodeString& ns, int pageNo, int strNo, int opeNo) {
    w.attribute(ns, QXPDFXML::A_page_no, KOLT_FormatInt(pageNo));
    // A string number that is not positive is left out, while the operator number is written even
    // when it is -1, as it is for space runs.
    if (strNo > 0)
        w.attribute(ns, QXPDFXML::A_str_no, KOLT_FormatInt(strNo));
    w.attribute(ns, QXPDFXML::A_ope_no, KOLT_FormatInt(opeNo));
}

void KOLT_WriteOrientationAttributes(QXXmlSerializer& w, const icu::UnicodeString& ns, double a, double b, double c,
                                     double d, double e, double f) {
    // The unit points are transformed in single precision before the translation comes off.
    const double vx = KOLT_Single(a + e) - e;
    // (vx, vy) is where the matrix sends the unit x vector and (ux, uy) where it sends the unit y
    // vector, both with the translation removed again.
    const double vy = KOLT_Single(b + f) - f;
    const double ux = KOLT_Single(c + e) - e;
    const double uy = KOLT_Single(d + f) - f;
    // A NaN would reach the cast to int below, which is undefined for it. Such a matrix gets none
    // of the three attributes.
    if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(ux) || !std::isfinite(uy))
        return;
    // The angle is cut to whole degrees and written with its sign reversed: a = 0, b = 1 gives 90
    // and is written as -90, while 0.7 degrees becomes 0 and is not written.
    const int degrees = static_cast<int>(std::trunc(std::atan2(vy, vx) / std::numbers::pi * 180));
    if (degrees != 0)
        w.attribute(ns, QXPDFXML::A_rotation, KOLT_FormatInt(-degrees));
    // Only an x vector strictly inside the third quadrant, with 0.001 radians to spare at both
    // ends, counts as a horizontal flip. A plain half turn or a 270 degree turn does not.
    const double theta = PositiveAngle(vy, vx);
    if (theta > std::numbers::pi + 0.001 && theta < 3 * std::numbers::pi / 2 - 0.001)
        w.attribute(ns, QXPDFXML::A_flip_horizontal, u"true");
    // The y vector counts as flipped once it points past 180 degrees: (0, -1) lies at 270 and is
    // flipped, (0, 1) at 90 is not.
    if (PositiveAngle(uy, ux) >= std::numbers::pi + 0.001)
        w.attribute(ns, QXPDFXML::A_flip_vertical, u"true");
}

void KOLT_WriteMarginAttributes(QXXmlSerializer& w, const icu::UnicodeString& ns, double left, double right,
                                double top, double bottom) {
    w.attribute(ns, QXPDFXML::A_margin_l, KOLT_FormatPoints(std::fabs(left)));
    w.attribute(ns, QXPDFXML::A_margin_r, KOLT_FormatPoints(std::fabs(right)));
    w.attribute(ns, QXPDFXML::A_margin_t, KOLT_FormatPoints(std::fabs(top)));
    w.attribute(ns, QXPDFXML::A_margin_b, KOLT_FormatPoints(std::fabs(bottom)));
}

void KOLT_WriteFrameType(QXXmlSerializer& w, const icu::UnicodeString& ns, int kind) {
    // A kind that the switch does not list is written with an empty frame type, so the attribute
    // is present in any case.
    const char16_t* type = u"";
    switch (kind) {
    case KOLT_PO_TEXTBOX_PARAS:
    case KOLT_PO_TEXTBOX_AREA:
    case KOLT_PO_TEXTBOX_LINE: type = QXPDFXML::FT_textbox; break;
    case KOLT_PO_TABLE: type = QXPDFXML::FT_textbox_table; break;
    case KOLT_PO_IMAGE:
    case 6:
    case KOLT_PO_SVG_FIGURE:
    case KOLT_PO_EMF_FIGURE: type = QXPDFXML::FT_image; break;
    default: break;
    }
    w.attribute(ns, QXPDFXML::A_frame_type, type);
}

void KOLT_WriteZOrder(QXXmlSerializer& w, const icu::UnicodeString& ns, int number) {
    w.attribute(ns, QXPDFXML::A_z_order, KOLT_FormatInt(number));
}

void KOLT_WriteWritingMode(QXXmlSerializer& w, const icu::UnicodeString& ns, bool vertical) {
    w.attribute(ns, QXPDFXML::A_writing_mode, vertical ? u"vertical" : u"horizontal");
}

void KOLT_WriteColorElement(QXXmlSerializer& w, const icu::UnicodeString& ns, const icu::UnicodeString& name,
                            const QXCommonNS::QXColor& color) {
    w.startElement(ns, name);
    w.attribute(ns, QXPDFXML::A_rgb, KOLT_FormatColor(color));
    w.endElement(ns, name);
}

void KOLT_WriteStyleId(QXXmlSerializer& w, const icu::UnicodeString& ns, const icu::UnicodeString& name, CKOLT_Lib* lib,
                       int styleId) {
    // -1 stands for no style. An id absent from the style table is dropped as well, so that the
    // attribute never points at a style that does not exist.
    if (styleId != -1 && lib && lib->Styles().count(styleId))
        w.attribute(ns, name, u"s" + KOLT_IntToString(styleId));
}

void KOLT_WriteCharacterCodes(QXXmlSerializer& w, const icu::UnicodeString& ns, std::string_view codes) {
    if (codes.empty())
        return;
    // Every byte is written, however long the run: a cut value would name other characters.
    static const char digits[] = "0123456789abcdef";
    // The value is '#' and two hex digits for each byte, so the bytes 0x0A 0xF3 give "#0af3".
    // Reading them as unsigned char keeps the digit index from going negative above 0x7F.
    std::string value;
    value.reserve(1 + 2 * codes.size());
    value += '#';
    for (unsigned char byte : codes) {
        value += digits[byte >> 4];
        value += digits[byte & 0xF];
    }
    w.attribute(ns, QXPDFXML::A_c_id, icu::UnicodeString(value.data(), static_cast<int32_t>(value.size()), US_INV));
}

bool KOLT_WriteAddSpaceRuns(QXXmlSerializer& w, const icu::UnicodeString& ns, int pageNo, int strNo,
                            bool onePerSpace, bool vertical, double gap, const KOLT_Box& box) {
    const double spaces = std::trunc(gap / 4);
    // One space stands for four points: a gap of 13 gives three. Below four points, or for a NaN,
    // which fails the comparison, nothing is written and the caller gets false.
    if (!(spaces >= 1))
        return false;
    // The limit is tested on the double, before the cast, since a huge gap would not fit an int.
    const int n = spaces > kMaxGapSpaces ? kMaxGapSpaces : static_cast<int>(spaces);
    auto run = [&](const KOLT_Box& b, const icu::UnicodeString& text) {
        w.startElement(ns, QXPDFXML::E_run);
        KOLT_WriteRectAttributes(w, ns, b);
        KOLT_WriteSourceAttributes(w, ns, pageNo, strNo, -1);
        w.attribute(ns, QXPDFXML::A_s_id, u"s2");
        w.attribute(ns, QXPDFXML::A_add_space, u"true");
        KOLT_WriteZOrder(w, ns, -1);
        w.characters(text);
        w.endElement(ns, QXPDFXML::E_run);
    };
    if (!onePerSpace) {
        icu::UnicodeString text;
        text.padTrailing(n, u' ');
        run(box, text);
        return true;
    }
    for (int i = 0; i < n; ++i) {
        KOLT_Box slice = box;
        if (vertical) {
            // Edges are computed from the start of the box, not added up, so neighbouring slices
            // meet. A box from 10 to 22 with n = 3 has a step of 4 and gives 10-14, 14-18 and
            // 18-22.
            const double step = (box.y1 - box.y0) / n;
            slice.y0 = box.y0 + step * i;
            slice.y1 = box.y0 + step * (i + 1);
        } else {
            const double step = (box.x1 - box.x0) / n;
            slice.x0 = box.x0 + step * i;
            slice.x1 = box.x0 + step * (i + 1);
        }
        run(slice, u" ");
    }
    return true;
}

} // namespace KOLT_ANALYZER
