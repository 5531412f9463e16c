// What a writer of this system does to a QPDF document before QPDFWriter writes it.
#pragma once

#include "qxpdf_export.h"

class QPDF;

namespace QXPDFNS {

// Gives the trailer a /Size when it has none (a source QPDF read by repairing it): QPDFWriter
// sets /Size to the objects it writes only where the trailer holds the key, and otherwise
// writes a trailer without it, which readers then have to repair.
QXPDF_EXPORT void prepareTrailerForWriting(QPDF& pdf);

} // namespace QXPDFNS
