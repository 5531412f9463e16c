// Reads values from text the way attribute values are read: the first byte picks the value
// type asked for, the second the default unit; the rest up to a NUL is the text, and the
// text after it a second value to combine the first with.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qxcommon/QXParser.h>
#include <qxcommon/QXString.h>

using namespace QXCommonNS;

namespace {

// The entry point picks from this list with a literal % 6, so the number of entries and that
// modulus must change together. checkNumbers also converts each value to every unit listed here.
const int kUnits[] = {QXUnitNone, QXUnitPixel, QXUnitMillimetre, QXUnitInch, QXUnitPoint, QXUnitTwip};

[[noreturn]] void fault(const char* what, const QXValue& a, const QXValue& b = QXValue()) {
    std::fprintf(stderr, "%s: \"%s\" (type %d unit %d) / \"%s\" (type %d unit %d)\n", what,
                 toUTF8(a.toString()).c_str(), a.getValueType(), a.getUnitType(), toUTF8(b.toString()).c_str(),
                 b.getValueType(), b.getUnitType());
    std::abort();
}

// Only these four characters count as blank, so text made of other Unicode spaces does not. Empty
// text is blank, since the loop never runs.
bool isBlank(const icu::UnicodeString& s) {
    for (int32_t i = 0; i < s.length(); ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r') return false;
    return true;
}

void checkNumbers(const QXValue& v) {
    for (int unit : kUnits) {
        // isfinite turns down NaN as well as both infinities, so neither overflow nor a division
        // by zero may leak out of a conversion.
        if (!std::isfinite(v.getDoubleValue(unit))) fault("getDoubleValue is not finite", v);
        if (!std::isfinite(v.getRealValue(unit))) fault("getRealValue is not finite", v);
    }
    (void)v.getIntegerValue();
    (void)v.getLongValue();
    (void)v.isNumber();
    (void)v.isEmpty();
    // Null values are exempt from having to equal themselves.
    if (!v.isNull() && !(v == v)) fault("a value differs from itself", v);
}

void checkParsed(const icu::UnicodeString& text, int valueType, int unit, const QXValue& v) {
    const int type = v.getValueType();
    // Text asked for as a string must come back character for character, blanks included, and none
    // of the number rules below apply to it.
    if (valueType == QXValueTypeString) {
        if (type != QXValueTypeString || v.toString() != text) fault("text asked for as a string changed", v);
        return;
    }
    if (type == QXValueTypeNull && !isBlank(text)) fault("text that is not blank read as null", v);
    // Text that gives neither an integer nor a real is no fault even when a number was asked for;
    // the type checks at the end only catch the wrong kind of number.
    if (type != QXValueTypeInteger && type != QXValueTypeReal) return;
    // A number written out reads back as the same number.
    const icu::UnicodeString written = v.toString();
    // Neither the asked type nor the unit is passed on here, so the written text itself has to
    // carry whatever is needed to get an equal value back.
    const QXValue back = QXParser::parse(written);
    // Equality is tried from both sides because the two values may differ in type or unit, and the
    // operator must not depend on which one stands left.
    if (!back.isNumber() || !(back == v) || !(v == back)) fault("a number does not read back from its text", v, back);
    if (valueType == QXValueTypeInteger && type != QXValueTypeInteger) fault("an integer was asked for", v);
    if (valueType == QXValueTypeReal && type != QXValueTypeReal) fault("a real was asked for", v);
    (void)unit;
}

void combine(const QXValue& a, const QXValue& b) {
    (void)(a < b);
    (void)(a <= b);
    (void)(a > b);
    (void)(a >= b);
    (void)(a == b);
    QXValue r;
    for (int op = 0; op < 5; ++op) {
        // Each operator starts again from a, so an odd result of one does not feed the next.
        r = a;
        switch (op) {
        case 0: r += b; break;
        case 1: r -= b; break;
        case 2: r *= b; break;
        case 3: r /= b; break;
        case 4: r %= b; break;
        }
        // This holds for division and remainder by zero too: whatever the operator makes of them
        // must still convert to finite numbers.
        checkNumbers(r);
    }
    // The loop runs one past the string type on purpose, so that setValueType also meets a code
    // that is no type.
    for (int type = QXValueTypeNull; type <= QXValueTypeString + 1; ++type) {
        r = a;
        r.setValueType(type);
        checkNumbers(r);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int valueType = data[0] % 5; // 4 is no type: taken as "find it from the text"
    // With the top bit set the byte becomes a negative unit from -128 to -1, which is no entry of
    // the list: 0xFF gives -1. Otherwise it picks a listed unit: 7 % 6 = 1 gives pixels.
    const int unit = (data[1] & 0x80) ? int(int8_t(data[1])) : kUnits[data[1] % 6];
    const char* text = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;
    const void* nul = std::memchr(text, 0, length);
    const std::size_t firstLength = nul ? static_cast<const char*>(nul) - text : length;

    const icu::UnicodeString first = fromUTF8(std::string_view(text, firstLength));
    const QXValue a = QXParser::parse(first, valueType, unit);
    checkParsed(first, valueType, unit, a);
    checkNumbers(a);

    if (nul) {
        // Skips the NUL itself. For "12", NUL, "34" the length is 5 and firstLength 2, so the
        // second text starts at 3 and has 5 - 2 - 1 = 2 bytes. A NUL at the very end gives an
        // empty second text, and later NULs stay part of it.
        const icu::UnicodeString second = fromUTF8(std::string_view(text + firstLength + 1, length - firstLength - 1));
        const QXValue b = QXParser::parse(second, QXValueTypeNull, unit);
        checkNumbers(b);
        combine(a, b);
        // Both orders are needed, since subtraction, division and remainder depend on which value
        // stands left.
        combine(b, a);
    }
    return 0;
}
