// The XML serializer behind QXXmlUtil::createXmlSerializer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <unicode/utf16.h>

#include "XmlNamespaceScope.h"
#include "qxcommon/QXSafeOFStream.h"
#include "qxcommon/QXXmlNames.h"
#include "qxcommon/QXXmlSerializer.h"

namespace QXCommonNS::detail {

// Whether XML text can carry the character (controls, unpaired surrogates, U+FFFE/U+FFFF
// cannot); the others are written as U+FFFD.
inline bool isWritableXmlChar(UChar32 c) { return !U_IS_SURROGATE(c) && QXXmlNames::isXmlChar(c); }

// Writes a DOM node with its subtree through out's element, attribute and text calls (see
// QXXmlSerializer::writeNode).
bool writeNodeTo(QXXmlSerializer& out, const QXNode& node);

class QXXmlWriter final : public QXXmlSerializer {
public:
    QXXmlWriter() = default;
    ~QXXmlWriter() override;

    void setIndentation(const icu::UnicodeString& indent) override { m_indent = indent; }
    bool setOutput(const icu::UnicodeString& path, const icu::UnicodeString& encoding,
                   const icu::UnicodeString& options) override;
    bool setOutput(std::ostream& out, const icu::UnicodeString& encoding) override;
    bool startDocument(const icu::UnicodeString& encoding, const icu::UnicodeString& standalone) override;
    bool declarePrefix(const icu::UnicodeString& prefix, const icu::UnicodeString& namespaceURI) override;
    bool startElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                      const icu::UnicodeString& prefix) override;
    bool attribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName,
                   const icu::UnicodeString& value, const icu::UnicodeString& prefix) override;
    bool characters(const icu::UnicodeString& text) override;
    bool comment(const icu::UnicodeString& text) override;
    bool processingInstruction(const icu::UnicodeString& target, const icu::UnicodeString& data) override;
    bool endElement(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& localName) override;
    bool endElement() override;
    bool writeNode(const QXNode& node) override;
    bool endDocument() override;
    bool hasError() const override { return m_failed; }
    std::string getErrorMessage() const override { return m_error; }

private:
    enum class State {
        NoOutput,
        Prolog,
        Body,
        Epilog,
        Done
    };
    struct Element {
        icu::UnicodeString namespaceURI;
        icu::UnicodeString localName;
        std::string qname;
        std::size_t bindingsBegin = 0;
        bool hasElementChildren = false;
        bool hasText = false;
    };

    bool fail(const std::string& message);
    bool ready();
    bool closeStartTag();
    void writeIndent(std::size_t depth);
    bool flush();

    // Binds prefix on the element being started and writes its declaration.
    bool bind(const icu::UnicodeString& prefix, const icu::UnicodeString& uri);
    bool checkBinding(const icu::UnicodeString& prefix, const icu::UnicodeString& uri);
    bool noteAttribute(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& name);

    std::ostream* m_out = nullptr;
    std::unique_ptr<QXSafeOFStream> m_file;
    std::string m_buf;
    State m_state = State::NoOutput;
    bool m_startTagOpen = false;
    bool m_rootWritten = false;
    bool m_anythingWritten = false;
    std::vector<Element> m_stack;
    XmlNamespaceScope m_scope;
    // Names written on the open start tag: (namespace, local name) or ("", raw qualified name).
    std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>> m_attributeNames;
    // Prefixes used by raw qualified names on the open start tag, checked when it closes.
    std::vector<icu::UnicodeString> m_rawPrefixes;
    icu::UnicodeString m_indent;
    bool m_failed = false;
    std::string m_error;
};

} // namespace QXCommonNS::detail
