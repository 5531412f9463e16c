/*
 * Keeps one flat list of prefix bindings for all open elements and searches it from the back, so
 * that inner bindings win. A caller notes size() when an element starts, adds bindings with
 * declare() and returns to the noted size with leave() when the element closes. Declarations meant
 * for an element not yet started wait in a separate list until takeNext() hands them over.
 */
#include "XmlNamespaceScope.h"

#include "qxcommon/QXString.h"
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS::detail {

std::string XmlNamespaceScope::refusal(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
    if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return "invalid namespace prefix " + toUTF8(prefix);
    if (prefix == u"xmlns") return "the prefix xmlns cannot be declared";
    // The comparison refuses both mistakes: xml bound to another namespace, and another prefix
    // bound to the xml namespace.
    if ((prefix == u"xml") != (uri == QXXmlNames::XML_NAMESPACE)) return "the prefix xml belongs to its own namespace only";
    if (uri == QXXmlNames::XMLNS_NAMESPACE) return "the xmlns namespace cannot be bound";
    // Only the default namespace may be undeclared with an empty URI.
    if (!prefix.isEmpty() && uri.isEmpty()) return "the prefix " + toUTF8(prefix) + " needs a namespace";
    return {};
}

// The pointer leads into m_bindings unless the prefix is xml, so it must not be kept across
// declare() or leave().
const icu::UnicodeString* XmlNamespaceScope::boundNamespace(const icu::UnicodeString& prefix) const {
    if (prefix == u"xml") return &QXXmlNames::XML_NAMESPACE;
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
        if (it->prefix == prefix) return &it->uri;
    return nullptr;
}

bool XmlNamespaceScope::findPrefix(const icu::UnicodeString& namespaceURI, bool allowDefault,
                                   const icu::UnicodeString& preferred, icu::UnicodeString& prefix) const {
    if (allowDefault || !preferred.isEmpty()) {
        const icu::UnicodeString* uri = boundNamespace(preferred);
        if (uri && *uri == namespaceURI) {
            prefix = preferred;
            return true;
        }
    }
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (it->uri != namespaceURI || (!allowDefault && it->prefix.isEmpty())) continue;
        // Comparing addresses tells whether this very binding is the visible one. With p bound to
        // A outside and to B inside, a search for A reaches the outer p, but the lookup gives B's
        // entry, so p is skipped.
        if (boundNamespace(it->prefix) != &it->uri) continue; // shadowed by an inner binding
        prefix = it->prefix;
        return true;
    }
    return false;
}

icu::UnicodeString XmlNamespaceScope::newPrefix() const {
    for (int i = 1;; ++i) {
        icu::UnicodeString candidate(u"ns");
        candidate += icu::UnicodeString::fromUTF8(std::to_string(i));
        if (!boundNamespace(candidate)) return candidate;
    }
}

icu::UnicodeString XmlNamespaceScope::attributePrefix(const icu::UnicodeString& namespaceURI,
                                                      const icu::UnicodeString& preferred, bool& mustBind) const {
    icu::UnicodeString chosen;
    mustBind = !findPrefix(namespaceURI, false, preferred, chosen);
    if (!mustBind) return chosen;
    // No usable prefix was found, so a preferred prefix that is bound here means something else
    // and a new one is made. If p is free it is returned, with mustBind set.
    const icu::UnicodeString* taken = preferred.isEmpty() ? nullptr : boundNamespace(preferred);
    return preferred.isEmpty() || (taken && *taken != namespaceURI) ? newPrefix() : preferred;
}

void XmlNamespaceScope::declareNext(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
    for (auto& next : m_next) {
        if (next.first == prefix) {
            next.second = uri;
            return;
        }
    }
    m_next.emplace_back(prefix, uri);
}

std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> XmlNamespaceScope::takeNext() {
    std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> next;
    std::swap(next, m_next);
    return next;
}

XmlNamespaceScope::Declared XmlNamespaceScope::declare(std::size_t elementBegin, const icu::UnicodeString& prefix,
                                                       const icu::UnicodeString& uri) {
    // Only the element's own bindings are compared; a binding of the same prefix further out is
    // shadowed, not a conflict.
    for (std::size_t i = elementBegin; i < m_bindings.size(); ++i) {
        if (m_bindings[i].prefix != prefix) continue;
        return m_bindings[i].uri == uri ? Declared::AlreadyBound : Declared::Conflict;
    }
    m_bindings.push_back({prefix, uri});
    return Declared::Added;
}

} // namespace QXCommonNS::detail
