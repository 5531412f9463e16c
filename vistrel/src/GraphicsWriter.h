// Writes pictures (JPEG images cut from the page image, or the whole page image), cell borders
// and ruled lines into a page's content, placed through the page's placement.
#pragma once

#include <string>

#include "qxocr/OcrResult.h"
#include "qxpdf/QXPDF.h"
#include "quillet/QXPDFEditContent.h"
#include "PagePlacement.h"

namespace QXOCRIRISNS {

// A grey JPEG and the frame rectangle it covers.
struct PlacedJpeg {
    std::string bytes;
    int width = 0; // pixels of the JPEG
    int height = 0;
    QXOCRNS::OcrRect rect;
};

class GraphicsWriter {
public:
    GraphicsWriter(QXPDFNS::QXPDF& document, const PagePlacement& placement, QXPDFEditNS::QXPDFEditContent& content)
        : m_document(document), m_placement(placement), m_content(content) {}

    // False when the image cannot be made.
    bool addImage(const PlacedJpeg& image);
    // A stroked segment between frame points, `width` pixels wide.
    void addSegment(double x1, double y1, double x2, double y2, double width, const QXOCRNS::OcrColor& color);
    // The borders a cell has, each along its side.
    void addCellBorders(const QXOCRNS::OcrCell& cell);
    void addRuledLine(const QXOCRNS::OcrRuledLine& line);

private:
    QXPDFNS::QXPDF& m_document;
    const PagePlacement& m_placement;
    QXPDFEditNS::QXPDFEditContent& m_content;
};

} // namespace QXOCRIRISNS
