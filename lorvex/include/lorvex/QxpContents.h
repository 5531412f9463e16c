// The catalog of a PDF-XML file set: every file with its type and id, in catalog order.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

namespace QXPDFXMLReaderNS {

class XmlElement;

class LORVEX_EXPORT QxpContent {
public:
    QxpContent() = default;
    QxpContent(const QxpContent&) = default;
    QxpContent(QxpContent&&) noexcept = default;
    QxpContent& operator=(const QxpContent&) = default;
    QxpContent& operator=(QxpContent&&) noexcept = default;
    virtual ~QxpContent() = default;

    // The file's name relative to the set's folder, as the catalog says it (not checked here:
    // QXPDFXMLReader::getFilePath resolves it safely).
    icu::UnicodeString getHref() const { return href; }
    icu::UnicodeString getFileType() const { return fileType; }
    icu::UnicodeString getId() const { return id; }

    void parse(XmlElement* element, bool skip);

private:
    friend class QxpContents;
    icu::UnicodeString href;
    icu::UnicodeString fileType;
    icu::UnicodeString id;
};

class LORVEX_EXPORT QxpContents {
public:
    QxpContents() = default;
    // Deep copies: no entry is shared with the source.
    QxpContents(const QxpContents& other);
    QxpContents& operator=(const QxpContents& other);
    QxpContents(QxpContents&&) noexcept = default;
    QxpContents& operator=(QxpContents&&) noexcept = default;
    virtual ~QxpContents() = default;

    int getNumberOfContents() const { return static_cast<int>(contents.size()); }
    // Throws std::out_of_range for an index outside 0 .. count - 1.
    QxpContent& getContent(int index);
    const QxpContent& getContent(int index) const;
    // The first entry whose file type equals fileType exactly; an entry with three empty texts
    // when none does.
    QxpContent& getContent(const icu::UnicodeString& fileType);
    // The first entry whose id equals fileId exactly ("f3"); the empty entry when none does.
    const QxpContent& getContentById(const icu::UnicodeString& fileId) const;

    // Appends one entry per "content" child of the catalog's root element.
    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpContent> create_content();

private:
    std::vector<std::shared_ptr<QxpContent>> contents;
    QxpContent emptyContent;
};

} // namespace QXPDFXMLReaderNS
