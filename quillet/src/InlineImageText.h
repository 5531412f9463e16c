// The text of an inline image, BI through EI, written so that a reader finds the same dictionary
// and data again whatever is written after it. A reader takes unfiltered samples by the size the
// dictionary gives and looks for the EI that ends any other data, so:
// - unfiltered samples are written at exactly that size (short data is filled with zeros, surplus
//   bytes, which nothing draws, are left out);
// - other data that holds something a reader could take for its end is written hex-encoded, and is
//   followed by enough plain white space for its own end to be recognised.
#pragma once

#include <cstddef>
#include <string>

#include "qxpdf/QXPDFOperators.h"

namespace QXPDFEditNS {

class InlineImageText {
public:
    // Empty when the image cannot be written soundly (samples far larger than the data held).
    static std::string of(const QXPDFNS::QXPDFOperatorInlineImageData& image);

private:
    // The byte size of the samples when the data is unfiltered and the dictionary gives it, else 0.
    static size_t sampleSize(const QXPDFNS::QXPDFOperatorInlineImageData& image);
    // Whether a reader searching the written data for its end would stop inside it.
    static bool endLookalikeInside(const std::string& data);
    // The dictionary with ASCIIHexDecode put first among the filters (and a null first parameter).
    static QXPDFNS::QXPDFOperand withHexFilter(const QXPDFNS::QXPDFOperand& dictionary);
};

} // namespace QXPDFEditNS
