/*
 * Goes through UTF-16 text one code point at a time and drops it, turns it into a space, spells it
 * out as ligature letters or copies it. Removal is settled first, so a character in both the
 * remove and the space set disappears. apply does the decoding and asks removedClass about the
 * class bits.
 */
#include "CharacterFilter.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "qxtoolkit/KeldTool_ExtractText.h"

namespace QXToolkitNS::extract {

namespace {

// The letters of the Latin ligatures U+FB00 to U+FB06 (long s as s).
const char16_t* const kLigatureLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};

} // namespace

CharacterFilter::CharacterFilter(int classes, std::set<char16_t> remove, std::set<char16_t> toSpace,
                                 bool expandLigatures)
    : m_classes(classes), m_remove(std::move(remove)), m_toSpace(std::move(toSpace)),
      m_expandLigatures(expandLigatures) {}

bool CharacterFilter::removedClass(char32_t cp, bool unpaired) const {
    // This case and the next two return at once, so only their own bit counts: a soft hyphen stays
    // when just QXUnicodeFormat is set, and U+FFFF when just QXUnicodeNoncharacter is.
    if (unpaired) return (m_classes & QXUnicodeSurrogate) != 0;
    if (cp == 0xFFFD || cp == 0xFFFF) return (m_classes & QXUnicodeUnmapped) != 0;
    if (cp == 0x00AD) return (m_classes & QXUnicodeSoftHyphen) != 0;
    if ((m_classes & QXUnicodeControls) && (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))) return true;
    if ((m_classes & QXUnicodeSpaces) && u_isUWhiteSpace(UChar32(cp))) return true;
    if ((m_classes & QXUnicodeNoncharacter) && U_IS_UNICODE_NONCHAR(cp)) return true;
    const int8_t type = u_charType(UChar32(cp));
    if ((m_classes & QXUnicodePrivateUse) && type == U_PRIVATE_USE_CHAR) return true;
    if ((m_classes & QXUnicodeFormat) && type == U_FORMAT_CHAR) return true;
    return false;
}

std::u16string CharacterFilter::apply(const std::u16string& text) const {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        size_t len = 1;
        char32_t cp = unit;
        bool unpaired = false;
        if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            cp = U16_GET_SUPPLEMENTARY(unit, text[i + 1]);
            len = 2;
        } else if (U16_IS_SURROGATE(unit)) {
            unpaired = true;
        }
        // The set holds single units, so a pair goes as a whole when either half is listed;
        // removing one half would leave an unpaired surrogate. Listing a lead unit thus removes
        // every pair that starts with it.
        const bool listed = len == 1 ? m_remove.count(unit) != 0
                                     : m_remove.count(unit) != 0 || m_remove.count(text[i + 1]) != 0;
        if (!listed && !removedClass(cp, unpaired)) {
            // An inserted space is not filtered again, so it stays even with QXUnicodeSpaces set.
            if (len == 1 && m_toSpace.count(unit)) out += u' ';
            else if (m_expandLigatures && unit >= 0xFB00 && unit <= 0xFB06) out += kLigatureLetters[unit - 0xFB00];
            else out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

} // namespace QXToolkitNS::extract
