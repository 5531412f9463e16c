/*
 * Holds a conversion's font records and sorts fonts and encodings by exact, case-sensitive
 * comparison of their names with fixed lists. A font is built from its index, name and optional
 * font information, and may then be matched against the standard names, which also sets its
 * language. The encoding tests are free functions that keep no state.
 */
#include "kolt_font.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kolt_const.h"

namespace KOLT_ANALYZER {

CKOLT_Font::CKOLT_Font(int index, icu::UnicodeString name, const CQXPW_FontInfo* info)
    : index(index), fontName(std::move(name)) {
    // Without info the font keeps a default fontInfo.
    if (info)
        fontInfo = *info;
}

bool CKOLT_Font::MarkStandardFont() {
    const auto& names = KOLT_StandardFontNames;
    if (std::find(names.begin(), names.end(), fontName) == names.end())
        return false;
    // Reached only on a match, so other fonts keep the language they had.
    language = icu::UnicodeString("English", -1, US_INV);
    return true;
}

bool KOLT_IsStandardEncoding(const icu::UnicodeString& encoding) {
    return encoding == u"MacRomanEncoding" || encoding == u"WinAnsiEncoding";
}

namespace {

// Asked for every text of a page: the names are compared as UTF-16 as they are, with no
// string made for either side.
template <size_t N>
bool IsOneOf(const icu::UnicodeString& encoding, const std::array<std::u16string_view, N>& names) {
    // The view borrows the string's buffer, which needs no terminator as the length goes with it.
    const std::u16string_view name(encoding.getBuffer(), static_cast<size_t>(encoding.length()));
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool KOLT_IsShiftJisCMap(const icu::UnicodeString& encoding) {
    static constexpr std::array<std::u16string_view, 11> cmaps = {
        u"78-RKSJ-H",
        u"78-RKSJ-V",
        u"78ms-RKSJ-H",
        u"78ms-RKSJ-V",
        u"83pv-RKSJ-H",
        u"90ms-RKSJ-H",
        u"90ms-RKSJ-V",
        u"90msp-RKSJ-H",
        u"90msp-RKSJ-V",
        u"90pv-RKSJ-H",
        u"90pv-RKSJ-V",
    };
    return IsOneOf(encoding, cmaps);
}

bool KOLT_IsUniJisUtf16CMap(const icu::UnicodeString& encoding) {
    static constexpr std::array<std::u16string_view, 3> cmaps = {u"UniJIS-UTF16-H", u"UniJIS-UTF16-V", u"UniJIS-UTF16"};
    return IsOneOf(encoding, cmaps);
}

} // namespace KOLT_ANALYZER
