// Fonts made for new text: a Type 0 font over the Adobe-Japan1 collection with the Unicode CMap
// (horizontal or vertical), named after a font and left for the viewer to supply.
#pragma once

#include "quillet_export.h"

#include <unicode/unistr.h>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"

namespace QXPDFEditNS {

class QUILLET_EXPORT QXPDFEditFontFactory {
public:
    // Entered as an indirect object of `document` when one is given. Null when it cannot be made.
    static QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> createUnicodeFont(const icu::UnicodeString& name, int weight,
                                                                   bool italic, bool vertical,
                                                                   QXPDFNS::QXPDF* document);
};

} // namespace QXPDFEditNS
