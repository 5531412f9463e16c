// Where the pixels of a recognised page image land on the PDF page: recognition-frame pixels
// (y down) to the page's user space, through the turn and slant the engine took out, the
// resolution, the page's rotation and its crop box.
#pragma once

#include "qxcommon/QXTransMatrix.h"
#include "qxocr/OcrResult.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXOCRIRISNS {

struct PagePlacement {
    QXOCRNS::OcrAffine frameToUser;
    double scale = 0.24; // points per pixel

    // box: the crop box (user space); rotation: the page's /Rotate when the image was made
    // (0, 90, 180, 270); dpi: the image's resolution.
    static PagePlacement make(const QXOCRNS::OcrPage& page, const QXPDFNS::QXPDFRect& box, int rotation, int dpi);

    // A frame-pixel matrix placed on the page.
    QXCommonNS::QXTransMatrix toUser(const QXOCRNS::OcrAffine& inFrame) const;
    void point(double x, double y, double& ux, double& uy) const { frameToUser.apply(x, y, ux, uy); }
    // The user-space bounding box of a frame rectangle.
    QXPDFNS::QXPDFRect rect(const QXOCRNS::OcrRect& r) const;
};

} // namespace QXOCRIRISNS
