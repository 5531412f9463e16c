/*
 * Presents a recorded list of XML events as a tree without creating nodes. The ElementTree
 * constructor passes over the list once and notes where each element ends and the ids of its
 * names. XmlElement then reads attributes and text directly from the events, starting at its own
 * start index.
 */
#include "XmlElement.h"

#include <limits>

#include <qxcommon/QXXmlException.h>

namespace QXPDFXMLReaderNS {

using QXCommonNS::QXXmlEvent;

// There is one slot per event, so an event's index is also its element's index. A rootStart equal
// to the list's size means that no root was found. The list pointer refers into the recording,
// which the shared pointer keeps alive.
ElementTree::ElementTree(std::shared_ptr<const QXCommonNS::QXXmlRecording> from)
    : recording(std::move(from)), list(&recording->events()), elements(list->size()), rootStart(list->size())
{
    const std::vector<QXXmlEvent>& all = *list;
    // Positions are stored in 32 bits and would wrap in a longer list.
    if (all.size() > std::numeric_limits<uint32_t>::max())
        throw QXCommonNS::QXXmlException("XML error: the document has too many parts");
    // Start indices of the elements still open, innermost last. For the events start, start, end,
    // end, the end at 2 closes element 1 and the end at 3 closes element 0.
    std::vector<uint32_t> open;
    for (std::size_t i = 0; i < all.size(); ++i) {
        switch (all[i].kind) {
        case QXXmlEvent::StartElement:
            if (open.empty() && rootStart == all.size())
                rootStart = i;
            elements[i] = {static_cast<uint32_t>(i), ReaderNameTable::idOf(all[i].namespaceURI),
                           ReaderNameTable::idOf(all[i].localName)};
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
        elements[start].end = static_cast<uint32_t>(all.size());
}

// Null means absent; an empty attribute gives a pointer to an empty text. The pointer refers to
// the recorded event and must not outlive it.
const icu::UnicodeString* XmlElement::getAttribute(NameId namespaceId, NameId localName) const
{
    const QXCommonNS::QXName ns = ReaderNameTable::name(namespaceId);
    const QXCommonNS::QXName local = ReaderNameTable::name(localName);
    for (const auto& a : tree->events()[start].attributes)
        if (a.localName == local && a.namespaceURI == ns)
            return &a.value;
    return nullptr;
}

icu::UnicodeString XmlElement::getInnerText() const
{
    const auto& events = tree->events();
    icu::UnicodeString text;
    // Nested elements lie within the same range, so their text is included in document order.
    for (std::size_t i = start + 1, stop = tree->end(start); i < stop; ++i)
        if (events[i].kind == QXXmlEvent::Text)
            text += events[i].text;
    return text;
}

} // namespace QXPDFXMLReaderNS
