// A JPEG decoded a row at a time, at a fraction of its size where that is enough, with the
// decoder's memory bounded: what a picture drawn far smaller than its own size needs.
#pragma once

#include "qximage_export.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace QXImageNS {

struct QXIMAGE_EXPORT JpegRowsRequest {
    // The size and components the caller takes the samples for. Only a JPEG of exactly this
    // frame is decoded reduced (by 2, 4 or 8 in each direction) down to no less than
    // minWidth x minHeight; any other is decoded at its own size.
    int expectedWidth = 0;
    int expectedHeight = 0;
    int expectedComponents = 0;
    int minWidth = 0;
    int minHeight = 0;
    // The colour transform (a PDF's /ColorTransform): -1 as the file's markers say, 0 none,
    // 1 from YCbCr (YCCK for four components).
    int colorTransform = -1;
    // The most the decoder may hold for a progressive or multi-scan file's coefficients.
    size_t maxMemory = size_t(192) << 20;
};

enum class JpegRowsOutcome {
    Read,       // every row went to the sink (a scan that ends early reads as the decoder fills it)
    Stopped,    // the sink asked for no more rows
    Unreadable, // no frame could be read
    TooCostly,  // the decoder would need more memory than allowed
};

// start: the decoded size and the reduction (1, 2, 4 or 8), told once before the first row; row:
// each row's width x components samples, top down. Either answers false to stop; neither throws.
QXIMAGE_EXPORT JpegRowsOutcome ReadJpegRows(
    const uint8_t* data, size_t size, const JpegRowsRequest& request,
    const std::function<bool(int width, int height, int components, int reduction)>& start,
    const std::function<bool(const uint8_t* row)>& row);

} // namespace QXImageNS
