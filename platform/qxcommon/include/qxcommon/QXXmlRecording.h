// An XML document kept as the calls that wrote it instead of as text. A recorder (a serializer)
// fills it; a document loads it with the nodes that writing the text and parsing it back would
// give, without making or parsing the text. For a writer and a reader in one process.
#pragma once

#include "qxcommon_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <istream>
#include <ostream>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXXmlEvent.h"
#include "qxcommon/QXXmlSerializer.h"

namespace QXCommonNS {

class QXDocument;
class QXNode;

namespace detail {
struct XmlRecordingData;
}

class QXCOMMON_EXPORT QXXmlRecording {
public:
    QXXmlRecording();
    ~QXXmlRecording();
    QXXmlRecording(const QXXmlRecording&) = delete;
    QXXmlRecording& operator=(const QXXmlRecording&) = delete;

    // A serializer recording into this object. It checks and refuses what the text writer
    // refuses (setOutput is refused: it has its own output); what it recorded replaces the
    // content of this object only when its endDocument succeeds.
    QXPtr<QXXmlSerializer> createRecorder();

    // Whether a recorder completed a document here.
    bool isComplete() const;

    // As QXDocument::load of the document's text: without a parent the document's children are
    // replaced, with one (a node of the document) the nodes are appended to it. Throws
    // QXXmlException where parsing the text would (nothing complete recorded, nesting deeper
    // than QXDocument::MAX_DEPTH), leaving the tree as it was.
    void load(QXDocument& document, QXNode* parent = nullptr) const;

    // Replaces the content with the events parsing the text gives, the nodes QXDocument::load
    // of the stream would make. Throws QXXmlException where that load would, leaving the
    // content as it was.
    void parse(std::istream& in);

    // The recorded events in document order as structs, copied out of the compact record on
    // the first call (and kept): for tests and tools. Throws QXXmlException where load would.
    const std::vector<QXXmlEvent>& events() const;

    // The same events read in place, for readers that need no tree and no copy. eventCount
    // throws QXXmlException where load would; the others take an index below it.
    std::size_t eventCount() const;
    QXXmlEvent::Kind eventKind(std::size_t i) const;
    QXName eventNamespace(std::size_t i) const;
    QXName eventLocalName(std::size_t i) const;
    // The value of an element start's attribute, as a read-only view of the recording's text
    // (valid while the recording lives and is not replaced); false when it has none.
    bool findAttribute(std::size_t i, const QXName& namespaceURI, const QXName& localName,
                       icu::UnicodeString& value) const;
    // The text of a text, comment or processing-instruction event, a view as above.
    icu::UnicodeString eventText(std::size_t i) const;

    // The document as UTF-8 text that parses into the same nodes (with an XML declaration and
    // without the white space outside the root element). False when the stream failed or
    // nothing complete was recorded.
    bool write(std::ostream& out) const;
    // The length in bytes of that text.
    uint64_t textSize() const;

private:
    std::shared_ptr<detail::XmlRecordingData> m;
};

} // namespace QXCommonNS
