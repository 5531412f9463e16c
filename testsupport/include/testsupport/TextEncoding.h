// Text helpers for writing content streams and PDF strings in tests.
#pragma once

#include "testsupport_export.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

TESTSUPPORT_EXPORT std::u32string utf8ToUtf32(std::string_view utf8);
TESTSUPPORT_EXPORT std::string utf32ToUtf8(std::u32string_view text);
// UTF-16BE bytes, with the FE FF mark when bom is set.
TESTSUPPORT_EXPORT std::string utf16be(std::string_view utf8, bool bom = false);

// PDF syntax for a byte string: "(...)" with escapes, or "<hex>".
TESTSUPPORT_EXPORT std::string pdfLiteral(std::string_view bytes);
TESTSUPPORT_EXPORT std::string pdfHex(std::string_view bytes);
// A PDF text string: a literal for plain ASCII, else <FEFF...> in UTF-16BE.
TESTSUPPORT_EXPORT std::string pdfTextString(std::string_view utf8);

// Text encoded for one font: the bytes to show and what a reader should get back.
struct TESTSUPPORT_EXPORT EncodedText {
    std::string bytes;                                // string bytes for Tj
    std::vector<std::uint32_t> codes;                 // one code per character
    std::vector<std::uint32_t> cids;                  // CIDs (glyph ids for Identity with a TrueType)
    std::map<std::uint32_t, std::string> toUnicode;   // code -> UTF-8 text, for a ToUnicode CMap
    std::map<std::uint32_t, double> widths;           // CID -> advance in 1/1000 em (embedded fonts)
    std::string pdf() const { return pdfHex(bytes); } // "<...>" ready for Tj
};

// Identity-H/V with an embedded TrueType: CID = glyph id from the font's Unicode cmap, two bytes
// per character. Characters the font lacks get glyph 0. Throws when the font cannot be read.
TESTSUPPORT_EXPORT EncodedText encodeIdentity(const std::filesystem::path& fontFile, std::string_view utf8);
// UniJIS-UCS2-H style CMaps: the UTF-16 code unit as a two-byte code (BMP only).
TESTSUPPORT_EXPORT EncodedText encodeUcs2(std::string_view utf8);
// 90ms-RKSJ-H style CMaps: Shift_JIS (Windows-31J) bytes, one or two per character.
TESTSUPPORT_EXPORT EncodedText encodeShiftJis(std::string_view utf8);
// WinAnsiEncoding bytes for a simple font (characters outside it become '?').
TESTSUPPORT_EXPORT EncodedText encodeWinAnsi(std::string_view utf8);

} // namespace testsupport
