// The pull parser behind QXXmlUtil::createXmlParser.
#pragma once

#include <memory>

#include "XmlEventSource.h"
#include "qxcommon/QXXmlParser.h"

namespace QXCommonNS::detail {

// Keeps the current event as its only view of the document, so what the accessors return holds
// until next() or setInput() is called.
class QXXmlPullParser final : public QXXmlParser {
public:
    bool setInput(std::istream* in) override;
    bool setInput(const QXUri& uri) override;
    int next() override;
    int getEventType() const override { return m_eventType; }
    int getDepth() const override { return m_depth; }
    int getLineNumber() const override { return m_event.line; }
    QXName getName() const override { return m_event.localName; }
    QXName getNamespace() const override { return m_event.namespaceURI; }
    QXName getPrefix() const override { return m_event.prefix; }
    icu::UnicodeString getText() const override { return m_event.text; }
    int getAttributeCount() const override;
    QXName getAttributeName(int index) const override;
    QXName getAttributeNamespace(int index) const override;
    icu::UnicodeString getAttributeValueAt(int index) const override;
    icu::UnicodeString getAttributeValue(const QXName& namespaceURI, const QXName& localName) const override;

private:
    // Null away from a start tag or for an index out of range; the pointer leads into m_event and
    // is good until that changes.
    const XmlAttribute* attributeAt(int index) const;

    // Set only when the input came from a QXUri; a stream passed by pointer stays the caller's.
    // Declared before m_source so that it is destroyed after it.
    std::unique_ptr<std::istream> m_ownedInput;
    // Null before any input is set and once the input has ended or failed.
    std::unique_ptr<XmlEventSource> m_source;
    XmlEvent m_event;
    int m_eventType = START_DOCUMENT;
    int m_depth = 0;
    bool m_pendingEnd = false; // an end tag follows: the depth drops on the next event
};

} // namespace QXCommonNS::detail
