#include "qxpdf/QXPDFName.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include <unicode/utf8.h>

namespace QXPDFNS {

namespace {

struct NameEntry {
    std::string_view text;
    QXPDFNameEnum value;
};

constexpr const char* kNameTexts[] = {
    "",
#define QXPDF_NAME_TEXT_ENTRY(id, text) text,
    QXPDF_NAME_LIST(QXPDF_NAME_TEXT_ENTRY)
#undef QXPDF_NAME_TEXT_ENTRY
};
constexpr size_t kNameCount = sizeof(kNameTexts) / sizeof(kNameTexts[0]);
static_assert(kNameCount == static_cast<size_t>(QXPDFNameEnum::EnumCount));

// Sorted by text for binary search; built once.
const std::vector<NameEntry>& sortedNames() {
    static const std::vector<NameEntry> table = [] {
        std::vector<NameEntry> t;
        t.reserve(kNameCount);
        for (size_t i = 1; i < kNameCount; ++i)
            t.push_back({kNameTexts[i], static_cast<QXPDFNameEnum>(i)});
        std::sort(t.begin(), t.end(), [](const NameEntry& a, const NameEntry& b) { return a.text < b.text; });
        return t;
    }();
    return table;
}

// The same table hashed: every name made from text is looked up, most of them while content
// is read. Where two entries share a text, the first in sorted order wins, as in the search.
const std::unordered_map<std::string_view, QXPDFNameEnum>& hashedNames() {
    static const std::unordered_map<std::string_view, QXPDFNameEnum> table = [] {
        std::unordered_map<std::string_view, QXPDFNameEnum> t;
        t.reserve(kNameCount * 2);
        for (const NameEntry& e : sortedNames()) t.emplace(e.text, e.value);
        return t;
    }();
    return table;
}

} // namespace

QXPDFName::QXPDFName(QXPDFNameEnum value) : m_enum(value), m_text(enumText(value)) {
    if (m_text.empty()) m_enum = QXPDFNameEnum::Unknown;
}

QXPDFName::QXPDFName(std::string_view bytes) : m_enum(lookup(bytes)), m_text(bytes) {}

QXPDFName QXPDFName::fromQXName(const QXCommonNS::QXName& name) {
    std::string utf8;
    name.toString().toUTF8String(utf8);
    return QXPDFName(utf8);
}

const char* QXPDFName::enumText(QXPDFNameEnum value) {
    auto i = static_cast<size_t>(value);
    return i < kNameCount ? kNameTexts[i] : "";
}

QXPDFNameEnum QXPDFName::lookup(std::string_view bytes) {
    if (bytes.empty()) return QXPDFNameEnum::Unknown;
    const auto& t = hashedNames();
    auto it = t.find(bytes);
    return it != t.end() ? it->second : QXPDFNameEnum::Unknown;
}

icu::UnicodeString QXPDFName::toString() const {
    // Valid UTF-8 is read as such; anything else byte by byte as Latin-1.
    UBool valid = true;
    int32_t i = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(m_text.data());
    auto len = static_cast<int32_t>(m_text.size());
    while (i < len) {
        UChar32 c;
        U8_NEXT(s, i, len, c);
        if (c < 0) {
            valid = false;
            break;
        }
    }
    if (valid) return icu::UnicodeString::fromUTF8(m_text);
    icu::UnicodeString out;
    for (unsigned char ch : m_text) out.append(static_cast<char16_t>(ch));
    return out;
}

QXCommonNS::QXName QXPDFName::toQXName() const {
    return m_text.empty() ? QXCommonNS::QXName() : QXCommonNS::QXName(toString());
}

} // namespace QXPDFNS
