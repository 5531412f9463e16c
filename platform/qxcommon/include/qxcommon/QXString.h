// ICU strings with a narrow (UTF-8) copy for file names, keys and C APIs.
#pragma once

#include "qxcommon_export.h"

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace QXCommonNS {

// A UnicodeString whose narrow form is UTF-8 on this platform.
class QXCOMMON_EXPORT QXUtfStr : public icu::UnicodeString {
public:
    using icu::UnicodeString::UnicodeString;
    QXUtfStr() = default;
    QXUtfStr(const icu::UnicodeString& s) : icu::UnicodeString(s) {}
    QXUtfStr(const char* utf8) : icu::UnicodeString(icu::UnicodeString::fromUTF8(utf8 ? utf8 : "")) {}
    QXUtfStr(const std::string& utf8) : icu::UnicodeString(icu::UnicodeString::fromUTF8(utf8)) {}
    QXUtfStr(std::string_view utf8)
        : icu::UnicodeString(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), (int32_t)utf8.size()))) {}

    // The narrow copy; valid until the next call or until the string changes.
    const char* c_str() const;
    std::string toUTF8() const;

private:
    mutable std::string m_narrow;
};

// The narrow copy of a UnicodeString in the process code page (UTF-8 here).
class QXCOMMON_EXPORT QXCStr : public QXUtfStr {
public:
    using QXUtfStr::QXUtfStr;
    QXCStr() = default;
    QXCStr(const icu::UnicodeString& s) : QXUtfStr(s) {}
    operator const char*() const { return c_str(); }
};

QXCOMMON_EXPORT std::string toUTF8(const icu::UnicodeString& s);
QXCOMMON_EXPORT icu::UnicodeString fromUTF8(std::string_view s);

struct QXCOMMON_EXPORT QXEmptyString {
    static const icu::UnicodeString EMPTY_VALUE;
};

} // namespace QXCommonNS
