/*
 * Holds UTF-16 text that may be a password, and overwrites the characters before they are
 * replaced, cleared or destroyed. Assignments, clear() and the destructor all go through wipe().
 * UTF-8 is converted through ICU on the way in and out.
 */
#include "qxtoolkit/PtlParam.h"

#include <unicode/unistr.h>

namespace QXToolkitNS {

namespace {

void wipe(std::u16string& s) {
    // Writes through a volatile pointer have to be carried out, even though nothing reads the
    // characters afterwards.
    volatile char16_t* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

} // namespace

PtlParamString::PtlParamString(const char16_t* text) : m_text(text ? text : u"") {}
PtlParamString::PtlParamString(std::u16string_view text) : m_text(text) {}
PtlParamString::PtlParamString(const PtlParamString& other) : m_text(other.m_text) {}
PtlParamString::PtlParamString(PtlParamString&& other) noexcept : m_text(std::move(other.m_text)) {
    other.m_text.clear();
}

PtlParamString& PtlParamString::operator=(const PtlParamString& other) {
    // Without this test, assigning a string to itself would wipe the text about to be copied.
    if (this != &other) {
        wipe(m_text);
        m_text = other.m_text;
    }
    return *this;
}

PtlParamString& PtlParamString::operator=(PtlParamString&& other) noexcept {
    if (this != &other) {
        wipe(m_text);
        // m_text is empty after the wipe, so the swap leaves other empty and makes no second copy.
        m_text.swap(other.m_text);
    }
    return *this;
}

PtlParamString& PtlParamString::operator=(std::u16string_view text) {
    // The old text goes first, so the view must not point into this string.
    wipe(m_text);
    m_text = text;
    return *this;
}

PtlParamString::~PtlParamString() { wipe(m_text); }

void PtlParamString::clear() { wipe(m_text); }

PtlParamString PtlParamString::fromUTF8(std::string_view utf8) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
    PtlParamString s(std::u16string_view(u.getBuffer(), size_t(u.length())));
    // Overwrite ICU's copy as well.
    for (int32_t i = 0; i < u.length(); ++i) u.setCharAt(i, 0);
    return s;
}

std::string PtlParamString::toUTF8() const {
    // The alias avoids another copy inside ICU. The returned bytes are the caller's to wipe, as
    // PasswordBytes does.
    icu::UnicodeString u(false, m_text.data(), int32_t(m_text.size())); // read-only alias
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace QXToolkitNS
