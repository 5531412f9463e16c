#include "AttributeReaders.h"

#include <cstdint>

#include <qxcommon/QXParser.h>

namespace QXPDFXMLReaderNS {

using QXCommonNS::QXParser;
using QXCommonNS::QXValue;

bool getReaderAttribute(const XmlElement* element, NameId namespaceId, NameId localName, icu::UnicodeString& value) {
    return element && element->getAttribute(namespaceId, localName, value);
}

icu::UnicodeString readStringAttribute(const XmlElement* element, const icu::UnicodeString& defaultValue,
                                       NameId namespaceId, NameId localName) {
    icu::UnicodeString value;
    if (!getReaderAttribute(element, namespaceId, localName, value) || value.isEmpty())
        return defaultValue;
    // The model keeps the text beyond the tree: a string of its own, not the view.
    return icu::UnicodeString(value.getBuffer(), value.length());
}

namespace {

// Plain decimals ("72", "-3.75") are nearly every number a file holds: they are read here
// without the general parser, into the value it gives. Up to 15 digits the digits are an exact
// double and so is a power of ten up to 1e22, so one division rounds as a full decimal
// conversion does. False for any other text, which the parser reads.
bool readPlainDecimal(const icu::UnicodeString& text, QXValue& number) {
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int32_t n = text.length();
    int32_t i = 0;
    const bool negative = n > 0 && text.charAt(0) == u'-';
    if (negative)
        ++i;
    uint64_t digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point; -1 without a point
    for (; i < n; ++i) {
        const char16_t c = text.charAt(i);
        if (c >= u'0' && c <= u'9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + static_cast<uint64_t>(c - u'0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == u'.' && fraction < 0 && count > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || fraction == 0)
        return false;
    if (fraction < 0) {
        const auto integer = static_cast<int64_t>(digits);
        number = QXValue(negative ? -integer : integer);
        return true;
    }
    const double real = static_cast<double>(digits) / powersOfTen[fraction];
    number = QXValue(negative ? -real : real, QXCommonNS::QXUnitNone);
    return true;
}

// The attribute as a number; null when it is absent, empty or no number.
QXValue numberAttribute(const XmlElement* element, NameId namespaceId, NameId localName) {
    icu::UnicodeString value;
    if (!getReaderAttribute(element, namespaceId, localName, value) || value.isEmpty())
        return QXValue();
    QXValue plain;
    if (readPlainDecimal(value, plain))
        return plain;
    QXValue number = QXParser::parse(value, QXCommonNS::QXValueTypeNull, QXCommonNS::QXUnitNone);
    if (number.isNull() || !number.isNumber() || number.getValueType() == QXCommonNS::QXValueTypeString)
        return QXValue();
    return number;
}

} // namespace

int readIntAttribute(const XmlElement* element, int defaultValue, NameId namespaceId, NameId localName) {
    const QXValue number = numberAttribute(element, namespaceId, localName);
    return number.isNull() ? defaultValue : number.getIntegerValue();
}

float readFloatAttribute(const XmlElement* element, float defaultValue, NameId namespaceId, NameId localName) {
    const QXValue number = numberAttribute(element, namespaceId, localName);
    return number.isNull() ? defaultValue : number.getRealValue(QXCommonNS::QXUnitNone);
}

bool readBoolAttribute(const XmlElement* element, bool defaultValue, NameId namespaceId, NameId localName) {
    icu::UnicodeString value;
    if (!getReaderAttribute(element, namespaceId, localName, value) || value.isEmpty())
        return defaultValue;
    return value == icu::UnicodeString(u"true");
}

} // namespace QXPDFXMLReaderNS
