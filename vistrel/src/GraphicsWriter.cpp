/*
 * Converts pictures and lines given in the frame of the page image into PDF content elements.
 * Positions go through the shared placement into page coordinates before an element is built, and
 * cell borders and ruled lines both end in addSegment. Elements are appended in call order and
 * later ones paint over earlier ones, so a full-page image has to be added before anything else.
 * Nothing reaches the page itself until the caller sets the content back on it.
 */
#include "GraphicsWriter.h"

#include <cmath>

#include <qpdf/QPDF.hh>

#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditPath.h"
#include "quillet/QXPDFEditPathItem.h"

namespace QXOCRIRISNS {

using QXCommonNS::QXPtr;
using namespace QXPDFEditNS;
using QXOCRNS::OcrAffine;

bool GraphicsWriter::addImage(const PlacedJpeg& image) {
    QPDF* qpdf = QXPDFNS::qpdfOf(m_document);
    // An unusable image is refused before any object is made, so a false result leaves document
    // and content unchanged.
    if (!qpdf || image.bytes.empty() || image.width <= 0 || image.height <= 0 || image.rect.empty()) return false;
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(qpdf, image.bytes);
    // The bytes are already JPEG data, so they are stored as they are and only labelled with
    // DCTDecode. The colour space is fixed to grey, so a colour JPEG would not match this
    // dictionary.
    stream.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " +
                                               std::to_string(image.width) + " /Height " +
                                               std::to_string(image.height) +
                                               " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode >>"));
    // replaceDict swaps the whole dictionary, so the length has to be set after it.
    stream.getDict().replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(image.bytes.size())));
    QPDFObjectHandle indirect = qpdf->makeIndirectObject(stream);
    // The unit square of image space onto the rectangle (image rows run downwards).
    const OcrAffine inFrame{static_cast<double>(image.rect.width()), 0, 0, -static_cast<double>(image.rect.height()),
                            static_cast<double>(image.rect.left), static_cast<double>(image.rect.bottom)};
    QXPtr<QXPDFNS::QXPDFObject> object(new QXPDFNS::QXPDFObject(m_document.getDocData(), indirect));
    // For a rectangle with left 100, top 50, right 300 and bottom 150, inFrame takes image point
    // (0,0) to (100,150) and (1,1) to (300,50). toUser then carries the result from the frame to
    // the page.
    QXPtr<QXPDFEditImage> element(new QXPDFEditImage(object, m_placement.toUser(inFrame)));
    m_content.appendElement(QXPtr<QXPDFEditElement>(element.get()));
    return true;
}

void GraphicsWriter::addSegment(double x1, double y1, double x2, double y2, double width,
                                const QXOCRNS::OcrColor& color) {
    double ux1, uy1, ux2, uy2;
    m_placement.point(x1, y1, ux1, uy1);
    m_placement.point(x2, y2, ux2, uy2);
    const QXCommonNS::QXColor rgb(color.r, color.g, color.b);
    QXPtr<QXPDFEditGraphicState> state(new QXPDFEditGraphicState());
    for (int stroke = 0; stroke < 2; ++stroke) {
        QXPtr<QXPDFEditColor> c(new QXPDFEditColor(rgb));
        c->setColorValue(QXPtr<QXPDFEditColorValue>(new QXPDFEditColorValue(rgb)));
        if (stroke) state->setStrokeColor(c);
        else state->setFillColor(c);
    }
    // The width is raised to at least one pixel before scaling: at a scale of 0.24, a width of 0
    // gives 0.24 and a width of 3 gives 0.72.
    state->setLineWidth(static_cast<float>(std::max(width, 1.0) * m_placement.scale));
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath());
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(static_cast<float>(ux1), static_cast<float>(uy1))));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(static_cast<float>(ux2), static_cast<float>(uy2))));
    path->setPaintOp(2);
    path->setGraphicState(state);
    m_content.appendElement(QXPtr<QXPDFEditElement>(path.get()));
}

void GraphicsWriter::addCellBorders(const QXOCRNS::OcrCell& cell) {
    const auto& r = cell.rect;
    const auto& b = cell.borders;
    using namespace QXOCRNS;
    // The four sides run clockwise from the bottom left corner. Neighbouring cells do not know of
    // each other, so a side that both mark as present is drawn twice.
    if (b[OcrLeft].present) addSegment(r.left, r.bottom, r.left, r.top, b[OcrLeft].width, b[OcrLeft].color);
    if (b[OcrTop].present) addSegment(r.left, r.top, r.right, r.top, b[OcrTop].width, b[OcrTop].color);
    if (b[OcrRight].present) addSegment(r.right, r.top, r.right, r.bottom, b[OcrRight].width, b[OcrRight].color);
    if (b[OcrBottom].present) addSegment(r.right, r.bottom, r.left, r.bottom, b[OcrBottom].width, b[OcrBottom].color);
}

void GraphicsWriter::addRuledLine(const QXOCRNS::OcrRuledLine& line) {
    const auto& r = line.rect;
    // Any orientation other than 1 is drawn as vertical. The line follows the middle of its
    // rectangle, so top 100 and bottom 103 give y = 101.5, and its width comes from the thickness
    // measured for that direction, not from the rectangle.
    if (line.orientation == 1) {
        const double y = (r.top + r.bottom) / 2.0;
        addSegment(r.left, y, r.right, y, line.thickness[0], line.color);
    } else {
        const double x = (r.left + r.right) / 2.0;
        addSegment(x, r.top, x, r.bottom, line.thickness[1], line.color);
    }
}

} // namespace QXOCRIRISNS
