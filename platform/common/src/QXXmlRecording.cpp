/*
 * Turns serializer calls into a list of XML events and replays that list into a document tree or
 * as text. The recorder handed out shares the recording's data but gathers events in its own
 * vectors; ending the document moves them over, so loading and writing refuse until then. A start
 * tag stays open after its element begins: attributes and declarations are added to its event
 * until the next content or end call closes it and resolves the prefixes of raw names. The first
 * failure is kept, and the recorder refuses further recording calls after it.
 */
#include "qxcommon/QXXmlRecording.h"

#include <sstream>
#include <vector>

#include <unicode/uchar.h>
#include <vector>

#include "QXXmlWriter.h"
#include "XmlEventSource.h"
#include "XmlTreeBuilder.h"
#include "qxcommon/QXDocument.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS {

// Owned jointly by the recording and its recorders. endDocument() fills it in one go, so a
// recording that failed midway leaves it as it was.
struct detail::XmlRecordingData {
    std::vector<detail::XmlEvent> events;
    icu::UnicodeString standalone;
    // Until this is set, load() throws, write() returns false and textSize() gives 0.
    bool complete = false;
    // Parsing the text would refuse it.
    bool tooDeep = false;
};

namespace {

using detail::XmlAttribute;
using detail::XmlEvent;

// The text as the written and parsed document carries it.
icu::UnicodeString carried(const icu::UnicodeString& s) {
    // Looks first for a character that needs replacing, so that text without one is returned
    // unchanged and not rebuilt.
    const int32_t n = s.length();
    int32_t i = 0;
    while (i < n) {
        const UChar32 c = s.char32At(i);
        if (!detail::isWritableXmlChar(c)) break;
        i += U16_LENGTH(c);
    }
    if (i == n) return s;
    // Keeps the part already checked and goes on from there. Of three characters with the middle
    // one refused, the first is copied here, then U+FFFD and the third are appended. Steps go by
    // code point, so a refused surrogate pair gives one U+FFFD, not two.
    icu::UnicodeString out(s, 0, i);
    while (i < n) {
        UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        out.append(detail::isWritableXmlChar(c) ? c : UChar32(0xFFFD));
    }
    return out;
}

// XML counts just these four as white space; a no-break space, for example, is text.
bool isXmlWhiteSpace(UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True for an empty string too, so empty text is accepted outside the root element.
bool isXmlWhiteSpace(const icu::UnicodeString& s) {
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
    // Calling either overload is an error that stays: the recorder takes no more calls afterwards.
    bool setOutput(const icu::UnicodeString&, const icu::UnicodeString&, const icu::UnicodeString&) override {
        return fail("a recorder has no other output");
    }
    bool setOutput(std::ostream&, const icu::UnicodeString&) override { return fail("a recorder has no other output"); }

    bool startDocument(const icu::UnicodeString& encoding, const icu::UnicodeString& standalone) override {
        if (!ready()) return false;
        // The state is still Prolog after this call, so m_anythingWritten is what refuses a second
        // document start, or one that follows a comment or white space.
        if (m_state != State::Prolog || m_anythingWritten) return fail("the document start must come first");
        if (!encoding.isEmpty() && encoding.caseCompare(u"UTF-8", -1, U_FOLD_CASE_DEFAULT) != 0 &&
            encoding.caseCompare(u"UTF8", -1, U_FOLD_CASE_DEFAULT) != 0)
            return fail("only UTF-8 output is supported, not " + toUTF8(encoding));
        if (!standalone.isEmpty() && standalone != u"yes" && standalone != u"no")
            return fail("standalone must be yes or no");
        // Empty means not given. It reaches the recording in endDocument() and the writer's
        // document start in write().
        m_standalone = standalone;
        m_anythingWritten = true;
        return true;
    }

    // Holds the binding for the next element started, even while a start tag is open, because a
    // binding needs an element to belong to. Declaring a prefix again before that element replaces
    // its namespace: "a" to u1 and then to u2 leaves only u2.
    bool declarePrefix(const icu::UnicodeString& prefix, const icu::UnicodeString& namespaceURI) override {
        if (!ready() || !checkBinding(prefix, namespaceURI)) return false;
        for (auto& p : m_pending) {
            if (p.prefix == prefix) {
                p.uri = namespaceURI;
                return true;
            }
        }
        m_pending.push_back({prefix, namespaceURI});
        return true;
    }

    bool startElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                      const icu::UnicodeString& prefix) override {
        if (!ready()) return false;
        if (m_state == State::Epilog) return fail("a document has only one root element");
        // An empty namespace marks a raw name, which may carry its own prefix, as in "a:b". With a
        // namespace given, the local name may not contain a colon.
        const bool raw = namespaceURI.isEmpty();
        if (raw ? !QXXmlNames::isQName(localName) : !QXXmlNames::isNCName(localName))
            return fail("invalid element name " + toUTF8(localName));
        if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return fail("invalid namespace prefix " + toUTF8(prefix));
        // Finishes the parent first: its start tag is resolved while it is still on top of the
        // stack, and its text so far becomes an event ahead of this child.
        if (!closeStartTag()) return false;
        flushText();

        // Both sizes are taken before anything is added, so they are the index of this element's
        // first binding and of its start event. An index stays valid when m_events grows, which a
        // pointer would not.
        m_stack.push_back({namespaceURI, localName, m_bindings.size(), m_events.size()});
        // Recording goes on past the limit and write() still works; load() is what refuses the
        // result.
        if (m_stack.size() > std::size_t(QXDocument::MAX_DEPTH)) m_tooDeep = true;
        m_events.emplace_back();
        m_events.back().kind = XmlEvent::StartElement;
        m_startTagOpen = true;
        m_state = State::Body;
        m_rootWritten = true;
        m_anythingWritten = true;

        // The declarations are bound before the element's prefix is chosen, so that findPrefix()
        // can pick one of them. The swap leaves m_pending empty for the next element.
        std::vector<Binding> pending;
        std::swap(pending, m_pending);
        for (const auto& p : pending)
            if (!bind(p.prefix, p.uri)) return false;

        XmlEvent& e = m_events.back();
        if (raw) {
            const int32_t colon = localName.indexOf(u':');
            if (colon >= 0) {
                // Resolved once the start tag is complete: its own attributes may declare it.
                m_rawElementPrefix = icu::UnicodeString(localName, 0, colon);
                e.prefix = QXName(m_rawElementPrefix);
                e.localName = QXName(icu::UnicodeString(localName, colon + 1));
                return true;
            }
            // An unprefixed raw name is in no namespace. Under a parent whose default namespace is
            // u, the element "b" therefore gets an empty default declaration. If this same element
            // has already declared a default namespace, bind() refuses the second binding.
            if (const icu::UnicodeString* def = boundNamespace(u""); def && !def->isEmpty())
                if (!bind(u"", u"")) return false; // leave the inherited default namespace
            m_events[m_stack.back().event].localName = QXName(localName);
            return true;
        }
        icu::UnicodeString chosen;
        if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
            chosen = u"xml";
        } else if (!findPrefix(namespaceURI, true, prefix, chosen)) {
            // No binding in scope serves, so the asked prefix is declared here, or the default
            // namespace when it is empty. A prefix inherited from an outer element may be
            // redeclared; one that this element binds to another namespace makes bind() fail.
            chosen = prefix;
            if (!bind(chosen, namespaceURI)) return false;
        }
        XmlEvent& start = m_events[m_stack.back().event];
        start.namespaceURI = QXName(namespaceURI);
        start.prefix = QXName(chosen);
        start.localName = QXName(localName);
        return true;
    }

    bool attribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                   const icu::UnicodeString& value, const icu::UnicodeString& prefix) override {
        if (!ready()) return false;
        // Any content closes the start tag, even a characters() call with empty text.
        if (!m_startTagOpen) return fail("attribute " + toUTF8(localName) + " comes after the element's content");

        icu::UnicodeString declared;
        bool isDeclaration = false;
        if (namespaceURI.isEmpty() && (localName == u"xmlns" || localName.startsWith(u"xmlns:"))) {
            isDeclaration = true;
            // Skips the six characters of "xmlns:", so "xmlns:a" declares "a". Plain "xmlns" has
            // length 5 and leaves the prefix empty, which stands for the default namespace.
            if (localName.length() > 5) declared = icu::UnicodeString(localName, 6);
        } else if (namespaceURI == QXXmlNames::XMLNS_NAMESPACE) {
            isDeclaration = true;
            if (localName != u"xmlns") declared = localName;
        }
        // A declaration goes to the start event's declarations, not to its attributes, and is not
        // entered in m_attributeNames.
        if (isDeclaration) return bind(declared, value);

        XmlAttribute a;
        icu::UnicodeString noted = localName;
        if (namespaceURI.isEmpty()) {
            if (!QXXmlNames::isQName(localName)) return fail("invalid attribute name " + toUTF8(localName));
            const int32_t colon = localName.indexOf(u':');
            if (colon >= 0) {
                // The namespace is resolved when the start tag is complete.
                a.prefix = QXName(icu::UnicodeString(localName, 0, colon));
                a.localName = QXName(icu::UnicodeString(localName, colon + 1));
            } else {
                a.localName = QXName(localName);
            }
        } else if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
            if (!QXXmlNames::isNCName(localName)) return fail("invalid attribute name " + toUTF8(localName));
            a.namespaceURI = QXName(namespaceURI);
            a.prefix = QXName(u"xml");
            a.localName = QXName(localName);
        } else {
            if (!QXXmlNames::isNCName(localName)) return fail("invalid attribute name " + toUTF8(localName));
            if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix))
                return fail("invalid namespace prefix " + toUTF8(prefix));
            icu::UnicodeString chosen;
            // The default namespace is ruled out here because an attribute without a prefix is in
            // no namespace, whatever the default is.
            if (!findPrefix(namespaceURI, false, prefix, chosen)) {
                chosen = prefix;
                const icu::UnicodeString* taken = chosen.isEmpty() ? nullptr : boundNamespace(chosen);
                // An attribute in a namespace needs a prefix, and it must not take over one in use
                // for another namespace, since the element's own name may rely on it. If "a" is
                // bound to u1 and an attribute in u2 asks for "a", it gets a generated prefix such
                // as "ns1".
                if (chosen.isEmpty() || (taken && *taken != namespaceURI)) chosen = newPrefix();
                if (!bind(chosen, namespaceURI)) return false;
            }
            a.namespaceURI = QXName(namespaceURI);
            a.prefix = QXName(chosen);
            a.localName = QXName(localName);
        }
        // Two attributes of one element may share a local name when their namespaces differ.
        for (const auto& n : m_attributeNames)
            if (n.first == namespaceURI && n.second == noted)
                return fail("attribute " + toUTF8(localName) + " written twice");
        m_attributeNames.emplace_back(namespaceURI, noted);
        a.value = carried(value);
        m_events[m_stack.back().event].attributes.push_back(std::move(a));
        return true;
    }

    bool characters(const icu::UnicodeString& text) override {
        if (!ready()) return false;
        if (m_stack.empty()) {
            // Outside the root element only white space, which a parsed document drops.
            if (!isXmlWhiteSpace(text)) return fail("text outside the root element");
            // The white space is not recorded, but it counts as written, so startDocument() is
            // refused after it.
            m_anythingWritten = m_anythingWritten || !text.isEmpty();
            return true;
        }
        if (!closeStartTag()) return false;
        // Only gathers the text. Successive calls run together into one Text event, which
        // flushText() adds when a child, comment, processing instruction or end tag follows.
        if (!text.isEmpty()) m_text += carried(text);
        return true;
    }

    bool comment(const icu::UnicodeString& text) override {
        if (!ready() || !closeStartTag()) return false;
        flushText();
        // XML forbids "--" inside a comment. One pass is not enough: "---" becomes "- --", which
        // still holds a pair, and the second pass gives "- - -".
        icu::UnicodeString safe(text);
        while (safe.indexOf(u"--") >= 0) safe.findAndReplace(u"--", u"- -");
        // A final hyphen would join the closing "-->" into "--->", which is not allowed; "- - -"
        // therefore ends as "- - - ".
        if (safe.endsWith(u"-")) safe += u' ';
        XmlEvent& e = m_events.emplace_back();
        e.kind = XmlEvent::Comment;
        e.text = carried(safe);
        m_anythingWritten = true;
        return true;
    }

    bool processingInstruction(const icu::UnicodeString& target, const icu::UnicodeString& data) override {
        if (!ready()) return false;
        // XML reserves the target "xml" in any mix of cases.
        if (!QXXmlNames::isNCName(target) || target.caseCompare(u"xml", -1, U_FOLD_CASE_DEFAULT) == 0)
            return fail("invalid processing-instruction target " + toUTF8(target));
        // The sequence "?>" would end the instruction early, and XML has no way to escape it.
        if (data.indexOf(u"?>") >= 0) return fail("processing-instruction data may not contain ?>");
        if (!closeStartTag()) return false;
        flushText();
        XmlEvent& e = m_events.emplace_back();
        e.kind = XmlEvent::ProcessingInstruction;
        e.localName = QXName(target);
        // A parser reads the blanks after the target as the separator.
        icu::UnicodeString text = carried(data);
        int32_t blanks = 0;
        while (blanks < text.length() && isXmlWhiteSpace(text.charAt(blanks))) ++blanks;
        e.text = icu::UnicodeString(text, blanks);
        m_anythingWritten = true;
        return true;
    }

    bool endElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) override {
        if (!ready()) return false;
        if (m_stack.empty()) return fail("end of element " + toUTF8(localName) + " without a start");
        const Open& open = m_stack.back();
        // Compares with the names as startElement() was given them, so an element started with the
        // raw name "a:b" must be ended with "a:b" and an empty namespace.
        if (open.namespaceURI != namespaceURI || open.localName != localName)
            return fail("end of element " + toUTF8(localName) + " does not match the open element " +
                        toUTF8(open.localName));
        return endElement();
    }

    bool endElement() override {
        if (!ready()) return false;
        if (m_stack.empty()) return fail("no element is open");
        // An element without content still has its start tag open here, and its raw prefixes must
        // be resolved before its bindings are dropped below.
        if (!closeStartTag()) return false;
        flushText();
        m_events.emplace_back().kind = XmlEvent::EndElement;
        // Takes the element's own bindings out of scope, which uncovers any outer binding of the
        // same prefix.
        m_bindings.resize(m_stack.back().bindingsBegin);
        m_stack.pop_back();
        if (m_stack.empty()) m_state = State::Epilog;
        return true;
    }

    bool writeNode(const QXNode& node) override { return ready() && detail::writeNodeTo(*this, node); }

    bool endDocument() override {
        if (!ready()) return false;
        // Elements still open are ended for the caller, innermost first.
        while (!m_stack.empty())
            if (!endElement()) return false;
        if (!m_rootWritten) return fail("the document has no root element");
        // Reached only when every check has passed, so the shared data never receives part of a
        // document.
        m_target->events = std::move(m_events);
        m_target->standalone = m_standalone;
        m_target->tooDeep = m_tooDeep;
        m_target->complete = true;
        m_state = State::Done;
        return true;
    }

    bool hasError() const override { return m_failed; }
    std::string getErrorMessage() const override { return m_error; }

private:
    // Prolog lasts until the first element starts, Body until the root element ends, Epilog until
    // endDocument(), and Done refuses further recording.
    enum class State { Prolog, Body, Epilog, Done };
    struct Binding {
        icu::UnicodeString prefix;
        icu::UnicodeString uri;
    };
    struct Open {
        icu::UnicodeString namespaceURI;
        icu::UnicodeString localName;
        // The size of m_bindings when the element started: entries from this index up belong to it
        // or to elements inside it.
        std::size_t bindingsBegin = 0;
        std::size_t event = 0; // its start event
    };

    // Keeps the first message, since later refusals only follow from it. Returns false so that
    // callers can return its result directly.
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

    void flushText() {
        if (m_text.isEmpty()) return;
        XmlEvent& e = m_events.emplace_back();
        e.kind = XmlEvent::Text;
        e.text = std::move(m_text);
        // A string that was moved from has no content to rely on; this makes it empty again for
        // the next text.
        m_text.remove();
    }

    // Searches from the innermost binding outwards. Null means the prefix is unbound, while an
    // empty string means the default namespace was switched off. The pointer leads into
    // m_bindings, so it must not be used after a binding is added or dropped.
    const icu::UnicodeString* boundNamespace(const icu::UnicodeString& prefix) const {
        if (prefix == u"xml") return &QXXmlNames::XML_NAMESPACE;
        for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
            if (it->prefix == prefix) return &it->uri;
        return nullptr;
    }

    // Tries the preferred prefix first, then the other bindings, innermost first. An empty
    // preferred prefix means the default namespace and is tried only if allowDefault is set.
    bool findPrefix(const icu::UnicodeString& namespaceURI, bool allowDefault, const icu::UnicodeString& preferred,
                    icu::UnicodeString& prefix) const {
        if (allowDefault || !preferred.isEmpty()) {
            const icu::UnicodeString* uri = boundNamespace(preferred);
            if (uri && *uri == namespaceURI) {
                prefix = preferred;
                return true;
            }
        }
        for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
            if (it->uri != namespaceURI || (!allowDefault && it->prefix.isEmpty())) continue;
            // Compares addresses, not text: the entry is usable only if looking up its prefix
            // leads back to this same entry. With "a" bound to u1 outside and to u2 inside, a
            // search for u1 finds the outer entry but must pass over it, as "a" now means u2.
            if (boundNamespace(it->prefix) != &it->uri) continue; // shadowed by an inner binding
            prefix = it->prefix;
            return true;
        }
        return false;
    }

    // Gives the first of ns1, ns2 and so on that is unbound here: with ns1 in scope the result is
    // ns2. The loop ends because the bindings are finite in number.
    icu::UnicodeString newPrefix() const {
        for (int i = 1;; ++i) {
            icu::UnicodeString candidate(u"ns");
            candidate += icu::UnicodeString::fromUTF8(std::to_string(i));
            if (!boundNamespace(candidate)) return candidate;
        }
    }

    bool checkBinding(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
        if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return fail("invalid namespace prefix " + toUTF8(prefix));
        if (prefix == u"xmlns") return fail("the prefix xmlns cannot be declared");
        // Refuses both mistakes at once: "xml" with another namespace, and the XML namespace with
        // another prefix.
        if ((prefix == u"xml") != (uri == QXXmlNames::XML_NAMESPACE))
            return fail("the prefix xml belongs to its own namespace only");
        if (uri == QXXmlNames::XMLNS_NAMESPACE) return fail("the xmlns namespace cannot be bound");
        // Only the default namespace can be switched off with an empty value.
        if (!prefix.isEmpty() && uri.isEmpty()) return fail("the prefix " + toUTF8(prefix) + " needs a namespace");
        return true;
    }

    // Binds prefix on the element being started, as a declaration of its start event.
    bool bind(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
        if (!checkBinding(prefix, uri)) return false;
        if (prefix == u"xml") return true; // always bound, never declared
        // Looks only at this element's own bindings, because redeclaring an outer prefix is
        // allowed. Repeating the same pair adds no second declaration. An element must be open,
        // which holds for the calls in startElement() and attribute().
        for (std::size_t i = m_stack.back().bindingsBegin; i < m_bindings.size(); ++i) {
            if (m_bindings[i].prefix != prefix) continue;
            if (m_bindings[i].uri == uri) return true;
            return fail("the prefix " + toUTF8(prefix) + " is bound twice on one element");
        }
        m_bindings.push_back({prefix, uri});
        m_events[m_stack.back().event].declarations.push_back({QXName(prefix), carried(uri)});
        return true;
    }

    // Ends the open start tag: prefixes written in raw names must be bound by now.
    bool closeStartTag() {
        if (!m_startTagOpen) return true;
        m_startTagOpen = false;
        XmlEvent& e = m_events[m_stack.back().event];
        auto resolve = [this](const QXName& prefix, QXName& namespaceURI) {
            const icu::UnicodeString text = prefix.toString();
            const icu::UnicodeString* uri = boundNamespace(text);
            if (!uri || uri->isEmpty()) return fail("the prefix " + toUTF8(text) + " is not declared");
            namespaceURI = QXName(*uri);
            return true;
        };
        if (!m_rawElementPrefix.isEmpty() && !resolve(e.prefix, e.namespaceURI)) return false;
        m_rawElementPrefix.remove();
        // Attributes without a prefix are passed over, so they stay in no namespace even where a
        // default one is bound.
        for (XmlAttribute& a : e.attributes)
            if (a.namespaceURI.isEmpty() && !a.prefix.isEmpty() && !resolve(a.prefix, a.namespaceURI)) return false;
        m_attributeNames.clear();
        return true;
    }

    std::shared_ptr<detail::XmlRecordingData> m_target;
    std::vector<XmlEvent> m_events;
    std::vector<Open> m_stack;
    // Works as a stack: the bindings of all open elements, outermost first, cut back in
    // endElement().
    std::vector<Binding> m_bindings;
    std::vector<Binding> m_pending;
    std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> m_attributeNames;
    // Set only while a start tag with a prefixed raw name is open; closeStartTag() uses it to
    // decide whether the element needs resolving.
    icu::UnicodeString m_rawElementPrefix;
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

// The data is shared with each recorder, so a recorder can still finish after this object is gone.
QXXmlRecording::QXXmlRecording() : m(std::make_shared<detail::XmlRecordingData>()) {}

QXXmlRecording::~QXXmlRecording() = default;

QXPtr<QXXmlSerializer> QXXmlRecording::createRecorder() { return QXPtr<QXXmlSerializer>(new XmlRecorder(m)); }

bool QXXmlRecording::isComplete() const { return m->complete; }

void QXXmlRecording::load(QXDocument& document, QXNode* parent) const {
    if (!m->complete) throw QXXmlException("XML error: no complete document was recorded");
    if (m->tooDeep)
        throw QXXmlException("XML error: elements are nested deeper than " + std::to_string(QXDocument::MAX_DEPTH) +
                             " levels");
    // The nodes are built before the document is emptied, so an exception from the building leaves
    // its old children in place.
    std::vector<QXPtr<QXNode>> nodes = detail::buildXmlTree(document, m->events);
    QXNode* target = parent ? parent : &document;
    // Only a whole document is replaced. A given parent keeps its children, and the recorded nodes
    // follow them.
    if (!parent) document.removeAllChildren();
    for (auto& n : nodes) target->appendChild(n);
}

bool QXXmlRecording::write(std::ostream& out) const {
    if (!m->complete) return false;
    detail::QXXmlWriter w;
    if (!w.setOutput(out, u"UTF-8") || !w.startDocument(u"UTF-8", m->standalone)) return false;
    for (const XmlEvent& e : m->events) {
        bool ok = true;
        switch (e.kind) {
        case XmlEvent::StartElement:
            // Declarations come before their element because declarePrefix() applies to the next
            // one started. The writer then finds the recorded prefixes bound.
            for (const auto& d : e.declarations) ok = ok && w.declarePrefix(d.prefix.toString(), d.uri);
            ok = ok && w.startElement(e.namespaceURI.toString(), e.localName.toString(), e.prefix.toString());
            for (const XmlAttribute& a : e.attributes)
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
        if (!ok) return false;
    }
    return w.endDocument();
}

// Writes the whole text into memory to count its bytes, so each call costs as much as a full
// write. Gives 0 when write() fails.
uint64_t QXXmlRecording::textSize() const {
    std::ostringstream out;
    return write(out) ? static_cast<uint64_t>(out.tellp()) : 0;
}

} // namespace QXCommonNS
