// The conversion's font registry.
#include <cmath>

#include "kolt_error.h"
#include "kolt_lib.h"

namespace KOLT_ANALYZER {

namespace {

// Drops a subset tag ("ABCDEF+Name").
void RemoveSubsetTag(icu::UnicodeString& name) {
    // "ABCDEF+Arial" becomes "Arial". The length test demands at least one character after the
    // plus, so "ABCDEF+" stays as it is and no name is emptied here.
    if (name.length() > 7 && name.charAt(6) == u'+')
        name.remove(0, 7);
}

} // namespace

void CKOLT_Lib::RegisterFont(CQXPW_Text& run) {
    CQXPW_FontInfo& info = run.fontInfo;
    RemoveSubsetTag(info.familyName);
    RemoveSubsetTag(info.fontName);
    if (info.fontName.isEmpty())
        info.fontName = info.familyName;
    // Both names are replaced before the lookup, so these runs share the registry entry of Symbol.
    if (info.familyName == u"ZapfDingbats" || info.fontName == u"ZapfDingbats") {
        info.familyName = u"Symbol";
        info.fontName = u"Symbol";
    }
    // The marks come from the font's descriptor flags, so every run of the font gets them.
    if (info.flags & 0x40000)
        run.boldByRendering = true;
    // The slant counts in either direction: an angle of -12 marks the run, an angle of 2 does not.
    if ((info.flags & 0x40) && std::fabs(info.italicAngle) > 3)
        run.oblique = true;

    for (const auto& [index, font] : m_fonts) {
        // The font name alone decides. A later run with the same name but another encoding or
        // other flags gets the entry made from the first one.
        if (font->fontName == info.fontName) {
            run.fontKey = index;
            return;
        }
    }
    const int index = static_cast<int>(m_fonts.size());
    CQXPW_FontInfo kept;
    kept.fontName = info.fontName;
    kept.familyName = info.familyName;
    kept.encoding = info.encoding;
    kept.flags = info.flags;
    std::unique_ptr<CKOLT_Font> font;
    try {
        font = std::make_unique<CKOLT_Font>(index, info.fontName, &kept);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
    font->outputName = info.fontName;
    // Slant and weight come from the run that registers the font, including marks it had before
    // the flags were read.
    font->italic = run.oblique;
    font->bold = run.boldByRendering;
    m_fonts.emplace(index, std::move(font));
    run.fontKey = index;
}

} // namespace KOLT_ANALYZER
