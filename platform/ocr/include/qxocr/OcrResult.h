// What the OCR engine recognised on one page image: zones (text, pictures, tables) with their
// lines, words and characters, and the ruled lines of the page.
//
// Coordinates are pixels of the recognition frame: the page image after it was turned upright
// and straightened, origin at the top left, y growing downwards. `toSource` maps a frame pixel
// back onto the image the engine was given.
#pragma once

#include "qxocr_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QXOCRNS {

// Edges in pixels; right and bottom are exclusive.
struct QXOCR_EXPORT OcrRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// x' = a x + c y + e, y' = b x + d y + f.
struct QXOCR_EXPORT OcrAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    void apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + e;
        outY = b * x + d * y + f;
    }
    // This transform after `first`.
    OcrAffine after(const OcrAffine& first) const;
    OcrAffine inverted() const;
};

// Engine language codes, as the plug-in's options name them.
enum OcrLanguage : int { OcrEnglish = 0, OcrJapanese = 47 };

enum OcrDirection : int { OcrHorizontal = 1, OcrVertical = 2 };

struct QXOCR_EXPORT OcrColor {
    uint8_t r = 0, g = 0, b = 0;
};

struct QXOCR_EXPORT OcrChar {
    std::u16string text;
    OcrRect rect;
    int language = OcrEnglish;
    bool bold = false;
    bool italic = false;
    int direction = OcrHorizontal;
    int sizeTenths = 0;   // font size in tenths of a point (from the line's height)
    std::string fontName; // empty: the engine knows none
    OcrColor color;
};

struct QXOCR_EXPORT OcrWord {
    std::vector<OcrChar> chars;
    OcrRect rect;
    float confidence = 0; // 0 to 100
};

struct QXOCR_EXPORT OcrLine {
    std::vector<OcrWord> words;
    OcrRect rect;
    // Horizontal lines: the baseline's y at the line's left edge; vertical lines: the column's
    // centre x.
    int baseline = 0;
    // The baseline's slope (dy/dx) across a horizontal line.
    double slope = 0;
};

struct QXOCR_EXPORT OcrBorder {
    bool present = false;
    int width = 0; // pixels
    OcrColor color;
};

enum OcrSide : int { OcrTop = 0, OcrLeft = 1, OcrBottom = 2, OcrRight = 3 };

struct QXOCR_EXPORT OcrCell {
    OcrRect rect;
    std::vector<OcrLine> lines;
    OcrBorder borders[4]; // by OcrSide
};

enum OcrZoneType : int { OcrZoneText = 0, OcrZonePicture = 1, OcrZoneTable = 2 };

struct QXOCR_EXPORT OcrZone {
    int type = OcrZoneText;
    OcrRect rect;
    int direction = OcrHorizontal;
    std::vector<OcrLine> lines; // text zones
    std::vector<OcrCell> cells; // tables
};

struct QXOCR_EXPORT OcrRuledLine {
    OcrRect rect;
    int thickness[2] = {0, 0}; // [0] of a horizontal line, [1] of a vertical one
    int orientation = 1;       // 1 horizontal, 2 vertical
    OcrColor color;
};

struct QXOCR_EXPORT OcrPage {
    int width = 0;  // of the recognition frame
    int height = 0;
    std::vector<OcrZone> zones;
    std::vector<OcrRuledLine> ruledLines;
    int orientation = 0;  // clockwise quarter turns (degrees) the source needed to stand upright
    double skew = 0;      // degrees the upright image was turned to straighten it
    OcrAffine toSource;   // frame pixel -> source image pixel

    // Zones and ruled lines carry formatting beyond plain text.
    bool hasFormatting() const;
};

} // namespace QXOCRNS
