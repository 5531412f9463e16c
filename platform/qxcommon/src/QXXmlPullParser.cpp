/*
 * Hands out the events of an XmlEventSource one at a time. After setInput, each next() loads one
 * event into m_event, which the accessors read, until END_DOCUMENT. At the end or after an error
 * the source and an owned stream are released, and further calls keep returning END_DOCUMENT.
 */
#include "QXXmlPullParser.h"

#include <exception>

#include "qxcommon/QXUri.h"

namespace QXCommonNS::detail {

bool QXXmlPullParser::setInput(std::istream* in) {
    // The source goes before the stream it was built on.
    m_source.reset();
    m_ownedInput.reset();
    m_event = XmlEvent();
    m_eventType = START_DOCUMENT;
    m_depth = 0;
    m_pendingEnd = false;
    if (!in) return false;
    m_source = std::make_unique<XmlEventSource>(*in);
    return true;
}

bool QXXmlPullParser::setInput(const QXUri& uri) {
    std::unique_ptr<std::istream> in(uri.getIStream());
    // Ownership is taken only afterwards, since setInput resets m_ownedInput. Moving the pointer
    // leaves the stream where the source expects it.
    if (!setInput(in.get())) return false;
    m_ownedInput = std::move(in);
    return true;
}

int QXXmlPullParser::next() {
    // An end tag still reports the depth of its element: <a><b/></a> gives 1, 2, 2, 1, and then 0
    // at the end of the document.
    if (m_pendingEnd) {
        --m_depth;
        m_pendingEnd = false;
    }
    if (!m_source) return m_eventType = END_DOCUMENT;
    try {
        while (m_source->next(m_event)) {
            switch (m_event.kind) {
            case XmlEvent::StartElement:
                ++m_depth;
                return m_eventType = START_TAG;
            case XmlEvent::EndElement:
                m_pendingEnd = true;
                return m_eventType = END_TAG;
            case XmlEvent::Text:
                return m_eventType = TEXT;
            default:
                continue; // comments and processing instructions are not reported
            }
        }
    } catch (const std::exception&) {
        // Once refused, the input stays finished.
        m_source.reset();
        m_ownedInput.reset();
        m_event = XmlEvent();
        m_eventType = END_DOCUMENT;
        // The caller gets the exception once; the next call finds no source and returns
        // END_DOCUMENT.
        throw;
    }
    m_source.reset();
    m_ownedInput.reset();
    m_event = XmlEvent();
    return m_eventType = END_DOCUMENT;
}

const XmlAttribute* QXXmlPullParser::attributeAt(int index) const {
    // The test for a negative index must come before the cast, which would turn it into a huge
    // number.
    if (m_eventType != START_TAG || index < 0 || static_cast<std::size_t>(index) >= m_event.attributes.size())
        return nullptr;
    return &m_event.attributes[static_cast<std::size_t>(index)];
}

int QXXmlPullParser::getAttributeCount() const {
    return m_eventType == START_TAG ? static_cast<int>(m_event.attributes.size()) : 0;
}

QXName QXXmlPullParser::getAttributeName(int index) const {
    const XmlAttribute* a = attributeAt(index);
    return a ? a->localName : QXName();
}

QXName QXXmlPullParser::getAttributeNamespace(int index) const {
    const XmlAttribute* a = attributeAt(index);
    return a ? a->namespaceURI : QXName();
}

icu::UnicodeString QXXmlPullParser::getAttributeValueAt(int index) const {
    const XmlAttribute* a = attributeAt(index);
    return a ? a->value : icu::UnicodeString();
}

// A missing attribute and one with an empty value both give empty text.
icu::UnicodeString QXXmlPullParser::getAttributeValue(const QXName& namespaceURI, const QXName& localName) const {
    if (m_eventType != START_TAG) return {};
    for (const auto& a : m_event.attributes)
        if (a.localName == localName && a.namespaceURI == namespaceURI) return a.value;
    return {};
}

} // namespace QXCommonNS::detail
