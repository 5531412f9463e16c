/*
 * Looks up, changes and removes an element's attributes, and searches the elements below it.
 * Attributes live in one vector in the order they were added, and lookups scan it from the front.
 * There are two ways to address them: by qualified name, which compares prefix and local name, and
 * by namespace, which ignores the prefix. The string overloads turn their arguments into names and
 * pass them to the two find methods, on which getting, setting and removing rest.
 */
#include "qxcommon/QXElement.h"

#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS {

namespace {

// The namespace an attribute name implies when it is set without one: only the reserved
// prefixes carry a namespace of their own.
icu::UnicodeString reservedNamespace(const icu::UnicodeString& prefix, const icu::UnicodeString& localName) {
    if (prefix == u"xmlns" || (prefix.isEmpty() && localName == u"xmlns")) return QXXmlNames::XMLNS_NAMESPACE;
    if (prefix == u"xml") return QXXmlNames::XML_NAMESPACE;
    return {};
}

} // namespace

QXName QXElement::getNodeName() const {
    QXName prefix = getPrefix();
    if (prefix.isEmpty()) return getLocalName();
    icu::UnicodeString name = prefix.toString();
    name += u':';
    name += getLocalName().toString();
    return QXName(name);
}

// Matches on the written name, without regard to the namespace: "a:x" finds prefix a with local
// name x. Returns null for an empty name or when nothing matches.
QXPtr<QXAttr> QXElement::findAttribute(const QXName& qualifiedName) const {
    if (qualifiedName.isEmpty()) return nullptr;
    // Split once, then compare interned parts instead of building each attribute's name.
    icu::UnicodeString prefixText, localText;
    QXXmlNames::splitQName(qualifiedName.toString(), prefixText, localText);
    // Without a prefix the given name already is the local name, so it is reused and no second
    // name has to be made.
    QXName prefix(prefixText), local = prefixText.isEmpty() ? qualifiedName : QXName(localText);
    for (const auto& a : m_attributes)
        if (a->getLocalName() == local && a->getPrefix() == prefix) return a;
    return nullptr;
}

QXPtr<QXAttr> QXElement::findAttributeNS(const QXName& namespaceURI, const QXName& localName) const {
    if (localName.isEmpty()) return nullptr;
    for (const auto& a : m_attributes)
        if (a->getLocalName() == localName && a->getNamespaceURI() == namespaceURI) return a;
    return nullptr;
}

// A missing attribute gives NULL_VALUE, which lets callers tell it from one whose value is the
// empty string.
QXValue QXElement::getAttribute(const QXName& qualifiedName) const {
    QXPtr<QXAttr> a = findAttribute(qualifiedName);
    return a ? QXValue(a->getValue()) : QXValue::NULL_VALUE;
}

QXValue QXElement::getAttributeNS(const QXName& namespaceURI, const QXName& localName) const {
    QXPtr<QXAttr> a = findAttributeNS(namespaceURI, localName);
    return a ? QXValue(a->getValue()) : QXValue::NULL_VALUE;
}

QXValue QXElement::getAttribute(const icu::UnicodeString& qualifiedName) const {
    return getAttribute(QXName(qualifiedName));
}

QXValue QXElement::getAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) const {
    return getAttributeNS(QXName(namespaceURI), QXName(localName));
}

bool QXElement::hasAttribute(const icu::UnicodeString& qualifiedName) const {
    return findAttribute(QXName(qualifiedName)) != nullptr;
}

bool QXElement::hasAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) const {
    return findAttributeNS(QXName(namespaceURI), QXName(localName)) != nullptr;
}

QXPtr<QXAttr> QXElement::getAttributeNode(const icu::UnicodeString& qualifiedName) const {
    return findAttribute(QXName(qualifiedName));
}

QXPtr<QXAttr> QXElement::getAttributeNodeNS(const icu::UnicodeString& namespaceURI,
                                            const icu::UnicodeString& localName) const {
    return findAttributeNS(QXName(namespaceURI), QXName(localName));
}

// An existing attribute keeps its namespace and place in the order, and just its value changes. A
// new one gets a namespace if its prefix is reserved: "xml:lang" gets the XML namespace, while
// "a:x" gets an empty one. Returns false when the name is not a valid qualified name.
bool QXElement::setAttribute(const icu::UnicodeString& qualifiedName, const icu::UnicodeString& value) {
    if (!QXXmlNames::isQName(qualifiedName)) return false;
    if (QXPtr<QXAttr> a = findAttribute(QXName(qualifiedName))) {
        a->setValue(value);
        return true;
    }
    icu::UnicodeString prefix, local;
    QXXmlNames::splitQName(qualifiedName, prefix, local);
    m_attributes.push_back(makeQX<QXAttr>(QXName(reservedNamespace(prefix, local)), QXName(prefix), QXName(local), value));
    return true;
}

// Identity here is namespace plus local name. Setting "b:x" where "a:x" has the same namespace
// therefore updates that attribute, which keeps its prefix a, and adds no second one.
bool QXElement::setAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& qualifiedName,
                               const icu::UnicodeString& value) {
    if (!QXXmlNames::isQName(qualifiedName)) return false;
    icu::UnicodeString prefix, local;
    QXXmlNames::splitQName(qualifiedName, prefix, local);
    if (namespaceURI.isEmpty() && !prefix.isEmpty()) return false; // a prefix needs a namespace
    if (QXPtr<QXAttr> a = findAttributeNS(QXName(namespaceURI), QXName(local))) {
        a->setValue(value);
        return true;
    }
    m_attributes.push_back(makeQX<QXAttr>(QXName(namespaceURI), QXName(prefix), QXName(local), value));
    return true;
}

bool QXElement::removeAttribute(const icu::UnicodeString& qualifiedName) {
    QXPtr<QXAttr> a = findAttribute(QXName(qualifiedName));
    if (!a) return false;
    std::erase(m_attributes, a);
    return true;
}

bool QXElement::removeAttributeNS(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) {
    QXPtr<QXAttr> a = findAttributeNS(QXName(namespaceURI), QXName(localName));
    if (!a) return false;
    std::erase(m_attributes, a);
    return true;
}

// Adds without looking for an attribute of the same name, so the caller must ensure there is none;
// lookups would return the first of the two. Null is ignored.
void QXElement::appendAttributeNode(const QXPtr<QXAttr>& attribute) {
    if (attribute) m_attributes.push_back(attribute);
}

namespace {

// Walks the elements below top in document order, leaving out top itself. For a top holding a,
// which holds b, and then c, the order is a, b, c. The walk uses sibling and parent links instead
// of recursion, so deep trees do not use up the stack. The result is a list fixed at the time of
// the call, not a live view.
template <class Match>
std::vector<QXPtr<QXElement>> collect(const QXElement& top, Match match) {
    std::vector<QXPtr<QXElement>> found;
    const QXNode* n = top.firstChildPtr();
    while (n) {
        if (n->getNodeType() == QXNode::ELEMENT_NODE) {
            const auto* e = static_cast<const QXElement*>(n);
            // The const_cast lets a const search hand out elements that callers may change.
            if (match(*e)) found.emplace_back(const_cast<QXElement*>(e));
        }
        // Children come before siblings. After a node without children, the loop below climbs
        // until an ancestor has a next sibling.
        if (n->firstChildPtr()) {
            n = n->firstChildPtr();
            continue;
        }
        while (n && n != &top && !n->nextSiblingPtr()) n = n->parentPtr();
        // Reaching top means its subtree is finished. Without this stop the walk would go on into
        // top's own siblings.
        if (!n || n == &top) break;
        n = n->nextSiblingPtr();
    }
    return found;
}

} // namespace

std::vector<QXPtr<QXElement>> QXElement::getElementsByTagName(const icu::UnicodeString& qualifiedName) const {
    bool any = qualifiedName == u"*";
    QXName name(qualifiedName);
    // Compares the full name with its prefix, so "x" does not match an element written "p:x".
    return collect(*this, [&](const QXElement& e) { return any || e.getNodeName() == name; });
}

std::vector<QXPtr<QXElement>> QXElement::getElementsByTagNameNS(const icu::UnicodeString& namespaceURI,
                                                                const icu::UnicodeString& localName) const {
    // Each "*" is a wildcard for its own part: "*" with "x" finds x in every namespace. An empty
    // namespace matches just elements without one.
    bool anyNamespace = namespaceURI == u"*", anyName = localName == u"*";
    QXName ns(namespaceURI), local(localName);
    return collect(*this, [&](const QXElement& e) {
        return (anyNamespace || e.getNamespaceURI() == ns) && (anyName || e.getLocalName() == local);
    });
}

} // namespace QXCommonNS
