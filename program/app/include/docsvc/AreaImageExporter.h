// Image areas written as picture files cut out of the rendered page.
#pragma once

#include <mutex>

#include <QString>

#include "gleaner/CGleanerArea.h"

namespace QXRenderNS {
class PDFDocument;
}

class CAreaImageExporter {
public:
    // renderer: the open document's renderer document; renderLock: the lock every call on it
    // is made under. Neither is owned.
    CAreaImageExporter(QXRenderNS::PDFDocument& renderer, std::mutex& renderLock)
        : m_renderer(renderer), m_renderLock(renderLock) {}

    // Renders the part of page (zero-based) that the area covers inside the page's extraction
    // range into fileName, as the area's image type says (0 PNG, 1 JPEG, 2 SVG, 3 BMP) at the
    // option image_dpi in the option image_color_type. The file is written through a temporary
    // file beside it and renamed once complete; on failure (an area outside the range, a page
    // too large for image_dpi, an unknown image type, a failed rendering or write) nothing is
    // left behind and a file already there stays as it was.
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName);
    // The same for the first image area of the page whose id is id; false when there is none.
    bool SaveAreaImageById(int page, int id, const QString& fileName);
    // A page with several picture areas is drawn once for all of them and the drawing kept
    // until the next such page; this frees it (when the export is done with the page).
    void ReleasePageImage();

private:
    QXRenderNS::PDFDocument& m_renderer;
    std::mutex& m_renderLock;
};
