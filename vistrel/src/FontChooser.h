// Fonts of the text layer: chosen by language, ASCII-only runs, weight, slant and writing
// direction, made once per document and cached under the name and "ii", "bb", "vv" marks.
#pragma once

#include <map>

#include <unicode/unistr.h>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"
#include "vistrel/OCROptions.h"

namespace QXOCRIRISNS {

using FontCache = std::map<icu::UnicodeString, QXCommonNS::QXPtr<QXPDFNS::QXPDFFont>>;

class FontChooser {
public:
    // layerFonts: the fonts of an invisible text layer (LayerFont), which every reader takes
    // back as text; else fonts that viewers draw with the system's Japanese fonts.
    FontChooser(QXPDFNS::QXPDF& document, FontCache& cache, bool layerFonts = false)
        : m_document(document), m_cache(cache), m_layerFonts(layerFonts) {}

    // engineName: the engine's font name (empty when it gave none).
    QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> font(const OCROPT& options, int language, bool asciiOnly,
                                               const std::string& engineName, bool italic, bool bold,
                                               bool vertical);
    // The base name the options choose (before the cache marks).
    static icu::UnicodeString baseName(const OCROPT& options, int language, bool asciiOnly,
                                       const std::string& engineName);
    static icu::UnicodeString cacheKey(const icu::UnicodeString& base, bool italic, bool bold, bool vertical);

private:
    QXPDFNS::QXPDF& m_document;
    FontCache& m_cache;
    bool m_layerFonts;
};

// The system's default font families (fontconfig) for Japanese and for Latin text.
icu::UnicodeString defaultJapaneseFont();
icu::UnicodeString defaultLatinFont();

} // namespace QXOCRIRISNS
