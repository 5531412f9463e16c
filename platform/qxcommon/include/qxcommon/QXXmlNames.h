// The reserved XML namespaces and the name rules that both the writer and the DOM check.
#pragma once

#include "qxcommon_export.h"

#include <unicode/unistr.h>

namespace QXCommonNS {

struct QXCOMMON_EXPORT QXXmlNames {
    // Bound to the prefix "xml" in every document.
    static const icu::UnicodeString XML_NAMESPACE;
    // The namespace of "xmlns" and "xmlns:p" declaration attributes in the DOM.
    static const icu::UnicodeString XMLNS_NAMESPACE;

    // A name without a colon (element and attribute local names, prefixes).
    static bool isNCName(const icu::UnicodeString& name);
    // An NCName or two NCNames joined by one colon.
    static bool isQName(const icu::UnicodeString& name);
    // Splits "p:local" into "p" and "local"; a name without a colon has an empty prefix.
    static void splitQName(const icu::UnicodeString& qname, icu::UnicodeString& prefix,
                           icu::UnicodeString& localName);
    // A character XML 1.0 allows in text (tab, line feed, carriage return and most of Unicode).
    static bool isXmlChar(UChar32 c);
};

} // namespace QXCommonNS
