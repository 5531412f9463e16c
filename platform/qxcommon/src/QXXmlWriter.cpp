/*
 * Streams an XML document as UTF-8 through a memory buffer into a file or a caller's stream. The
 * calls run from setOutput through an optional startDocument and the content to endDocument, while
 * m_state moves from NoOutput through Prolog, Body and Epilog to Done. A start tag stays open
 * after startElement so that attributes and namespace declarations can join it; the next content
 * or end call closes it. The element stack and the namespace scope grow and shrink together. The
 * first failure is kept and makes later calls return false.
 */
#include "QXXmlWriter.h"

#include <unicode/uchar.h>

#include "qxcommon/QXAttr.h"
#include "qxcommon/QXCharacterData.h"
#include "qxcommon/QXDocument.h"
#include "qxcommon/QXElement.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXXmlNames.h"

namespace QXCommonNS::detail {

namespace {

// Tested after a piece has been appended, so the buffer can exceed this by the length of that
// piece.
constexpr std::size_t kFlushSize = 64 * 1024;

// Takes a whole code point, with surrogates already replaced by the caller. The high bits go into
// the lead byte and six bits into each following byte: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the
// bytes C3 A9.
void appendUTF8(std::string& out, UChar32 c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// None is for places where XML does not expand references, such as comments and processing
// instructions; an escape there would be read back literally.
enum class Escape {
    Text,
    Attribute,
    None
};

// Characters XML cannot carry (controls, unpaired surrogates, U+FFFE/U+FFFF) become U+FFFD.
void appendEscaped(std::string& out, const icu::UnicodeString& s, Escape mode) {
    for (int32_t i = 0; i < s.length();) {
        UChar32 c = s.char32At(i);
        // Steps two units for a surrogate pair and one otherwise. It must come before c is
        // replaced, because U+FFFD would give a length of its own.
        i += U16_LENGTH(c);
        if (!isWritableXmlChar(c)) c = 0xFFFD;
        if (mode != Escape::None) {
            switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            // A parser turns a raw carriage return into a line feed, so it needs a reference to
            // survive. Each continue here moves the for loop to the next character and skips the
            // plain copy below.
            case '\r': out += "&#13;"; continue;
            default: break;
            }
        }
        if (mode == Escape::Attribute) {
            // Attribute-value normalisation would turn raw white space into blanks.
            switch (c) {
            case '"': out += "&quot;"; continue;
            case '\t': out += "&#9;"; continue;
            case '\n': out += "&#10;"; continue;
            default: break;
            }
        }
        appendUTF8(out, c);
    }
}

// An empty string passes, so characters accepts empty text outside the root.
bool isXmlWhiteSpace(const icu::UnicodeString& s) {
    for (int32_t i = 0; i < s.length(); ++i) {
        char16_t c = s.charAt(i);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// An empty name selects the default, UTF-8. Case is ignored, so "utf-8" passes too.
bool isUTF8Name(const icu::UnicodeString& encoding) {
    return encoding.isEmpty() || encoding.caseCompare(u"UTF-8", -1, U_FOLD_CASE_DEFAULT) == 0 ||
           encoding.caseCompare(u"UTF8", -1, U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace

QXXmlWriter::~QXXmlWriter() {
    if (m_file) m_file->discard(); // never completed by endDocument
}

// Keeps the message of the first failure and returns false, so callers can record and report an
// error in one statement. Nothing here resets m_failed, so the writer cannot be used again
// afterwards.
bool QXXmlWriter::fail(const std::string& message) {
    if (!m_failed) {
        m_failed = true;
        m_error = message;
    }
    if (m_file) m_file->discard();
    return false;
}

// Entry check for the calls that need an output. A call after endDocument is itself recorded as a
// failure, although the document was completed.
bool QXXmlWriter::ready() {
    if (m_failed) return false;
    if (m_state == State::NoOutput) return fail("no output was set");
    if (m_state == State::Done) return fail("the document was already ended");
    return true;
}

// Clears the buffer before testing the stream, so a failed write drops its bytes. Nothing retries
// them, since the failure is permanent.
bool QXXmlWriter::flush() {
    if (m_buf.empty()) return true;
    m_out->write(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
    m_buf.clear();
    if (!*m_out) return fail("writing the XML output failed");
    return true;
}

bool QXXmlWriter::setOutput(const icu::UnicodeString& path, const icu::UnicodeString& encoding,
                            const icu::UnicodeString& options) {
    if (m_failed) return false;
    if (m_state != State::NoOutput) return fail("the output was already set");
    if (!isUTF8Name(encoding)) return fail("only UTF-8 output is supported, not " + toUTF8(encoding));
    if (!options.isEmpty()) return fail("unknown serializer options: " + toUTF8(options));
    if (path.isEmpty()) return fail("no output file was named");
    m_file = std::make_unique<QXSafeOFStream>(std::filesystem::path(toUTF8(path)));
    if (!m_file->isOpen()) {
        std::string message = m_file->getErrorMessage();
        // The message is copied out before the stream object is destroyed, and with m_file empty
        // fail has nothing to discard.
        m_file.reset();
        return fail(message);
    }
    m_out = m_file.get();
    m_state = State::Prolog;
    return true;
}

// Keeps the address of the stream without owning it, so the stream must outlive its use here. With
// no m_file, a failure cannot take back what was already flushed.
bool QXXmlWriter::setOutput(std::ostream& out, const icu::UnicodeString& encoding) {
    if (m_failed) return false;
    if (m_state != State::NoOutput) return fail("the output was already set");
    if (!isUTF8Name(encoding)) return fail("only UTF-8 output is supported, not " + toUTF8(encoding));
    m_out = &out;
    m_state = State::Prolog;
    return true;
}

// The declaration is optional, but if wanted it must precede everything else: a comment or even
// white space sets m_anythingWritten and rules it out.
bool QXXmlWriter::startDocument(const icu::UnicodeString& encoding, const icu::UnicodeString& standalone) {
    if (!ready()) return false;
    if (m_state != State::Prolog || m_anythingWritten) return fail("the document start must come first");
    if (!isUTF8Name(encoding)) return fail("only UTF-8 output is supported, not " + toUTF8(encoding));
    if (!standalone.isEmpty() && standalone != u"yes" && standalone != u"no")
        return fail("standalone must be yes or no");
    m_buf += "<?xml version=\"1.0\" encoding=\"UTF-8\"";
    if (!standalone.isEmpty()) m_buf += " standalone=\"" + toUTF8(standalone) + "\"";
    m_buf += "?>";
    m_anythingWritten = true;
    return true;
}

// An empty string from refusal means that the binding is acceptable; otherwise the string becomes
// the error message.
bool QXXmlWriter::checkBinding(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
    const std::string why = XmlNamespaceScope::refusal(prefix, uri);
    return why.empty() || fail(why);
}

// Records a binding for the open element and appends its declaration to m_buf, for example prefix
// p and urn:a as xmlns:p="urn:a". An empty prefix stands for the default namespace. startElement
// points m_buf at a side buffer while calling this; attribute lets it write straight into the open
// tag.
bool QXXmlWriter::bind(const icu::UnicodeString& prefix, const icu::UnicodeString& uri) {
    if (!checkBinding(prefix, uri)) return false;
    if (prefix == u"xml") return true; // always bound, never declared
    switch (m_scope.declare(m_stack.empty() ? 0 : m_stack.back().bindingsBegin, prefix, uri)) {
    case XmlNamespaceScope::Declared::AlreadyBound: return true;
    case XmlNamespaceScope::Declared::Conflict: return fail("the prefix " + toUTF8(prefix) + " is bound twice on one element");
    case XmlNamespaceScope::Declared::Added: break;
    }
    m_buf += prefix.isEmpty() ? " xmlns=\"" : " xmlns:" + toUTF8(prefix) + "=\"";
    appendEscaped(m_buf, uri, Escape::Attribute);
    m_buf += '"';
    return true;
}

// Queues the binding until the next startElement collects it with takeNext. Checking here reports
// a refused binding at the call that caused it.
bool QXXmlWriter::declarePrefix(const icu::UnicodeString& prefix, const icu::UnicodeString& namespaceURI) {
    if (!ready()) return false;
    if (!checkBinding(prefix, namespaceURI)) return false;
    m_scope.declareNext(prefix, namespaceURI);
    return true;
}

bool QXXmlWriter::closeStartTag() {
    if (!m_startTagOpen) return true;
    // Prefixes written as part of a raw name are checked at this late point because their
    // declaration may arrive as a later attribute of the same tag.
    for (const auto& p : m_rawPrefixes) {
        const icu::UnicodeString* uri = m_scope.boundNamespace(p);
        if (!uri || uri->isEmpty()) return fail("the prefix " + toUTF8(p) + " is not declared");
    }
    m_rawPrefixes.clear();
    // Duplicate detection covers one tag, so the list must be empty before the next one opens.
    m_attributeNames.clear();
    m_buf += '>';
    m_startTagOpen = false;
    return true;
}

// With no indent unit even the line break is left out, which keeps the output on one line.
void QXXmlWriter::writeIndent(std::size_t depth) {
    if (m_indent.isEmpty()) return;
    m_buf += '\n';
    std::string unit = toUTF8(m_indent);
    for (std::size_t i = 0; i < depth; ++i) m_buf += unit;
}

// Opens an element but leaves its tag without the closing bracket. The name and prefix are checked
// before the parent's tag is closed or the stack changes.
bool QXXmlWriter::startElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                               const icu::UnicodeString& prefix) {
    if (!ready()) return false;
    if (m_state == State::Epilog) return fail("a document has only one root element");
    // Without a namespace the local name may carry its own prefix, as in "p:a"; with one, it must
    // be free of colons.
    bool raw = namespaceURI.isEmpty();
    if (raw ? !QXXmlNames::isQName(localName) : !QXXmlNames::isNCName(localName))
        return fail("invalid element name " + toUTF8(localName));
    if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return fail("invalid namespace prefix " + toUTF8(prefix));
    if (!closeStartTag()) return false;

    if (!m_stack.empty()) {
        m_stack.back().hasElementChildren = true;
        // Once the parent has text, added line breaks would change its content, so indentation
        // stops. The stack does not yet hold the new element, so its size is the child's depth: 1
        // for a child of the root.
        if (!m_stack.back().hasText) writeIndent(m_stack.size());
    }
    Element element;
    element.namespaceURI = namespaceURI;
    element.localName = localName;
    // Taken before this element adds any binding, so that endElement can drop exactly those added
    // from here on. The push must also precede the bind calls below, which read this value from
    // the top of the stack.
    element.bindingsBegin = m_scope.size();
    m_stack.push_back(element);
    m_startTagOpen = true;
    m_state = State::Body;
    m_rootWritten = true;
    m_anythingWritten = true;

    // The tag name is decided before anything is written, so bindings go to a side buffer.
    std::string tail;
    // The earlier output waits in tail while m_buf collects declarations. If a bind fails, that
    // output is lost with tail, which does not matter because the writer has then failed for good.
    std::swap(tail, m_buf);
    for (const auto& [declared, uri] : m_scope.takeNext())
        if (!bind(declared, uri)) return false;

    icu::UnicodeString qname;
    if (raw) {
        qname = localName;
        int32_t colon = localName.indexOf(u':');
        if (colon >= 0) {
            // The prefix is noted here and must be bound by the time closeStartTag runs.
            m_rawPrefixes.push_back(icu::UnicodeString(localName, 0, colon));
        } else if (const icu::UnicodeString* def = m_scope.boundNamespace(u""); def && !def->isEmpty()) {
            if (!bind(u"", u"")) return false; // leave the inherited default namespace
        }
    } else if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
        qname = u"xml:" + localName;
    } else {
        icu::UnicodeString chosen;
        // An existing binding is reused where the scope finds one. Otherwise the requested prefix
        // is declared, and an empty one makes this the default namespace. With urn:a unbound,
        // local name b and prefix p, the tag becomes <p:b xmlns:p="urn:a".
        if (!m_scope.findPrefix(namespaceURI, true, prefix, chosen)) {
            chosen = prefix;
            if (!bind(chosen, namespaceURI)) return false;
        }
        qname = chosen;
        if (!qname.isEmpty()) qname += u':';
        qname += localName;
    }
    // The written name is kept because the end tag must repeat it exactly, whichever prefix was
    // chosen.
    m_stack.back().qname = toUTF8(qname);
    std::string declarations;
    // Reassembles the output in order: earlier content, the tag name, then the declarations
    // gathered for it.
    std::swap(declarations, m_buf);
    m_buf = std::move(tail);
    m_buf += '<';
    m_buf += m_stack.back().qname;
    m_buf += declarations;
    return m_buf.size() < kFlushSize || flush();
}

// Compares namespace and name rather than prefix, so one attribute written under two prefixes of
// the same namespace is still caught.
bool QXXmlWriter::noteAttribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& name) {
    for (const auto& n : m_attributeNames)
        if (n.first == namespaceURI && n.second == name) return fail("attribute " + toUTF8(name) + " written twice");
    m_attributeNames.emplace_back(namespaceURI, name);
    return true;
}

// Adds one attribute to the open start tag. Namespace declarations passed as attributes go to bind
// instead, which keeps the scope in step with the output.
bool QXXmlWriter::attribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                            const icu::UnicodeString& value, const icu::UnicodeString& prefix) {
    if (!ready()) return false;
    if (!m_startTagOpen) return fail("attribute " + toUTF8(localName) + " comes after the element's content");

    // Namespace declarations written as attributes.
    icu::UnicodeString declared;
    bool isDeclaration = false;
    if (namespaceURI.isEmpty() && (localName == u"xmlns" || localName.startsWith(u"xmlns:"))) {
        isDeclaration = true;
        // "xmlns" has five characters and leaves declared empty, meaning the default namespace;
        // "xmlns:p" yields "p" from index 6.
        if (localName.length() > 5) declared = icu::UnicodeString(localName, 6);
    } else if (namespaceURI == QXXmlNames::XMLNS_NAMESPACE) {
        isDeclaration = true;
        if (localName != u"xmlns") declared = localName;
    }
    if (isDeclaration) return bind(declared, value);

    icu::UnicodeString qname;
    if (namespaceURI.isEmpty()) {
        if (!QXXmlNames::isQName(localName)) return fail("invalid attribute name " + toUTF8(localName));
        int32_t colon = localName.indexOf(u':');
        if (colon >= 0) m_rawPrefixes.push_back(icu::UnicodeString(localName, 0, colon));
        qname = localName;
    } else if (namespaceURI == QXXmlNames::XML_NAMESPACE) {
        if (!QXXmlNames::isNCName(localName)) return fail("invalid attribute name " + toUTF8(localName));
        qname = u"xml:" + localName;
    } else {
        if (!QXXmlNames::isNCName(localName)) return fail("invalid attribute name " + toUTF8(localName));
        if (!prefix.isEmpty() && !QXXmlNames::isNCName(prefix)) return fail("invalid namespace prefix " + toUTF8(prefix));
        bool mustBind = false;
        // An unprefixed attribute is in no namespace, whatever the default namespace is, so a
        // prefix is needed here. If it must be bound, the declaration is written before the
        // attribute itself.
        const icu::UnicodeString chosen = m_scope.attributePrefix(namespaceURI, prefix, mustBind);
        if (mustBind && !bind(chosen, namespaceURI)) return false;
        qname = chosen + u":" + localName;
    }
    // A raw name is noted with its prefix, because its namespace is not resolved here.
    if (!noteAttribute(namespaceURI, namespaceURI.isEmpty() ? qname : localName)) return false;
    m_buf += ' ';
    m_buf += toUTF8(qname);
    m_buf += "=\"";
    appendEscaped(m_buf, value, Escape::Attribute);
    m_buf += '"';
    return m_buf.size() < kFlushSize || flush();
}

// Even empty text inside an element closes the start tag, so <a></a> is written instead of <a/>.
bool QXXmlWriter::characters(const icu::UnicodeString& text) {
    if (!ready()) return false;
    if (m_stack.empty()) {
        // Outside the root element only white space keeps the document well-formed.
        if (!isXmlWhiteSpace(text)) return fail("text outside the root element");
        appendEscaped(m_buf, text, Escape::None);
        m_anythingWritten = m_anythingWritten || !text.isEmpty();
        return true;
    }
    if (!closeStartTag()) return false;
    // Set for white space as well, which turns off indentation for the rest of this element.
    if (!text.isEmpty()) m_stack.back().hasText = true;
    appendEscaped(m_buf, text, Escape::Text);
    return m_buf.size() < kFlushSize || flush();
}

// Alters text that XML forbids instead of refusing it. The replacement repeats because one pass
// can leave a new pair: "---" becomes "- --" and then "- - -".
bool QXXmlWriter::comment(const icu::UnicodeString& text) {
    if (!ready()) return false;
    if (!closeStartTag()) return false;
    // "--" may not appear inside a comment, nor '-' at its end.
    icu::UnicodeString safe(text);
    while (safe.indexOf(u"--") >= 0) safe.findAndReplace(u"--", u"- -");
    if (safe.endsWith(u"-")) safe += u' ';
    m_buf += "<!--";
    appendEscaped(m_buf, safe, Escape::None);
    m_buf += "-->";
    m_anythingWritten = true;
    return m_buf.size() < kFlushSize || flush();
}

// Data containing ?> is refused because it would end the instruction early and has no escaped
// form. The target "xml" is reserved in any case.
bool QXXmlWriter::processingInstruction(const icu::UnicodeString& target, const icu::UnicodeString& data) {
    if (!ready()) return false;
    if (!QXXmlNames::isNCName(target) || target.caseCompare(u"xml", -1, U_FOLD_CASE_DEFAULT) == 0)
        return fail("invalid processing-instruction target " + toUTF8(target));
    if (data.indexOf(u"?>") >= 0) return fail("processing-instruction data may not contain ?>");
    if (!closeStartTag()) return false;
    m_buf += "<?";
    m_buf += toUTF8(target);
    if (!data.isEmpty()) {
        m_buf += ' ';
        appendEscaped(m_buf, data, Escape::None);
    }
    m_buf += "?>";
    m_anythingWritten = true;
    return m_buf.size() < kFlushSize || flush();
}

// Checks that the caller is ending the element it believes is open. The comparison uses the names
// given to startElement, so a raw "p:a" must be ended as "p:a".
bool QXXmlWriter::endElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) {
    if (!ready()) return false;
    if (m_stack.empty()) return fail("end of element " + toUTF8(localName) + " without a start");
    const Element& open = m_stack.back();
    if (open.namespaceURI != namespaceURI || open.localName != localName)
        return fail("end of element " + toUTF8(localName) + " does not match the open element " +
                    toUTF8(open.localName));
    return endElement();
}

bool QXXmlWriter::endElement() {
    if (!ready()) return false;
    if (m_stack.empty()) return fail("no element is open");
    if (m_startTagOpen) {
        if (!closeStartTag()) return false;
        // closeStartTag has just appended '>' without flushing, so that bracket is certain to be
        // the last byte in the buffer.
        m_buf.back() = '/'; // "<a ...>" becomes "<a .../>"
        m_buf += '>';
    } else {
        const Element& open = m_stack.back();
        // The element is still on the stack, so one less than its size lines the end tag up with
        // its start tag.
        if (open.hasElementChildren && !open.hasText) writeIndent(m_stack.size() - 1);
        m_buf += "</";
        m_buf += open.qname;
        m_buf += '>';
    }
    // Bindings declared on this element go out of scope with it; this must happen before the pop,
    // which discards bindingsBegin.
    m_scope.leave(m_stack.back().bindingsBegin);
    m_stack.pop_back();
    // The root has closed, so startElement will refuse another element while comments and white
    // space remain possible.
    if (m_stack.empty()) m_state = State::Epilog;
    return m_buf.size() < kFlushSize || flush();
}

bool QXXmlWriter::writeNode(const QXNode& node) {
    if (!ready()) return false;
    return writeNodeTo(*this, node);
}

// Writes a node and its subtree through the public serializer calls, so it works with any
// implementation. The start node's siblings are not written.
bool writeNodeTo(QXXmlSerializer& out, const QXNode& node) {
    auto enter = [&out](const QXNode& n) -> bool {
        switch (n.getNodeType()) {
        case QXNode::ELEMENT_NODE: {
            const auto& e = static_cast<const QXElement&>(n);
            // Declarations are queued before startElement so that they can influence the choice of
            // tag name. An attribute xmlns:p has a prefix and gives its local name p; a plain
            // xmlns has none and gives the empty prefix.
            for (const auto& a : e.getAttributes()) {
                if (!a->isNamespaceDeclaration()) continue;
                icu::UnicodeString prefix = a->getPrefix().isEmpty() ? icu::UnicodeString() : a->getLocalName().toString();
                if (!out.declarePrefix(prefix, a->getValue())) return false;
            }
            icu::UnicodeString ns = e.getNamespaceURI().toString(), prefix = e.getPrefix().toString();
            icu::UnicodeString local = e.getLocalName().toString();
            // A prefix without a namespace is passed on as a raw name, since the serializer would
            // otherwise ignore the prefix. Attributes below are treated alike.
            bool ok = ns.isEmpty() && !prefix.isEmpty() ? out.startElement(ns, prefix + u":" + local, {})
                                                        : out.startElement(ns, local, prefix);
            if (!ok) return false;
            for (const auto& a : e.getAttributes()) {
                if (a->isNamespaceDeclaration()) continue;
                icu::UnicodeString ans = a->getNamespaceURI().toString(), ap = a->getPrefix().toString();
                icu::UnicodeString al = a->getLocalName().toString();
                ok = ans.isEmpty() && !ap.isEmpty() ? out.attribute(ans, ap + u":" + al, a->getValue(), {})
                                                    : out.attribute(ans, al, a->getValue(), ap);
                if (!ok) return false;
            }
            return true;
        }
        case QXNode::TEXT_NODE:
            return out.characters(static_cast<const QXText&>(n).getData());
        case QXNode::COMMENT_NODE:
            return out.comment(static_cast<const QXComment&>(n).getData());
        case QXNode::PROCESSING_INSTRUCTION_NODE:
            return out.processingInstruction(n.getNodeName().toString(), n.getNodeValue());
        // Other node types are also passed over and count as success.
        default:
            return true; // attributes are written with their element
        }
    };

    if (node.getNodeType() == QXNode::DOCUMENT_NODE) {
        // A document has no tags of its own, so its children are written one after another, each
        // by its own walk.
        for (const QXNode* child = node.firstChildPtr(); child; child = child->nextSiblingPtr())
            if (!writeNodeTo(out, *child)) return false;
        return true;
    }
    // Walked without recursion, so depth is no concern.
    const QXNode* n = &node;
    while (true) {
        if (!enter(*n)) return false;
        bool isElement = n->getNodeType() == QXNode::ELEMENT_NODE;
        // An element with children stays open until the walk climbs back to it; one without is
        // ended at once.
        if (isElement && n->firstChildPtr()) {
            n = n->firstChildPtr();
            continue;
        }
        if (isElement && !out.endElement()) return false;
        // Climbs from a last child, ending each parent on the way. For a holding b and c, where c
        // holds d: after d the loop ends c, then a, and stops at the start node. Parents reached
        // here are elements, because the walk descends into nothing else.
        while (n != &node && !n->nextSiblingPtr()) {
            n = n->parentPtr();
            if (!out.endElement()) return false;
        }
        if (n == &node) return true;
        n = n->nextSiblingPtr();
    }
}

// Closes elements that are still open, then finishes the output. A prolog alone is not enough; a
// root must have been written.
bool QXXmlWriter::endDocument() {
    if (!ready()) return false;
    while (!m_stack.empty())
        if (!endElement()) return false;
    if (!m_rootWritten) return fail("the document has no root element");
    // The buffered remainder must reach the stream before commit or the final check below.
    if (!flush()) return false;
    if (m_file) {
        bool committed = m_file->commit();
        std::string message = m_file->getErrorMessage();
        // Releasing the file before a possible fail keeps it from being discarded after commit.
        // m_out then points at a destroyed stream, but both outcomes stop further writes: the
        // failure flag or the Done state.
        m_file.reset();
        if (!committed) return fail(message);
    } else {
        m_out->flush();
        if (!*m_out) return fail("writing the XML output failed");
    }
    m_state = State::Done;
    return true;
}

} // namespace QXCommonNS::detail
