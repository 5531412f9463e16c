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
// ends. Keeps the recording alive.
class ElementTree {
public:
    // Throws QXXmlException where loading the recording into a document would.
    explicit ElementTree(std::shared_ptr<const QXCommonNS::QXXmlRecording> recording);

    const std::vector<QXCommonNS::QXXmlEvent>& events() const { return *list; }
    // The start event of the root element; events().size() when there is none.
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
    const std::vector<QXCommonNS::QXXmlEvent>* list;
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
    // The value of the attribute of that namespace and name; null when the element has none.
    const icu::UnicodeString* getAttribute(NameId namespaceId, NameId localName) const;
    // The text of all the element's descendants, in document order.
    icu::UnicodeString getInnerText() const;

    // Calls visit(child) for each element child in document order.
    template <class Visit>
    void forEachChild(Visit&& visit) const
    {
        const auto& events = tree->events();
        const std::size_t stop = tree->end(start);
        for (std::size_t i = start + 1; i < stop; ++i) {
            if (events[i].kind != QXCommonNS::QXXmlEvent::StartElement)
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
