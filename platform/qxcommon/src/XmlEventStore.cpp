#include "XmlEventStore.h"

#include <algorithm>
#include <cstring>

namespace QXCommonNS::detail {

namespace {

bool sameNames(const XmlEventStore::Names& a, const XmlEventStore::Names& b) {
    return a.namespaceURI == b.namespaceURI && a.prefix == b.prefix && a.localName == b.localName;
}

int varintBytes(uint64_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

uint8_t* writeVarint(uint8_t* p, uint64_t v) {
    for (; v >= 0x80; v >>= 7) *p++ = static_cast<uint8_t>(v | 0x80);
    *p++ = static_cast<uint8_t>(v);
    return p;
}

uint64_t readVarint(const uint8_t*& p) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}

// UTF-16 units stand on an even address: a view of them needs no copy.
bool odd(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p) & 1; }

} // namespace

XmlEventStore::XmlEventStore() { clear(); }

XmlEventStore::Event& XmlEventStore::add(QXXmlEvent::Kind kind) {
    Event& e = m_events.emplace_back();
    e.kindBits = kind;
    if (kind == QXXmlEvent::StartElement) e.first = static_cast<uint32_t>(m_attributes.size());
    else if (kind != QXXmlEvent::EndElement) e.first = kEmpty;
    return e;
}

void XmlEventStore::clear() {
    m_events.clear();
    m_attributes.clear();
    m_names.clear();
    m_namesByKey.clear();
    m_recentNames.fill({});
    m_declarations.clear();
    m_lines.clear();
    m_blocks.clear();
    m_block = 0;
    m_blockUsed = kBlockBytes;
    intern({}); // id 0
}

int XmlEventStore::line(std::size_t i) const {
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), uint32_t(i),
                                  [](uint32_t event, const Line& l) { return event < l.event; });
    return after == m_lines.begin() ? 0 : std::prev(after)->line;
}

void XmlEventStore::setLine(std::size_t i, int line) {
    if (line != (m_lines.empty() ? 0 : m_lines.back().line)) m_lines.push_back({static_cast<uint32_t>(i), line});
}

bool XmlEventStore::store(const icu::UnicodeString& text, uint32_t& at, const uint32_t* names) {
    const auto n = static_cast<uint32_t>(text.length());
    at = kEmpty;
    if (n == 0 && !names) return true;
    const char16_t* units = text.getBuffer();
    const bool wide = std::any_of(units, units + n, [](char16_t c) { return c > 0xFF; });
    const uint64_t header = (uint64_t(n) << 1) | (wide ? 1 : 0);
    const int headerBytes = varintBytes(header) + (names ? varintBytes(*names) : 0);
    // At most: the header, a byte that puts UTF-16 units on an even offset, the units.
    const uint64_t most = uint64_t(headerBytes) + 1 + uint64_t(n) * (wide ? 2 : 1);
    const bool own = most > kBlockBytes / 8;
    const bool fresh = !own && m_blockUsed + most > kBlockBytes;
    if ((own || fresh) && m_blocks.size() >= kMaxBlocks) return false;
    uint32_t offset = m_blockUsed;
    if (own) {
        m_blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(most));
        offset = 0;
    } else if (fresh) {
        m_blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
        m_block = static_cast<uint32_t>(m_blocks.size() - 1);
        m_blockUsed = offset = 0;
    }
    const uint32_t block = own ? static_cast<uint32_t>(m_blocks.size() - 1) : m_block;
    uint8_t* const start = m_blocks[block].get() + offset;
    uint8_t* p = start;
    if (names) p = writeVarint(p, *names);
    p = writeVarint(p, header);
    if (wide) {
        if (odd(p)) *p++ = 0;
        std::memcpy(p, units, std::size_t(n) * sizeof(char16_t));
        p += std::size_t(n) * sizeof(char16_t);
    } else {
        for (uint32_t i = 0; i < n; ++i) *p++ = static_cast<uint8_t>(units[i]);
    }
    at = (block << kBlockBits) | offset;
    if (!own) m_blockUsed += static_cast<uint32_t>(p - start);
    return true;
}

const uint8_t* XmlEventStore::bytes(uint32_t at) const {
    return m_blocks[at >> kBlockBits].get() + (at & (kBlockBytes - 1));
}

XmlEventStore::Stored XmlEventStore::stored(const uint8_t* p) const {
    if (!p) return {};
    const uint64_t header = readVarint(p);
    Stored s;
    s.wide = header & 1;
    s.length = static_cast<int32_t>(header >> 1);
    if (s.wide && odd(p)) ++p;
    s.units = p;
    return s;
}

const XmlEventStore::Names& XmlEventStore::attributeNames(std::size_t k) const {
    const uint8_t* p = bytes(m_attributes[k]);
    return m_names[readVarint(p)];
}

void XmlEventStore::attributeValue(std::size_t k, icu::UnicodeString& out) const {
    const uint8_t* p = bytes(m_attributes[k]);
    readVarint(p);
    read(stored(p), out);
}

bool XmlEventStore::setText(Event& e, const icu::UnicodeString& text) { return store(text, e.first); }

uint32_t XmlEventStore::intern(const Names& names) {
    const uint64_t key = (uint64_t(names.namespaceURI.getAtom()) << 42) ^ (uint64_t(names.prefix.getAtom()) << 21) ^
                         uint64_t(names.localName.getAtom());
    CachedNames& recent = m_recentNames[(key ^ (key >> 21) ^ (key >> 42)) % m_recentNames.size()];
    if (recent.id < m_names.size() && sameNames(recent.names, names)) return recent.id;
    std::vector<uint32_t>& ids = m_namesByKey[key];
    uint32_t id = static_cast<uint32_t>(m_names.size());
    const auto found = std::find_if(ids.begin(), ids.end(), [&](uint32_t i) { return sameNames(m_names[i], names); });
    if (found != ids.end()) {
        id = *found;
    } else {
        ids.push_back(id);
        m_names.push_back(names);
    }
    recent = {names, id};
    return id;
}

bool XmlEventStore::setNamespace(std::size_t k, const QXName& namespaceURI) {
    Names n = attributeNames(k);
    n.namespaceURI = namespaceURI;
    const uint32_t names = intern(n);
    // Kept again with its new names; the few names written raw are resolved so.
    icu::UnicodeString value;
    attributeValue(k, value);
    uint32_t at = 0;
    if (!store(icu::UnicodeString(value.getBuffer(), value.length()), at, &names)) return false;
    m_attributes[k] = at;
    return true;
}

bool XmlEventStore::addAttribute(const QXName& namespaceURI, const QXName& prefix, const QXName& localName,
                                 const icu::UnicodeString& value) {
    if (m_events.back().count == kMaxAttributes) return false;
    const uint32_t names = intern({namespaceURI, prefix, localName});
    uint32_t at = 0;
    if (!store(value, at, &names)) return false;
    m_attributes.push_back(at);
    ++m_events.back().count;
    return true;
}

void XmlEventStore::addDeclaration(const QXName& prefix, const icu::UnicodeString& uri) {
    m_declarations.push_back({static_cast<uint32_t>(m_events.size() - 1), prefix, uri});
}

bool XmlEventStore::add(const QXXmlEvent& e) {
    Event& stored = add(e.kind);
    setNames(stored, {e.namespaceURI, e.prefix, e.localName});
    setLine(m_events.size() - 1, e.line);
    for (const auto& d : e.declarations) addDeclaration(d.prefix, d.uri);
    for (const auto& a : e.attributes)
        if (!addAttribute(a.namespaceURI, a.prefix, a.localName, a.value)) return false;
    return e.kind == QXXmlEvent::StartElement || e.kind == QXXmlEvent::EndElement || setText(stored, e.text);
}

void XmlEventStore::read(uint32_t at, icu::UnicodeString& out) const {
    read(stored(at == kEmpty ? nullptr : bytes(at)), out);
}

void XmlEventStore::read(const Stored& s, icu::UnicodeString& out) {
    if (s.length == 0) {
        out.remove();
    } else if (s.wide) {
        out.setTo(false, reinterpret_cast<const char16_t*>(s.units), s.length);
    } else {
        char16_t* units = out.getBuffer(s.length);
        for (int32_t i = 0; i < s.length; ++i) units[i] = s.units[i];
        out.releaseBuffer(s.length);
    }
}

icu::UnicodeString XmlEventStore::copy(const Stored& s) {
    if (s.wide) return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.units), s.length);
    icu::UnicodeString out;
    read(s, out);
    return out;
}

icu::UnicodeString XmlEventStore::copy(uint32_t at) const { return copy(stored(at == kEmpty ? nullptr : bytes(at))); }

void XmlEventStore::expand(std::size_t i, QXXmlEvent& out) const {
    const Event& e = m_events[i];
    const Names& n = m_names[e.names];
    out.kind = e.kind();
    out.namespaceURI = n.namespaceURI;
    out.prefix = n.prefix;
    out.localName = n.localName;
    out.line = line(i);
    out.declarations.clear();
    out.attributes.clear();
    out.text.remove();
    if (e.kind() != QXXmlEvent::StartElement) {
        if (e.kind() != QXXmlEvent::EndElement) out.text = copy(e.first);
        return;
    }
    auto d = std::lower_bound(m_declarations.begin(), m_declarations.end(), uint32_t(i),
                              [](const Declaration& x, uint32_t event) { return x.event < event; });
    for (; d != m_declarations.end() && d->event == i; ++d) out.declarations.push_back({d->prefix, d->uri});
    out.attributes.reserve(e.count);
    for (uint32_t k = e.first; k < e.first + e.count; ++k) {
        const uint8_t* p = bytes(m_attributes[k]);
        const Names& names = m_names[readVarint(p)];
        out.attributes.push_back({names.namespaceURI, names.prefix, names.localName, copy(stored(p))});
    }
}

} // namespace QXCommonNS::detail
