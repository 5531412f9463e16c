// Number texts.
#include <charconv>
#include <string>

#include "brasken_common/CRVCommon.h"

float CRVCommon::qxStr2Float(const QString& text) {
    std::string narrow;
    bool point = false;
    for (const QChar ch : text) {
        // Checking characters first matters because from_chars alone would accept a minus sign, an
        // exponent or "inf".
        const char16_t u = ch.unicode();
        if (u == u'.') {
            if (point) return -1.0f;
            point = true;
        } else if (u < u'0' || u > u'9') {
            return -1.0f;
        }
        narrow.push_back(char(u));
    }
    if (narrow.empty()) narrow.push_back('0');
    float value = 0.0f;
    // from_chars ignores the locale, so the decimal point is a dot everywhere.
    const auto res = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (res.ec != std::errc() || res.ptr != narrow.data() + narrow.size()) return 0.0f;
    return value;
}

QString CRVCommon::strDecDigit(float value, int digits) {
    // QString::number formats like "%f" in the C locale, whatever the user's locale.
    const QString text = QString::number(double(value), 'f', 6);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) return text;
    // Negative digits count as 0. The point itself stays: 12.5 with 0 digits gives "12.".
    const qsizetype keep = point + 1 + (digits > 0 ? digits : 0);
    return text.left(keep);
}
