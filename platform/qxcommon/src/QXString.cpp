/*
 * Converts between ICU's UTF-16 strings and UTF-8.
 */
#include "qxcommon/QXString.h"

namespace QXCommonNS {

const icu::UnicodeString QXEmptyString::EMPTY_VALUE;

// The pointer leads into m_narrow, so the next call on the same object invalidates it. Clearing
// comes first because toUTF8String appends.
const char* QXUtfStr::c_str() const {
    m_narrow.clear();
    toUTF8String(m_narrow);
    return m_narrow.c_str();
}

std::string QXUtfStr::toUTF8() const {
    std::string out;
    toUTF8String(out);
    return out;
}

std::string toUTF8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUTF8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

} // namespace QXCommonNS
