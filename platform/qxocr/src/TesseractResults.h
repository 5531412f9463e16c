// Reads Tesseract's layout and recognition results into OCR zones.
#pragma once

#include <vector>

#include "qxocr/OcrResult.h"

namespace tesseract {
class TessBaseAPI;
}

namespace QXOCRNS {

// A block of Tesseract's layout analysis.
struct LayoutBlock {
    OcrRect rect;
    int kind = 0; // Tesseract's PolyBlockType
    bool vertical = false;
    int lines = 0;    // text lines
    int lineSize = 0; // their usual thickness (height across, width down) in pixels; 0: none
    bool isText() const;
    bool isPicture() const;
    bool isRule() const;
};

namespace TesseractResults {

// The blocks of AnalyseLayout on the API's image (the analysis is kept for Recognize).
std::vector<LayoutBlock> layout(tesseract::TessBaseAPI& api);

// The text zones of the last recognition. Blocks whose centre lies in one of `skip` are left
// out. direction forces a writing direction (0: as Tesseract reports it). resolution: dots
// per inch of the image, for the font sizes.
void readText(tesseract::TessBaseAPI& api, int resolution, int direction, const std::vector<OcrRect>& skip,
              std::vector<OcrZone>& zones);

} // namespace TesseractResults
} // namespace QXOCRNS
