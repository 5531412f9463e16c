#include "XmlEventStore.h"

#include <algorithm>
#include <cstring>

namespace QXCommonNS::detail {

XmlEventStore::Event& XmlEventStore::add(QXXmlEvent::Kind kind) {
    Event& e = m_events.emplace_back();
    e.kind = kind;
    if (kind == QXXmlEvent::StartElement) e.first = static_cast<uint32_t>(m_attributes.size());
    return e;
}

void XmlEventStore::clear() {
    m_events.clear();
    m_attributes.clear();
    m_names.clear();
    m_namesByKey.clear();
    m_declarations.clear();
    m_blocks.clear();
    m_block = 0;
    m_blockUsed = kBlockUnits;
}

bool XmlEventStore::store(const icu::UnicodeString& text, uint32_t& at) {
    const auto n = static_cast<uint32_t>(text.length());
    at = 0;
    if (n == 0) return true;
    const bool own = n > kBlockUnits / 8;
    const bool fresh = !own && m_blockUsed + n > kBlockUnits;
    if ((own || fresh) && m_blocks.size() >= (std::size_t(1) << (32 - kBlockBits))) return false;
    if (own) {
        m_blocks.push_back(std::make_unique<char16_t[]>(n));
        std::memcpy(m_blocks.back().get(), text.getBuffer(), n * sizeof(char16_t));
        at = static_cast<uint32_t>(m_blocks.size() - 1) << kBlockBits;
        return true;
    }
    if (fresh) {
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
        m_block = static_cast<uint32_t>(m_blocks.size() - 1);
        m_blockUsed = 0;
    }
    std::memcpy(m_blocks[m_block].get() + m_blockUsed, text.getBuffer(), n * sizeof(char16_t));
    at = (m_block << kBlockBits) | m_blockUsed;
    m_blockUsed += n;
    return true;
}

bool XmlEventStore::setText(Event& e, const icu::UnicodeString& text) {
    if (!store(text, e.first)) return false;
    e.count = static_cast<uint32_t>(text.length());
    return true;
}

uint32_t XmlEventStore::intern(const Names& names) {
    const uint64_t key = (uint64_t(names.namespaceURI.getAtom()) << 42) ^ (uint64_t(names.prefix.getAtom()) << 21) ^
                         uint64_t(names.localName.getAtom());
    std::vector<uint32_t>& ids = m_namesByKey[key];
    for (const uint32_t id : ids) {
        const Names& n = m_names[id];
        if (n.namespaceURI == names.namespaceURI && n.prefix == names.prefix && n.localName == names.localName)
            return id;
    }
    ids.push_back(static_cast<uint32_t>(m_names.size()));
    m_names.push_back(names);
    return ids.back();
}

void XmlEventStore::setNamespace(std::size_t k, const QXName& namespaceURI) {
    Names n = m_names[m_attributes[k].names];
    n.namespaceURI = namespaceURI;
    m_attributes[k].names = intern(n);
}

bool XmlEventStore::addAttribute(const QXName& namespaceURI, const QXName& prefix, const QXName& localName,
                                 const icu::UnicodeString& value) {
    Attribute a{intern({namespaceURI, prefix, localName}), 0, static_cast<uint32_t>(value.length())};
    if (!store(value, a.value)) return false;
    m_attributes.push_back(a);
    ++m_events.back().count;
    return true;
}

void XmlEventStore::addDeclaration(const QXName& prefix, const icu::UnicodeString& uri) {
    m_declarations.push_back({static_cast<uint32_t>(m_events.size() - 1), prefix, uri});
}

bool XmlEventStore::add(const QXXmlEvent& e) {
    Event& stored = add(e.kind);
    stored.namespaceURI = e.namespaceURI;
    stored.prefix = e.prefix;
    stored.localName = e.localName;
    stored.line = e.line;
    for (const auto& d : e.declarations) addDeclaration(d.prefix, d.uri);
    for (const auto& a : e.attributes)
        if (!addAttribute(a.namespaceURI, a.prefix, a.localName, a.value)) return false;
    return e.kind == QXXmlEvent::StartElement || e.kind == QXXmlEvent::EndElement || setText(stored, e.text);
}

const char16_t* XmlEventStore::units(uint32_t at) const {
    return m_blocks[at >> kBlockBits].get() + (at & (kBlockUnits - 1));
}

icu::UnicodeString XmlEventStore::view(uint32_t at, uint32_t length) const {
    if (length == 0) return {};
    return icu::UnicodeString(false, units(at), static_cast<int32_t>(length));
}

icu::UnicodeString XmlEventStore::copy(uint32_t at, uint32_t length) const {
    if (length == 0) return {};
    return icu::UnicodeString(units(at), static_cast<int32_t>(length));
}

void XmlEventStore::expand(std::size_t i, QXXmlEvent& out) const {
    const Event& e = m_events[i];
    out.kind = e.kind;
    out.namespaceURI = e.namespaceURI;
    out.prefix = e.prefix;
    out.localName = e.localName;
    out.line = e.line;
    out.declarations.clear();
    out.attributes.clear();
    out.text.remove();
    if (e.kind != QXXmlEvent::StartElement) {
        if (e.kind != QXXmlEvent::EndElement) out.text = copy(e.first, e.count);
        return;
    }
    auto d = std::lower_bound(m_declarations.begin(), m_declarations.end(), uint32_t(i),
                              [](const Declaration& x, uint32_t event) { return x.event < event; });
    for (; d != m_declarations.end() && d->event == i; ++d) out.declarations.push_back({d->prefix, d->uri});
    out.attributes.reserve(e.count);
    for (uint32_t k = e.first; k < e.first + e.count; ++k) {
        const Attribute& a = m_attributes[k];
        const Names& n = m_names[a.names];
        out.attributes.push_back({n.namespaceURI, n.prefix, n.localName, copy(a.value, a.length)});
    }
}

} // namespace QXCommonNS::detail
