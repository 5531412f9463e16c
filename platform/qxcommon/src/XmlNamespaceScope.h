// The namespace bindings in scope while a document is written, innermost last: what the XML
// writer and the recorder both need to choose and declare prefixes the same way.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <unicode/unistr.h>

namespace QXCommonNS::detail {

class XmlNamespaceScope {
public:
    enum class Declared {
        Added,
        AlreadyBound,
        Conflict
    };

    // Why prefix may not be bound to uri; empty when it may.
    static std::string refusal(const icu::UnicodeString& prefix, const icu::UnicodeString& uri);

    // The innermost namespace bound to prefix ("xml" always is), null when none is.
    const icu::UnicodeString* boundNamespace(const icu::UnicodeString& prefix) const;
    // A prefix in scope for namespaceURI, trying preferred first; the empty prefix only when
    // allowDefault (attributes never take the default namespace).
    bool findPrefix(const icu::UnicodeString& namespaceURI, bool allowDefault, const icu::UnicodeString& preferred,
                    icu::UnicodeString& prefix) const;
    // "ns1", "ns2" ...: the first not bound.
    icu::UnicodeString newPrefix() const;
    // The prefix for an attribute in namespaceURI: one in scope, else preferred when it is
    // free, else a new one; mustBind tells whether it still has to be bound.
    icu::UnicodeString attributePrefix(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& preferred,
                                       bool& mustBind) const;

    // Declarations for the next element started; asking again for a prefix replaces its
    // namespace. takeNext hands them over, in order, and forgets them.
    void declareNext(const icu::UnicodeString& prefix, const icu::UnicodeString& uri);
    std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> takeNext();

    // Binds prefix on the element whose bindings start at elementBegin; Conflict when the
    // element binds it to another namespace already.
    Declared declare(std::size_t elementBegin, const icu::UnicodeString& prefix, const icu::UnicodeString& uri);
    std::size_t size() const { return m_bindings.size(); }
    // Drops the bindings of the elements closed, back to size.
    void leave(std::size_t size) { m_bindings.resize(size); }

private:
    struct Binding {
        icu::UnicodeString prefix;
        icu::UnicodeString uri;
    };
    std::vector<Binding> m_bindings;
    std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> m_next;
};

} // namespace QXCommonNS::detail
