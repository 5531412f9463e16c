/*
 * Fills font records and classifies font and encoding names by exact, case-sensitive comparison
 * with fixed lists; only the standard-font check also changes the record.
 */
#include "kolt_font.h"

#include <algorithm>
#include <array>

#include "kolt_const.h"

namespace KOLT_ANALYZER {

CKOLT_Font::CKOLT_Font(int index, icu::UnicodeString name, const CQXPW_FontInfo* info)
    : index(index), fontName(std::move(name))
{
    // Without info, fontInfo keeps its default value.
    if (info)
        fontInfo = *info;
}

bool CKOLT_Font::MarkStandardFont()
{
    const auto& names = KOLT_StandardFontNames;
    if (std::find(names.begin(), names.end(), fontName) == names.end())
        return false;
    // Reached only on a match; otherwise language stays as it was.
    language = icu::UnicodeString("English", -1, US_INV);
    return true;
}

bool KOLT_IsStandardEncoding(icu::UnicodeString encoding)
{
    return encoding == icu::UnicodeString("MacRomanEncoding", -1, US_INV) ||
           encoding == icu::UnicodeString("WinAnsiEncoding", -1, US_INV);
}

// Needs the full CMap name with its -H or -V suffix: 90ms-RKSJ-H matches, 90ms-RKSJ alone does
// not.
bool KOLT_IsShiftJisCMap(icu::UnicodeString encoding)
{
    static const std::array<const char*, 11> cmaps = {
        "78-RKSJ-H",   "78-RKSJ-V",   "78ms-RKSJ-H", "78ms-RKSJ-V", "83pv-RKSJ-H", "90ms-RKSJ-H",
        "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V", "90pv-RKSJ-H", "90pv-RKSJ-V",
    };
    for (const char* name : cmaps)
        if (encoding == icu::UnicodeString(name, -1, US_INV))
            return true;
    return false;
}

} // namespace KOLT_ANALYZER
