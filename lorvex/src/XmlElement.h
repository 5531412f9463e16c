// The reader's elements, read straight from a document's events (recorded by the analyser or
// parsed from a file's text) without building a tree of nodes: each element knows the NameId
// of its names, its attributes, its element children and its text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include <qxcommon/QXXmlRecording.h>

#include "ReaderNameTable.h"

namespace QXPDFXMLReaderNS {

// The events of one document with, for each element start, the ids of its names and where it
// ends. Keeps the recording alive and reads its events in place.
class ElementTree {
public:
    // Throws QXXmlException where loading the recording into a document would.
    explicit ElementTree(std::shared_ptr<const QXCommonNS::QXXmlRecording> recording);

    std::size_t size() const { return elements.size(); }
    bool isStart(std::size_t i) const { return recording->eventKind(i) == QXCommonNS::QXXmlEvent::StartElement; }
    const QXCommonNS::QXXmlRecording& events() const { return *recording; }
    // The start event of the root element; size() when there is none.
    std::size_t root() const { return rootStart; }
    // The end event of the element that starts at start.
    std::size_t end(std::size_t start) const { return elements[start].end; }
    NameId namespaceId(std::size_t start) const { return elements[start].namespaceId; }
    NameId localNameId(std::size_t start) const { return elements[start].localNameId; }

private:
    struct Element {
        uint32_t end = 0;
        NameId namespaceId = N_NONE;
        NameId localNameId = N_NONE;
    };
    std::shared_ptr<const QXCommonNS::QXXmlRecording> recording;
    std::vector<Element> elements; // by event index; only element starts are filled in
    std::size_t rootStart;
};

// One element of a tree: a view that is valid while the tree lives.
class XmlElement {
public:
    XmlElement(const ElementTree& tree, std::size_t start) : tree(&tree), start(start) {}

    NameId getNamespaceId() const { return tree->namespaceId(start); }
    // 0 for a name outside the vocabulary.
    NameId getLocalNameId() const { return tree->localNameId(start); }
    // The value of the attribute of that namespace and name, as a view valid while the tree
    // lives; false when the element has none.
    bool getAttribute(NameId namespaceId, NameId localName, icu::UnicodeString& value) const;
    // The text of all the element's descendants, in document order.
    icu::UnicodeString getInnerText() const;

    // Calls visit(child) for each element child in document order.
    template <class Visit>
    void forEachChild(Visit&& visit) const {
        const std::size_t stop = tree->end(start);
        for (std::size_t i = start + 1; i < stop; ++i) {
            if (!tree->isStart(i))
                continue;
            XmlElement child(*tree, i);
            visit(child);
            i = tree->end(i);
        }
    }

    const ElementTree& getTree() const { return *tree; }
    std::size_t getStart() const { return start; }

private:
    const ElementTree* tree;
    std::size_t start;
};

} // namespace QXPDFXMLReaderNS
