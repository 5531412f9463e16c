// One JSON object on one line, built field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace PathwenDump {

class JsonLine {
public:
    JsonLine() : m_out(1, '{') {}

    JsonLine& field(std::string_view key, std::string_view text);
    JsonLine& field(std::string_view key, const char* text) { return field(key, std::string_view(text)); }
    JsonLine& field(std::string_view key, const icu::UnicodeString& text);
    JsonLine& field(std::string_view key, double number);
    JsonLine& field(std::string_view key, int number) { return field(key, static_cast<long long>(number)); }
    JsonLine& field(std::string_view key, long long number);
    JsonLine& field(std::string_view key, bool flag);
    // A field whose value is already JSON (an array or object made with the helpers below).
    JsonLine& raw(std::string_view key, std::string_view json);

    // The finished object, without a line end.
    std::string str() const { return m_out + "}"; }

    // JSON texts of values, for arrays.
    static std::string quote(std::string_view utf8);
    static std::string quote(const icu::UnicodeString& text);
    // Numbers with at most three decimals, trailing zeros dropped; non-finite values as null.
    static std::string number(double value);

private:
    void key(std::string_view name);
    std::string m_out;
    bool m_first = true;
};

} // namespace PathwenDump
