// Draws a walker image record as a device-independent bitmap: decoded, placed by its matrix,
// under whatever clipping the caller has set.
#pragma once

#include <string>

#include <pathwen/QXPWRecords.h>

#include "EMFCanvas.h"
#include "EMFImagePlacement.h"

namespace Sorrindel {

class EMFImagePainter {
public:
    explicit EMFImagePainter(EMFCanvas& canvas) : m_canvas(canvas) {}

    // Decodes and checks the image first, so that a failure draws nothing; false with `error`.
    // `rotation`: degrees clockwise about the image's top-left corner.
    bool prepare(const CQXPW_Image& image, int rotation, std::string& error);
    // Draws what prepare() made ready.
    void draw();

private:
    EMFCanvas& m_canvas;
    bool m_ready = false;
    EMFImagePlacement m_place;
    QXEMFNS::QXEmfDib m_dib;
};

} // namespace Sorrindel
