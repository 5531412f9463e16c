// The error every XML reader of the library throws: malformed or refused input.
#pragma once

#include "qxcommon_export.h"

#include <stdexcept>
#include <string>

#include <unicode/unistr.h>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXXmlException : public std::runtime_error {
public:
    // message is UTF-8; line and column are 1-based, 0 when unknown.
    explicit QXXmlException(const std::string& message, int line = 0, int column = 0)
        : std::runtime_error(message), m_line(line), m_column(column) {}

    int getLine() const noexcept { return m_line; }
    int getColumn() const noexcept { return m_column; }
    icu::UnicodeString getMessage() const { return icu::UnicodeString::fromUTF8(what()); }

private:
    int m_line;
    int m_column;
};

} // namespace QXCommonNS
