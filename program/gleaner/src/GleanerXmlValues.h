// Attribute reading and writing shared by the model's XML readers and writers.
#pragma once

#include <array>
#include <climits>

#include <QString>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXElement.h>
#include <qxcommon/QXXmlParser.h>
#include <qxcommon/QXValue.h>
#include <qxcommon/QXXmlSerializer.h>

#include "gleaner/CGleanerArea.h"

namespace Tallowin::detail {

icu::UnicodeString ustr(const QString& s);
icu::UnicodeString ukey(const char* key);
QString qstr(const icu::UnicodeString& s);

// The name of a key constant, made once per key and thread.
const QXCommonNS::QXName& keyName(const char* key);
bool nameIs(const QXCommonNS::QXNode& node, const char* key);

// The attribute's value; QXValue::NULL_VALUE when it is absent.
QXCommonNS::QXValue attributeOf(const QXCommonNS::QXElement& element, const char* key);
// The same for an attribute without prefix of the start tag the parser stands on.
QXCommonNS::QXValue attributeOf(const QXCommonNS::QXXmlParser& parser, const char* key);
bool isPresent(const QXCommonNS::QXValue& v);
// The attribute's text unit for unit; empty for an empty or absent value.
QString textOf(const QXCommonNS::QXValue& v);

// The number an attribute holds: empty or absent text is 0; text that is not a
// number, or a number outside [min, max], refuses the file (naming key).
double numberOf(const QXCommonNS::QXValue& v, const char* key, double min, double max);
// The number truncated toward zero, within [min, max].
int intOf(const QXCommonNS::QXValue& v, const char* key, int min = INT_MIN, int max = INT_MAX);

// The index of the keyword the attribute's text equals, or −1.
template <size_t N>
int keywordIndex(const QXCommonNS::QXValue& v, const std::array<const char*, N>& keywords) {
    const QString text = textOf(v);
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(keywords[i])) return int(i);
    return -1;
}
// The keyword written for a value; the first one for a value outside the list.
template <size_t N>
const char* keywordFor(int value, const std::array<const char*, N>& keywords) {
    return value >= 0 && size_t(value) < N ? keywords[size_t(value)] : keywords[0];
}

void writeText(QXCommonNS::QXXmlSerializer& s, const char* key, const QString& value);
void writeInt(QXCommonNS::QXXmlSerializer& s, const char* key, long long value);
void writeFlag(QXCommonNS::QXXmlSerializer& s, const char* key, int value);
void writeKeyword(QXCommonNS::QXXmlSerializer& s, const char* key, const char* keyword);
void startElement(QXCommonNS::QXXmlSerializer& s, const char* key);
void endElement(QXCommonNS::QXXmlSerializer& s, const char* key);

// Opens a serializer on path the way every XML file of the model starts: the XML
// declaration and a line break. The serializer writes beside path and renames only
// when the document ends without error.
QXCommonNS::QXPtr<QXCommonNS::QXXmlSerializer> openXmlFile(const QString& path);
// Writes the closing line break and ends the document: true when all of it was written. why,
// when given, receives the reason of a failure: the folder's (full, read-only, closed), else the
// serializer's own.
bool closeXmlFile(QXCommonNS::QXXmlSerializer& s, const QString& path, QString* why = nullptr);

// Loads an XML file of at most maxSize bytes; throws CGleanerFileError when it is
// missing, too large or not well-formed XML.
QXCommonNS::QXPtr<QXCommonNS::QXElement> loadXmlRoot(const QString& path, qint64 maxSize);

// Reads an XML file of at most maxSize bytes piece by piece: the parser stands on the root
// element's start tag. Throws CGleanerFileError as loadXmlRoot does.
QXCommonNS::QXPtr<QXCommonNS::QXXmlParser> openXmlPull(const QString& path, qint64 maxSize);
// The parser's next event, malformed input thrown as CGleanerFileError.
int nextEvent(QXCommonNS::QXXmlParser& parser);
// The element whose start tag the parser stands on, with everything inside it, as a tree of
// document's nodes; the parser is left on its end tag. Elements inside it beyond
// maxElements, or named countedKey beyond maxCounted, refuse the file (tooMany).
QXCommonNS::QXPtr<QXCommonNS::QXElement> readElementTree(QXCommonNS::QXXmlParser& parser,
                                                         QXCommonNS::QXDocument& document, long long maxElements,
                                                         const char* countedKey, long long maxCounted,
                                                         const QString& tooMany);
// The element whose start tag the parser stands on, with its attributes only; the parser
// stays where it is.
QXCommonNS::QXPtr<QXCommonNS::QXElement> readStartTag(QXCommonNS::QXXmlParser& parser, QXCommonNS::QXDocument& document);
// Reads the area element whose start tag the parser stands on, as ReadAreaXml reads it from
// a tree, without building one; the parser is left on its end tag.
void readArea(CGleanerArea& area, QXCommonNS::QXXmlParser& parser);
// Passes over the element whose start tag the parser stands on.
void skipElement(QXCommonNS::QXXmlParser& parser);

} // namespace Tallowin::detail
