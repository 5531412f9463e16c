// The events of one XML document kept compactly: fixed-size entries in chunked lists (no
// regrowth copies) and all their text in one pool of blocks, instead of an object with its own
// strings and lists per event. An analyser's page holds hundreds of thousands of short elements
// with a dozen attributes each.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"
#include "qxcommon/QXXmlEvent.h"

namespace QXCommonNS::detail {

class XmlEventStore {
public:
    struct Event {
        QXName namespaceURI;
        QXName prefix;
        QXName localName; // the target of a processing instruction
        // Element start: its attributes; text, comment, processing instruction: its text.
        uint32_t first = 0;
        uint32_t count = 0;
        int32_t line = 0;
        QXXmlEvent::Kind kind = QXXmlEvent::Text;
    };
    struct Names {
        QXName namespaceURI;
        QXName prefix;
        QXName localName;
    };
    // An attribute's names are one of the few sets a document uses, kept once.
    struct Attribute {
        uint32_t names = 0;
        uint32_t value = 0; // in the text pool
        uint32_t length = 0;
    };

    std::size_t size() const { return m_events.size(); }
    const Event& operator[](std::size_t i) const { return m_events[i]; }
    Event& operator[](std::size_t i) { return m_events[i]; }
    Event& add(QXXmlEvent::Kind kind);
    void clear();

    // Appends the text (of the last event) or an attribute (of the last event, an element
    // start). False when the pool is full (billions of units), leaving the store as it was.
    bool setText(Event& e, const icu::UnicodeString& text);
    bool addAttribute(const QXName& namespaceURI, const QXName& prefix, const QXName& localName,
                      const icu::UnicodeString& value);
    // A namespace declaration of the last event.
    void addDeclaration(const QXName& prefix, const icu::UnicodeString& uri);
    // Appends a whole event as a parser gives it.
    bool add(const QXXmlEvent& e);

    // A read-only view of stored text: valid while the store lives and is not cleared.
    icu::UnicodeString view(uint32_t at, uint32_t length) const;
    // The same text as a string of its own.
    icu::UnicodeString copy(uint32_t at, uint32_t length) const;
    icu::UnicodeString text(const Event& e) const { return view(e.first, e.count); }
    const Attribute& attribute(std::size_t k) const { return m_attributes[k]; }
    const Names& names(const Attribute& a) const { return m_names[a.names]; }
    // Gives attribute k the namespace its prefix was bound to.
    void setNamespace(std::size_t k, const QXName& namespaceURI);
    // Fills out with event i as a parser gives it.
    void expand(std::size_t i, QXXmlEvent& out) const;

private:
    // Text in blocks of 64 Ki units; a long text takes a block of its own. A position is the
    // block index and the offset in it.
    static constexpr int kBlockBits = 16;
    static constexpr uint32_t kBlockUnits = uint32_t(1) << kBlockBits;
    bool store(const icu::UnicodeString& text, uint32_t& at);
    uint32_t intern(const Names& names);
    const char16_t* units(uint32_t at) const;

    struct Declaration {
        uint32_t event;
        QXName prefix;
        icu::UnicodeString uri;
    };
    std::deque<Event> m_events;
    std::deque<Attribute> m_attributes;
    std::vector<Names> m_names;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_namesByKey; // the ids of names by a hash of them
    std::vector<Declaration> m_declarations;                          // in event order; few
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    uint32_t m_block = 0; // the block being filled
    uint32_t m_blockUsed = kBlockUnits;
};

} // namespace QXCommonNS::detail
