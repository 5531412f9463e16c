/*
 * Checks text against the XML rules for names and characters, and splits qualified names. Names
 * are read by code point, so characters outside the basic plane count as one.
 */
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS {

const icu::UnicodeString QXXmlNames::XML_NAMESPACE(u"http://www.w3.org/XML/1998/namespace");
const icu::UnicodeString QXXmlNames::XMLNS_NAMESPACE(u"http://www.w3.org/2000/xmlns/");

namespace {

// The colon is left out because it separates prefix and local name.
bool isNameStartChar(UChar32 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(UChar32 c) {
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Checks name[start, end) as an NCName.
bool isNCNameRange(const icu::UnicodeString& name, int32_t start, int32_t end) {
    // Refusing an empty range also makes isQName refuse ":a" and "a:".
    if (start >= end) return false;
    bool first = true;
    for (int32_t i = start; i < end;) {
        UChar32 c = name.char32At(i);
        if (U_IS_SURROGATE(c)) return false; // unpaired
        // The first character has the stricter rule: "a1" passes, "1a" does not.
        if (first ? !isNameStartChar(c) : !isNameChar(c)) return false;
        first = false;
        i += U16_LENGTH(c);
    }
    return true;
}

} // namespace

bool QXXmlNames::isNCName(const icu::UnicodeString& name) { return isNCNameRange(name, 0, name.length()); }

bool QXXmlNames::isQName(const icu::UnicodeString& name) {
    int32_t colon = name.indexOf(u':');
    if (colon < 0) return isNCName(name);
    // Only the first colon separates; a second one is no name character, so "a:b:c" is refused.
    return isNCNameRange(name, 0, colon) && isNCNameRange(name, colon + 1, name.length());
}

void QXXmlNames::splitQName(const icu::UnicodeString& qname, icu::UnicodeString& prefix,
                            icu::UnicodeString& localName) {
    // Nothing is validated here: "a:b:c" gives "a" and "b:c". The prefix is written first, so
    // qname must not be the same object as prefix.
    int32_t colon = qname.indexOf(u':');
    if (colon < 0) {
        prefix.remove();
        localName = qname;
    } else {
        prefix = icu::UnicodeString(qname, 0, colon);
        localName = icu::UnicodeString(qname, colon + 1);
    }
}

// Leaves out the control characters other than tab, line feed and carriage return, as well as
// surrogates, U+FFFE and U+FFFF.
bool QXXmlNames::isXmlChar(UChar32 c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace QXCommonNS
