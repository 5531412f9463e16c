#include "XmlElement.h"

#include <limits>

#include <qxcommon/QXXmlException.h>

namespace QXPDFXMLReaderNS {

using QXCommonNS::QXXmlEvent;

ElementTree::ElementTree(std::shared_ptr<const QXCommonNS::QXXmlRecording> from)
    : recording(std::move(from)), elements(recording->eventCount()), rootStart(elements.size()) {
    const QXCommonNS::QXXmlRecording& all = *recording;
    const std::size_t count = elements.size();
    if (count > std::numeric_limits<uint32_t>::max())
        throw QXCommonNS::QXXmlException("XML error: the document has too many parts");
    std::vector<uint32_t> open;
    for (std::size_t i = 0; i < count; ++i) {
        switch (all.eventKind(i)) {
        case QXXmlEvent::StartElement:
            if (open.empty() && rootStart == count)
                rootStart = i;
            elements[i] = {static_cast<uint32_t>(i), ReaderNameTable::idOf(all.eventNamespace(i)),
                           ReaderNameTable::idOf(all.eventLocalName(i))};
            open.push_back(static_cast<uint32_t>(i));
            break;
        case QXXmlEvent::EndElement:
            if (!open.empty()) {
                elements[open.back()].end = static_cast<uint32_t>(i);
                open.pop_back();
            }
            break;
        default: break;
        }
    }
    // Events of a complete document close every element; should one not, it ends with the list.
    for (const uint32_t start : open)
        elements[start].end = static_cast<uint32_t>(count);
}

bool XmlElement::getAttribute(NameId namespaceId, NameId localName, icu::UnicodeString& value) const {
    return tree->events().findAttribute(start, ReaderNameTable::name(namespaceId), ReaderNameTable::name(localName),
                                        value);
}

icu::UnicodeString XmlElement::getInnerText() const {
    const QXCommonNS::QXXmlRecording& events = tree->events();
    icu::UnicodeString text;
    for (std::size_t i = start + 1, stop = tree->end(start); i < stop; ++i)
        if (events.eventKind(i) == QXXmlEvent::Text)
            text += events.eventText(i);
    return text;
}

} // namespace QXPDFXMLReaderNS
