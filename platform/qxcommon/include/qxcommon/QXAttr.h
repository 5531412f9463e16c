// An attribute of an element: its names and its text. Namespace declarations are kept as
// attributes too ("xmlns" and "xmlns:p", in the namespace QXXmlNames::XMLNS_NAMESPACE).
#pragma once

#include "qxcommon_export.h"

#include "qxcommon/QXNode.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXAttr : public QXNode {
    QX_DECLARE_TYPE(QXAttr, QXNode, 0x4E0D3A13)
public:
    QXAttr(const QXName& namespaceURI, const QXName& prefix, const QXName& localName,
           const icu::UnicodeString& value)
        : m_namespaceURI(namespaceURI), m_prefix(prefix), m_localName(localName), m_value(value) {}

    int getNodeType() const override { return ATTRIBUTE_NODE; }
    QXName getNodeName() const override;
    icu::UnicodeString getNodeValue() const override { return m_value; }
    QXName getLocalName() const override { return m_localName; }
    QXName getNamespaceURI() const override { return m_namespaceURI; }
    QXName getPrefix() const override { return m_prefix; }

    const icu::UnicodeString& getValue() const { return m_value; }
    void setValue(const icu::UnicodeString& value) { m_value = value; }
    // True for "xmlns" and "xmlns:p".
    bool isNamespaceDeclaration() const;

protected:
    ~QXAttr() override = default;
    bool acceptsChild(const QXNode&) const override { return false; }

private:
    QXName m_namespaceURI;
    QXName m_prefix;
    QXName m_localName;
    icu::UnicodeString m_value;
};

} // namespace QXCommonNS
