// Fonts made for runs of text that an item's font cannot show: a Type 0 font over the Adobe-Japan1
// character collection with a predefined Unicode CMap, named after the run's font or the base
// font, left for the viewer to supply (not embedded).
#pragma once

#include <unicode/unistr.h>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"

namespace QXPDFEditNS {

struct RunFontFactory {
    // The font, entered as an indirect object of `document` when one is given (a direct font
    // dictionary otherwise); null when it cannot be made.
    static QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> createCIDFont(const icu::UnicodeString& name, int weight,
                                                               bool italic, bool vertical, QXPDFNS::QXPDF* document);
};

} // namespace QXPDFEditNS
