/*
 * Implements arithmetic, comparison and storage for a number that carries a unit and a type.
 * Addition, subtraction, remainder and comparison first bring the right operand into the left
 * one's unit, and the result keeps that unit. An empty value acts as a missing operand and not as
 * zero.
 */
#include "brasken/CRVValue.h"

#include <cmath>

#include <qxcommon/QXLength.h>

#include "brasken/CRVArchive.h"

namespace {
bool isLengthUnit(int unit) {
    using namespace QXCommonNS;
    return unit == QXUnitMillimetre || unit == QXUnitInch || unit == QXUnitPoint || unit == QXUnitTwip;
}

// These numbers are written into stored data, so changing or reusing one breaks the reading of
// existing archives.
enum PropertyId : unsigned short {
    idUnit = 1,
    idNumber = 2,
    idType = 3
};
} // namespace

// Converts only between two length units. In every other case the number is returned as it stands,
// without an error.
float CRVValue::GetRealValue(int unit) const {
    if (unit == m_unit || !isLengthUnit(unit) || !isLengthUnit(m_unit)) return m_number;
    return QXCommonNS::QXLength(m_number, m_unit).getRealValue(unit);
}

float CRVValue::otherIn(const CRVValue& v) const { return v.GetRealValue(m_unit); }

CRVValue& CRVValue::operator+=(const CRVValue& v) {
    if (v.IsEmpty()) return *this;
    if (IsEmpty()) return *this = v;
    m_number += otherIn(v);
    return *this;
}

CRVValue& CRVValue::operator-=(const CRVValue& v) {
    if (v.IsEmpty()) return *this;
    // Nothing minus v gives v negated, with the unit and type of v.
    if (IsEmpty()) {
        *this = v;
        m_number = -m_number;
        return *this;
    }
    m_number -= otherIn(v);
    return *this;
}

CRVValue& CRVValue::operator*=(const CRVValue& v) {
    if (v.IsEmpty() || IsEmpty()) return IsEmpty() ? (*this = v) : *this;
    // The factor is used as a bare number, without conversion, so the left unit stays. Division
    // does the same.
    m_number *= v.m_number;
    return *this;
}

CRVValue& CRVValue::operator/=(const CRVValue& v) {
    if (v.IsEmpty() || IsEmpty()) return IsEmpty() ? (*this = v) : *this;
    // Division by zero yields a default-constructed value instead of infinity, and the unit and
    // type are lost.
    if (v.m_number == 0.0f) return *this = CRVValue();
    m_number /= v.m_number;
    return *this;
}

CRVValue& CRVValue::operator%=(const CRVValue& v) {
    if (v.IsEmpty() || IsEmpty()) return IsEmpty() ? (*this = v) : *this;
    const float divisor = otherIn(v);
    if (divisor == 0.0f) return *this = CRVValue();
    // fmod takes the sign of the left operand: -7 and 3 give -1.
    m_number = std::fmod(m_number, divisor);
    return *this;
}

CRVValue CRVValue::operator+(const CRVValue& v) const { return CRVValue(*this) += v; }
CRVValue CRVValue::operator-(const CRVValue& v) const { return CRVValue(*this) -= v; }
CRVValue CRVValue::operator*(const CRVValue& v) const { return CRVValue(*this) *= v; }
CRVValue CRVValue::operator/(const CRVValue& v) const { return CRVValue(*this) /= v; }
CRVValue CRVValue::operator%(const CRVValue& v) const { return CRVValue(*this) %= v; }

// Two empty values are equal, and an empty one never equals a filled one. Numbers are compared
// exactly, so rounding in a unit conversion can make lengths differ.
int CRVValue::operator==(const CRVValue& v) const {
    if (IsEmpty() || v.IsEmpty()) return IsEmpty() && v.IsEmpty();
    return m_number == otherIn(v);
}

// An empty value sorts before every filled one, and two empty values are not less than each other.
int CRVValue::operator<(const CRVValue& v) const {
    if (IsEmpty() || v.IsEmpty()) return IsEmpty() && !v.IsEmpty();
    return m_number < otherIn(v);
}

void CRVValue::Serialize(CRVArchive& ar) {
    if (ar.IsStoring()) {
        ar << (unsigned short)idUnit << m_unit;
        ar << (unsigned short)idNumber << GetRealValue(0);
        ar << (unsigned short)idType << m_type;
        ar << CRVArchive::endId;
        return;
    }
    // Read into locals and assigned only at the end, so an exception during reading leaves the
    // value unchanged. A property absent from the record keeps the default given here.
    int unit = 0;
    int type = CRVValueReal;
    float number = 0.0f;
    ar.ReadProperties([&](unsigned short id) {
        switch (id) {
        case idUnit: ar >> unit; return true;
        case idNumber: ar >> number; return true;
        case idType: ar >> type; return true;
        default: return false;
        }
    });
    m_number = number;
    m_unit = unit;
    m_type = type;
}
