// Writes recognised text into a page's content as runs of text over the page image: one text
// object per word of plain ASCII, one per character otherwise (and for vertical writing), each
// stretched to the box the engine found (a character to the start of the next one of its
// word), in render mode 3 (invisible) or 2.
#pragma once

#include <vector>

#include "qxocr/OcrResult.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditContent.h"
#include "vistrel/OCROptions.h"
#include "FontChooser.h"
#include "PagePlacement.h"

namespace QXOCRIRISNS {

class TextLayerWriter {
public:
    TextLayerWriter(QXPDFNS::QXPDF& document, const OCROPT& ocr, const PDFOUTOPT& output, FontChooser& fonts,
                    const PagePlacement& placement, QXPDFEditNS::QXPDFEditContent& content);

    // Words over one of these rectangles (user space) are left out.
    void setOldText(std::vector<QXPDFNS::QXPDFRect> rects) { m_oldText = std::move(rects); }

    // The text zones of the page, in reading order (vertical pages right to left).
    void writeTextZones(const QXOCRNS::OcrPage& page);
    void writeZone(const QXOCRNS::OcrZone& zone);
    // The text of table cells: one run per character, horizontal, a point smaller.
    void writeCellText(const QXOCRNS::OcrCell& cell);

    int runsWritten() const { return m_runs; }

private:
    void writeWordRun(const QXOCRNS::OcrLine& line, const QXOCRNS::OcrWord& word, bool reduceSize);
    // The word's character at index.
    void writeCharRun(const QXOCRNS::OcrLine& line, const QXOCRNS::OcrWord& word, size_t index, int direction,
                      bool reduceSize);
    // The text's width in ems of the layer's fonts.
    double emsOf(const std::u16string& text) const;
    void writeRun(const std::u16string& text, const QXOCRNS::OcrChar& attributes, const QXOCRNS::OcrAffine& inFrame,
                  double sizePoints, bool vertical, bool ascii);
    bool overOldText(const QXOCRNS::OcrRect& r) const;

    QXPDFNS::QXPDF& m_document;
    const OCROPT& m_ocr;
    const PDFOUTOPT& m_output;
    FontChooser& m_fonts;
    const PagePlacement& m_placement;
    QXPDFEditNS::QXPDFEditContent& m_content;
    std::vector<QXPDFNS::QXPDFRect> m_oldText;
    int m_runs = 0;
};

} // namespace QXOCRIRISNS
