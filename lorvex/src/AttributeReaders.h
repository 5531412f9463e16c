// Attribute readers of the element model: every value is looked up by namespace and local
// name, and an attribute that is absent or empty leaves the caller's default in place.
#pragma once

#include <unicode/unistr.h>

#include "XmlElement.h"

namespace QXPDFXMLReaderNS {

// The attribute's text as a view valid while the element's tree lives; false when the element
// (or the attribute) is absent.
bool getReaderAttribute(const XmlElement* element, NameId namespaceId, NameId localName, icu::UnicodeString& value);

icu::UnicodeString readStringAttribute(const XmlElement* element, const icu::UnicodeString& defaultValue,
                                       NameId namespaceId, NameId localName);
// The text read as a number and truncated toward zero; the default also for text that is
// no number.
int readIntAttribute(const XmlElement* element, int defaultValue, NameId namespaceId, NameId localName);
float readFloatAttribute(const XmlElement* element, float defaultValue, NameId namespaceId, NameId localName);
// True exactly for the text "true".
bool readBoolAttribute(const XmlElement* element, bool defaultValue, NameId namespaceId, NameId localName);

// The forms the model uses: PDF-XML namespace, the field's value as the default.
inline void readAttribute(const XmlElement* e, icu::UnicodeString& field, NameId name) {
    field = readStringAttribute(e, field, N_NAMESPACE, name);
}
inline void readAttribute(const XmlElement* e, int& field, NameId name) {
    field = readIntAttribute(e, field, N_NAMESPACE, name);
}
inline void readAttribute(const XmlElement* e, float& field, NameId name) {
    field = readFloatAttribute(e, field, N_NAMESPACE, name);
}
inline void readAttribute(const XmlElement* e, bool& field, NameId name) {
    field = readBoolAttribute(e, field, N_NAMESPACE, name);
}

// Calls visit(child) for each element child in document order; other nodes are passed over.
template <class Visit>
void forEachChildElement(const XmlElement* element, Visit&& visit) {
    if (element)
        element->forEachChild(visit);
}

} // namespace QXPDFXMLReaderNS
