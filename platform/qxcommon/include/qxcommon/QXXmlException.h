// The error every XML reader of the library throws: malformed or refused input.
#pragma once

#include "qxcommon_export.h"

#include <string>

#include <unicode/unistr.h>

#include "qxcommon/QXError.h"

namespace QXCommonNS {

enum QXXmlErrorCode : int {
    QX_XML_MALFORMED = 1,  // not well-formed, or refused (entities, external resources)
    QX_XML_UNREADABLE = 2, // no input, or the input cannot be opened or read
    QX_XML_TOO_LARGE = 3,  // past the size or nesting the readers accept
    QX_XML_INTERNAL = 4,   // the XML library cannot be loaded, or failed inside
};

class QXCOMMON_EXPORT QXXmlException : public QXError {
public:
    // message is UTF-8; line and column are 1-based, 0 when unknown.
    explicit QXXmlException(const std::string& message, int line = 0, int column = 0)
        : QXXmlException(QX_XML_MALFORMED, message, line, column) {}
    QXXmlException(QXXmlErrorCode code, const std::string& message, int line = 0, int column = 0)
        : QXError(categoryOf(code), code, message), m_line(line), m_column(column) {}

    int getLine() const noexcept { return m_line; }
    int getColumn() const noexcept { return m_column; }
    icu::UnicodeString getMessage() const { return icu::UnicodeString::fromUTF8(what()); }

private:
    static QXErrorCategory categoryOf(QXXmlErrorCode code) {
        switch (code) {
        case QX_XML_TOO_LARGE: return QXErrorCategory::Limit;
        case QX_XML_INTERNAL: return QXErrorCategory::Internal;
        default: return QXErrorCategory::Input;
        }
    }

    int m_line;
    int m_column;
};

} // namespace QXCommonNS
