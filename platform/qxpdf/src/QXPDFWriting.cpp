#include "qxpdf/QXPDFWriting.h"

#include <qpdf/QPDF.hh>

namespace QXPDFNS {

void prepareTrailerForWriting(QPDF& pdf) {
    QPDFObjectHandle trailer = pdf.getTrailer();
    // The writer replaces the value with the number of objects it writes.
    if (trailer.isDictionary() && !trailer.getKey("/Size").isInteger())
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
}

} // namespace QXPDFNS
