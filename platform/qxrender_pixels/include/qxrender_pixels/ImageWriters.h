// Image file encoders: PNG (libpng), JPEG (libjpeg) and BMP. Each writes a complete file to
// the stream and answers whether every step and the stream succeeded. dpi is recorded in the
// file's resolution fields.
#pragma once

#include <ostream>

#include "qxrender_pixels/PixelRows.h"
#include "qximage/ImageEncoder.h"

namespace QXRenderNS {

// The rows as the image file writers take them; they point into rows.
QXImageNS::ImageRows imageRows(const PixelRows& rows);

bool writePng(const PixelRows& rows, double dpi, std::ostream& out);
// Pixels laid on white as a colour PNG, read where they are (little-endian machines only).
bool writeSurfacePng(const RasterView& image, double dpi, std::ostream& out);
// A page image's pixels as a PNG of the colour type (ColorFull and the others); alpha keeps
// the transparency of full colour.
bool encodePng(const RasterView& image, int colorType, bool alpha, double dpi, std::ostream& out);
// Rgb or Gray rows (Mono and Palette rows are widened first); quality 1 to 100.
bool writeJpeg(const PixelRows& rows, int quality, double dpi, std::ostream& out);
// Rgb rows: a 24-bit bottom-up BMP.
bool writeBmp(const PixelRows& rows, double dpi, std::ostream& out);

} // namespace QXRenderNS
