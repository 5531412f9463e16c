// Image-only pages with known text for the OCR tests: a text page is made with an embedded font,
// rendered, and its pixels wrapped as the only thing a new page draws.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxocr/OcrImage.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFTypes.h"
#include "testsupport/PdfBuilder.h"

namespace ocrtest {

enum class Script {
    Latin,
    Japanese,
    JapaneseVertical
};

struct ScannedPage {
    std::string text; // UTF-8, one line (or one column)
    Script script = Script::Latin;
    double width = 360, height = 90; // points of the page with the text
    double fontSize = 24;
    int quarterTurns = 0;     // the scan turned clockwise
    double skew = 0;          // degrees, clockwise
    int dpi = 150;            // of the scan
    std::string drawing = {}; // more content, drawn after the text (Latin: its font is /F1)
};

// A grey scan of the page.
QXOCRNS::OcrImage scan(const ScannedPage& page);
// A grey scan of the first page of a PDF.
QXOCRNS::OcrImage scan(const std::string& pdf, int dpi);
// One image-only PDF page per scan, each as large as its image at its resolution; rotations:
// the pages' /Rotate, in page order (none when missing).
std::string imageOnlyPdf(const std::vector<QXOCRNS::OcrImage>& scans, int dpi, const std::vector<int>& rotations = {});
// The scan as a grey image of the document being built.
testsupport::Ref scanImage(testsupport::PdfBuilder& pdf, const QXOCRNS::OcrImage& scan);
// Such a page added to a document being built.
void addScanPage(testsupport::PdfBuilder& pdf, const QXOCRNS::OcrImage& scan, int dpi,
                 std::optional<long long> rotate = {});

// A word as the text layer has it: its text and its box in user space.
struct LayerWord {
    icu::UnicodeString text;
    QXPDFNS::QXPDFRect box;
};
// The text items of a page of the PDF, in content order.
std::vector<LayerWord> textLayer(const std::string& pdf, int page);
// The straight strokes of a page's content (one move and one line each), user space.
struct Stroke {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<Stroke> strokes(const std::string& pdf, int page);

// All the item texts of the page joined without separators.
std::string layerText(const std::string& pdf, int page);

// Characters of `expected` (spaces ignored) that `got` holds, as a share of expected.
double charRecall(const std::string& expected, const std::string& got);

} // namespace ocrtest
