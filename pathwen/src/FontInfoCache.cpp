/*
 * Describes the fonts of text runs and keeps one description per font object. get() calls
 * describe() the first time it sees a font and afterwards returns the stored entry.
 */
#include "FontInfoCache.h"

#include <cmath>

namespace Pathwen {

void FontInfoCache::removeSubsetPrefix(icu::UnicodeString& name) {
    // "ABCDEF+Arial" becomes "Arial"; "ABCDEF+" has just 7 units and stays, so a name is not
    // emptied.
    if (name.length() > 7 && name.charAt(6) == u'+') name.remove(0, 7);
}

CQXPW_FontInfo FontInfoCache::describe(const QXPDFNS::QXPDFFont& font) {
    CQXPW_FontInfo info;
    if (font.isMultiByte()) {
        int supplement = 0;
        font.getCIDSystemInfo(info.cidRegistry, info.cidOrdering, supplement);
    }
    if (QXCommonNS::QXPtr<QXPDFNS::QXPDFFontDescriptor> d = font.getDescriptor()) {
        info.fontName = d->getFontName();
        info.familyName = d->getFontFamily();
        info.flags = d->getFlags();
        info.weight = d->getFontWeight();
        info.italicAngle = d->getItalicAngle();
        info.ascent = d->getAscent();
        // The descent lies below the baseline: some fonts write it as a positive number.
        info.descent = -std::fabs(d->getDescent());
        const QXPDFNS::QXPDFRect& box = d->getFontBBox();
        info.bboxX0 = box.x0, info.bboxY0 = box.y0, info.bboxX1 = box.x1, info.bboxY1 = box.y1;
    }
    // Fallbacks for fonts without a descriptor or with an empty name in it; they run before the
    // prefixes are removed, as a base font name can carry one.
    if (info.familyName.isEmpty()) info.familyName = font.getStandard14Name();
    if (info.familyName.isEmpty()) info.familyName = font.getBaseFont();
    if (info.fontName.isEmpty()) info.fontName = font.getFontName();
    info.encoding = font.getEncodingName();
    info.vertical = font.isVertical();
    removeSubsetPrefix(info.familyName);
    removeSubsetPrefix(info.fontName);
    // Tested after the prefix is gone, so that "ABCDEF+@Name" counts as vertical too.
    if (info.fontName.startsWith(u"@")) info.vertical = true;
    return info;
}

const CQXPW_FontInfo& FontInfoCache::get(const QXPDFNS::QXPDFFont& font) {
    auto it = m_fonts.find(&font);
    if (it == m_fonts.end()) {
        it = m_fonts.emplace(&font, std::make_pair(QXCommonNS::QXPtr<const QXPDFNS::QXPDFFont>(&font), describe(font)))
                 .first;
    }
    // The reference stays valid while other fonts are added, since an unordered_map does not move
    // its elements; clear() ends it.
    return it->second.second;
}

} // namespace Pathwen
