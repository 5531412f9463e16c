// The reader's document layer: one file's elements, read from its events, and the walk that
// hands each element whose name its class knows to a handler.
#pragma once

#include <istream>
#include <memory>
#include <optional>

#include <qxcommon/QXXmlRecording.h>

#include "XmlElement.h"

namespace QXPDFXMLReaderNS {

class BaseXmlDocument;

using XmlHandler = void (*)(BaseXmlDocument& document, XmlElement* element, bool skip);

struct XmlHandlerEntry {
    NameId namespaceId;
    NameId localNameId; // 0 ends a list
    XmlHandler handler;
};

struct XmlHandlerMap {
    const XmlHandlerMap* base;
    const XmlHandlerEntry* entries;
};

class BaseXmlDocument {
public:
    BaseXmlDocument() = default;
    virtual ~BaseXmlDocument() = default;
    BaseXmlDocument(const BaseXmlDocument&) = delete;
    BaseXmlDocument& operator=(const BaseXmlDocument&) = delete;

    virtual const XmlHandlerMap& getHandlerMap() const;

    // Parses the stream (QXXmlException on malformed or refused XML) and keeps its events.
    virtual void loadXml(std::istream* in);
    // Keeps the events of a recorded document (QXXmlException where its text would be refused).
    virtual void loadXml(std::shared_ptr<const QXCommonNS::QXXmlRecording> recording);
    // The root element of what was loaded; empty when nothing is.
    std::optional<XmlElement> root() const;
    // Walks the elements in document order and runs the handlers (the subtree of an element
    // a handler read is not walked again), then lets the events go: the model holds the content.
    void parseAll();

private:
    const XmlHandlerEntry* findHandler(const XmlElement& element) const;

    std::unique_ptr<ElementTree> tree;
};

} // namespace QXPDFXMLReaderNS
