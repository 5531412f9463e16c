// Glyph names to Unicode: the Adobe Glyph List, uniXXXX and uXXXX[XX] names, ligature names
// joined by '_', and suffixes after '.' dropped.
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

} // namespace QXPDFNS::glyphnames
