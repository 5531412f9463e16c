// A value read from or written to text: nothing, an integer, a real number with a length
// unit, or a string. Numbers are converted between units by the ratios of QXLength.
#pragma once

#include "qxcommon_export.h"

#include <concepts>
#include <cstdint>

#include <unicode/unistr.h>

#include "qxcommon/QXLength.h"

namespace QXCommonNS {

enum QXValueType : int {
    QXValueTypeNull = 0,
    QXValueTypeInteger = 1,
    QXValueTypeReal = 2,
    QXValueTypeString = 3,
};

class QXCOMMON_EXPORT QXValue {
public:
    // The value of an absent attribute: null, empty, 0 as a number.
    static const QXValue NULL_VALUE;

    QXValue() = default;
    template <std::integral I>
    QXValue(I value) : m_type(QXValueTypeInteger), m_integer(clampToInt64(value)) {}
    QXValue(float value, int unit = QXUnitNone) : QXValue(static_cast<double>(value), unit) {}
    QXValue(double value, int unit = QXUnitNone);
    // A string value, kept as given (QXParser turns text into numbers).
    explicit QXValue(const icu::UnicodeString& text) : m_type(QXValueTypeString), m_text(text) {}

    int getValueType() const { return m_type; }
    // Converts the value: numbers to text and back (text that is no number gives 0); to
    // QXValueTypeNull clears it. Unknown codes leave the value as it is.
    void setValueType(int type);
    int getUnitType() const { return m_unit; }
    // Sets the unit of a number without converting it.
    void setUnitType(int unit) { m_unit = unit; }

    bool isNull() const { return m_type == QXValueTypeNull; }
    // Null, or a string without text.
    bool isEmpty() const { return m_type == QXValueTypeNull || (m_type == QXValueTypeString && m_text.isEmpty()); }
    // An integer, a real, or a string that reads as a number.
    bool isNumber() const;

    // The number in the given unit. QXUnitNone asks for the number as it is; a number without
    // unit is taken as it is for any unit. Null and text that is no number give 0; the
    // result is always finite.
    float getRealValue(int unit = QXUnitNone) const;
    double getDoubleValue(int unit = QXUnitNone) const;
    // The number truncated toward zero and limited to the int range (12.7 gives 12).
    int getIntegerValue() const;
    int64_t getLongValue() const;
    // Strings as they are; numbers as toString.
    icu::UnicodeString getStringValue() const;
    // Integers in decimal, reals in their shortest exact form followed by the unit ("12.5mm");
    // empty for null.
    icu::UnicodeString toString() const;

    // Arithmetic on numbers; the right-hand value is converted to this value's unit. Integers
    // stay integers while the result fits; a division by zero gives null.
    QXValue& operator+=(const QXValue& o);
    QXValue& operator-=(const QXValue& o);
    QXValue& operator*=(const QXValue& o);
    QXValue& operator/=(const QXValue& o);
    QXValue& operator%=(const QXValue& o);

    // Null equals only null; strings compare by text; numbers (and text that reads as a
    // number, when compared with a number) by value in this value's unit.
    bool operator==(const QXValue& o) const;
    bool operator!=(const QXValue& o) const { return !(*this == o); }
    // Ordering of numbers; false when either side is no number (strings order by text).
    bool operator<(const QXValue& o) const;
    bool operator<=(const QXValue& o) const { return *this < o || *this == o; }
    bool operator>(const QXValue& o) const { return o < *this; }
    bool operator>=(const QXValue& o) const { return o < *this || *this == o; }

private:
    template <std::integral I>
    static int64_t clampToInt64(I v) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
            return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
        } else {
            return static_cast<int64_t>(v);
        }
    }
    // This value as a number (strings parsed); false when it is none.
    bool numeric(double& number, int& unit, bool& integral, int64_t& integer) const;
    enum class Op {
        Add,
        Sub,
        Mul,
        Div,
        Mod
    };
    void apply(Op op, const QXValue& o);

    int m_type = QXValueTypeNull;
    int m_unit = QXUnitNone;
    int64_t m_integer = 0;
    double m_real = 0.0;
    icu::UnicodeString m_text;
};

} // namespace QXCommonNS
