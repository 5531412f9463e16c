/*
 * Builds one JSON object as text, with the fields in the order the caller adds them. Each adding
 * function first lets key() write the separating comma and the quoted name, then appends the
 * value's JSON text. The closing brace is never stored, only added by str(), so an object can be
 * read and still be extended.
 */
#include "JsonLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace PathwenDump {

void JsonLine::key(std::string_view name) {
    if (!m_first) m_out += ',';
    m_first = false;
    m_out += quote(name);
    m_out += ':';
}

JsonLine& JsonLine::field(std::string_view k, std::string_view text) {
    key(k);
    m_out += quote(text);
    return *this;
}

JsonLine& JsonLine::field(std::string_view k, const icu::UnicodeString& text) {
    key(k);
    m_out += quote(text);
    return *this;
}

JsonLine& JsonLine::field(std::string_view k, double value) {
    key(k);
    m_out += number(value);
    return *this;
}

JsonLine& JsonLine::field(std::string_view k, long long value) {
    key(k);
    m_out += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::field(std::string_view k, bool flag) {
    key(k);
    m_out += flag ? "true" : "false";
    return *this;
}

// The text goes in unquoted and unchecked, so it must be one complete JSON value or the whole line
// stops parsing.
JsonLine& JsonLine::raw(std::string_view k, std::string_view json) {
    key(k);
    m_out += json;
    return *this;
}

std::string JsonLine::quote(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall under the
        // 0x20 test below; as unsigned it passes through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonLine::quote(const icu::UnicodeString& text) {
    // Lone surrogates become U+FFFD, so the output is always valid UTF-8.
    std::string utf8;
    text.toUTF8String(utf8);
    return quote(utf8);
}

std::string JsonLine::number(double value) {
    if (!std::isfinite(value)) return "null";
    if (std::fabs(value) < 0.0005) value = 0; // no "-0"
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    // A finite value too wide for the buffer, such as 1e300, leaves the string empty and so also
    // becomes null.
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (s.empty()) return "null";
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace PathwenDump
