// The font description of text runs, made once per font of the document.
#pragma once

#include <unordered_map>
#include <utility>

#include <qxcommon/QXRCObject.h>
#include <qxpdf/QXPDFFont.h>

#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class FontInfoCache {
public:
    // Names (subset prefix removed), encoding, CID collection of Type 0 fonts, descriptor values
    // and the vertical flag (the font's own, or a font name that begins with "@").
    const CQXPW_FontInfo& get(const QXPDFNS::QXPDFFont& font);
    void clear() { m_fonts.clear(); }

    static CQXPW_FontInfo describe(const QXPDFNS::QXPDFFont& font);
    // Removes a subset prefix: a name longer than 7 units whose seventh unit is '+'.
    static void removeSubsetPrefix(icu::UnicodeString& name);

private:
    // The font is held so that its address is not reused while the entry exists.
    std::unordered_map<const QXPDFNS::QXPDFFont*,
                       std::pair<QXCommonNS::QXPtr<const QXPDFNS::QXPDFFont>, CQXPW_FontInfo>>
        m_fonts;
};

} // namespace Pathwen
