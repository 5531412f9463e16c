/*
 * Converts PDF text strings to and from Unicode, and PDF dates to the ISO 8601 form used in
 * metadata. Decoding looks for a UTF-16BE or UTF-8 byte order mark and otherwise maps byte by byte
 * through a table built on first use; encoding searches that table backwards and turns to UTF-16BE
 * when a character has no byte. Both date functions run the same parser, so a text that fails
 * validation also yields an empty metadata string.
 */
#include "qxpdf/QXPDFText.h"

#include <cctype>
#include <cstdio>

#include "data/FontData.h"
#include "font/GlyphNames.h"

namespace QXPDFNS {

namespace {

struct PdfDocTable {
    char16_t map[256];
    PdfDocTable() {
        for (int i = 0; i < 256; ++i) {
            map[i] = 0;
            const char* name = fontdata::kPDFDocEncoding[i];
            std::u16string u;
            // Zero marks a byte without a character; a glyph name that stands for several UTF-16
            // units is left at zero too.
            if (name && glyphnames::toUnicode(name, u) && u.size() == 1) map[i] = u[0];
        }
        // Control characters pass through as themselves.
        for (int i : {9, 10, 13}) map[i] = char16_t(i);
    }
};

const PdfDocTable& pdfDoc() {
    static const PdfDocTable t;
    return t;
}

} // namespace

char16_t QXPDFTextString::pdfDocEncodingChar(unsigned char byte) { return pdfDoc().map[byte]; }

icu::UnicodeString QXPDFTextString::decode(std::string_view bytes) {
    icu::UnicodeString out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        // An odd last byte cannot form a unit and is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.append(char16_t((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
        return out;
    }
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF) {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data() + 3, int32_t(bytes.size() - 3)));
    }
    for (unsigned char c : bytes) {
        char16_t u = pdfDocEncodingChar(c);
        out.append(u ? u : char16_t(0xFFFD));
    }
    return out;
}

// One unmapped character switches the whole string to UTF-16BE, since the two forms cannot be
// mixed in one string.
std::string QXPDFTextString::encode(const icu::UnicodeString& text) {
    std::string out;
    bool fits = true;
    for (int32_t i = 0; i < text.length() && fits; ++i) {
        char16_t c = text.charAt(i);
        int code = -1;
        for (int b = 0; b < 256; ++b) {
            if (pdfDocEncodingChar(static_cast<unsigned char>(b)) == c) {
                code = b;
                break;
            }
        }
        if (code < 0) fits = false;
        else out += char(code);
    }
    if (fits) return out;
    out = "\xFE\xFF";
    // Code units are written as they are, so a character beyond U+FFFF goes out as its surrogate
    // pair.
    for (int32_t i = 0; i < text.length(); ++i) {
        char16_t c = text.charAt(i);
        out += char(c >> 8);
        out += char(c & 0xFF);
    }
    return out;
}

namespace {

// Reads exactly n digits. When too few characters remain, value keeps what it had, which lets the
// time zone minutes stay 0.
bool digits(std::string_view s, size_t pos, size_t n, int& value) {
    if (pos + n > s.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

struct ParsedDate {
    int fields = 0; // how many of year, month, day, hour, minute, second were given
    int v[6] = {0, 1, 1, 0, 0, 0};
    char tz = 0; // 'Z', '+', '-' or 0
    int tzh = 0, tzm = 0;
};

bool parseDate(std::string_view s, ParsedDate& d) {
    if (s.substr(0, 2) == "D:") s.remove_prefix(2);
    static const size_t widths[6] = {4, 2, 2, 2, 2, 2};
    static const int limits[6][2] = {{0, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        int v;
        // The first missing field ends the list, and what is left must then be a time zone.
        // "2024013" gives year and month, then fails on the lone "3".
        if (!digits(s, pos, widths[i], v)) break;
        if (v < limits[i][0] || v > limits[i][1]) return false;
        d.v[i] = v;
        d.fields = i + 1;
        pos += widths[i];
    }
    if (d.fields == 0) return false;
    if (pos < s.size()) {
        char c = s[pos];
        if (c == 'Z') {
            d.tz = 'Z';
            ++pos;
        } else if (c == '+' || c == '-') {
            d.tz = c;
            ++pos;
            if (!digits(s, pos, 2, d.tzh) || d.tzh > 23) return false;
            pos += 2;
            if (pos < s.size() && s[pos] == '\'') ++pos;
            // Zone minutes may be absent: "+05'" counts as five hours and zero minutes.
            if (digits(s, pos, 2, d.tzm)) {
                if (d.tzm > 59) return false;
                pos += 2;
            }
            if (pos < s.size() && s[pos] == '\'') ++pos;
        } else {
            return false;
        }
    }
    // Trailing apostrophes and spaces are tolerated.
    while (pos < s.size() && (s[pos] == '\'' || s[pos] == ' ')) ++pos;
    return pos == s.size();
}

} // namespace

bool QXPDFDate::isValidDate(std::string_view text) {
    ParsedDate d;
    return parseDate(text, d);
}

// Keeps the precision of the input: "D:20240115093000+01'00'" becomes "2024-01-15T09:30:00+01:00",
// while "D:202401" becomes "2024-01". Without an hour, a zone is accepted but left out.
std::string QXPDFDate::toMetadataString(std::string_view text) {
    ParsedDate d;
    if (!parseDate(text, d)) return {};
    char buf[64];
    switch (d.fields) {
    case 1: std::snprintf(buf, sizeof buf, "%04d", d.v[0]); return buf;
    case 2: std::snprintf(buf, sizeof buf, "%04d-%02d", d.v[0], d.v[1]); return buf;
    case 3: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.v[0], d.v[1], d.v[2]); return buf;
    default: break;
    }
    std::string out;
    // A time needs minutes in the output, so an hour given alone gets ":00".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d", d.v[0], d.v[1], d.v[2], d.v[3], d.fields >= 5 ? d.v[4] : 0);
    out = buf;
    if (d.fields >= 6) {
        std::snprintf(buf, sizeof buf, ":%02d", d.v[5]);
        out += buf;
    }
    if (d.tz == 'Z') out += "Z";
    else if (d.tz) {
        std::snprintf(buf, sizeof buf, "%c%02d:%02d", d.tz, d.tzh, d.tzm);
        out += buf;
    }
    return out;
}

} // namespace QXPDFNS
