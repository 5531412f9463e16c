/*
 * Converts UTF-8 text into bytes for PDF strings and into PDF string syntax. The encode functions
 * work through whole code points, by way of utf8ToUtf32, and return the bytes together with the
 * code of each character and a map from codes back to text. pdfLiteral and pdfHex work on plain
 * bytes, and pdfTextString chooses between them.
 */
#include "testsupport/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

#include "FontFile.h"

namespace testsupport {

std::u32string utf8ToUtf32(std::string_view utf8) {
    // ICU turns invalid sequences into U+FFFD.
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Sized in code points, not UTF-16 units: a character beyond U+FFFF takes two units in text
    // but one element here.
    std::u32string out(static_cast<std::size_t>(text.countChar32()), U'\0');
    UErrorCode status = U_ZERO_ERROR;
    text.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
    return out;
}

std::string utf32ToUtf8(std::u32string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                  static_cast<int32_t>(text.size()))
        .toUTF8String(out);
    return out;
}

namespace {

// Writes the high byte first, the order that two-byte PDF codes and UTF-16BE need.
void appendUnit(std::string& out, unsigned unit) {
    out += static_cast<char>((unit >> 8) & 0xFF);
    out += static_cast<char>(unit & 0xFF);
}

void appendUtf16(std::string& out, char32_t c) {
    if (c >= 0x10000) {
        // Splits the character into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D
        // give D83D and whose lower ten bits 0x200 give DE00.
        c -= 0x10000;
        appendUnit(out, 0xD800 + (c >> 10));
        appendUnit(out, 0xDC00 + (c & 0x3FF));
    } else {
        appendUnit(out, c);
    }
}

// Converts one character with an ICU converter; empty when it cannot be mapped.
std::string convertChar(UConverter* conv, char32_t c) {
    std::string units;
    appendUtf16(units, c);
    // One character needs at most a surrogate pair, so two units are enough.
    UChar source[2];
    int32_t n = static_cast<int32_t>(units.size() / 2);
    for (int32_t i = 0; i < n; ++i)
        source[i] = static_cast<UChar>((static_cast<unsigned char>(units[2 * i]) << 8) |
                                       static_cast<unsigned char>(units[2 * i + 1]));
    char target[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = ucnv_fromUChars(conv, target, sizeof target, source, n, &status);
    if (U_FAILURE(status) || len <= 0)
        return {};
    return std::string(target, static_cast<std::size_t>(len));
}

EncodedText encodeWith(const char* converterName, std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(converterName, &status),
                                                            ucnv_close);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("TextEncoding: no converter ") + converterName);
    // Unmappable characters must fail rather than turn into a substitute silently.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    EncodedText out;
    // Characters are converted singly so that each one's bytes can be told apart and recorded as
    // its code.
    for (char32_t c : utf8ToUtf32(utf8)) {
        std::string bytes = convertChar(conv.get(), c);
        if (bytes.empty())
            bytes.push_back('?');
        // Joins the bytes with the first one highest: 0x82 0xA0 becomes 0x82A0, while a single
        // byte stays as it is.
        std::uint32_t code = 0;
        for (unsigned char b : bytes)
            code = (code << 8) | b;
        out.bytes += bytes;
        out.codes.push_back(code);
        out.toUnicode[code] = utf32ToUtf8(std::u32string(1, c));
    }
    return out;
}

} // namespace

std::string utf16be(std::string_view utf8, bool bom) {
    std::string out;
    if (bom)
        out = "\xFE\xFF";
    for (char32_t c : utf8ToUtf32(utf8))
        appendUtf16(out, c);
    return out;
}

// Parentheses and backslashes would upset the string's limits. Line ends are escaped too, since a
// PDF reader takes a raw carriage return in a literal as a line feed.
std::string pdfLiteral(std::string_view bytes) {
    std::string out = "(";
    for (char c : bytes) {
        switch (c) {
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + ")";
}

std::string pdfHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

// Printable ASCII stays readable as a literal. Any other byte, control characters included, turns
// the whole string into hexadecimal UTF-16BE with a byte order mark. Empty text gives ().
std::string pdfTextString(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c >= 0x20 && c < 0x7F;
    return ascii ? pdfLiteral(utf8) : pdfHex(utf16be(utf8, true));
}

// Uses the glyph number itself as both code and CID, so the bytes fit only the font file they were
// made with.
EncodedText encodeIdentity(const std::filesystem::path& fontFile, std::string_view utf8) {
    FontFile font(fontFile);
    EncodedText out;
    for (char32_t c : utf8ToUtf32(utf8)) {
        unsigned glyph = font.glyphFor(c);
        appendUnit(out.bytes, glyph);
        out.codes.push_back(glyph);
        out.cids.push_back(glyph);
        // Glyph 0 stands for whatever the font lacks, so it has no single text to map back to; its
        // bytes and width are still recorded.
        if (glyph != 0)
            out.toUnicode[glyph] = utf32ToUtf8(std::u32string(1, c));
        out.widths[glyph] = font.advance(glyph);
    }
    return out;
}

EncodedText encodeUcs2(std::string_view utf8) {
    EncodedText out;
    for (char32_t c : utf8ToUtf32(utf8)) {
        // A single 16-bit unit cannot hold a character beyond U+FFFF, so the replacement
        // character's code is written for it.
        unsigned unit = c < 0x10000 ? static_cast<unsigned>(c) : 0xFFFD;
        appendUnit(out.bytes, unit);
        out.codes.push_back(unit);
        out.toUnicode[unit] = utf32ToUtf8(std::u32string(1, c));
    }
    return out;
}

// Code lengths are mixed: the letter A takes one byte, a hiragana letter two.
EncodedText encodeShiftJis(std::string_view utf8) {
    return encodeWith("windows-31j", utf8);
}

EncodedText encodeWinAnsi(std::string_view utf8) {
    return encodeWith("windows-1252", utf8);
}

} // namespace testsupport
