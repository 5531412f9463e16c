#include "XmlDocument.h"

#include <qxcommon/QXXmlException.h>

namespace QXPDFXMLReaderNS {

using namespace QXCommonNS;

const XmlHandlerMap& BaseXmlDocument::getHandlerMap() const {
    static const XmlHandlerEntry entries[] = {{0, 0, nullptr}};
    static const XmlHandlerMap map{nullptr, entries};
    return map;
}

void BaseXmlDocument::loadXml(std::istream* in) {
    tree.reset();
    if (!in)
        throw QXXmlException("XML error: no input stream");
    auto parsed = std::make_shared<QXXmlRecording>();
    parsed->parse(*in);
    tree = std::make_unique<ElementTree>(std::move(parsed));
}

void BaseXmlDocument::loadXml(std::shared_ptr<const QXXmlRecording> recording) {
    tree.reset();
    if (!recording)
        throw QXXmlException("XML error: no recording");
    tree = std::make_unique<ElementTree>(std::move(recording));
}

std::optional<XmlElement> BaseXmlDocument::root() const {
    if (!tree || tree->root() >= tree->size())
        return std::nullopt;
    return XmlElement(*tree, tree->root());
}

const XmlHandlerEntry* BaseXmlDocument::findHandler(const XmlElement& element) const {
    const NameId local = element.getLocalNameId();
    if (local == N_NONE)
        return nullptr;
    const NameId ns = element.getNamespaceId();
    for (const XmlHandlerMap* map = &getHandlerMap(); map; map = map->base)
        for (const XmlHandlerEntry* e = map->entries; e->localNameId != 0; ++e)
            if (e->localNameId == local && e->namespaceId == ns)
                return e;
    return nullptr;
}

void BaseXmlDocument::parseAll() {
    if (const std::optional<XmlElement> top = root()) {
        for (std::size_t i = top->getStart(), stop = tree->end(i); i <= stop && i < tree->size(); ++i) {
            if (!tree->isStart(i))
                continue;
            XmlElement element(*tree, i);
            if (const XmlHandlerEntry* entry = findHandler(element)) {
                entry->handler(*this, &element, false);
                i = tree->end(i);
            }
        }
    }
    tree.reset();
}

} // namespace QXPDFXMLReaderNS
