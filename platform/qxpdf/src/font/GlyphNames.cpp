/*
 * Translates glyph names to Unicode and back, and recognises names made of a letter prefix and a
 * number. toUnicode() cuts the suffix, splits the rest at '_' and passes each part to component(),
 * which tries the lists before the hexadecimal forms. fromUnicode() goes the other way through a
 * map built on first use from the same data, with a uniXXXX name as the last resort. toUnicode()
 * adds to its output only after the whole name has been understood.
 */
#include "GlyphNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "../data/FontData.h"

namespace QXPDFNS::glyphnames {

namespace {

// Binary search, so the table must be sorted by name in byte order. Null when the name is absent.
const char16_t* lookup(const fontdata::GlyphNameEntry* table, size_t size, std::string_view name) {
    auto end = table + size;
    auto it = std::lower_bound(table, end, name, [](const fontdata::GlyphNameEntry& e, std::string_view n) {
        return std::string_view(e.name) < n;
    });
    return it != end && std::string_view(it->name) == name ? it->unicode : nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // glyph-name hex digits are upper case
}

bool isScalar(uint32_t v) { return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }

bool component(std::string_view name, std::u16string& out, bool zapf) {
    if (name.empty()) return false;
    if (zapf) {
        if (const char16_t* u = lookup(fontdata::kZapfDingbatsGlyphList, fontdata::kZapfDingbatsGlyphListSize, name)) {
            out += u;
            return true;
        }
    }
    if (const char16_t* u = lookup(fontdata::kAdobeGlyphList, fontdata::kAdobeGlyphListSize, name)) {
        out += u;
        return true;
    }
    // uniXXXX (one or more groups of four upper-case hex digits, no surrogates).
    if (name.size() >= 7 && name.substr(0, 3) == "uni" && (name.size() - 3) % 4 == 0) {
        // Collected aside so that a bad later group leaves `out` untouched: "uni00410042" gives
        // "AB", while "uni0041D800" gives nothing.
        std::u16string tmp;
        for (size_t i = 3; i < name.size(); i += 4) {
            uint32_t v = 0;
            for (size_t k = 0; k < 4; ++k) {
                int h = hexValue(name[i + k]);
                if (h < 0) return false;
                v = v * 16 + uint32_t(h);
            }
            if (!isScalar(v)) return false;
            appendCodePoint(tmp, v);
        }
        out += tmp;
        return true;
    }
    // uXXXX to uXXXXXX.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        uint32_t v = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            int h = hexValue(name[i]);
            if (h < 0) return false;
            v = v * 16 + uint32_t(h);
        }
        if (!isScalar(v)) return false;
        appendCodePoint(out, v);
        return true;
    }
    return false;
}

} // namespace

void appendCodePoint(std::u16string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    if (c > 0xFFFF) {
        // U+1F600 less 0x10000 is 0xF600, which splits into 0xD800 + 0x3D and 0xDC00 + 0x200, the
        // pair D83D DE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

bool toUnicode(std::string_view name, std::u16string& out, bool zapfDingbats) {
    if (name.empty() || name.size() > 256) return false;
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        if (dot == 0) return false; // .notdef and friends
        name = name.substr(0, dot);
    }
    // One unknown or empty part rejects the whole name: "f_i" gives "fi", "f__i" gives nothing.
    std::u16string tmp;
    size_t start = 0;
    while (true) {
        size_t us = name.find('_', start);
        std::string_view part = name.substr(start, us == std::string_view::npos ? std::string_view::npos : us - start);
        if (!component(part, tmp, zapfDingbats)) return false;
        if (us == std::string_view::npos) break;
        start = us + 1;
    }
    out += tmp;
    return true;
}

bool numberedName(std::string_view name, NumberedName& out) {
    out = NumberedName();
    name = name.substr(0, name.find('.'));
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto anyHex = [](char c) { return hexValue(c) >= 0 || (c >= 'a' && c <= 'f'); };
    size_t n = 0;
    // One letter and two hex digits ("GAB") before letters are taken greedily.
    if (name.size() == 3 && letter(name[0]) && anyHex(name[1]) && anyHex(name[2])) n = 1;
    else
        while (n < name.size() && n < 4 && letter(name[n])) ++n;
    const std::string_view digits = name.substr(std::min(n, name.size()));
    // The scan above stops at four letters, enough to tell that a prefix is too long. Six digits
    // at most keep either value well inside 32 bits.
    if (n == 0 || n > 3 || digits.empty() || digits.size() > 6) return false;
    out.letters = name.substr(0, n);
    if (n == 3 && out.letters != "cid") return false;
    out.digits = digits.size();
    // Both readings can hold at once: "g65" is 65 in decimal and 0x65, or 101, in hexadecimal. The
    // caller has to decide between them.
    out.decimal = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    out.hex = n == 1 && (digits.size() == 2 || digits.size() == 4) && std::all_of(digits.begin(), digits.end(), anyHex);
    if (!out.decimal && !out.hex) return false;
    for (char c : digits) {
        if (out.decimal) out.decimalValue = out.decimalValue * 10 + uint32_t(c - '0');
        if (out.hex) out.hexValue = out.hexValue * 16 + uint32_t(c >= 'a' ? c - 'a' + 10 : hexValue(c));
    }
    return true;
}

std::string fromUnicode(char32_t c) {
    // Built once, then only read: a constant of the process.
    static const std::unordered_map<char32_t, const char*>* const reverse = [] {
        auto* m = new std::unordered_map<char32_t, const char*>();
        // Prefer the names the standard encodings use.
        for (const auto* table : {fontdata::kStandardEncoding, fontdata::kWinAnsiEncoding, fontdata::kMacRomanEncoding}) {
            for (int i = 0; i < 256; ++i) {
                if (!table[i]) continue;
                std::u16string u;
                // emplace keeps the first name stored for a character, so the order in which the
                // tables are read is the order of preference.
                if (component(table[i], u, false) && u.size() == 1) m->emplace(u[0], table[i]);
            }
        }
        for (size_t i = 0; i < fontdata::kAdobeGlyphListSize; ++i) {
            const char16_t* u = fontdata::kAdobeGlyphList[i].unicode;
            // Entries of several UTF-16 units cannot be keyed by one character and are left out.
            if (u[0] && !u[1]) m->emplace(u[0], fontdata::kAdobeGlyphList[i].name);
        }
        return m;
    }();
    auto it = reverse->find(c);
    if (it != reverse->end()) return it->second;
    if (c <= 0xFFFF) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "uni%04X", unsigned(c));
        return buf;
    }
    return {};
}

} // namespace QXPDFNS::glyphnames
