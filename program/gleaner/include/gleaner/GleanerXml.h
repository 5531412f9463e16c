// The XML pieces of the template and information files, for the file readers and
// writers and for whoever writes or reads single elements of them.
//
// The readers throw CGleanerFileError for content they refuse (numbers out of range,
// unsafe names, broken divider lists); the file operations turn it into a false result.
#pragma once

#include "gleaner_export.h"

#include <stdexcept>

#include <QString>

#include <qxcommon/QXElement.h>
#include <qxcommon/QXXmlSerializer.h>

#include "gleaner/CGleanerColor.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

namespace Tallowin {

// The library's one exception type: what kind of refusal, a code (0: none) and the reason in
// the program's language.
class GLEANER_EXPORT CGleanerFileError : public std::runtime_error {
public:
    enum Category {
        Unreadable,   // missing, too large, not opened or not well-formed XML
        Incompatible, // another kind of file, or a version this program does not read
        Refused,      // content out of range, unsafe or beyond the limits
    };

    CGleanerFileError(Category category, const QString& why, int code = 0)
        : std::runtime_error(why.toStdString()), m_category(category), m_code(code), m_why(why) {}

    Category category() const { return m_category; }
    int code() const { return m_code; }
    const QString& why() const { return m_why; }

private:
    Category m_category;
    int m_code;
    QString m_why;
};

// ext_option: present values replace the record's; all_text_point is limited to
// 1–100 and image_dpi to 1–350; unknown keywords leave a value as it was.
GLEANER_EXPORT bool ReadOptionXml(CGleanerOption& option, const QXCommonNS::QXElement& element);
GLEANER_EXPORT bool WriteOptionXml(const CGleanerOption& option, QXCommonNS::QXXmlSerializer& serializer);
// ext_color: every colour present replaces the record's.
GLEANER_EXPORT bool ReadColorXml(CGleanerColor& color, const QXCommonNS::QXElement& element);
GLEANER_EXPORT bool WriteColorXml(const CGleanerColor& color, QXCommonNS::QXXmlSerializer& serializer);

// Each writes its element with its children.
GLEANER_EXPORT bool WritePageXml(const CGleanerPage& page, QXCommonNS::QXXmlSerializer& serializer);
GLEANER_EXPORT bool WriteAreaXml(const CGleanerArea& area, QXCommonNS::QXXmlSerializer& serializer);
// The table's four attributes (the caller starts and ends the element).
GLEANER_EXPORT bool WriteTableXml(const CGleanerTable& table, QXCommonNS::QXXmlSerializer& serializer);
// False when the node is not a page (area) element; the record is then untouched.
GLEANER_EXPORT bool ReadPageXml(CGleanerPage& page, const QXCommonNS::QXNode& node);
GLEANER_EXPORT bool ReadAreaXml(CGleanerArea& area, const QXCommonNS::QXNode& node);
GLEANER_EXPORT bool ReadTableXml(CGleanerTable& table, const QXCommonNS::QXElement& element);

// The node itself or its first following sibling that is an element; null when none.
GLEANER_EXPORT QXCommonNS::QXPtr<QXCommonNS::QXElement> SkipToElement(const QXCommonNS::QXNode* node);

// Limits on what a file may hold.
inline constexpr int maxPagesInFile = 100000;
inline constexpr int maxAreasPerPage = 100000;
inline constexpr int maxDividersPerList = 10000;
inline constexpr qint64 maxTemplateFileSize = qint64(256) << 20;
inline constexpr qint64 maxMainXmlFileSize = qint64(1) << 20;

} // namespace Tallowin
