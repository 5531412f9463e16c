/*
 * Turns a text run's language, style and engine font name into a font object. The name comes from
 * the engine or the options, and fontconfig's default family fills in when that name is empty.
 * Name and style marks then form the key into the cache, and a miss makes the font through
 * LayerFont or the edit font factory. The cache is the caller's and outlives a chooser, so an
 * entry may come from a run that wanted the other kind of font.
 */
#include "FontChooser.h"

#include <mutex>

#include <fontconfig/fontconfig.h>

#include "quillet/QXPDFEditFontFactory.h"
#include "LayerFont.h"

namespace QXOCRIRISNS {

namespace {

icu::UnicodeString familyFor(const char* pattern, const char* fallback) {
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(fallback);
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return name;
    // FcFontMatch expects a pattern that has been through both substitutions; without them the
    // configured aliases and defaults would not shape the match.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, p, &result)) {
        FcChar8* family = nullptr;
        // The family string belongs to match, so it is copied into name before match is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            name = icu::UnicodeString::fromUTF8(reinterpret_cast<const char*>(family));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
    return name;
}

} // namespace

icu::UnicodeString defaultJapaneseFont() {
    // The lookup runs once per process, even when several threads ask together; a later change to
    // the installed fonts is not seen.
    static std::once_flag once;
    static icu::UnicodeString name;
    std::call_once(once, [] { name = familyFor("sans-serif:lang=ja", "IPAGothic"); });
    return name;
}

icu::UnicodeString defaultLatinFont() {
    static std::once_flag once;
    static icu::UnicodeString name;
    std::call_once(once, [] { name = familyFor("sans-serif:lang=en", "DejaVu Sans"); });
    return name;
}

icu::UnicodeString FontChooser::baseName(const OCROPT& options, int language, bool asciiOnly,
                                         const std::string& engineName) {
    icu::UnicodeString name;
    if (options.useEngineFontNames) {
        name = icu::UnicodeString::fromUTF8(engineName);
    } else {
        // With language 47, mixed text takes font1 but an ASCII-only run takes font3. If font3 is
        // empty, that run ends with the Latin default, not the Japanese one.
        const std::u16string& chosen = asciiOnly        ? options.font3
                                       : language == 47 ? options.font1
                                       : language == 0  ? options.font2
                                                        : options.font3;
        name = icu::UnicodeString(chosen.data(), static_cast<int32_t>(chosen.size()));
    }
    // The engine names no font and the options may name none: the system's own.
    if (name.isEmpty()) name = (language >= 47 && language <= 50 && !asciiOnly) ? defaultJapaneseFont() : defaultLatinFont();
    return name;
}

icu::UnicodeString FontChooser::cacheKey(const icu::UnicodeString& base, bool italic, bool bold, bool vertical) {
    icu::UnicodeString key = base;
    if (italic) key += u"ii";
    if (bold) key += u"bb";
    if (vertical) key += u"vv";
    return key;
}

QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> FontChooser::font(const OCROPT& options, int language, bool asciiOnly,
                                                        const std::string& engineName, bool italic, bool bold,
                                                        bool vertical) {
    const icu::UnicodeString base = baseName(options, language, asciiOnly, engineName);
    const icu::UnicodeString key = cacheKey(base, italic, bold, vertical);
    auto found = m_cache.find(key);
    // Vertical text does not use LayerFont, whose Identity-H encoding is horizontal. The key does
    // not record the kind of font, so the encoding name below tells the two apart.
    const bool layerFont = m_layerFonts && !vertical;
    // A font cached by a run with the other kind of layer is made anew.
    if (found != m_cache.end() && found->second &&
        (found->second->getEncodingName() == icu::UnicodeString(u"Identity-H")) == layerFont)
        return found->second;
    auto made = layerFont ? LayerFont::make(m_document, base, bold ? 700 : 400, italic)
                          : QXPDFEditNS::QXPDFEditFontFactory::createUnicodeFont(base, bold ? 700 : 400, italic, vertical, &m_document);
    // This overwrites an entry of the other kind. A null result is stored too, but the test above
    // treats it as a miss, so the next call tries again.
    m_cache[key] = made;
    return made;
}

} // namespace QXOCRIRISNS
