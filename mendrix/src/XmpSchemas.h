// The predefined XMP schemas: for each namespace, its properties and their value types, as the
// XMP Specification defines them.
#pragma once

#include <map>
#include <string>

#include <unicode/unistr.h>

namespace QXPDFFixUpNS {

// Value types, as far as a value's form can be told from the packet.
enum class XmpType {
    Any,  // not checked
    Text, // a simple value (text, names, URIs, choices)
    Integer,
    Real,
    Boolean,
    Date,
    Rational,
    LangAlt, // rdf:Alt of texts with xml:lang
    Struct,  // a structure: fields as child elements
};

enum class XmpContainer {
    None,
    Bag,
    Seq,
    Alt
};

struct XmpValueType {
    XmpContainer container = XmpContainer::None;
    XmpType item = XmpType::Any;
};

struct XmpSchema {
    const char16_t* prefix;
    std::map<icu::UnicodeString, XmpValueType> properties;
};

// Namespace URI to schema; null when the namespace is not predefined.
const XmpSchema* findXmpSchema(const icu::UnicodeString& namespaceURI);

// Whether a property of a predefined schema is defined for PDF/A-1 too (the later edition of
// the XMP Specification that PDF/A-2 and 3 refer to added some).
bool xmpDefinedAtLevel1(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& property);

// Whether a simple value's text has the form of the type.
bool xmpTextHasType(const icu::UnicodeString& text, XmpType type);

} // namespace QXPDFFixUpNS
