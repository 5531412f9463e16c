/*
 * Formats coordinates and writes them out as boxes: the spacer loop makes one box per empty
 * paragraph and hands it to the rectangle writer, which formats its four edges. Nothing is kept
 * between calls, and the first serializer call that returns false stops the writing and is passed
 * up to the caller.
 */
#include "kolt_xmlrect.h"
#include "tesselin/PDFXMLVocabulary.h"

#include <charconv>
#include <cmath>

namespace KOLT_ANALYZER {

icu::UnicodeString KOLT_FormatPoints(double value) {
    // The text of "%.2f" in the C locale (whatever locale the process runs in), without the
    // cost of printf on every coordinate of the page tree.
    char buf[256];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    // to_chars succeeds on NaN and infinity, giving letters, so finiteness is tested separately;
    // 1e300 does not fit buf and sets error.
    if (!std::isfinite(value) || error != std::errc())
        return u"0.00";
    return icu::UnicodeString(buf, static_cast<int32_t>(end - buf), US_INV);
}

bool KOLT_WriteRectAttributes(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, const KOLT_Box& box) {
    return writer.attribute(ns, QXPDFXML::A_l, KOLT_FormatPoints(box.x0)) && writer.attribute(ns, QXPDFXML::A_r, KOLT_FormatPoints(box.x1)) &&
           writer.attribute(ns, QXPDFXML::A_t, KOLT_FormatPoints(box.y0)) && writer.attribute(ns, QXPDFXML::A_b, KOLT_FormatPoints(box.y1));
}

bool KOLT_WriteSpacerParagraphs(QXCommonNS::QXXmlSerializer& writer, const icu::UnicodeString& ns, int count,
                                double x, double y, bool vertical) {
    constexpr double kStep = 10.5;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // Vertical writing from x = 100 gives 89.5 to 100, then 79 to 89.5.
        const KOLT_Box box = vertical ? KOLT_Box{x - kStep * (i + 1), y, x - kStep * i, y}
                                      : KOLT_Box{x, y + kStep * i, x, y + kStep * (i + 1)};
        ok = writer.startElement(ns, QXPDFXML::E_p) && KOLT_WriteRectAttributes(writer, ns, box) && writer.endElement(ns, QXPDFXML::E_p);
    }
    return ok;
}

} // namespace KOLT_ANALYZER
