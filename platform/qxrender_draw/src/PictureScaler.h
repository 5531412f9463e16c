// An image XObject's samples decoded a row at a time and scaled down by boxes, written back into
// the stream as 8-bit samples of the same colour space: memory for a row of the image and a
// row of the result, whatever the image declares.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

namespace QXRenderNS {

// What the stream's decoding must know of the image.
struct ImageLayout {
    int width = 0;
    int height = 0;
    int components = 0;
    int bitsPerComponent = 0;
    bool indexed = false; // samples are palette indexes: picked, never averaged
};

enum class ScaleResult {
    Scaled,
    NotScalable, // filters, layout or entries the scaler does not take: left as it is
    TooCostly,   // the decoder would need more memory than a drawing may take
};

// Replaces stream's data by its samples scaled to width x height (no larger than the image).
// Samples the data does not hold read as Poppler reads them: all bits set.
ScaleResult scaleImageStream(QPDFObjectHandle stream, const ImageLayout& layout, int width, int height);

} // namespace QXRenderNS
