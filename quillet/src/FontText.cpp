#include "FontText.h"

namespace QXPDFEditNS {

using QXPDFNS::QXPDFCharCode;
using QXPDFNS::QXPDFFont;

double FontText::glyphWidth(const QXPDFFont& font, const icu::UnicodeString& text) {
    std::string bytes;
    font.makeObjectString(text, bytes);
    std::vector<QXPDFCharCode> codes;
    font.splitCodes(bytes, codes);
    double width = 0;
    for (const auto& c : codes) width += font.getGlyphWidth(c.code);
    return width;
}

bool FontText::canShow(const QXPDFFont& font, const icu::UnicodeString& text) {
    std::string bytes;
    return font.makeObjectString(text, bytes);
}

std::vector<FontText::Run> FontText::runs(const QXPDFFont& font, const icu::UnicodeString& text) {
    std::vector<Run> out;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 cp = text.char32At(i);
        const int32_t len = U16_LENGTH(cp);
        const icu::UnicodeString ch = text.tempSubString(i, len);
        const bool needs = !canShow(font, ch);
        if (out.empty() || out.back().needsFont != needs) out.push_back(Run{icu::UnicodeString(), needs});
        out.back().text.append(ch);
        i += len;
    }
    return out;
}

} // namespace QXPDFEditNS
