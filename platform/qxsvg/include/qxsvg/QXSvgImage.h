// Raster images placed in a drawing: encoded bytes embedded as a data: URI, or a file beside
// the SVG file referred to by a relative name.
#pragma once

#include "qxsvg_export.h"

#include <cstddef>
#include <string>

namespace QXSvgNS {

enum class QXSvgImageFormat {
    Unknown,
    PNG,
    JPEG,
    BMP,
    GIF
};

// The format the bytes start with; Unknown when they match none.
QXSVG_EXPORT QXSvgImageFormat QXSvgSniffImageFormat(const unsigned char* data, size_t size);
// "image/png" ...; empty for Unknown.
QXSVG_EXPORT const char* QXSvgImageMimeType(QXSvgImageFormat format);

// Whether name can be linked from an SVG file: a relative path that stays inside the SVG
// file's folder (no root, no "..", no scheme, no backslash or control characters).
QXSVG_EXPORT bool QXSvgIsSafeLinkName(const std::string& utf8Name);

} // namespace QXSvgNS
