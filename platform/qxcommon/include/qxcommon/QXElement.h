// An element: three interned names and its attributes in document order. Subclasses made by a
// document's createElementNS may override the name and attribute getters.
#pragma once

#include "qxcommon_export.h"

#include <vector>

#include "qxcommon/QXAttr.h"
#include "qxcommon/QXNode.h"
#include "qxcommon/QXValue.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXElement : public QXNode {
    QX_DECLARE_TYPE(QXElement, QXNode, 0x4E0D3A12)
public:
    QXElement(const QXName& namespaceURI, const QXName& prefix, const QXName& localName)
        : m_namespaceURI(namespaceURI), m_prefix(prefix), m_localName(localName) {}

    int getNodeType() const override { return ELEMENT_NODE; }
    // "prefix:local", or the local name alone.
    QXName getNodeName() const override;
    QXName getTagName() const { return getNodeName(); }
    QXName getLocalName() const override { return m_localName; }
    QXName getNamespaceURI() const override { return m_namespaceURI; }
    QXName getPrefix() const override { return m_prefix; }

    // The attribute's text as a string value, QXValue::NULL_VALUE when it is absent (an
    // attribute present with an empty text gives an empty string, which differs from it).
    // By qualified name as written ("id", "xmlns:qxp"):
    virtual QXValue getAttribute(const QXName& qualifiedName) const;
    // By namespace and local name; an empty namespace finds attributes written without prefix:
    virtual QXValue getAttributeNS(const QXName& namespaceURI, const QXName& localName) const;
    QXValue getAttribute(const icu::UnicodeString& qualifiedName) const;
    QXValue getAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) const;
    bool hasAttribute(const icu::UnicodeString& qualifiedName) const;
    bool hasAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) const;

    // Replaces the value of an existing attribute of that name, or appends a new one. An
    // invalid name is refused (false).
    bool setAttribute(const icu::UnicodeString& qualifiedName, const icu::UnicodeString& value);
    bool setAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& qualifiedName,
                        const icu::UnicodeString& value);
    // False when there was no such attribute.
    bool removeAttribute(const icu::UnicodeString& qualifiedName);
    bool removeAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName);

    const std::vector<QXPtr<QXAttr>>& getAttributes() const { return m_attributes; }
    QXPtr<QXAttr> getAttributeNode(const icu::UnicodeString& qualifiedName) const;
    QXPtr<QXAttr> getAttributeNodeNS(const icu::UnicodeString& namespaceURI,
                                     const icu::UnicodeString& localName) const;
    // Adds an attribute node as it is, without looking for one of the same name (the parser
    // has already refused duplicates).
    void appendAttributeNode(const QXPtr<QXAttr>& attribute);

    // Elements below this one in document order, this one excluded. "*" matches any name;
    // an empty namespace matches elements without one.
    std::vector<QXPtr<QXElement>> getElementsByTagName(const icu::UnicodeString& qualifiedName) const;
    std::vector<QXPtr<QXElement>> getElementsByTagNameNS(const icu::UnicodeString& namespaceURI,
                                                         const icu::UnicodeString& localName) const;

protected:
    ~QXElement() override = default;

private:
    QXPtr<QXAttr> findAttribute(const QXName& qualifiedName) const;
    QXPtr<QXAttr> findAttributeNS(const QXName& namespaceURI, const QXName& localName) const;

    QXName m_namespaceURI;
    QXName m_prefix;
    QXName m_localName;
    std::vector<QXPtr<QXAttr>> m_attributes;
};

} // namespace QXCommonNS
