/*
 * Drops unwanted characters from UTF-16 text and turns others into plain spaces. The text is
 * walked by code point; each is looked up in the list of units to remove, then tested against the
 * classes switched on as bits. What passes both is copied, or becomes a space if its unit is
 * listed for that, so removal wins over replacement.
 */
#include "CharacterFilter.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "qxtoolkit/KeldTool_ExtractText.h"

namespace QXToolkitNS::extract {

CharacterFilter::CharacterFilter(int classes, std::set<char16_t> remove, std::set<char16_t> toSpace)
    : m_classes(classes), m_remove(std::move(remove)), m_toSpace(std::move(toSpace)) {}

bool CharacterFilter::removedClass(char32_t cp, bool unpaired) const {
    // An unpaired surrogate answers to its own bit alone and does not reach the ICU tests below.
    if (unpaired) return (m_classes & QXUnicodeSurrogate) != 0;
    if (cp == 0xFFFD || cp == 0xFFFF) return (m_classes & QXUnicodeUnmapped) != 0;
    // ICU classes U+00AD as a format character, so without this early return the format bit would
    // remove it too.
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
        // One listed half drops the whole pair, so that no lone surrogate is left behind.
        const bool listed = len == 1 ? m_remove.count(unit) != 0
                                     : m_remove.count(unit) != 0 || m_remove.count(text[i + 1]) != 0;
        if (!listed && !removedClass(cp, unpaired)) {
            if (len == 1 && m_toSpace.count(unit)) out += u' ';
            else out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

} // namespace QXToolkitNS::extract
