/*
 * Records an XML document as events instead of text, and gives it back as events, a node tree or
 * written text. XmlRecorder checks the serializer calls and collects events in a store of its own,
 * which endDocument moves into the data shared with the QXXmlRecording; parse fills the same data
 * from a stream. Afterwards events() expands the store into structs, load builds nodes from it and
 * write replays it through the text writer. checkLoadable guards events(), eventCount() and load
 * against recordings that are incomplete or too deeply nested.
 */
#include "qxcommon/QXXmlRecording.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <sstream>
#include <vector>

#include <unicode/uchar.h>

#include "QXXmlWriter.h"
#include "XmlEventSource.h"
#include "XmlEventStore.h"
#include "XmlNamespaceScope.h"
#include "XmlTreeBuilder.h"
#include "qxcommon/QXDocument.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS {

// Shared between a recording and its recorders, so a recorder may outlive the recording that made
// it. The store is the real content; expanded is a copy derived from it and must be dropped
// whenever the store is replaced.
struct detail::XmlRecordingData {
    detail::XmlEventStore store;
    // The events as structs, made by the first call of events().
    std::vector<detail::XmlEvent> expanded;
    // Kept apart from the vector so that the expansion is made once per recording.
    bool expandedMade = false;
    // Guards expanded and expandedMade, which the const events() fills on demand.
    std::mutex expanding;
    icu::UnicodeString standalone;
    bool complete = false;
    // Parsing the text would refuse it.
    bool tooDeep = false;
};

namespace {

using detail::XmlEvent;
using detail::XmlEventStore;

// The text as the written and parsed document carries it.
icu::UnicodeString carried(const icu::UnicodeString& s) {
    const char16_t* text = s.getBuffer();
    const int32_t n = s.length();
    int32_t i = 0;
    // Most text is printable and outside the surrogates: those units need no look.
    while (i < n && text[i] >= 0x20 && text[i] < 0xD800) ++i;
    if (i == n) return s;
    // From the first doubtful unit on, the text is read by code point, so that valid surrogate
    // pairs pass as one character. Text that needs no change is returned without building a new
    // string.
    while (i < n) {
        const UChar32 c = s.char32At(i);
        if (!detail::isWritableXmlChar(c)) break;
        i += U16_LENGTH(c);
    }
    if (i == n) return s;
    // Only now is a new string built: the checked part is copied, then every character that cannot
    // be written becomes one U+FFFD. An unpaired surrogate is read as a single unit and tested
    // like the rest.
    icu::UnicodeString out(s, 0, i);
    while (i < n) {
        UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        out.append(detail::isWritableXmlChar(c) ? c : UChar32(0xFFFD));
    }
    return out;
}

// "xmlns" or "xmlns:p" written as an attribute name.
bool isDeclarationName(const icu::UnicodeString& name) {
    // The length and first letter are cheap tests that turn away most names before the comparison.
    // "xmlnsfoo" is an ordinary name, because a colon must follow.
    return name.length() >= 5 && name.charAt(0) == u'x' && name.startsWith(u"xmlns", 5) &&
           (name.length() == 5 || name.charAt(5) == u':');
}

bool isXmlWhiteSpace(UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isXmlWhiteSpace(const icu::UnicodeString& s) {
    // Empty text counts as white space.
    for (int32_t i = 0; i < s.length(); ++i)
        if (!isXmlWhiteSpace(s.charAt(i))) return false;
    return true;
}

// Records the calls as the events a parser of the written text would give: the same checks,
// namespace prefixes and refusals as the text writer (QXXmlWriter), no text.
class XmlRecorder final : public QXXmlSerializer {
public:
    explicit XmlRecorder(std::shared_ptr<detail::XmlRecordingData> target) : m_target(std::move(target)) {}

    // Indentation only adds line breaks for people reading the text; nothing is recorded of it.
    void setIndentation(const icu::UnicodeString&) override {}
    bool setOutput(const icu::UnicodeString&, const icu::UnicodeString&, const icu::UnicodeString&) override {
        return fail("a recorder has no other output");
    }
    bool setOutput(std::ostream&, const icu::UnicodeString&) override { return fail("a recorder has no other output"); }

    bool startDocument(const icu::UnicodeString& encoding, const icu::UnicodeString& standalone) override {
        if (!ready()) return false;
        // Even white space passed to characters() before the root sets m_anythingWritten and so
        // rules out a later document start.
        if (m_state != State::Prolog || m_anythingWritten) return fail("the document start must come first");
        if (!encoding.isEmpty() && encoding.caseCompare(u"UTF-8", -1, U_FOLD_CASE_DEFAULT) != 0 &&
            encoding.caseCompare(u"UTF8", -1, U_FOLD_CASE_DEFAULT) != 0)
            return fail("only UTF-8 output is supported, not " + toUTF8(encoding));
        if (!standalone.isEmpty() && standalone != u"yes" && standalone != u"no")
            return fail("standalone must be yes or no");
        // Not an event: it travels beside the store and is handed back to the writer by write().
        m_standalone = standalone;
        m_anythingWritten = true;
        return true;
    }

    bool declarePrefix(const icu::UnicodeString& prefix, const icu::UnicodeString& namespaceURI) override {
        if (!ready() || !checkBinding(prefix, namespaceURI)) return false;
        // The scope holds the declaration until the next startElement takes it; no event is
        // touched yet.
        m_scope.declareNext(prefix, namespaceURI);
        return true;
    }

    bool startElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                      const icu::UnicodeString& prefix) override {
        if (!ready()) return false;
        if (m_state == State::Epilog) return fail("a document has only one root element");
        // Without a namespace the name is taken as written and may bring its own prefix, as in
        // "p:item". With a namespace the local name may hold no colon and the prefix is chosen
        // below.
        const bool raw = namespaceURI.isEmpty();
        QXName local;
        const bool prefixed = raw && localName.indexOf(u':') >= 0;
        if (prefixed ? !QXXmlNames::isQName(localName) : !ncName(localName, local))
            return fail("invalid element name " + toUTF8(localName));
        if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return fail("invalid namespace prefix " + toUTF8(prefix));
        // The parent's start tag and the text before this element must be stored first, or the
        // events would be out of document order.
        if (!closeStartTag() || !flushText()) return false;

        // The two sizes are taken before anything is added: bindings from the first on belong to
        // this element, and the second is the index its start event is about to get.
        m_stack.push_back({namespaceURI, localName, m_scope.size(), m_events.size()});
        // Recording continues, since the text can still be written; checkLoadable refuses the
        // result later.
        if (m_stack.size() > std::size_t(QXDocument::MAX_DEPTH)) m_tooDeep = true;
        m_events.add(XmlEvent::StartElement);
        m_startTagOpen = true;
        m_state = State::Body;
        m_rootWritten = true;
        m_anythingWritten = true;

        // Bound before a prefix is chosen, so that the element itself can use what declarePrefix
        // announced for it.
        for (const auto& [declared, uri] : m_scope.takeNext())
            if (!bind(declared, uri)) return false;

        XmlEventStore::Event& e = m_events[m_stack.back().event];
        if (raw) {
            const int32_t colon = localName.indexOf(u':');
            if (colon >= 0) {
                // Resolved once the start tag is complete: its own attributes may declare it.
                m_rawElementPrefix = icu::UnicodeString(localName, 0, colon);
                m_events.setNames(e, {QXName(), QXName(m_rawElementPrefix), QXName(icu::UnicodeString(localName, colon + 1))});
                return true;
            }
            // A raw name without prefix means no namespace. Inside an element with the default
            // namespace "u", this records an empty default declaration, without which the name
            // would fall into "u".
            if (const icu::UnicodeString* def = m_scope.boundNamespace(u""); def && !def->isEmpty())
                if (!bind(u"", u"")) return false; // leave the inherited default namespace
            m_events.setNames(m_events[m_stack.back().event], {QXName(), QXName(), local});
            return true;
        }
        XmlEventStore::Names names{interned(namespaceURI), QXName(), local};
        // Shortcut for runs of similar elements: the same namespace, the same wanted prefix and
        // unchanged bindings lead to the same prefix, so the search is skipped.
        if (m_elementNsVersion == m_bindingsVersion && namespaceURI == m_elementNs && prefix == m_elementPreferred) {
            names.prefix = m_elementPrefix;
            m_events.setNames(m_events[m_stack.back().event], names);
            return true;
        }
        icu::UnicodeString chosen;
        if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
            chosen = u"xml";
        } else if (!m_scope.findPrefix(namespaceURI, true, prefix, chosen)) {
            // No usable prefix is bound yet, so the wanted one is declared here. An empty one
            // makes this namespace the default.
            chosen = prefix;
            if (!bind(chosen, namespaceURI)) return false;
        }
        names.prefix = QXName(chosen);
        m_events.setNames(m_events[m_stack.back().event], names);
        m_elementNs = namespaceURI;
        m_elementPreferred = prefix;
        m_elementPrefix = names.prefix;
        // Noted after bind, which may have raised the version; noted earlier, the entry would be
        // out of date at once.
        m_elementNsVersion = m_bindingsVersion;
        return true;
    }

    bool attribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                   const icu::UnicodeString& value, const icu::UnicodeString& prefix) override {
        if (!ready()) return false;
        if (!m_startTagOpen) return fail("attribute " + toUTF8(localName) + " comes after the element's content");

        // A declaration can arrive as the raw name "xmlns" or "xmlns:p", or as a local name in the
        // XMLNS namespace. Both become bindings and are not recorded as attributes.
        if (namespaceURI.isEmpty() ? isDeclarationName(localName) : namespaceURI == QXXmlNames::XMLNS_NAMESPACE) {
            icu::UnicodeString declared;
            // An empty prefix stands for the default namespace. Raw "xmlns:p" gives "p" by
            // skipping six characters; in the XMLNS namespace the local name is the prefix, except
            // for "xmlns" itself.
            if (namespaceURI.isEmpty() ? localName.length() > 5 : localName != u"xmlns")
                declared = namespaceURI.isEmpty() ? icu::UnicodeString(localName, 6) : localName;
            return bind(declared, value);
        }

        struct {
            QXName namespaceURI, prefix, localName;
        } a;
        // The name under which the duplicate check below knows this attribute.
        QXName noted;
        if (namespaceURI.isEmpty()) {
            const int32_t colon = localName.indexOf(u':');
            // An attribute without prefix has no namespace, whatever the default is, so nothing
            // has to be resolved.
            if (colon < 0) {
                if (!ncName(localName, a.localName)) return fail("invalid attribute name " + toUTF8(localName));
                noted = a.localName;
            } else {
                if (!QXXmlNames::isQName(localName)) return fail("invalid attribute name " + toUTF8(localName));
                // The namespace is resolved when the start tag is complete.
                a.prefix = QXName(icu::UnicodeString(localName, 0, colon));
                a.localName = QXName(icu::UnicodeString(localName, colon + 1));
                noted = QXName(localName);
            }
        } else if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
            if (!ncName(localName, a.localName)) return fail("invalid attribute name " + toUTF8(localName));
            a.namespaceURI = interned(namespaceURI);
            a.prefix = QXName(u"xml");
            noted = a.localName;
        } else {
            if (!ncName(localName, a.localName)) return fail("invalid attribute name " + toUTF8(localName));
            noted = a.localName;
            // The remembered prefix serves only callers who ask for none; a wanted prefix goes
            // through the scope each time.
            if (prefix.isEmpty() && m_attributeNsVersion == m_bindingsVersion && namespaceURI == m_attributeNs) {
                a.namespaceURI = m_attributeNsName;
                a.prefix = m_attributePrefix;
            } else {
                if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix))
                    return fail("invalid namespace prefix " + toUTF8(prefix));
                bool mustBind = false;
                const icu::UnicodeString chosen = m_scope.attributePrefix(namespaceURI, prefix, mustBind);
                // The scope asks for a declaration when the prefix is not bound yet; it goes on
                // the element whose start tag is open.
                if (mustBind && !bind(chosen, namespaceURI)) return false;
                a.namespaceURI = interned(namespaceURI);
                a.prefix = QXName(chosen);
                if (prefix.isEmpty()) {
                    m_attributeNs = namespaceURI;
                    m_attributeNsName = a.namespaceURI;
                    m_attributePrefix = a.prefix;
                    m_attributeNsVersion = m_bindingsVersion;
                }
            }
        }
        // The prefix is no part of the key, so the same local name given twice with one namespace
        // is refused even if different prefixes were asked for.
        const std::pair<QXName, QXName> key(a.namespaceURI, noted);
        if (std::find(m_attributeNames.begin(), m_attributeNames.end(), key) != m_attributeNames.end())
            return fail("attribute " + toUTF8(localName) + " written twice");
        m_attributeNames.push_back(key);
        if (!m_events.addAttribute(a.namespaceURI, a.prefix, a.localName, carried(value))) return tooLarge();
        return true;
    }

    bool characters(const icu::UnicodeString& text) override {
        if (!ready()) return false;
        if (m_stack.empty()) {
            // Outside the root element only white space, which a parsed document drops.
            if (!isXmlWhiteSpace(text)) return fail("text outside the root element");
            m_anythingWritten = m_anythingWritten || !text.isEmpty();
            return true;
        }
        // Content ends the start tag, so from here on attribute() refuses further attributes.
        if (!closeStartTag()) return false;
        // Gathered rather than recorded, so that "ab" followed by "cd" becomes one text event
        // "abcd", as a parser would report it.
        if (!text.isEmpty()) m_text += carried(text);
        return true;
    }

    bool comment(const icu::UnicodeString& text) override {
        if (!ready() || !closeStartTag() || !flushText()) return false;
        // XML allows no "--" inside a comment. The replacement is repeated because one pass can
        // leave a pair behind: "---" becomes "- --" and then "- - -".
        icu::UnicodeString safe(text);
        while (safe.indexOf(u"--") >= 0) safe.findAndReplace(u"--", u"- -");
        // A hyphen at the end would run into the closing "-->".
        if (safe.endsWith(u"-")) safe += u' ';
        if (!m_events.setText(m_events.add(XmlEvent::Comment), carried(safe))) return tooLarge();
        m_anythingWritten = true;
        return true;
    }

    bool processingInstruction(const icu::UnicodeString& target, const icu::UnicodeString& data) override {
        if (!ready()) return false;
        // The target "xml" is reserved in any mix of cases, as it would read like the XML
        // declaration.
        if (!QXXmlNames::isNCName(target) || target.caseCompare(u"xml", -1, U_FOLD_CASE_DEFAULT) == 0)
            return fail("invalid processing-instruction target " + toUTF8(target));
        // It would end the instruction early in the written text.
        if (data.indexOf(u"?>") >= 0) return fail("processing-instruction data may not contain ?>");
        if (!closeStartTag() || !flushText()) return false;
        XmlEventStore::Event& e = m_events.add(XmlEvent::ProcessingInstruction);
        m_events.setNames(e, {QXName(), QXName(), QXName(target)});
        // A parser reads the blanks after the target as the separator.
        icu::UnicodeString text = carried(data);
        int32_t blanks = 0;
        while (blanks < text.length() && isXmlWhiteSpace(text.charAt(blanks))) ++blanks;
        if (!m_events.setText(e, icu::UnicodeString(text, blanks))) return tooLarge();
        m_anythingWritten = true;
        return true;
    }

    bool endElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) override {
        if (!ready()) return false;
        if (m_stack.empty()) return fail("end of element " + toUTF8(localName) + " without a start");
        const Open& open = m_stack.back();
        // Compared with the arguments of startElement as they were given, so an element started
        // with the raw name "p:item" must be ended with that name too.
        if (open.namespaceURI != namespaceURI || open.localName != localName)
            return fail("end of element " + toUTF8(localName) + " does not match the open element " +
                        toUTF8(open.localName));
        return endElement();
    }

    bool endElement() override {
        if (!ready()) return false;
        if (m_stack.empty()) return fail("no element is open");
        // Raw prefixes are resolved while the element's own bindings are still in scope; they
        // leave it just below.
        if (!closeStartTag() || !flushText()) return false;
        m_events.add(XmlEvent::EndElement);
        // The version changes only when bindings really go, so the remembered prefixes last across
        // elements that declare nothing.
        if (m_scope.size() != m_stack.back().bindingsBegin) {
            m_scope.leave(m_stack.back().bindingsBegin);
            ++m_bindingsVersion;
        }
        m_stack.pop_back();
        // The root has just been closed: another element is now refused, while comments,
        // instructions and white space may still follow.
        if (m_stack.empty()) m_state = State::Epilog;
        return true;
    }

    bool writeNode(const QXNode& node) override { return ready() && detail::writeNodeTo(*this, node); }

    // Closes the elements still open and publishes the recording. The shared data is untouched
    // until then, so a recorder that fails or is dropped leaves an earlier recording as it was.
    bool endDocument() override {
        if (!ready()) return false;
        while (!m_stack.empty())
            if (!endElement()) return false;
        if (!m_rootWritten) return fail("the document has no root element");
        {
            const std::lock_guard<std::mutex> lock(m_target->expanding);
            // The expanded events belong to the recording being replaced; kept, they would be
            // returned for the new one.
            m_target->expanded.clear();
            m_target->expandedMade = false;
        }
        m_target->store = std::move(m_events);
        // Brings the store back to a defined state after the move.
        m_events.clear();
        m_target->standalone = m_standalone;
        m_target->tooDeep = m_tooDeep;
        m_target->complete = true;
        m_state = State::Done;
        return true;
    }

    bool hasError() const override { return m_failed; }
    std::string getErrorMessage() const override { return m_error; }

private:
    // Prolog lasts until the root starts, Body until it is closed, and Epilog until endDocument,
    // after which ready() refuses further calls.
    enum class State {
        Prolog,
        Body,
        Epilog,
        Done
    };
    struct Open {
        icu::UnicodeString namespaceURI;
        icu::UnicodeString localName;
        // Number of bindings in scope before this element added its own; endElement cuts the scope
        // back to it.
        std::size_t bindingsBegin = 0;
        std::size_t event = 0; // its start event
    };

    // Keeps the first message, since later ones would only follow from it, and returns false so
    // that callers can return it directly. From then on ready() refuses every call, so a
    // half-recorded step is never built upon.
    bool fail(const std::string& message) {
        if (!m_failed) {
            m_failed = true;
            m_error = message;
        }
        return false;
    }

    bool ready() {
        if (m_failed) return false;
        if (m_state == State::Done) return fail("the document was already ended");
        return true;
    }

    // Must run before any other event is added, or the gathered text would end up behind it. Empty
    // text makes no event.
    bool flushText() {
        if (m_text.isEmpty()) return true;
        const bool stored = m_events.setText(m_events.add(XmlEvent::Text), m_text);
        m_text.remove();
        return stored || tooLarge();
    }

    bool tooLarge() { return fail("the document is too large to record"); }

    bool checkBinding(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
        const std::string why = detail::XmlNamespaceScope::refusal(prefix, uri);
        return why.empty() || fail(why);
    }

    // Binds prefix on the element being started, as a declaration of its start event.
    bool bind(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
        if (!checkBinding(prefix, uri)) return false;
        if (prefix == u"xml") return true; // always bound, never declared
        // Bindings from bindingsBegin on are this element's own. A binding already in force needs
        // no new declaration, and two different ones for a prefix on one element are refused.
        switch (m_scope.declare(m_stack.back().bindingsBegin, prefix, uri)) {
        case detail::XmlNamespaceScope::Declared::AlreadyBound: return true;
        case detail::XmlNamespaceScope::Declared::Conflict:
            return fail("the prefix " + toUTF8(prefix) + " is bound twice on one element");
        case detail::XmlNamespaceScope::Declared::Added: break;
        }
        // A new binding can hide an older one, so the prefixes remembered for elements and
        // attributes must be looked up again.
        ++m_bindingsVersion;
        m_events.addDeclaration(QXName(prefix), carried(uri));
        return true;
    }

    // Ends the open start tag: prefixes written in raw names must be bound by now.
    bool closeStartTag() {
        // Callers use this without knowing whether a tag is open; with none open it does nothing.
        if (!m_startTagOpen) return true;
        m_startTagOpen = false;
        XmlEventStore::Event& e = m_events[m_stack.back().event];
        auto resolve = [this](const QXName& prefix, QXName& namespaceURI) {
            const icu::UnicodeString text = prefix.toString();
            const icu::UnicodeString* uri = m_scope.boundNamespace(text);
            // A prefix bound to an empty namespace counts as not declared.
            if (!uri || uri->isEmpty()) return fail("the prefix " + toUTF8(text) + " is not declared");
            namespaceURI = QXName(*uri);
            return true;
        };
        // Set only for an element written with a raw prefix; other elements got their namespace in
        // startElement.
        if (!m_rawElementPrefix.isEmpty()) {
            XmlEventStore::Names names = m_events.names(e);
            if (!resolve(names.prefix, names.namespaceURI)) return false;
            m_events.setNames(e, names);
        }
        m_rawElementPrefix.remove();
        for (uint32_t k = e.first; k < e.first + e.count; ++k) {
            const XmlEventStore::Names& a = m_events.attributeNames(k);
            // A prefix without a namespace marks an attribute written raw. Those with a namespace
            // are finished, and those without a prefix stay in none.
            if (!a.namespaceURI.isEmpty() || a.prefix.isEmpty()) continue;
            QXName resolved;
            if (!resolve(a.prefix, resolved)) return false;
            if (!m_events.setNamespace(k, resolved)) return tooLarge();
        }
        // The duplicate check covers one start tag, so the next element begins with an empty list.
        m_attributeNames.clear();
        return true;
    }

    // The interned name of a valid NCName (false for an invalid one). A writer uses few names
    // over and over: they are kept in a small table instead of being checked and interned again.
    bool ncName(const icu::UnicodeString& text, QXName& name) {
        const int32_t n = text.length();
        if (n == 0) return false;
        // Hashed over every unit: names of one length and ends ("page-no", "ope-no") must not
        // keep evicting each other.
        const char16_t* units = text.getBuffer();
        // Starts from the length, then multiplies and adds for every unit; the sum may wrap
        // around, which does no harm to a hash.
        std::size_t hash = std::size_t(n);
        for (int32_t i = 0; i < n; ++i) hash = hash * 31 + units[i];
        // Each slot holds one name, and a newcomer with the same slot replaces it. The text is
        // compared in full, so a collision costs time but gives no wrong name.
        CachedName& slot = m_names[hash % m_names.size()];
        // An empty name marks an unused slot; a valid name has at least one character.
        if (!slot.name.isEmpty() && slot.text == text) {
            name = slot.name;
            return true;
        }
        // A refused name leaves the slot as it was, so what is stored there has passed the check.
        if (!QXXmlNames::isNCName(text)) return false;
        slot.text = text;
        slot.name = name = QXName(text);
        return true;
    }

    // The interned name of a namespace (or any other text), through the same table.
    QXName interned(const icu::UnicodeString& text) {
        if (text.isEmpty()) return {};
        // Only the latest text is remembered, which is enough for long runs in one namespace.
        if (text == m_lastText) return m_lastName;
        m_lastText = text;
        return m_lastName = QXName(text);
    }

    struct CachedName {
        icu::UnicodeString text;
        QXName name;
    };
    std::array<CachedName, 251> m_names;
    icu::UnicodeString m_lastText;
    QXName m_lastName;
    // The prefix an attribute of m_attributeNs took, while the bindings stay as they were.
    icu::UnicodeString m_attributeNs;
    // Attributes need their own entry because the default namespace does not apply to them, so
    // their prefix can differ from that of elements.
    QXName m_attributeNsName;
    QXName m_attributePrefix;
    uint64_t m_attributeNsVersion = 0;
    // The same of elements, with the prefix asked for.
    icu::UnicodeString m_elementNs;
    icu::UnicodeString m_elementPreferred;
    QXName m_elementPrefix;
    uint64_t m_elementNsVersion = 0;
    // Raised whenever bindings are added or dropped. It starts at 1 and the remembered versions at
    // 0, so the empty entries do not match at first.
    uint64_t m_bindingsVersion = 1;

    std::shared_ptr<detail::XmlRecordingData> m_target;
    // Private to the recorder until endDocument moves it out.
    XmlEventStore m_events;
    std::vector<Open> m_stack;
    detail::XmlNamespaceScope m_scope;
    // (namespace, local name) of each attribute on the open start tag; (none, qualified name)
    // for names written raw.
    std::vector<std::pair<QXName, QXName>> m_attributeNames;
    // Not empty only while the open start tag has a raw prefixed name waiting for its namespace.
    icu::UnicodeString m_rawElementPrefix;
    // Text seen since the last event and not yet recorded.
    icu::UnicodeString m_text;
    icu::UnicodeString m_standalone;
    State m_state = State::Prolog;
    bool m_startTagOpen = false;
    bool m_rootWritten = false;
    bool m_anythingWritten = false;
    bool m_tooDeep = false;
    bool m_failed = false;
    std::string m_error;
};

} // namespace

QXXmlRecording::QXXmlRecording() : m(std::make_shared<detail::XmlRecordingData>()) {}

QXXmlRecording::~QXXmlRecording() = default;

// The recorder shares the data of this recording; its result shows up here when endDocument
// succeeds and replaces what was there.
QXPtr<QXXmlSerializer> QXXmlRecording::createRecorder() { return QXPtr<QXXmlSerializer>(new XmlRecorder(m)); }

bool QXXmlRecording::isComplete() const { return m->complete; }

namespace {

// What loading the document would refuse.
void checkLoadable(const detail::XmlRecordingData& m) {
    // Tested first, since an unfinished recording has no meaningful depth.
    if (!m.complete) throw QXXmlException(QX_XML_UNREADABLE, "XML error: no complete document was recorded");
    if (m.tooDeep)
        throw QXXmlException(QX_XML_TOO_LARGE, "XML error: elements are nested deeper than " + std::to_string(QXDocument::MAX_DEPTH) +
                                                   " levels");
}

} // namespace

// The first call pays for expanding the store and later ones return the same vector. The reference
// goes stale when parse or a recorder's endDocument replaces the content.
const std::vector<QXXmlEvent>& QXXmlRecording::events() const {
    checkLoadable(*m);
    const std::lock_guard<std::mutex> lock(m->expanding);
    if (!m->expandedMade) {
        m->expanded.resize(m->store.size());
        for (std::size_t i = 0; i < m->store.size(); ++i) m->store.expand(i, m->expanded[i]);
        m->expandedMade = true;
    }
    return m->expanded;
}

std::size_t QXXmlRecording::eventCount() const {
    checkLoadable(*m);
    return m->store.size();
}

// Like the other readers of a single event, this does not test for a complete recording; i must be
// below eventCount().
QXXmlEvent::Kind QXXmlRecording::eventKind(std::size_t i) const { return m->store[i].kind(); }

QXName QXXmlRecording::eventNamespace(std::size_t i) const { return m->store.names(m->store[i]).namespaceURI; }

QXName QXXmlRecording::eventLocalName(std::size_t i) const { return m->store.names(m->store[i]).localName; }

bool QXXmlRecording::findAttribute(std::size_t i, const QXName& namespaceURI, const QXName& localName,
                                   icu::UnicodeString& value) const {
    const detail::XmlEventStore::Event& e = m->store[i];
    // The range from first to first + count is read as attributes, which only a start element has.
    if (e.kind() != QXXmlEvent::StartElement) return false;
    for (uint32_t k = e.first; k < e.first + e.count; ++k) {
        const detail::XmlEventStore::Names& n = m->store.attributeNames(k);
        if (n.localName == localName && n.namespaceURI == namespaceURI) {
            // Written only on a match, so the caller's value stays as it was when the attribute is
            // missing.
            m->store.attributeValue(k, value);
            return true;
        }
    }
    return false;
}

icu::UnicodeString QXXmlRecording::eventText(std::size_t i) const {
    const detail::XmlEventStore::Event& e = m->store[i];
    // Start and end elements have no text of their own, so the store is not asked for it.
    if (e.kind() == QXXmlEvent::StartElement || e.kind() == QXXmlEvent::EndElement) return {};
    return m->store.text(e);
}

void QXXmlRecording::parse(std::istream& in) {
    if (!in) throw QXXmlException(QX_XML_UNREADABLE, "XML error: the input stream cannot be read");
    detail::XmlEventSource source(in);
    // Filled completely before the shared data is touched, so input refused halfway leaves the
    // earlier recording in place.
    detail::XmlEventStore events;
    XmlEvent e;
    while (source.next(e))
        if (!events.add(e)) throw QXXmlException(QX_XML_TOO_LARGE, "XML error: the document is too large");
    // The source refuses what a load refuses, deep nesting among it.
    const std::lock_guard<std::mutex> lock(m->expanding);
    m->expanded.clear();
    m->expandedMade = false;
    m->store = std::move(events);
    // The source's events carry no such setting, so a value left by an earlier recording must not
    // be written with this document.
    m->standalone.remove();
    m->tooDeep = false;
    m->complete = true;
}

void QXXmlRecording::load(QXDocument& document, QXNode* parent) const {
    checkLoadable(*m);
    // Built before anything is removed, so an exception while building leaves the document's old
    // content in place.
    std::vector<QXPtr<QXNode>> nodes = detail::buildXmlTree(document, m->store);
    QXNode* target = parent ? parent : &document;
    // Without a parent the recording replaces the whole document; with one, its nodes are added
    // after the existing children.
    if (!parent) document.removeAllChildren();
    for (auto& n : nodes) target->appendChild(n);
}

bool QXXmlRecording::write(std::ostream& out) const {
    // Reports an incomplete recording by false where load throws. Depth is not tested, since text
    // can be written at any nesting.
    if (!m->complete) return false;
    detail::QXXmlWriter w;
    if (!w.setOutput(out, u"UTF-8") || !w.startDocument(u"UTF-8", m->standalone)) return false;
    XmlEvent e;
    for (std::size_t i = 0; i < m->store.size(); ++i) {
        m->store.expand(i, e);
        bool ok = true;
        switch (e.kind) {
        case XmlEvent::StartElement:
            // Declarations come before the element, because the writer, like the recorder, takes
            // them for the next start tag. With them in place it can use the recorded prefixes.
            for (const auto& d : e.declarations) ok = ok && w.declarePrefix(d.prefix.toString(), d.uri);
            ok = ok && w.startElement(e.namespaceURI.toString(), e.localName.toString(), e.prefix.toString());
            // The attributes follow at once, while the start tag is still open. After the first
            // failure ok keeps the remaining calls from being made.
            for (const QXXmlEventAttribute& a : e.attributes)
                ok = ok && (a.namespaceURI.isEmpty()
                                ? w.attribute({}, a.localName.toString(), a.value, {})
                                : w.attribute(a.namespaceURI.toString(), a.localName.toString(), a.value,
                                              a.prefix.toString()));
            break;
        case XmlEvent::EndElement: ok = w.endElement(); break;
        case XmlEvent::Text: ok = w.characters(e.text); break;
        case XmlEvent::Comment: ok = w.comment(e.text); break;
        case XmlEvent::ProcessingInstruction: ok = w.processingInstruction(e.localName.toString(), e.text); break;
        }
        // Stops at the first refusal, when part of the text may already have gone to out.
        if (!ok) return false;
    }
    return w.endDocument();
}

uint64_t QXXmlRecording::textSize() const {
    std::ostringstream out;
    // The size is found by writing the whole text to memory, so a call costs as much as a write.
    // It counts UTF-8 bytes, and 0 means that writing failed.
    return write(out) ? static_cast<uint64_t>(out.tellp()) : 0;
}

} // namespace QXCommonNS
