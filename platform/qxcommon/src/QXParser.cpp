/*
 * Reads a typed value from text: an integer, a real number with an optional unit, or the text
 * itself. The parser trims blanks, scanNumber checks the number's form and copies its characters,
 * unitOf reads what follows, and from_chars does the conversion. Input that does not fit comes
 * back as a text value with its blanks kept, not as an error; blank input gives a default-built
 * value, unless a string was asked for.
 */
#include "qxcommon/QXParser.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include <unicode/locid.h>

namespace QXCommonNS {

namespace {

bool isBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

// The unit named by a suffix (any ASCII letter case); scale turns centimetres into millimetres.
bool unitOf(const icu::UnicodeString& suffix, int& unit, double& scale) {
    // The whole suffix must match, so "5mm" has a unit, but "5 mm" does not and stays text.
    icu::UnicodeString s(suffix);
    s.toLower(icu::Locale::getRoot());
    scale = 1.0;
    if (s == u"mm") unit = QXUnitMillimetre;
    else if (s == u"cm") {
        unit = QXUnitMillimetre;
        scale = 10.0;
    } else if (s == u"in") unit = QXUnitInch;
    else if (s == u"pt") unit = QXUnitPoint;
    else if (s == u"px") unit = QXUnitPixel;
    else if (s == u"tw" || s == u"twip") unit = QXUnitTwip;
    else return false;
    return true;
}

// A decimal number at the start of text: [sign] digits [. digits] [e [sign] digits].
struct Number {
    std::string ascii;    // the number's characters, for from_chars (without '+')
    int32_t end = 0;      // index after the number
    bool integral = true; // neither fraction nor exponent
    long magnitude = 0;   // rough decimal exponent of the value, for out-of-range results
};

bool scanNumber(const icu::UnicodeString& text, int32_t begin, int32_t end, Number& n) {
    int32_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') n.ascii += '-';
        ++i;
    }
    int intSeen = 0, intSignificant = 0, fracSeen = 0, leadingZeros = 0;
    bool significant = false;
    while (i < end && isDigit(text[i])) {
        if (text[i] != '0') significant = true;
        if (significant) ++intSignificant;
        n.ascii += static_cast<char>(text[i++]);
        ++intSeen;
    }
    if (i < end && text[i] == '.') {
        n.integral = false;
        n.ascii += '.';
        ++i;
        while (i < end && isDigit(text[i])) {
            if (text[i] != '0') significant = true;
            else if (!significant) ++leadingZeros;
            n.ascii += static_cast<char>(text[i++]);
            ++fracSeen;
        }
    }
    if (intSeen + fracSeen == 0) return false;
    long exponent = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        int32_t j = i + 1;
        bool negative = false;
        if (j < end && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
        // An e must be followed by digits, so "12e" and "1em" are no numbers at all rather than 12
        // with a suffix.
        if (j >= end || !isDigit(text[j])) return false;
        n.integral = false;
        n.ascii += negative ? "e-" : "e";
        while (j < end && isDigit(text[j])) {
            // Stops growing at six digits so that a long run cannot overflow; ascii still receives
            // every digit.
            if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
            n.ascii += static_cast<char>(text[j++]);
        }
        if (negative) exponent = -exponent;
        i = j;
    }
    // 123.4 gives 3, 0.001 gives -2 and 1e-400 gives -399. The parser uses only the sign, to tell
    // overflow from underflow.
    n.magnitude = (intSignificant > 0 ? intSignificant : -leadingZeros) + exponent;
    n.end = i;
    return true;
}

} // namespace

QXValue QXParser::parse(const icu::UnicodeString& text, int valueType, int defaultUnit) {
    if (valueType == QXValueTypeString) return QXValue(text);
    int32_t begin = 0, end = text.length();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end) return QXValue();

    Number n;
    int unit = QXUnitNone;
    double scale = 1.0;
    if (!scanNumber(text, begin, end, n)) return QXValue(text);
    bool hasUnit = n.end < end;
    if (hasUnit && !unitOf(text.tempSubString(n.end, end - n.end), unit, scale)) return QXValue(text);
    const char* first = n.ascii.data();
    const char* last = first + n.ascii.size();

    // Only a plain whole number with no unit, given or default, takes the exact 64-bit path. One
    // too long for it, such as 9223372036854775808, falls through and is read as a real.
    if (n.integral && !hasUnit && defaultUnit == QXUnitNone && valueType != QXValueTypeReal) {
        int64_t integer = 0;
        auto r = std::from_chars(first, last, integer);
        if (r.ec == std::errc() && r.ptr == last) return QXValue(integer);
    }
    double real = 0.0;
    auto r = std::from_chars(first, last, real);
    if (r.ec == std::errc::result_out_of_range) {
        if (n.magnitude >= 0) return QXValue(text); // too large for any number
        real = 0.0;                                 // too small: zero
    } else if (r.ec != std::errc() || r.ptr != last) {
        return QXValue(text);
    }
    // Scaling comes before the range check: "2.5cm" becomes 25 millimetres, while "1e38cm" would
    // be 1e39, beyond FLT_MAX, and stays text.
    real *= scale;
    if (!std::isfinite(real) || std::fabs(real) > FLT_MAX) return QXValue(text);
    // A written unit wins; the default applies only to a bare number.
    if (!hasUnit) unit = defaultUnit;
    QXValue value(real, unit);
    if (valueType == QXValueTypeInteger) value.setValueType(QXValueTypeInteger);
    return value;
}

} // namespace QXCommonNS
