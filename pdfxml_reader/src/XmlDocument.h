// The reader's DOM layer: a document that makes every element an XmlElement (which knows the
// NameId of its names) and hands each element whose name its class knows to a handler.
#pragma once

#include <istream>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXElement.h>
#include <qxcommon/QXTreeIterator.h>
#include <qxcommon/QXXmlRecording.h>

#include "ReaderNameTable.h"

namespace QXPDFXMLReaderNS {

class XmlElement : public QXCommonNS::QXElement {
    QX_DECLARE_TYPE(XmlElement, QXCommonNS::QXElement, 0xE9252A77)
public:
    XmlElement(const QXCommonNS::QXName& namespaceURI, const QXCommonNS::QXName& prefix,
               const QXCommonNS::QXName& localName)
        : QXElement(namespaceURI, prefix, localName),
          namespaceId(ReaderNameTable::idOf(namespaceURI)),
          localNameId(ReaderNameTable::idOf(localName))
    {
    }

    NameId getNamespaceId() const { return namespaceId; }
    // 0 for a name outside the vocabulary.
    NameId getLocalNameId() const { return localNameId; }

    // The element below a DOM node, or null when the node is none.
    static XmlElement* from(QXCommonNS::QXNode* node)
    {
        return node && node->isA(TYPE_ID) ? static_cast<XmlElement*>(node) : nullptr;
    }

private:
    NameId namespaceId;
    NameId localNameId;
};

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

class BaseXmlDocument : public QXCommonNS::QXDocument {
    QX_DECLARE_TYPE(BaseXmlDocument, QXCommonNS::QXDocument, 0x63AF2F32)
public:
    BaseXmlDocument() = default;

    using QXDocument::createElementNS;
    QXCommonNS::QXPtr<QXCommonNS::QXElement> createElementNS(const QXCommonNS::QXName& namespaceURI,
                                                            const QXCommonNS::QXName& prefix,
                                                            const QXCommonNS::QXName& localName) override;

    virtual bool isFinished() const { return false; }
    virtual const XmlHandlerMap& getHandlerMap() const;

    // Parses the stream into the tree (QXXmlException on malformed or refused XML) and starts
    // a new walk.
    virtual void loadXml(std::istream* in);
    // The same of a recorded document (QXXmlException where its text would be refused).
    virtual void loadXml(const QXCommonNS::QXXmlRecording& recording);
    // Walks the tree and runs the handlers, then drops the tree: the model holds the content.
    void parseAll();
    // Runs the next handler in document order; false when the walk reached its end or stop.
    bool dispatchNext(const XmlElement* stop = nullptr);
    void resetWalker();

protected:
    ~BaseXmlDocument() override = default;

private:
    const XmlHandlerEntry* findHandler(const XmlElement& element) const;

    QXCommonNS::QXTreeIterator walker;
    bool walkerFlag = false;
    // The subtree of an element a handler has read is not walked again.
    bool skipHandledSubtree = false;
    bool discardVisited = true;
};

} // namespace QXPDFXMLReaderNS
