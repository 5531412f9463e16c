/*
 * Builds the node tree in one pass over the events, with a stack of open elements whose last entry
 * receives the next node. Both public functions wrap their source in a callable that refills a
 * single event and returns its address, or null at the end, so buildTree() uses each event before
 * asking for the next. Nodes met while no element is open become the top-level result.
 */
#include "XmlTreeBuilder.h"

#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS::detail {

namespace {

// next() gives the events in order, null at the end.
template <class Next>
std::vector<QXPtr<QXNode>> buildTree(QXDocument& document, Next&& next) {
    static const QXName xmlnsNamespace(QXXmlNames::XMLNS_NAMESPACE);
    static const QXName xmlns(u"xmlns");

    std::vector<QXPtr<QXNode>> top;
    // Raw pointers are enough because attach() stores a counted reference before an element is
    // pushed here.
    std::vector<QXNode*> open; // each held by its parent or by top
    auto attach = [&](const QXPtr<QXNode>& node) {
        if (open.empty()) top.push_back(node);
        else open.back()->appendChild(node);
    };

    const XmlEvent* event = nullptr;
    while ((event = next()) != nullptr) {
        const XmlEvent& e = *event;
        switch (e.kind) {
        case XmlEvent::StartElement: {
            QXPtr<QXElement> element = document.createElementNS(e.namespaceURI, e.prefix, e.localName);
            // A factory that returns null ends the build with an exception carrying the event's
            // line.
            if (!element)
                throw QXXmlException("XML error: line " + std::to_string(e.line) + ": element \"" +
                                         toUTF8(e.localName.toString()) + "\" could not be created",
                                     e.line);
            // Declarations stay visible as the attributes "xmlns" and "xmlns:p".
            for (const auto& d : e.declarations) {
                // A default declaration becomes the attribute xmlns without a prefix; one for p
                // gets the prefix xmlns and the local name p.
                if (d.prefix.isEmpty())
                    element->appendAttributeNode(makeQX<QXAttr>(xmlnsNamespace, QXName(), xmlns, d.uri));
                else
                    element->appendAttributeNode(makeQX<QXAttr>(xmlnsNamespace, xmlns, d.prefix, d.uri));
            }
            for (const auto& a : e.attributes)
                element->appendAttributeNode(makeQX<QXAttr>(a.namespaceURI, a.prefix, a.localName, a.value));
            // The element is attached before it is pushed, or it would be appended to itself.
            attach(element);
            open.push_back(element.get());
            break;
        }
        case XmlEvent::EndElement:
            // A surplus end event is ignored, as pop_back() on an empty vector is undefined.
            if (!open.empty()) open.pop_back();
            break;
        case XmlEvent::Text:
            // Text outside the root element is dropped, while comments and processing instructions
            // there are kept.
            if (!open.empty()) attach(document.createTextNode(e.text));
            break;
        case XmlEvent::Comment:
            attach(document.createComment(e.text));
            break;
        case XmlEvent::ProcessingInstruction:
            attach(makeQX<QXProcessingInstruction>(e.localName, e.text));
            break;
        }
    }
    return top;
}

} // namespace

std::vector<QXPtr<QXNode>> buildXmlTree(QXDocument& document, XmlEventSource& source) {
    XmlEvent e;
    return buildTree(document, [&]() -> const XmlEvent* { return source.next(e) ? &e : nullptr; });
}

std::vector<QXPtr<QXNode>> buildXmlTree(QXDocument& document, const XmlEventStore& events) {
    XmlEvent e;
    std::size_t i = 0;
    return buildTree(document, [&]() -> const XmlEvent* {
        if (i == events.size()) return nullptr;
        events.expand(i++, e);
        return &e;
    });
}

} // namespace QXCommonNS::detail
