/*
 * Reads one attribute of an XML element as text, int, float or bool, and falls back to the
 * caller's default. All readers go through getReaderAttribute, which turns name ids into names.
 * The number readers add numberAttribute, which folds absent, empty and non-numeric values into
 * one null, so a single test picks the default.
 */
#include "AttributeReaders.h"

#include <qxcommon/QXParser.h>

namespace QXPDFXMLReaderNS {

using QXCommonNS::QXParser;
using QXCommonNS::QXValue;

QXValue getReaderAttribute(const XmlElement* element, NameId namespaceId, NameId localName)
{
    // A null element is accepted, so callers need not test for it first.
    if (!element)
        return QXValue::NULL_VALUE;
    return element->getAttributeNS(ReaderNameTable::name(namespaceId), ReaderNameTable::name(localName));
}

icu::UnicodeString readStringAttribute(const XmlElement* element, const icu::UnicodeString& defaultValue,
                                       NameId namespaceId, NameId localName)
{
    const QXValue value = getReaderAttribute(element, namespaceId, localName);
    // An attribute that is present but empty also gives the default; callers cannot tell it from
    // an absent one.
    return value.isEmpty() ? defaultValue : value.getStringValue();
}

namespace {

// The attribute as a number; null when it is absent, empty or no number.
QXValue numberAttribute(const XmlElement* element, NameId namespaceId, NameId localName)
{
    const QXValue value = getReaderAttribute(element, namespaceId, localName);
    if (value.isEmpty())
        return QXValue();
    QXValue number = QXParser::parse(value.getStringValue(), QXCommonNS::QXValueTypeNull, QXCommonNS::QXUnitNone);
    // A result typed as a string is turned away even if isNumber() accepts it.
    if (number.isNull() || !number.isNumber() || number.getValueType() == QXCommonNS::QXValueTypeString)
        return QXValue();
    return number;
}

} // namespace

int readIntAttribute(const XmlElement* element, int defaultValue, NameId namespaceId, NameId localName)
{
    const QXValue number = numberAttribute(element, namespaceId, localName);
    return number.isNull() ? defaultValue : number.getIntegerValue();
}

float readFloatAttribute(const XmlElement* element, float defaultValue, NameId namespaceId, NameId localName)
{
    const QXValue number = numberAttribute(element, namespaceId, localName);
    return number.isNull() ? defaultValue : number.getRealValue(QXCommonNS::QXUnitNone);
}

bool readBoolAttribute(const XmlElement* element, bool defaultValue, NameId namespaceId, NameId localName)
{
    const QXValue value = getReaderAttribute(element, namespaceId, localName);
    if (value.isEmpty())
        return defaultValue;
    // Only the exact text "true" counts. "TRUE" or "1" gives false even when defaultValue is true,
    // since the default covers just absent and empty values.
    return value.getStringValue() == icu::UnicodeString(u"true");
}

} // namespace QXPDFXMLReaderNS
