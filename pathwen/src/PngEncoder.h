// Decoded image samples as a PNG file.
#pragma once

#include <string>
#include <string_view>

#include <qxpdf/QXPDFImage.h>

namespace Pathwen {

class PngEncoder {
public:
    // Encodes `samples` (rows of width x components x bits, each row padded to a byte) of
    // `image` as PNG: gray and RGB images as they are, indexed images with their palette, image
    // masks as black on white, other colour spaces and decode arrays converted to RGB. False
    // when the samples do not fit the image's size or encoding fails.
    static bool encode(const QXPDFNS::QXPDFImage& image, std::string_view samples, std::string& png);

    // Makes a PNG of an image XObject without decoding it, when its data already is what PNG
    // stores: one Flate filter with PNG predictors, over gray, RGB or indexed samples that need
    // no decode array. False (and `png` unchanged) for any other image.
    static bool wrapFlateData(const QXPDFNS::QXPDFImage& image, std::string& png);
};

} // namespace Pathwen
