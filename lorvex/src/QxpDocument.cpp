/*
 * Builds the page tree of a document from XML: a document holds pages, a page holds sections plus
 * one header and one footer band, and sections and bands hold frames. A parse reads the attributes
 * of its own element, then hands the children it knows to the next level, so one call on the
 * document fills the whole tree. Children of other names are passed over. The lists are not
 * cleared first, so a new load needs a new object.
 */
#include "lorvex/QxpDocument.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"
#include "PDFXMLReaderImpl.h"

namespace QXPDFXMLReaderNS {

// Assignment builds the whole copy before replacing anything, so a source that lies inside
// the target's own subtree stays valid while it is read.

QxpBand::QxpBand(const QxpBand& o) : frames(deepCopy(o.frames)), sid(o.sid), rect(o.rect) {}

// QxpBand(o) is a temporary, so the inner assignment must resolve to a move assignment. Were there
// none, it would pick this operator again and recurse without end. The classes below follow the
// same pattern and have the same need.
QxpBand& QxpBand::operator=(const QxpBand& o) {
    if (this != &o)
        *this = QxpBand(o);
    return *this;
}

QxpFrame& QxpBand::getFrame(int index) {
    return childAt(frames, index);
}

const QxpFrame& QxpBand::getFrame(int index) const {
    return childAt(frames, index);
}

std::shared_ptr<QxpFrame> QxpBand::create_frame() {
    return std::make_shared<QxpFrame>();
}

void QxpBand::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, sid, A_s_id);
    // The rectangle's values are attributes of this same element, not of a child, so the element
    // itself is passed on.
    rect.parse(element, false);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_frame)
            appendParsed(frames, &child);
    });
}

void QxpSectionColumn::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, start, A_start);
    readAttribute(element, end, A_end);
}

QxpSection::QxpSection(const QxpSection& o)
    : columns(deepCopy(o.columns)), frames(deepCopy(o.frames)), rect(o.rect), margin(o.margin), sid(o.sid),
      writingMode(o.writingMode), sectionColumnCount(o.sectionColumnCount) {
}

QxpSection& QxpSection::operator=(const QxpSection& o) {
    if (this != &o)
        *this = QxpSection(o);
    return *this;
}

QxpSectionColumn& QxpSection::getSectionColumn(int index) {
    return childAt(columns, index);
}

const QxpSectionColumn& QxpSection::getSectionColumn(int index) const {
    return childAt(columns, index);
}

QxpFrame& QxpSection::getFrame(int index) {
    return childAt(frames, index);
}

const QxpFrame& QxpSection::getFrame(int index) const {
    return childAt(frames, index);
}

std::shared_ptr<QxpSectionColumn> QxpSection::create_section_column() {
    return std::make_shared<QxpSectionColumn>();
}

std::shared_ptr<QxpFrame> QxpSection::create_frame() {
    return std::make_shared<QxpFrame>();
}

void QxpSection::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    rect.parse(element, false);
    margin.parse(element, false);
    readAttribute(element, sid, A_s_id);
    readAttribute(element, writingMode, A_writing_mode);
    readAttribute(element, sectionColumnCount, A_section_column_count);
    // Frames and columns land in two lists, so the order between a frame and a column is lost.
    // sectionColumnCount is not checked against the columns found: an attribute of 3 with two
    // column elements gives 3 and a list of two.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_frame)
            appendParsed(frames, &child);
        else if (child.getLocalNameId() == E_section_column)
            appendParsed(columns, &child);
    });
}

QxpPage::QxpPage(const QxpPage& o)
    : sections(deepCopy(o.sections)), width(o.width), height(o.height), sid(o.sid), margin(o.margin),
      header(o.header), footer(o.footer) {
}

QxpPage& QxpPage::operator=(const QxpPage& o) {
    if (this != &o)
        *this = QxpPage(o);
    return *this;
}

QxpSection& QxpPage::getSection(int index) {
    return childAt(sections, index);
}

const QxpSection& QxpPage::getSection(int index) const {
    return childAt(sections, index);
}

std::shared_ptr<QxpSection> QxpPage::create_section() {
    return std::make_shared<QxpSection>();
}

void QxpPage::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, width, A_width);
    readAttribute(element, height, A_height);
    readAttribute(element, sid, A_s_id);
    margin.parse(element, false);
    // header and footer are single objects, not lists. A second header element is read into the
    // same band and its frames join those already there: two frames, then one, give a header with
    // three.
    forEachChildElement(element, [&](XmlElement& child) {
        switch (child.getLocalNameId()) {
        case E_footer: footer.parse(&child, false); break;
        case E_header: header.parse(&child, false); break;
        case E_section: appendParsed(sections, &child); break;
        default: break;
        }
    });
}

// Pages are cloned together with everything below them; readerImpl is not among the members taken
// over.
QxpDocument::QxpDocument(const QxpDocument& o)
    : pages(deepCopy(o.pages)), title(o.title), author(o.author), subject(o.subject), keyword(o.keyword),
      creator(o.creator), producer(o.producer), createDate(o.createDate), modifyDate(o.modifyDate),
      pageCount(o.pageCount) {
}

QxpDocument& QxpDocument::operator=(const QxpDocument& o) {
    if (this != &o)
        *this = QxpDocument(o);
    return *this;
}

QxpPage& QxpDocument::getPage(int index) {
    return childAt(pages, index);
}

const QxpPage& QxpDocument::getPage(int index) const {
    return childAt(pages, index);
}

std::shared_ptr<QxpPage> QxpDocument::create_page() {
    return std::make_shared<QxpPage>();
}

void QxpDocument::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, title, A_title);
    readAttribute(element, author, A_author);
    readAttribute(element, subject, A_subject);
    readAttribute(element, keyword, A_keyword);
    readAttribute(element, creator, A_creator);
    readAttribute(element, producer, A_producer);
    readAttribute(element, createDate, A_create_date);
    readAttribute(element, modifyDate, A_modify_date);
    readAttribute(element, pageCount, A_page_count);

    // The cast is not checked at run time, so readerImpl has to be null or point to a
    // PDFXMLReaderImpl. With null the document loads the same way, just without progress messages.
    auto* reader = static_cast<PDFXMLReaderImpl*>(readerImpl);
    if (reader)
        reader->notify(ReaderListenerLevelInfo,
                       icu::UnicodeString(u"loading qxp:document - total page count = ") + icu::UnicodeString(std::to_string(pageCount).c_str()));
    // Counts page elements, not all children: page, other, page are announced as 1 and 2. It is
    // separate from pageCount, which comes from the attribute and may differ from the number of
    // pages loaded.
    int pageNo = 1;
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() != E_page)
            return;
        // A refused text ends the load before the page it announces is made.
        if (reader)
            reader->notify(ReaderListenerLevelInfo,
                           icu::UnicodeString(u"loading qxp:page - page no = ") + icu::UnicodeString(std::to_string(pageNo).c_str()));
        appendParsed(pages, &child);
        ++pageNo;
    });
}

} // namespace QXPDFXMLReaderNS
