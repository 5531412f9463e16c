/*
 * Implements a value that is null, an integer, a real or text, where numbers may carry a length
 * unit. The getters, comparisons and arithmetic all read their operands through numeric, which
 * parses text on the fly. Integers without a unit are combined and compared exactly in 64 bits;
 * everything else goes through double, with the right operand converted to the left one's unit.
 * Comparisons of such numbers, and the text of reals, are narrowed to single precision.
 */
#include "qxcommon/QXValue.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "qxcommon/QXParser.h"
#include "qxcommon/QXUtil.h"

namespace QXCommonNS {

const QXValue QXValue::NULL_VALUE;

namespace {

const char* unitSuffix(int unit) {
    switch (unit) {
    case QXUnitMillimetre: return "mm";
    case QXUnitInch: return "in";
    case QXUnitPoint: return "pt";
    case QXUnitPixel: return "px";
    case QXUnitTwip: return "tw";
    default: return "";
    }
}

// b (in unit ub) expressed in unit ua; numbers without unit are taken as they are.
double inUnit(double b, int ub, int ua) {
    // Converting needs a unit on both sides, so a plain 5 beside a length in millimetres counts as
    // 5 mm.
    if (ua == QXUnitNone || ub == QXUnitNone) return b;
    return QXLength::convert(b, ub, ua);
}

float toFloat(double v) {
    // NaN and infinities become 0, while finite values too large for a float stop at its limits:
    // 1e300 gives FLT_MAX.
    if (!std::isfinite(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

} // namespace

// A NaN or infinity leaves the members at their defaults, so results that are not finite need no
// test of their own in apply.
QXValue::QXValue(double value, int unit) {
    if (std::isfinite(value)) {
        m_type = QXValueTypeReal;
        m_real = value;
        m_unit = unit;
    }
}

// Gives the value as a double with its unit. integral is true only for an integer without unit,
// and then integer holds the exact number. On false the outputs are left untouched, which is why
// callers that use them afterwards preset them.
bool QXValue::numeric(double& number, int& unit, bool& integral, int64_t& integer) const {
    switch (m_type) {
    case QXValueTypeInteger:
        number = static_cast<double>(m_integer);
        unit = m_unit;
        integral = m_unit == QXUnitNone;
        integer = m_integer;
        return true;
    case QXValueTypeReal:
        number = m_real;
        unit = m_unit;
        integral = false;
        integer = 0;
        return true;
    case QXValueTypeString: {
        QXValue parsed = QXParser::parse(m_text);
        // Refusing a parsed string here keeps the recursion to a single step.
        return parsed.m_type != QXValueTypeString && parsed.m_type != QXValueTypeNull &&
               parsed.numeric(number, unit, integral, integer);
    }
    default:
        return false;
    }
}

bool QXValue::isNumber() const {
    double n;
    int u;
    bool i;
    int64_t x;
    return numeric(n, u, i, x);
}

double QXValue::getDoubleValue(int unit) const {
    double n = 0.0;
    int u = QXUnitNone;
    bool i;
    int64_t x;
    if (!numeric(n, u, i, x)) return 0.0;
    // Asking for no unit returns the number as stored, in whatever unit it has.
    if (unit == QXUnitNone) return n;
    double v = inUnit(n, u, unit);
    return std::isfinite(v) ? v : 0.0;
}

float QXValue::getRealValue(int unit) const { return toFloat(getDoubleValue(unit)); }

int64_t QXValue::getLongValue() const {
    double n = 0.0;
    int u;
    bool integral = false;
    int64_t x = 0;
    if (!numeric(n, u, integral, x)) return 0;
    if (integral) return x;
    if (!std::isfinite(n)) return 0;
    // The constant is 2^63, one more than INT64_MAX. A double that large cannot be cast to
    // int64_t, so it is cut off here.
    if (n >= 9.2233720368547758e18) return INT64_MAX;
    if (n <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(n);
}

int QXValue::getIntegerValue() const {
    double n = 0.0;
    int u;
    bool integral = false;
    int64_t x = 0;
    if (!numeric(n, u, integral, x)) return 0;
    if (integral) return x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN
                                                             : static_cast<int>(x);
    // Truncated as the single-precision number callers see through getRealValue.
    return QXUtil::truncToInt(toFloat(n));
}

icu::UnicodeString QXValue::toString() const {
    switch (m_type) {
    case QXValueTypeInteger: {
        std::string s = std::to_string(m_integer);
        if (m_unit != QXUnitNone) s += unitSuffix(m_unit);
        return icu::UnicodeString::fromUTF8(s);
    }
    case QXValueTypeReal: {
        char buffer[64];
        // Without a precision to_chars writes the shortest digits that read back as the same
        // float, so 0.1 gives "0.1".
        auto r = std::to_chars(buffer, buffer + sizeof buffer, toFloat(m_real));
        std::string s(buffer, r.ptr);
        s += unitSuffix(m_unit);
        return icu::UnicodeString::fromUTF8(s);
    }
    case QXValueTypeString:
        return m_text;
    default:
        return {};
    }
}

icu::UnicodeString QXValue::getStringValue() const { return toString(); }

void QXValue::setValueType(int type) {
    switch (type) {
    case QXValueTypeNull:
        *this = QXValue();
        break;
    case QXValueTypeInteger: {
        // Read before any member changes, since getLongValue depends on the old type and text.
        int64_t v = getLongValue();
        // Text turned into an integer loses a unit found by parsing; the real case below keeps it.
        int unit = m_type == QXValueTypeString ? QXUnitNone : m_unit;
        m_text.remove();
        m_type = QXValueTypeInteger;
        m_integer = v;
        m_unit = unit;
        break;
    }
    case QXValueTypeReal: {
        double n = 0.0;
        int u = QXUnitNone;
        bool i;
        int64_t x;
        if (!numeric(n, u, i, x)) {
            n = 0.0;
            u = QXUnitNone;
        }
        m_text.remove();
        m_type = QXValueTypeReal;
        m_real = n;
        m_unit = u;
        break;
    }
    case QXValueTypeString:
        if (m_type != QXValueTypeString) {
            // toString reads the old type and unit, so it must run before they are overwritten.
            // The unit moves into the text: 5 with millimetres becomes "5mm" without a unit.
            m_text = toString();
            m_type = QXValueTypeString;
            m_unit = QXUnitNone;
        }
        break;
    default:
        break;
    }
}

// Both operands are read into locals before the result is stored, so x += x works. An operand o
// that is no number leaves this value as it is.
void QXValue::apply(Op op, const QXValue& o) {
    double b = 0.0;
    int ub = QXUnitNone;
    bool ib = false;
    int64_t xb = 0;
    if (!o.numeric(b, ub, ib, xb)) return; // nothing to combine with
    double a = 0.0;
    int ua = QXUnitNone;
    bool ia = true;
    int64_t xa = 0;
    if (!numeric(a, ua, ia, xa)) { // null, or text that is no number, counts as 0
        a = 0.0;
        ua = QXUnitNone;
        ia = true;
        xa = 0;
    }
    // Tested before the integer branch, where a zero divisor would be undefined. The result is
    // null.
    if ((op == Op::Div || op == Op::Mod) && b == 0.0) {
        *this = QXValue();
        return;
    }
    // An operation that has no exact 64-bit result falls through to the double calculation below.
    if (ia && ib) {
        int64_t r = 0;
        bool exact = true;
        switch (op) {
        case Op::Add: exact = !__builtin_add_overflow(xa, xb, &r); break;
        case Op::Sub: exact = !__builtin_sub_overflow(xa, xb, &r); break;
        case Op::Mul: exact = !__builtin_mul_overflow(xa, xb, &r); break;
        case Op::Div:
            // 6 / 3 stays the integer 2, while 7 / 2 goes on as doubles and gives 3.5. INT64_MIN /
            // -1 is ruled out first, because even its remainder overflows.
            exact = !(xa == INT64_MIN && xb == -1) && xa % xb == 0;
            if (exact) r = xa / xb;
            break;
        // The remainder by -1 is 0 for every number; writing it out avoids the overflow of
        // INT64_MIN % -1.
        case Op::Mod: r = (xb == -1) ? 0 : xa % xb; break;
        }
        if (exact) {
            *this = QXValue(r);
            return;
        }
    }
    // The left unit wins, otherwise the right one is used: 2 * 3mm gives 6mm, and 10mm + 1in gives
    // 35.4mm.
    int unit = ua != QXUnitNone ? ua : ub;
    double bb = inUnit(b, ub, unit);
    double r = 0.0;
    switch (op) {
    case Op::Add: r = a + bb; break;
    case Op::Sub: r = a - bb; break;
    case Op::Mul: r = a * bb; break;
    case Op::Div: r = a / bb; break;
    case Op::Mod: r = std::fmod(a, bb); break;
    }
    *this = QXValue(r, unit); // an overflow to infinity gives null
}

QXValue& QXValue::operator+=(const QXValue& o) {
    apply(Op::Add, o);
    return *this;
}
QXValue& QXValue::operator-=(const QXValue& o) {
    apply(Op::Sub, o);
    return *this;
}
QXValue& QXValue::operator*=(const QXValue& o) {
    apply(Op::Mul, o);
    return *this;
}
QXValue& QXValue::operator/=(const QXValue& o) {
    apply(Op::Div, o);
    return *this;
}
QXValue& QXValue::operator%=(const QXValue& o) {
    apply(Op::Mod, o);
    return *this;
}

bool QXValue::operator==(const QXValue& o) const {
    // Null equals only null, not 0 or empty text.
    if (m_type == QXValueTypeNull || o.m_type == QXValueTypeNull) return m_type == o.m_type;
    if (m_type == QXValueTypeString && o.m_type == QXValueTypeString) return m_text == o.m_text;
    double a, b;
    int ua, ub;
    bool ia, ib;
    int64_t xa, xb;
    if (!numeric(a, ua, ia, xa) || !o.numeric(b, ub, ib, xb)) return false;
    if (ia && ib) return xa == xb;
    // Compared as floats, so 0.1 + 0.2 equals 0.3 although the doubles differ.
    return toFloat(a) == toFloat(inUnit(b, ub, ua));
}

bool QXValue::operator<(const QXValue& o) const {
    if (m_type == QXValueTypeString && o.m_type == QXValueTypeString) return m_text < o.m_text;
    double a, b;
    int ua, ub;
    bool ia, ib;
    int64_t xa, xb;
    // Null, or text that is no number beside a number, is not less in either direction.
    if (!numeric(a, ua, ia, xa) || !o.numeric(b, ub, ib, xb)) return false;
    if (ia && ib) return xa < xb;
    return toFloat(a) < toFloat(inUnit(b, ub, ua));
}

} // namespace QXCommonNS
