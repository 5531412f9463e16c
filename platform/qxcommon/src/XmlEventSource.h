// The one XML reader of the library: libxml2's push parser turned into a queue of events,
// fed in chunks. DTD entities and entity references, external resources and nesting deeper
// than QXDocument::MAX_DEPTH are refused as errors, and so is a start tag with too many
// attributes, or a document with too many of them for its size (XmlInputGuard).
// Used by the DOM loader and the pull parser.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXXmlEvent.h"

namespace QXCommonNS::detail {

using XmlAttribute = QXXmlEventAttribute;
using XmlNamespaceDeclaration = QXXmlEventDeclaration;
using XmlEvent = QXXmlEvent;

class XmlEventSource {
public:
    // Reads the stream, which must outlive this object.
    explicit XmlEventSource(std::istream& in);
    // Reads size bytes at data, which must outlive this object.
    XmlEventSource(const char* data, std::size_t size);
    ~XmlEventSource();
    XmlEventSource(const XmlEventSource&) = delete;
    XmlEventSource& operator=(const XmlEventSource&) = delete;

    // The next event; false once the document is complete. Throws QXXmlException when the
    // input is malformed or refused (after handing out the events that came before).
    bool next(XmlEvent& event);
    int getLineNumber() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace QXCommonNS::detail
