// Extracts the text of the input's first page inside rectangles with the settings the program
// exports area text with: the whole page, then its upper left quarter. Every run must have one
// quadrilateral per UTF-16 code unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvane_docsvc/AreaTextExtractor.h"
#include "qxpdf/QXPDFLib.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

using namespace QXToolkitNS;
using QXCommonNS::QXPtr;

namespace {

void extractInside(QXPDFNS::QXPDF& pdf, QXPDFNS::QXPDFPage& page, const KeldTool_ExtractText::Rect& region) {
    KeldTool_ExtractText extraction(pdf, page);
    extraction.setViewRectExtract({region});
    // An area's default ratios: 45 % overlap, 80 % for repeated text.
    CAreaTextExtractor::ApplyExportSettings(extraction, 0.45, 0.8);
    std::u16string text;
    if (!extraction.extract(text)) return;
    for (const KeldTool_ExtractedText& run : extraction.getExtrctTexts())
        if (run.getCharQuads().size() != run.getText().size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
    if (pdf->beginMemory(data, size) != QXPDFNS::QXPDF_OK) return 0;
    QXPtr<QXPDFNS::QXPDFPage> page = pdf->getPage(1);
    if (!page) return 0;
    QXPDFNS::QXPDFRect crop;
    page->getCropBox(crop);
    crop.normalize();
    extractInside(*pdf, *page, KeldTool_ExtractText::Rect(crop.x0, crop.y0, crop.x1, crop.y1));
    const double midX = (crop.x0 + crop.x1) / 2, midY = (crop.y0 + crop.y1) / 2;
    extractInside(*pdf, *page, KeldTool_ExtractText::Rect(crop.x0, midY, midX, crop.y1));
    return 0;
}
