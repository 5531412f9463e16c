/*
 * Creates a CID font from a name, weight, italic flag and vertical flag for the given document, by
 * passing the arguments unchanged to RunFontFactory and returning its result as it is.
 */
#include "quillet/QXPDFEditFontFactory.h"

#include "RunFontFactory.h"

namespace QXPDFEditNS {

QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> QXPDFEditFontFactory::createUnicodeFont(const icu::UnicodeString& name,
                                                                              int weight, bool italic,
                                                                              bool vertical,
                                                                              QXPDFNS::QXPDF* document) {
    return RunFontFactory::createCIDFont(name, weight, italic, vertical, document);
}

} // namespace QXPDFEditNS
