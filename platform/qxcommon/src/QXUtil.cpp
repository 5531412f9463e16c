/*
 * Formats doubles in fixed notation, narrows them to int, and opens files with a readable reason
 * on failure.
 */
#include "qxcommon/QXUtil.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace QXCommonNS {

std::string QXUtil::formatFixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The clamp keeps the buffer large enough: a sign, 309 digits, the point and 17 decimals make
    // 328 characters.
    decimals = std::clamp(decimals, 0, 17);
    char buffer[400]; // the longest double in fixed notation with 17 decimals fits
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

icu::UnicodeString QXUtil::formatFixedU(double value, int decimals) {
    return icu::UnicodeString::fromUTF8(formatFixed(value, decimals));
}

int QXUtil::truncToInt(double value) {
    if (std::isnan(value)) return 0;
    // Casting a double outside the range of int is undefined, so both ends are cut off first: 1e12
    // gives INT_MAX.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

bool QXUtil::openForReading(const std::string& path, std::ifstream& in, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return why = "it is a folder", false;
    // Cleared so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in) return why = errno != 0 ? std::strerror(errno) : "it cannot be opened", false;
    return true;
}

} // namespace QXCommonNS
