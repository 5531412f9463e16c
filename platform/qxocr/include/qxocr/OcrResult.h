// What the OCR engine recognised on one page image: zones (text, pictures, tables) with their
// lines, words and characters, and the ruled lines of the page.
//
// Coordinates are pixels of the recognition frame: the page image after it was turned upright
// and straightened, origin at the top left, y growing downwards. `toSource` maps a frame pixel
// back onto the image the engine was given.
#pragma once

#include "qxocr_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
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
enum OcrLanguage : int {
    OcrEnglish = 0,
    OcrJapanese = 47
};

enum OcrDirection : int {
    OcrHorizontal = 1,
    OcrVertical = 2
};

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

enum OcrSide : int {
    OcrTop = 0,
    OcrLeft = 1,
    OcrBottom = 2,
    OcrRight = 3
};

struct QXOCR_EXPORT OcrCell {
    OcrRect rect;
    std::vector<OcrLine> lines;
    OcrBorder borders[4]; // by OcrSide
};

enum OcrZoneType : int {
    OcrZoneText = 0,
    OcrZonePicture = 1,
    OcrZoneTable = 2
};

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
    int width = 0; // of the recognition frame
    int height = 0;
    std::vector<OcrZone> zones;
    std::vector<OcrRuledLine> ruledLines;
    int orientation = 0; // clockwise quarter turns (degrees) the source needed to stand upright
    double skew = 0;     // degrees the upright image was turned to straighten it
    OcrAffine toSource;  // frame pixel -> source image pixel

    // Zones and ruled lines carry formatting beyond plain text.
    bool hasFormatting() const;
    // The box around the place on the source image of a rectangle of the frame.
    OcrRect sourceRect(const OcrRect& frame) const;
    // The page with every rectangle (zones, cells, lines, words, characters, ruled lines) moved
    // onto the source image, and toSource the identity. Width, height and line baselines stay
    // those of the frame.
    OcrPage inSourcePixels() const;
};

// Inline: the program reads results without loading the engine's library (and Tesseract).

inline OcrRect OcrPage::sourceRect(const OcrRect& r) const {
    double xs[4], ys[4];
    toSource.apply(r.left, r.top, xs[0], ys[0]);
    toSource.apply(r.right, r.top, xs[1], ys[1]);
    toSource.apply(r.left, r.bottom, xs[2], ys[2]);
    toSource.apply(r.right, r.bottom, xs[3], ys[3]);
    // Rounded, so that a quarter turn moves edges by whole pixels and nothing grows.
    const auto edge = [](double v) { return static_cast<int>(std::lround(v)); };
    OcrRect out;
    out.left = edge(*std::min_element(xs, xs + 4));
    out.right = edge(*std::max_element(xs, xs + 4));
    out.top = edge(*std::min_element(ys, ys + 4));
    out.bottom = edge(*std::max_element(ys, ys + 4));
    return out;
}

inline OcrPage OcrPage::inSourcePixels() const {
    OcrPage out = *this;
    const auto moveLines = [this](std::vector<OcrLine>& lines) {
        for (OcrLine& line : lines) {
            line.rect = sourceRect(line.rect);
            for (OcrWord& word : line.words) {
                word.rect = sourceRect(word.rect);
                for (OcrChar& c : word.chars) c.rect = sourceRect(c.rect);
            }
        }
    };
    for (OcrZone& zone : out.zones) {
        zone.rect = sourceRect(zone.rect);
        moveLines(zone.lines);
        for (OcrCell& cell : zone.cells) {
            cell.rect = sourceRect(cell.rect);
            moveLines(cell.lines);
        }
    }
    const bool across = orientation % 180 != 0;
    for (OcrRuledLine& line : out.ruledLines) {
        line.rect = sourceRect(line.rect);
        // A quarter turn makes a horizontal rule a vertical one on the source.
        if (across) {
            line.orientation = line.orientation == 1 ? 2 : 1;
            std::swap(line.thickness[0], line.thickness[1]);
        }
    }
    out.toSource = OcrAffine();
    return out;
}

} // namespace QXOCRNS
