/*
 * Turns an XML tree into comparable text by walking it depth first and appending lines for its
 * nodes. The walk gets its element, attribute and text lines from the same functions that an event
 * reader can call, so both sources yield the same format. Names, values and text pass through one
 * escaping step, which keeps line breaks in the data from splitting a line. Prefixes and namespace
 * declarations are left out, so documents that differ in those alone compare equal.
 */
#include "XmlTreeText.h"

#include <qxcommon/QXAttr.h>
#include <qxcommon/QXCharacterData.h>
#include <qxcommon/QXElement.h>
#include <qxcommon/QXString.h>

using namespace QXCommonNS;

namespace CorvaneFuzz {

namespace {

// Control characters and the separators below are written as \xNN so one node stays one line.
std::string escaped(const icu::UnicodeString& s) {
    std::string out;
    for (char c : toUTF8(s)) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters, all 0x80 or above, are not
        // taken for control characters and pass unchanged. A line feed becomes \x0a and a bar
        // \x7c; escaping the backslash itself keeps these sequences distinct from literal text.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '\\' || c == '|') {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string indent(int depth) { return std::string(static_cast<std::size_t>(depth) * 2, ' '); }

// Writes the children of node but not node itself. An element's lines stand at depth + 1 and its
// children are walked with that same number, so text directly inside a top-level element is
// written at depth 1, level with its start line. A caller that builds lines from events has to
// count the same way.
void walk(const QXNode& node, int depth, bool withMarkup, std::string& out) {
    for (const QXNode* n = node.firstChildPtr(); n; n = n->nextSiblingPtr()) {
        switch (n->getNodeType()) {
        case QXNode::ELEMENT_NODE: {
            const auto& e = static_cast<const QXElement&>(*n);
            out += XmlTreeText::startLine(depth + 1, e.getNamespaceURI(), e.getPrefix(), e.getLocalName());
            for (const auto& a : e.getAttributes()) {
                // Namespace declarations are bindings, which a writer may place differently.
                if (a->isNamespaceDeclaration()) continue;
                out += XmlTreeText::attributeLine(depth + 1, a->getNamespaceURI(), a->getLocalName(), a->getValue());
            }
            walk(*n, depth + 1, withMarkup, out);
            out += XmlTreeText::endLine(depth + 1);
            break;
        }
        case QXNode::TEXT_NODE:
            out += XmlTreeText::textLine(depth, static_cast<const QXText&>(*n).getData());
            break;
        case QXNode::COMMENT_NODE:
            if (withMarkup) out += indent(depth) + "#comment|" + escaped(static_cast<const QXComment&>(*n).getData()) + "\n";
            break;
        case QXNode::PROCESSING_INSTRUCTION_NODE:
            if (withMarkup) {
                const auto& pi = static_cast<const QXProcessingInstruction&>(*n);
                out += indent(depth) + "?" + escaped(pi.getTarget().toString()) + "|" + escaped(pi.getData()) + "\n";
            }
            break;
        default:
            // Other node kinds leave a placeholder, so their presence still shows in a comparison.
            out += indent(depth) + "#other\n";
            break;
        }
    }
}

} // namespace

std::string XmlTreeText::ofTree(const QXNode& top, bool withMarkup) {
    std::string out;
    walk(top, 0, withMarkup, out);
    return out;
}

std::string XmlTreeText::startLine(int depth, const QXName& ns, const QXName& prefix, const QXName& local) {
    (void)prefix; // a writer may choose another prefix for the same namespace
    return indent(depth) + "<{" + escaped(ns.toString()) + "}" + escaped(local.toString()) + "\n";
}

std::string XmlTreeText::attributeLine(int depth, const QXName& ns, const QXName& local, const icu::UnicodeString& value) {
    return indent(depth) + " @{" + escaped(ns.toString()) + "}" + escaped(local.toString()) + "=" + escaped(value) + "\n";
}

std::string XmlTreeText::textLine(int depth, const icu::UnicodeString& text) {
    // No closing quote is needed: line feeds in the text are escaped, so the newline marks its
    // end.
    return indent(depth) + "\"" + escaped(text) + "\n";
}

std::string XmlTreeText::endLine(int depth) { return indent(depth) + ">\n"; }

} // namespace CorvaneFuzz
