/*
 * Creates the nodes of an XML document, loads parsed XML into the tree and writes the tree out.
 * The load overloads narrow down to one that reads a stream: a path becomes a URI, and a URI is
 * opened as a stream. Memory input takes its own route to the same tree builder. Loading replaces
 * the document's content unless a parent node is given, in which case the new nodes are added
 * under it. Unreadable input is reported by exception, while the create methods return null and
 * save returns false.
 */
#include "qxcommon/QXDocument.h"

#include <memory>

#include "XmlEventSource.h"
#include "XmlTreeBuilder.h"
#include "qxcommon/QXUri.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"
#include "qxcommon/QXXmlUtil.h"

namespace QXCommonNS {

QXName QXDocument::getNodeName() const {
    static const QXName name(u"#document");
    return name;
}

// Text and other node types not listed are refused directly under the document; they belong inside
// the root element.
bool QXDocument::acceptsChild(const QXNode& child) const {
    switch (child.getNodeType()) {
    case ELEMENT_NODE:
        // One root element; moving the root within the document is fine.
        for (const QXNode* n = firstChildPtr(); n; n = n->nextSiblingPtr())
            if (n->getNodeType() == ELEMENT_NODE && n != &child) return false;
        return true;
    case COMMENT_NODE:
    case PROCESSING_INSTRUCTION_NODE:
        return true;
    default:
        return false;
    }
}

QXPtr<QXElement> QXDocument::createElementNS(const QXName& namespaceURI, const QXName& prefix,
                                             const QXName& localName) {
    return makeQX<QXElement>(namespaceURI, prefix, localName);
}

// Returns null for a malformed name, and for a prefix without a namespace: "a:b" with an empty URI
// is refused, while "b" is accepted.
QXPtr<QXElement> QXDocument::createElementNS(const icu::UnicodeString& namespaceURI,
                                             const icu::UnicodeString& qualifiedName) {
    if (!QXXmlNames::isQName(qualifiedName)) return nullptr;
    icu::UnicodeString prefix, local;
    QXXmlNames::splitQName(qualifiedName, prefix, local);
    if (namespaceURI.isEmpty() && !prefix.isEmpty()) return nullptr;
    return createElementNS(QXName(namespaceURI), QXName(prefix), QXName(local));
}

// The name must be an NCName, so one with a colon is refused; a prefixed element has to come from
// createElementNS, which can give it a namespace.
QXPtr<QXElement> QXDocument::createElement(const icu::UnicodeString& qualifiedName) {
    if (!QXXmlNames::isNCName(qualifiedName)) return nullptr;
    return createElementNS(QXName(), QXName(), QXName(qualifiedName));
}

QXPtr<QXText> QXDocument::createTextNode(const icu::UnicodeString& text) { return makeQX<QXText>(text); }

QXPtr<QXComment> QXDocument::createComment(const icu::UnicodeString& text) { return makeQX<QXComment>(text); }

// Returns null when the target is not an NCName; the data is passed on unchecked.
QXPtr<QXProcessingInstruction> QXDocument::createProcessingInstruction(const icu::UnicodeString& target,
                                                                       const icu::UnicodeString& data) {
    if (!QXXmlNames::isNCName(target)) return nullptr;
    return makeQX<QXProcessingInstruction>(QXName(target), data);
}

QXPtr<QXElement> QXDocument::getDocumentElement() const { return getFirstChildElement(); }

// Without a parent the old children go first, since acceptsChild refuses a second root element.
// With a parent its existing children stay and the new nodes follow them.
void QXDocument::attachLoaded(std::vector<QXPtr<QXNode>>& nodes, QXNode* parent) {
    QXNode* target = parent ? parent : this;
    if (!parent) removeAllChildren();
    for (auto& n : nodes) target->appendChild(n);
}

void QXDocument::load(std::istream* in, QXNode* parent, const icu::UnicodeString& baseURI) {
    if (!in) throw QXXmlException(QX_XML_UNREADABLE, "XML error: no input stream");
    load(*in, parent, baseURI);
}

void QXDocument::load(std::istream& in, QXNode* parent, const icu::UnicodeString& baseURI) {
    if (!in) throw QXXmlException(QX_XML_UNREADABLE, "XML error: the input stream cannot be read");
    detail::XmlEventSource source(in);
    // The whole input is built into a separate list before attachLoaded removes anything, so an
    // exception during parsing skips that removal.
    std::vector<QXPtr<QXNode>> nodes = detail::buildXmlTree(*this, source);
    attachLoaded(nodes, parent);
    // Set last, and just for a full load: a fragment added under a parent does not change where
    // the document itself came from.
    if (!parent) m_baseURI = baseURI;
}

void QXDocument::load(const QXUri& uri, QXNode* parent) {
    // The stream is owned here and closed on return or exception; the load below finishes reading
    // before that.
    std::unique_ptr<std::istream> in(uri.getIStream());
    if (!in) throw QXXmlException(QX_XML_UNREADABLE, "XML error: cannot open \"" + toUTF8(uri.toString()) + "\"");
    load(*in, parent, uri.toString());
}

void QXDocument::load(const icu::UnicodeString& path, QXNode* parent) { load(QXUri(path), parent); }

void QXDocument::loadFromMemory(const char* data, std::size_t size, QXNode* parent,
                                const icu::UnicodeString& baseURI) {
    // A null pointer with size 0 passes this check and goes to the parser as empty input.
    if (!data && size) throw QXXmlException(QX_XML_UNREADABLE, "XML error: no input buffer");
    detail::XmlEventSource source(data, size);
    std::vector<QXPtr<QXNode>> nodes = detail::buildXmlTree(*this, source);
    attachLoaded(nodes, parent);
    if (!parent) m_baseURI = baseURI;
}

namespace {

// The chain stops at the first step that fails, so nothing more is written after an error. The
// line breaks separate the declaration from the content and end the output.
bool writeDocument(const QXDocument& document, QXXmlSerializer& out) {
    return out.startDocument() && out.characters(u"\n") && out.writeNode(document) && out.characters(u"\n") &&
           out.endDocument();
}

} // namespace

// Indentation is set before the output is chosen and before anything is written. If the path
// cannot be set as output, the result is false and no writing is attempted.
bool QXDocument::save(const icu::UnicodeString& path, const icu::UnicodeString& indent) const {
    QXPtr<QXXmlSerializer> out = QXXmlUtil::createXmlSerializer();
    out->setIndentation(indent);
    return out->setOutput(path) && writeDocument(*this, *out);
}

bool QXDocument::save(std::ostream& stream, const icu::UnicodeString& indent) const {
    QXPtr<QXXmlSerializer> out = QXXmlUtil::createXmlSerializer();
    out->setIndentation(indent);
    return out->setOutput(stream) && writeDocument(*this, *out);
}

} // namespace QXCommonNS
