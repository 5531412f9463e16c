// The upper levels of the page tree: the document with its information, pages with their
// header and footer bands, sections and section columns.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpFrame.h"
#include "lorvex/QxpGeometry.h"

namespace QXPDFXMLReaderNS {

// Models the page tree as nested containers: a document holds pages, a page holds a header band, a
// footer band and sections, and bands and sections hold the frames with the actual content.
// Parsing follows the same nesting, with a parse method on each level that takes an XML element.
// Child lists hold shared pointers, so the classes that own such lists declare their own copy
// operations to keep copies deep, while moves are defaulted and hand the pointers over. The
// document also carries an unowned pointer to the reader, which has to be set before a parse that
// should report progress.
class XmlElement;

// The frames recognised as a running header ("header") or footer ("footer") of a page.
class LORVEX_EXPORT QxpBand {
public:
    QxpBand() = default;
    // Declared by hand because a memberwise copy would duplicate only the shared pointers: a frame
    // edited through the copy would then change in the source too.
    QxpBand(const QxpBand& other);
    // Has to be spelled out, since the declared copy operations suppress the implicit moves;
    // without it a move would fall back to the deep copy.
    QxpBand(QxpBand&&) noexcept = default;
    QxpBand& operator=(const QxpBand& other);
    QxpBand& operator=(QxpBand&&) noexcept = default;
    virtual ~QxpBand() = default;

    int getNumberOfFrames() const { return static_cast<int>(frames.size()); }
    QxpFrame& getFrame(int index);
    const QxpFrame& getFrame(int index) const;
    icu::UnicodeString getSid() const { return sid; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpFrame> create_frame();

private:
    // Order matters to callers, because getFrame addresses a frame only by its position here.
    std::vector<std::shared_ptr<QxpFrame>> frames;
    icu::UnicodeString sid;
    QxpRect rect;
};

// Adds no state or behaviour; as separate types, header and footer cannot be passed for one
// another by mistake, yet code taking a QxpBand accepts both.
class LORVEX_EXPORT QxpHeader : public QxpBand {};
class LORVEX_EXPORT QxpFooter : public QxpBand {};

class LORVEX_EXPORT QxpSectionColumn {
public:
    QxpSectionColumn() = default;
    QxpSectionColumn(const QxpSectionColumn&) = default;
    QxpSectionColumn(QxpSectionColumn&&) noexcept = default;
    QxpSectionColumn& operator=(const QxpSectionColumn&) = default;
    QxpSectionColumn& operator=(QxpSectionColumn&&) noexcept = default;
    virtual ~QxpSectionColumn() = default;

    // Left and right x of the column (top and bottom y on a vertical page).
    float getStart() const { return start; }
    float getEnd() const { return end; }

    void parse(XmlElement* element, bool skip);

private:
    float start = 0;
    // Both edges are 0 until parsed. Width is not stored: a column from 72 to 297 is end - start =
    // 225 wide.
    float end = 0;
};

class LORVEX_EXPORT QxpSection {
public:
    QxpSection() = default;
    QxpSection(const QxpSection& other);
    QxpSection(QxpSection&&) noexcept = default;
    QxpSection& operator=(const QxpSection& other);
    QxpSection& operator=(QxpSection&&) noexcept = default;
    virtual ~QxpSection() = default;

    int getNumberOfSectionColumns() const { return static_cast<int>(columns.size()); }
    QxpSectionColumn& getSectionColumn(int index);
    const QxpSectionColumn& getSectionColumn(int index) const;
    int getNumberOfFrames() const { return static_cast<int>(frames.size()); }
    QxpFrame& getFrame(int index);
    const QxpFrame& getFrame(int index) const;
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    QxpMargin& getMargin() { return margin; }
    const QxpMargin& getMargin() const { return margin; }
    icu::UnicodeString getSid() const { return sid; }
    icu::UnicodeString getWritingMode() const { return writingMode; }
    // The "section-column-count" attribute as written.
    int getSectionColumnCount() const { return sectionColumnCount; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpSectionColumn> create_section_column();
    static std::shared_ptr<QxpFrame> create_frame();

private:
    std::vector<std::shared_ptr<QxpSectionColumn>> columns;
    // Frames in the page's header and footer bands are held there, in lists of their own, so a
    // walk over a page's frames has to visit both bands as well as its sections.
    std::vector<std::shared_ptr<QxpFrame>> frames;
    QxpRect rect;
    QxpMargin margin;
    icu::UnicodeString sid;
    // The value an unparsed section reports, so callers comparing modes do not meet an empty text
    // by default.
    icu::UnicodeString writingMode{u"horizontal"};
    // Kept apart from columns.size(): loops over the columns must be bounded by
    // getNumberOfSectionColumns, not by this stated number.
    int sectionColumnCount = 0;
};

class LORVEX_EXPORT QxpPage {
public:
    QxpPage() = default;
    QxpPage(const QxpPage& other);
    QxpPage(QxpPage&&) noexcept = default;
    // A field added to this class must be checked against the hand-written copy operations; the
    // defaulted moves pick it up by themselves.
    QxpPage& operator=(const QxpPage& other);
    QxpPage& operator=(QxpPage&&) noexcept = default;
    virtual ~QxpPage() = default;

    int getNumberOfSections() const { return static_cast<int>(sections.size()); }
    QxpSection& getSection(int index);
    const QxpSection& getSection(int index) const;
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    icu::UnicodeString getSid() const { return sid; }
    QxpMargin& getMargin() { return margin; }
    const QxpMargin& getMargin() const { return margin; }
    // Always present; without frames when the page has no such band.
    QxpHeader& getHeader() { return header; }
    const QxpHeader& getHeader() const { return header; }
    QxpFooter& getFooter() { return footer; }
    const QxpFooter& getFooter() const { return footer; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpSection> create_section();

private:
    std::vector<std::shared_ptr<QxpSection>> sections;
    float width = 0;
    float height = 0;
    icu::UnicodeString sid;
    QxpMargin margin;
    // Held by value, not by pointer, which is why getHeader and getFooter can return references
    // without a null case.
    QxpHeader header;
    QxpFooter footer;
};

class LORVEX_EXPORT QxpDocument {
public:
    QxpDocument() = default;
    // Copies carry no reader: a copy's parse sends no progress texts.
    QxpDocument(const QxpDocument& other);
    // Unlike a copy, a move takes the reader pointer along, and the source keeps its value too,
    // because moving a raw pointer just copies it.
    QxpDocument(QxpDocument&&) noexcept = default;
    QxpDocument& operator=(const QxpDocument& other);
    QxpDocument& operator=(QxpDocument&&) noexcept = default;
    virtual ~QxpDocument() = default;

    // The "page" elements read.
    int getNumberOfPages() const { return static_cast<int>(pages.size()); }
    QxpPage& getPage(int index);
    const QxpPage& getPage(int index) const;
    icu::UnicodeString getTitle() const { return title; }
    icu::UnicodeString getAuthor() const { return author; }
    icu::UnicodeString getSubject() const { return subject; }
    icu::UnicodeString getKeyword() const { return keyword; }
    icu::UnicodeString getCreator() const { return creator; }
    icu::UnicodeString getProducer() const { return producer; }
    icu::UnicodeString getCreateDate() const { return createDate; }
    icu::UnicodeString getModifyDate() const { return modifyDate; }
    // The "page-count" attribute: the page count of the PDF as the file states it.
    int getPageCount() const { return pageCount; }

    // The reader implementation that receives the progress texts of the next parse; set by
    // the reader's loader. Null sends nothing.
    void setPDFXMLReaderImpl(void* reader) { readerImpl = reader; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpPage> create_page();

private:
    // Not owned and untyped: nothing here deletes it, and the compiler cannot check what
    // setPDFXMLReaderImpl is given. The object must still exist whenever parse runs with it set.
    void* readerImpl = nullptr;
    std::vector<std::shared_ptr<QxpPage>> pages;
    icu::UnicodeString title;
    icu::UnicodeString author;
    icu::UnicodeString subject;
    icu::UnicodeString keyword;
    icu::UnicodeString creator;
    icu::UnicodeString producer;
    icu::UnicodeString createDate;
    icu::UnicodeString modifyDate;
    // May differ from pages.size(): a file stating 10 but holding 3 page elements gives 10 here
    // and 3 from getNumberOfPages, so only the latter bounds getPage.
    int pageCount = 0;
};

} // namespace QXPDFXMLReaderNS
