// Streaming XML writer. Everything is written in call order as UTF-8; names are checked,
// text and attribute values escaped (characters XML cannot hold become U+FFFD), and calls
// that would make the document malformed are refused.
//
// The first failure puts the writer in an error state: that call and every later one return
// false, and getErrorMessage() says what went wrong. A file output is written to a temporary
// file beside the target and renamed over it only by a successful endDocument(); otherwise
// the target is left as it was.
#pragma once

#include "qxcommon_export.h"

#include <ostream>

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"

namespace QXCommonNS {

class QXNode;

class QXCOMMON_EXPORT QXXmlSerializer : public QXRCObject {
    QX_DECLARE_TYPE(QXXmlSerializer, QXRCObject, 0x4E0D3A21)
public:
    // The text written once per level before each start and end tag of elements without text
    // content. Empty (the default): no line breaks are added.
    virtual void setIndentation(const icu::UnicodeString& indent) = 0;

    // The output: a file (replaced when endDocument succeeds) or a caller's stream. The
    // encoding must be empty or UTF-8; options are reserved and must be empty.
    virtual bool setOutput(const icu::UnicodeString& path, const icu::UnicodeString& encoding = {},
                           const icu::UnicodeString& options = {}) = 0;
    virtual bool setOutput(std::ostream& out, const icu::UnicodeString& encoding = {}) = 0;

    // Writes the XML declaration; standalone may be empty, "yes" or "no".
    virtual bool startDocument(const icu::UnicodeString& encoding = {},
                               const icu::UnicodeString& standalone = {}) = 0;
    // Binds prefix to namespaceURI on the next element started. An empty prefix declares the
    // default namespace. (To declare on the current element, write an "xmlns:p" attribute.)
    virtual bool declarePrefix(const icu::UnicodeString& prefix, const icu::UnicodeString& namespaceURI) = 0;

    // With a namespace the element takes a prefix bound to it (preferring the given one),
    // declaring one when none is in scope. Without one the name is written as given and may
    // carry a prefix that an "xmlns:p" attribute of this element or an outer one binds.
    virtual bool startElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                              const icu::UnicodeString& prefix = {}) = 0;
    // Only while the start tag is open, that is before any content of the element.
    // Attributes named "xmlns" or "xmlns:p" without namespace declare prefixes.
    virtual bool attribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                           const icu::UnicodeString& value, const icu::UnicodeString& prefix = {}) = 0;
    // Text content; outside the root element only white space is accepted.
    virtual bool characters(const icu::UnicodeString& text) = 0;
    virtual bool comment(const icu::UnicodeString& text) = 0;
    virtual bool processingInstruction(const icu::UnicodeString& target, const icu::UnicodeString& data) = 0;
    // Closes the current element; the names must be those it was started with.
    virtual bool endElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) = 0;
    virtual bool endElement() = 0;
    // Writes a DOM node with its subtree: a document's children, an element with its
    // attributes (namespace declarations included) and content, or a leaf node.
    virtual bool writeNode(const QXNode& node) = 0;
    // Closes the elements still open, flushes, and completes the file. False when anything
    // failed along the way, in which case a file target was not touched.
    virtual bool endDocument() = 0;

    virtual bool hasError() const = 0;
    // UTF-8 text of the first failure; empty while there is none.
    virtual std::string getErrorMessage() const = 0;

    // The same operations with interned names.
    bool startElement(const icu::UnicodeString& namespaceURI, const QXName& localName) {
        return startElement(namespaceURI, localName.toString());
    }
    bool startElement(const QXName& namespaceURI, const QXName& localName) {
        return startElement(namespaceURI.toString(), localName.toString());
    }
    bool attribute(const icu::UnicodeString& namespaceURI, const QXName& localName, const icu::UnicodeString& value) {
        return attribute(namespaceURI, localName.toString(), value);
    }
    bool attribute(const QXName& namespaceURI, const QXName& localName, const icu::UnicodeString& value) {
        return attribute(namespaceURI.toString(), localName.toString(), value);
    }
    bool endElement(const icu::UnicodeString& namespaceURI, const QXName& localName) {
        return endElement(namespaceURI, localName.toString());
    }
    bool endElement(const QXName& namespaceURI, const QXName& localName) {
        return endElement(namespaceURI.toString(), localName.toString());
    }
};

} // namespace QXCommonNS
