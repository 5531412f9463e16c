// A number with a unit (the common library's unit codes: 7 mm, 8 inch, 9 point,
// 29 twip; 0 and 1 have no physical size) and a value type.
#pragma once

#include "brasken_export.h"

class CRVArchive;

enum CRVValueType : int {
    CRVValueEmpty = 0,
    CRVValueInteger = 1,
    CRVValueReal = 2,
};

class BRASKEN_EXPORT CRVValue {
public:
    CRVValue() = default;
    CRVValue(float number, int unit) : m_number(number), m_unit(unit), m_type(CRVValueReal) {}
    virtual ~CRVValue() = default;
    CRVValue(const CRVValue&) = default;
    CRVValue& operator=(const CRVValue&) = default;

    // + − and % take the argument in this value's unit when both units are lengths;
    // × and ÷ take the argument's plain number. An empty operand leaves the other;
    // division by zero gives an empty value.
    CRVValue operator+(const CRVValue& v) const;
    CRVValue operator-(const CRVValue& v) const;
    CRVValue operator*(const CRVValue& v) const;
    CRVValue operator/(const CRVValue& v) const;
    CRVValue operator%(const CRVValue& v) const;
    CRVValue& operator+=(const CRVValue& v);
    CRVValue& operator-=(const CRVValue& v);
    CRVValue& operator*=(const CRVValue& v);
    CRVValue& operator/=(const CRVValue& v);
    CRVValue& operator%=(const CRVValue& v);

    // Compared in this value's unit; two empty values are equal, an empty value is
    // below every other.
    int operator==(const CRVValue& v) const;
    int operator!=(const CRVValue& v) const { return !(*this == v); }
    int operator<(const CRVValue& v) const;
    int operator<=(const CRVValue& v) const { return *this < v || *this == v; }
    int operator>(const CRVValue& v) const { return v < *this; }
    int operator>=(const CRVValue& v) const { return v <= *this; }

    // The number in another unit; unit 0 (or a unit without a size) gives it as held.
    float GetRealValue(int unit) const;
    int GetUnitType() const { return m_unit; }
    void SetUnitType(int unit) { m_unit = unit; }
    int GetValueType() const { return m_type; }
    void SetValueType(int type) { m_type = type; }
    bool IsEmpty() const { return m_type == CRVValueEmpty; }

    // Property record: 1 unit (int), 2 number (float), 3 value type (int). A record
    // without a number loads the number 0.
    void Serialize(CRVArchive& ar);

private:
    float otherIn(const CRVValue& v) const;

    float m_number = 0.0f;
    int m_unit = 0;
    int m_type = CRVValueEmpty;
};
