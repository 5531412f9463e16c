// The two option records of the OCR plug-in: what to recognise and how (OCROPT), and what to
// write in place of the old page content (PDFOUTOPT). Texts are UTF-16.
#pragma once

#include "vistrel_export.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QXOCRIRISNS {

enum OCROPT_RotateType : int32_t {
    ROTATE_NONE = -1,
    ROTATE_180 = 0,
    ROTATE_90 = 1,
    ROTATE_270 = 2,
};

struct VISTREL_EXPORT OCROPT {
    // 0: image-only pages and pages without visible text; 1: every page; 2: none at all.
    int32_t pageSelectMode = 0;
    int32_t language = 47;      // 47 Japanese (with English), 0 English
    int32_t resolution = 300;   // always 300 once handed to the plug-in
    bool rotateEnabled = false; // turn the PDF page to stand upright
    bool deskewEnabled = true;
    OCROPT_RotateType rotateType = ROTATE_NONE; // fixed turn when automatic orientation is off
    bool autoDeskew = true;
    bool autoOrientation = true;
    float deskewAngle = 0.0f;
    bool italicEnabled = true;
    float minFontSize = 8.0f;
    bool useTemplate = false;
    int32_t workDepth = 100;
    bool horizontalOnly = false;
    // (from, to), 1-based, inclusive; to 0 is the last page.
    std::vector<std::pair<int32_t, int32_t>> pageRanges{{1, 0}};
    bool useEngineFontNames = true;
    std::u16string font1 = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    std::u16string font2 = u"Arial";
    std::u16string font3;
    std::u16string templatePath;
    std::u16string imagePath;
    std::u16string extraText;
    uint8_t templateOptionA = 0;
    uint8_t templateOptionB = 0;
    bool removeRuledLines = false;
};

struct VISTREL_EXPORT PDFOUTOPT {
    bool removeOutputFile = true;
    bool textLayer = true;
    bool replaceLines = true;
    bool pictures = true;
    bool keepOldText = false;
    bool pageImage = false;
    bool removeOldImages = false;
    bool tables = true;
    bool keepAnnotations = true;
    bool keepCreator = true;
    bool keepProducer = true;
    bool keepCreationDate = true;
    bool recompress = false;
    int32_t quality = 80;
    bool targetPagesOnly = false;
    bool invisibleText = true;
    std::u16string outputPath;
};

} // namespace QXOCRIRISNS
