// Image data that declares a size far beyond what it holds: the frame or page headers of JPEG,
// JPEG 2000, JBIG2 and CCITT data with (almost) nothing after them, and image XObjects built
// from them, for tests of what a reader spends on a picture's declared size.
#pragma once

#include "testsupport_export.h"

#include <string>

#include "testsupport/PdfBuilder.h"

namespace testsupport {

enum class DeclaredKind {
    Jpeg,            // a baseline JPEG: frame header, one-bit Huffman tables, a scan of two bytes
    ProgressiveJpeg, // the same as a progressive JPEG (a DC scan of two bytes)
    JpegHeaderOnly,  // SOI and EOI alone: four bytes, no frame
    Flate,           // a few hundred bytes of samples, deflated
    Ccitt,           // 16 bytes of CCITT group 4 data
    Jbig2,           // a JBIG2 page information segment alone
    Jpx,             // a JPEG 2000 codestream's main header alone
};

// A JPEG of width x height x components (1, 3 or 4) with next to no scan data.
TESTSUPPORT_EXPORT std::string declaredJpeg(int width, int height, int components = 3, bool progressive = false);

// An image XObject of the kind declaring width x height pixels (DeviceRGB, or DeviceGray for
// the one-bit and JPEG 2000 kinds).
TESTSUPPORT_EXPORT Ref declaredImage(PdfBuilder& builder, DeclaredKind kind, int width, int height);

} // namespace testsupport
