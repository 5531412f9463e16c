// The events of one XML document kept compactly: fixed-size entries in chunked lists (no
// regrowth copies), names kept once as sets, and all text in one pool of byte blocks, each
// text with its length in front and one byte a unit where every unit fits in one (most
// attribute values are numbers). An analyser's page holds hundreds of thousands of short
// elements with a dozen attributes each.
#pragma once

#include <array>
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
    struct Names {
        QXName namespaceURI;
        QXName prefix;
        QXName localName;
    };
    struct Event {
        uint32_t names = 0; // of an element, or the target of a processing instruction
        // Element start: its attributes (first and count); text, comment, processing
        // instruction: its text in the pool (first).
        uint32_t first = 0;
        uint32_t count : 29 = 0;
        uint32_t kindBits : 3 = QXXmlEvent::Text;

        QXXmlEvent::Kind kind() const { return static_cast<QXXmlEvent::Kind>(kindBits); }
    };
    // The most attributes an element may have.
    static constexpr uint32_t kMaxAttributes = (uint32_t(1) << 29) - 1;

    XmlEventStore();

    std::size_t size() const { return m_events.size(); }
    const Event& operator[](std::size_t i) const { return m_events[i]; }
    Event& operator[](std::size_t i) { return m_events[i]; }
    Event& add(QXXmlEvent::Kind kind);
    void clear();

    const Names& names(const Event& e) const { return m_names[e.names]; }
    void setNames(Event& e, const Names& names) { e.names = intern(names); }
    // The line an event came from (a parsed document's; 0 for recorded events).
    int line(std::size_t i) const;
    void setLine(std::size_t i, int line);

    // Appends the text (of the last event) or an attribute (of the last event, an element
    // start). False when the pool is full (billions of units) or the element has the most
    // attributes it may have, leaving the store as it was.
    bool setText(Event& e, const icu::UnicodeString& text);
    bool addAttribute(const QXName& namespaceURI, const QXName& prefix, const QXName& localName,
                      const icu::UnicodeString& value);
    // A namespace declaration of the last event.
    void addDeclaration(const QXName& prefix, const icu::UnicodeString& uri);
    // Appends a whole event as a parser gives it.
    bool add(const QXXmlEvent& e);

    // Stored text into out: a read-only view of the pool where it is kept as UTF-16 (valid
    // while the store lives and is not cleared), else a string of its own.
    void read(uint32_t at, icu::UnicodeString& out) const;
    // The same text as a string of its own.
    icu::UnicodeString copy(uint32_t at) const;
    icu::UnicodeString text(const Event& e) const {
        icu::UnicodeString out;
        read(e.first, out);
        return out;
    }
    // Attribute k (of all the document's): its names, and its value into out as read() gives it.
    const Names& attributeNames(std::size_t k) const;
    void attributeValue(std::size_t k, icu::UnicodeString& out) const;
    // Gives attribute k the namespace its prefix was bound to. False when the pool is full.
    bool setNamespace(std::size_t k, const QXName& namespaceURI);
    // Fills out with event i as a parser gives it.
    void expand(std::size_t i, QXXmlEvent& out) const;

private:
    // Bytes in blocks of 64 KiB; a long text takes a block of its own. A position is the
    // block index and the offset in it; the last position stands for the empty text.
    static constexpr int kBlockBits = 16;
    static constexpr uint32_t kBlockBytes = uint32_t(1) << kBlockBits;
    static constexpr uint32_t kEmpty = ~uint32_t(0);
    static constexpr std::size_t kMaxBlocks = (std::size_t(1) << (32 - kBlockBits)) - 1;
    // A text is its length (twice it, plus one when its units are UTF-16) and its units; an
    // attribute is the id of its names, then its value as a text.
    bool store(const icu::UnicodeString& text, uint32_t& at, const uint32_t* names = nullptr);
    uint32_t intern(const Names& names);
    // The stored text at a position: its units, how many, and whether they are UTF-16.
    struct Stored {
        const uint8_t* units = nullptr;
        int32_t length = 0;
        bool wide = false;
    };
    Stored stored(const uint8_t* p) const;
    const uint8_t* bytes(uint32_t at) const;
    static void read(const Stored& s, icu::UnicodeString& out);
    static icu::UnicodeString copy(const Stored& s);

    struct Declaration {
        uint32_t event;
        QXName prefix;
        icu::UnicodeString uri;
    };
    struct Line {
        uint32_t event; // the first of the events on that line
        int32_t line;
    };
    struct CachedNames {
        Names names;
        uint32_t id = ~uint32_t(0);
    };
    std::deque<Event> m_events;
    std::deque<uint32_t> m_attributes;                                // where each is in the pool: an attribute's names are
                                                                      // one of the few sets a document uses, kept once
    std::vector<Names> m_names;                                       // id 0: no names
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_namesByKey; // the ids of names by a hash of them
    std::array<CachedNames, 64> m_recentNames;                        // by the same hash
    std::vector<Declaration> m_declarations;                          // in event order; few
    std::vector<Line> m_lines;                                        // where the line changes
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint32_t m_block = 0; // the block being filled
    uint32_t m_blockUsed = kBlockBytes;
};

} // namespace QXCommonNS::detail
