// Pull parser: next() moves from event to event until END_DOCUMENT. Input is read in chunks,
// so large files are never held whole. What QXDocument refuses (DTD entities, external
// resources, deep nesting, too many attributes) is refused here too; next() throws
// QXXmlException for refused or malformed input and answers END_DOCUMENT after that.
#pragma once

#include "qxcommon_export.h"

#include <istream>

#include <unicode/unistr.h>

#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"

namespace QXCommonNS {

class QXUri;

class QXCOMMON_EXPORT QXXmlParser : public QXRCObject {
    QX_DECLARE_TYPE(QXXmlParser, QXRCObject, 0x4E0D3A22)
public:
    enum Event : int {
        START_DOCUMENT = 0,
        END_DOCUMENT = 1,
        START_TAG = 2,
        END_TAG = 3,
        TEXT = 4, // consecutive text and CDATA sections as one event; comments are passed over
    };

    // The stream stays the caller's; false for null.
    virtual bool setInput(std::istream* in) = 0;
    // Opens the file; false when it cannot be opened, and next() then ends at once.
    virtual bool setInput(const QXUri& uri) = 0;

    virtual int next() = 0;
    virtual int getEventType() const = 0;
    // Elements open around the current event; a start tag counts itself.
    virtual int getDepth() const = 0;
    virtual int getLineNumber() const = 0;

    // At START_TAG and END_TAG: the element's local name, namespace and prefix.
    virtual QXName getName() const = 0;
    virtual QXName getNamespace() const = 0;
    virtual QXName getPrefix() const = 0;
    // At TEXT: the text.
    virtual icu::UnicodeString getText() const = 0;

    // At START_TAG: the attributes (namespace declarations not included), in document order.
    virtual int getAttributeCount() const = 0;
    virtual QXName getAttributeName(int index) const = 0;
    virtual QXName getAttributeNamespace(int index) const = 0;
    virtual icu::UnicodeString getAttributeValueAt(int index) const = 0;
    // The value by namespace and local name; empty when absent. An empty namespace finds
    // attributes written without prefix.
    virtual icu::UnicodeString getAttributeValue(const QXName& namespaceURI, const QXName& localName) const = 0;
    icu::UnicodeString getAttributeValue(const icu::UnicodeString& localName) const {
        return getAttributeValue(QXName(), QXName(localName));
    }
    icu::UnicodeString getAttributeValue(const icu::UnicodeString& namespaceURI,
                                         const icu::UnicodeString& localName) const {
        return getAttributeValue(QXName(namespaceURI), QXName(localName));
    }
};

} // namespace QXCommonNS
