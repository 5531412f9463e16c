// An 8-bit grey page image for recognition (a Leptonica image underneath), with the preparation
// steps the OCR plug-in asks for: quarter turns, straightening, binarisation, line removal,
// cutting out areas and JPEG encoding.
#pragma once

#include "qxocr_export.h"

#include <cstdint>
#include <memory>
#include <string>

#include "qxocr/OcrPixels.h"
#include "qxocr/OcrResult.h"

struct Pix;

namespace QXOCRNS {

class QXOCR_EXPORT OcrImage {
public:
    OcrImage();
    ~OcrImage();
    OcrImage(OcrImage&&) noexcept;
    OcrImage& operator=(OcrImage&&) noexcept;
    OcrImage(const OcrImage&) = delete;
    OcrImage& operator=(const OcrImage&) = delete;

    // From 32-bit pixels in cairo's ARGB32 layout (premultiplied, native byte order) or from
    // 8-bit grey rows. Empty when the size is 0 or the image cannot be made.
    static OcrImage fromArgb32(const uint8_t* pixels, int width, int height, int stride, int dpi);
    static OcrImage fromGray8(const uint8_t* pixels, int width, int height, int stride, int dpi);
    static OcrImage fromPixels(const OcrPixels& image);

    bool empty() const { return m_pix == nullptr; }
    int width() const;
    int height() const;
    int resolution() const;
    void setResolution(int dpi);
    // The grey value at (x, y); 255 outside.
    uint8_t pixel(int x, int y) const;
    // Every pixel the same grey: nothing on the image to read. False when empty.
    bool isUniform() const;
    // Only flat blocks with sides along the axes (a picture that draws as one grey block, empty
    // ruled boxes): at most 16 kinds of scan line down and across, none differing from the one
    // before it for more than three lines in a row, as a curve or a slant would. False when
    // empty.
    bool isFlatBlocks() const;

    OcrImage clone() const;
    // Paints the area (clipped to the image) white.
    void paintWhite(const OcrRect& area);
    // A copy turned clockwise by quarter * 90 degrees.
    OcrImage rotatedQuarters(int quarters) const;
    // A copy turned clockwise by `degrees` about its centre, same size, white brought in.
    OcrImage rotated(double degrees) const;
    // The slant of the text lines in degrees (clockwise turn that straightens them); 0 when
    // none can be measured.
    double measureSkew() const;
    // Black and white (0 or 255) by a local threshold, then with long horizontal and vertical
    // rules painted white.
    OcrImage withoutRuledLines() const;
    // The area (clipped to the image) as a new image; empty when nothing is left.
    OcrImage extract(const OcrRect& area) const;
    // Horizontal (orientation 1) and vertical (2) rules of at least minLength pixels.
    std::vector<OcrRuledLine> findRuledLines(int minLength) const;

    // JPEG bytes (quality 1 to 100); empty on failure.
    std::string encodeJpeg(int quality) const;

    Pix* pix() const { return m_pix; }
    explicit OcrImage(Pix* adopted);

private:
    Pix* m_pix = nullptr;
};

} // namespace QXOCRNS
