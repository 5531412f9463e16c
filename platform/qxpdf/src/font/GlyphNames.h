// Glyph names to Unicode: the Adobe Glyph List, uniXXXX and uXXXX[XX] names, ligature names
// joined by '_', and suffixes after '.' dropped; and names that carry a character code.
#pragma once

#include <string>
#include <string_view>

namespace QXPDFNS::glyphnames {

// Appends the Unicode text of a glyph name to `out` (UTF-16); false when the name means nothing.
// zapfDingbats: the names of the ZapfDingbats font (a1 ...) are tried first.
bool toUnicode(std::string_view name, std::u16string& out, bool zapfDingbats = false);

// Appends a Unicode scalar value as UTF-16; surrogates and values beyond U+10FFFF add nothing.
void appendCodePoint(std::u16string& out, char32_t c);

// The name the encodings use for a Unicode value (reverse of the list), empty when none.
std::string fromUnicode(char32_t c);

// A name made of a letter or two (or "cid") and a number, as fonts name glyphs after their
// character codes ("a73", "g65", "cid12"; "G3A", "g003A"). The number read in decimal and in hexadecimal, each
// only when its digits allow it; the letters and the digit count tell names of one form apart.
struct NumberedName {
    std::string_view letters;
    size_t digits = 0;
    bool decimal = false, hex = false;
    uint32_t decimalValue = 0, hexValue = 0;
};
// False when the name is not such a name (a suffix after '.' is dropped first).
bool numberedName(std::string_view name, NumberedName& out);

} // namespace QXPDFNS::glyphnames
