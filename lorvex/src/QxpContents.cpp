/*
 * Loads a list of content entries from the children of one XML element and finds them again by
 * position, file type or id. parse adds to the list without clearing it, so a second parse extends
 * it. The searches run front to back and end in emptyContent, which a caller has to tell apart
 * from a real hit.
 */
#include "lorvex/QxpContents.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"

namespace QXPDFXMLReaderNS {

void QxpContent::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, href, A_href);
    readAttribute(element, fileType, A_file_type);
    readAttribute(element, id, A_id);
}

QxpContents::QxpContents(const QxpContents& other) : contents(deepCopy(other.contents)) {}

QxpContents& QxpContents::operator=(const QxpContents& other) {
    if (this != &other)
        contents = deepCopy(other.contents);
    return *this;
}

QxpContent& QxpContents::getContent(int index) {
    return childAt(contents, index);
}

const QxpContent& QxpContents::getContent(int index) const {
    return childAt(contents, index);
}

// The first entry of that type wins. On a miss the caller holds a writable reference to
// emptyContent, so a change made through it shows up in later misses.
QxpContent& QxpContents::getContent(const icu::UnicodeString& fileType) {
    for (const auto& content : contents)
        if (content->fileType == fileType)
            return *content;
    return emptyContent;
}

const QxpContent& QxpContents::getContentById(const icu::UnicodeString& fileId) const {
    for (const auto& content : contents)
        if (content->id == fileId)
            return *content;
    return emptyContent;
}

std::shared_ptr<QxpContent> QxpContents::create_content() {
    return std::make_shared<QxpContent>();
}

void QxpContents::parse(XmlElement* element, bool skip) {
    if (skip)
        return;
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_content)
            appendParsed(contents, &child);
    });
}

} // namespace QXPDFXMLReaderNS
