#include "AccentJoiner.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace QXToolkitNS::extract {

namespace {

// The combining mark a spacing accent stands for; 0 when the glyph shows no such accent.
char16_t combiningMark(const std::u16string& text) {
    if (text.size() != 1) return 0;
    switch (text[0]) {
    case u'`': return 0x0300;
    case 0x00B4: return 0x0301; // acute
    case u'^':
    case 0x02C6: return 0x0302; // circumflex
    case u'~':
    case 0x02DC: return 0x0303; // tilde
    case 0x00AF:
    case 0x02C9: return 0x0304; // macron
    case 0x02D8: return 0x0306; // breve
    case 0x02D9: return 0x0307; // dot above
    case 0x00A8: return 0x0308; // diaeresis
    case 0x02DA: return 0x030A; // ring above
    case 0x02DD: return 0x030B; // double acute
    case 0x02C7: return 0x030C; // caron
    case 0x00B8: return 0x0327; // cedilla
    case 0x02DB: return 0x0328; // ogonek
    case 0x309B: return 0x3099; // the kana voiced sound mark
    case 0x309C: return 0x309A; // and the semi-voiced one
    default: return 0;
    }
}

// The one letter a glyph shows, or an empty string.
std::u16string singleLetter(const std::u16string& text) {
    if (text.empty() || text.size() > 2) return {};
    UChar32 c = text[0];
    if (U16_IS_LEAD(text[0])) {
        if (text.size() != 2 || !U16_IS_TRAIL(text[1])) return {};
        c = U16_GET_SUPPLEMENTARY(text[0], text[1]);
    } else if (text.size() != 1) {
        return {};
    }
    return u_isalpha(c) ? text : std::u16string();
}

bool setOver(const Glyph& accent, const Glyph& letter) {
    if (accent.direction != letter.direction) return false;
    const LineBox a = LineBox::of(accent.view, accent.direction);
    const LineBox l = LineBox::of(letter.view, letter.direction);
    // The middle inside, not on an edge: an accent beside the letter (a tilde in "a~b") is no
    // accent of it, while math italic shifts accents right of the middle (f̃).
    const double middle = (a.u0 + a.u1) / 2;
    return a.u1 > a.u0 && l.u1 > l.u0 && middle > l.u0 && middle < l.u1 && a.w0 < l.w1 && l.w0 < a.w1;
}

std::u16string accented(std::u16string letter, char16_t mark) {
    // TeX puts the accents of i and j on their dotless forms.
    const bool below = mark == 0x0327 || mark == 0x0328;
    if (!below && letter == u"\u0131") letter = u"i";
    if (!below && letter == u"\u0237") letter = u"j";
    letter.push_back(mark);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) return letter;
    icu::UnicodeString composed = nfc->normalize(icu::UnicodeString(letter.data(), int32_t(letter.size())), status);
    if (U_FAILURE(status)) return letter;
    return std::u16string(composed.getBuffer(), size_t(composed.length()));
}

} // namespace

std::vector<Glyph> joinAccents(std::vector<Glyph> glyphs) {
    std::vector<bool> gone(glyphs.size(), false);
    bool any = false;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const char16_t mark = combiningMark(glyphs[i].text);
        if (!mark) continue;
        // The letter drawn right after the accent, else the one right before.
        for (size_t j : {i + 1, i - 1}) {
            if (j >= glyphs.size() || gone[j] || combiningMark(glyphs[j].text)) continue;
            const std::u16string letter = singleLetter(glyphs[j].text);
            if (letter.empty() || !setOver(glyphs[i], glyphs[j])) continue;
            glyphs[j].text = accented(letter, mark);
            gone[i] = true;
            any = true;
            break;
        }
    }
    if (!any) return glyphs;
    std::vector<Glyph> kept;
    kept.reserve(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!gone[i]) kept.push_back(std::move(glyphs[i]));
    return kept;
}

} // namespace QXToolkitNS::extract
