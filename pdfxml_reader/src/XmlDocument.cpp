/*
 * Walks a parsed tree in document order and passes each element found in a handler table to its
 * handler. loadXml fills the tree and sets the walker to the root; parseAll then repeats
 * dispatchNext until the walk ends or isFinished() holds, and empties the document. The walker and
 * its skip flag carry the position from one dispatchNext call to the next.
 */
#include "XmlDocument.h"

namespace QXPDFXMLReaderNS {

using namespace QXCommonNS;

QXPtr<QXElement> BaseXmlDocument::createElementNS(const QXName& namespaceURI, const QXName& prefix,
                                                  const QXName& localName)
{
    // dispatchNext passes over elements that are not XmlElement, so without this override no
    // handler would run.
    return QXPtr<QXElement>(new XmlElement(namespaceURI, prefix, localName));
}

const XmlHandlerMap& BaseXmlDocument::getHandlerMap() const
{
    // Holds just the end marker: the base class handles no element.
    static const XmlHandlerEntry entries[] = {{0, 0, nullptr}};
    static const XmlHandlerMap map{nullptr, entries};
    return map;
}

void BaseXmlDocument::loadXml(std::istream* in)
{
    // Lets go of the old tree before load() replaces it.
    walker.reset(QXPtr<QXNode>());
    load(in, nullptr, icu::UnicodeString());
    resetWalker();
}

void BaseXmlDocument::loadXml(const QXXmlRecording& recording)
{
    walker.reset(QXPtr<QXNode>());
    recording.load(*this);
    resetWalker();
}

void BaseXmlDocument::resetWalker()
{
    QXPtr<QXElement> root = getDocumentElement();
    // With no root, or one of another type, the walker gets no start node and dispatchNext returns
    // false at once.
    walker.reset(XmlElement::from(root.get()) ? QXPtr<QXNode>(root) : QXPtr<QXNode>());
    walkerFlag = false;
    skipHandledSubtree = false;
}

void BaseXmlDocument::parseAll()
{
    while (dispatchNext() && !isFinished()) {
    }
    walker.reset(QXPtr<QXNode>());
    removeAllChildren();
}

const XmlHandlerEntry* BaseXmlDocument::findHandler(const XmlElement& element) const
{
    const NameId local = element.getLocalNameId();
    if (local == N_NONE)
        return nullptr;
    const NameId ns = element.getNamespaceId();
    // The most derived map is searched first, so its entry wins over a base entry for the same
    // names.
    for (const XmlHandlerMap* map = &getHandlerMap(); map; map = map->base)
        for (const XmlHandlerEntry* e = map->entries; e->localNameId != 0; ++e)
            if (e->localNameId == local && e->namespaceId == ns)
                return e;
    return nullptr;
}

bool BaseXmlDocument::dispatchNext(const XmlElement* stop)
{
    if (!walker.getStartNode())
        return false;
    for (;;) {
        QXPtr<QXNode> node = skipHandledSubtree ? walker.nextNodeSkippingChildren() : walker.nextNode();
        skipHandledSubtree = false;
        if (!node)
            return false;
        XmlElement* element = XmlElement::from(node.get());
        if (!element)
            continue;
        // The stop element's handler is not run, and the walker has already moved onto it.
        if (element == stop)
            return false;
        if (discardVisited && !walkerFlag) {
            // Siblings before the element have been walked already: let them go.
            if (QXPtr<QXNode> parent = element->getParentNode()) {
                while (QXPtr<QXNode> previous = element->getPreviousSibling())
                    parent->removeChild(previous);
            }
        }
        if (const XmlHandlerEntry* entry = findHandler(*element)) {
            entry->handler(*this, element, walkerFlag);
            // Set after the handler returns, because a dispatchNext call made inside it would
            // clear the flag.
            skipHandledSubtree = true;
            return true;
        }
    }
}

} // namespace QXPDFXMLReaderNS
