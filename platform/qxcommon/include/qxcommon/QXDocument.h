// An XML document: the top of a tree, the factory of its nodes, and its loading and saving.
// Loading refuses DTD entities, external resources, nesting deeper than
// QXDocument::MAX_DEPTH, a start tag of more than 1,000 attributes and a document whose
// attributes would cost far more than its size to read; any refused or malformed input throws QXXmlException and leaves the
// tree as it was.
#pragma once

#include "qxcommon_export.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <vector>

#include "qxcommon/QXCharacterData.h"
#include "qxcommon/QXElement.h"
#include "qxcommon/QXNode.h"

namespace QXCommonNS {

class QXUri;

class QXCOMMON_EXPORT QXDocument : public QXNode {
    QX_DECLARE_TYPE(QXDocument, QXNode, 0x4E0D3A17)
public:
    static constexpr int MAX_DEPTH = 256;

    QXDocument() = default;

    int getNodeType() const override { return DOCUMENT_NODE; }
    QXName getNodeName() const override;

    // Makes every element of the document, the loaded ones included. Subclasses return their
    // own element classes; a null result stops a load with an error.
    virtual QXPtr<QXElement> createElementNS(const QXName& namespaceURI, const QXName& prefix,
                                             const QXName& localName);
    // By qualified name; null when the name is not a valid XML name.
    QXPtr<QXElement> createElementNS(const icu::UnicodeString& namespaceURI,
                                     const icu::UnicodeString& qualifiedName);
    QXPtr<QXElement> createElement(const icu::UnicodeString& qualifiedName);
    QXPtr<QXText> createTextNode(const icu::UnicodeString& text);
    QXPtr<QXComment> createComment(const icu::UnicodeString& text);
    QXPtr<QXProcessingInstruction> createProcessingInstruction(const icu::UnicodeString& target,
                                                               const icu::UnicodeString& data);

    // The root element, null before anything is loaded.
    QXPtr<QXElement> getDocumentElement() const;
    const icu::UnicodeString& getBaseURI() const { return m_baseURI; }

    // Parses the stream. Without a parent the document's children are replaced by the parsed
    // ones; with a parent (a node of this document) they are appended to it. Throws
    // QXXmlException for a null or unreadable stream and for malformed or refused XML.
    void load(std::istream* in, QXNode* parent = nullptr, const icu::UnicodeString& baseURI = {});
    void load(std::istream& in, QXNode* parent = nullptr, const icu::UnicodeString& baseURI = {});
    void load(const QXUri& uri, QXNode* parent = nullptr);
    // A file path.
    void load(const icu::UnicodeString& path, QXNode* parent = nullptr);
    void loadFromMemory(const char* data, std::size_t size, QXNode* parent = nullptr,
                        const icu::UnicodeString& baseURI = {});

    // Writes the document as UTF-8 XML with a declaration. The file is replaced only when
    // everything was written. An empty indent adds no line breaks.
    bool save(const icu::UnicodeString& path, const icu::UnicodeString& indent = {}) const;
    bool save(std::ostream& out, const icu::UnicodeString& indent = {}) const;

protected:
    ~QXDocument() override = default;
    // Only comments, processing instructions and one element.
    bool acceptsChild(const QXNode& child) const override;

private:
    void attachLoaded(std::vector<QXPtr<QXNode>>& nodes, QXNode* parent);

    icu::UnicodeString m_baseURI;
};

} // namespace QXCommonNS
