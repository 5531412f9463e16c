// EMF figure files through the EMF writer, in page coordinates.
#include <algorithm>

#include <sorrindel/CEMFCreate.h>

#include "kolt_figure.h"

namespace KOLT_ANALYZER {

namespace {

// Whether the path bounds lie on the page widened by 3 pt.
bool OnPage(const CQXPW_Graphic& g, double pageWidth, double pageHeight) {
    // An empty or non-finite path, or one its clips leave nothing of, ends here; the all-zero box
    // is how the box function reports nothing to draw.
    if (!KOLT_IsDrawableGraphic(g) || KOLT_GraphicFigureBox(g, pageWidth, pageHeight) == KOLT_Box{})
        return false;
    const KOLT_Box b = KOLT_GetGraphicBounds(g, pageWidth, pageHeight);
    // Tested without the stroke's reach: on a page 600 wide, a path ending at x = 603 passes,
    // while one ending at 604 drops the whole graphic.
    return b.x0 <= b.x1 && b.y0 <= b.y1 && b.x0 >= -3 && b.y0 >= -3 && b.x1 <= pageWidth + 3 &&
           b.y1 <= pageHeight + 3;
}

QXCommonNS::QXRectT<double> Rect(const KOLT_Box& b) {
    return QXCommonNS::QXRectT<double>(b.x0, b.y0, b.x1, b.y1);
}

// Written is reported only once the close has succeeded.
KOLT_FigureWrite Close(CEMFCreate& emf) {
    return emf.closeEMFFile() ? KOLT_FigureWrite::Written : KOLT_FigureWrite::Failed;
}

} // namespace

KOLT_FigureWrite KOLT_WriteGraphicEmf(const icu::UnicodeString& path, const CQXPW_Graphic& graphic, double pageWidth,
                                      double pageHeight, KOLT_Box& box) {
    if (!OnPage(graphic, pageWidth, pageHeight))
        return KOLT_FigureWrite::Skipped;
    // Set only past the skip test, so a skipped graphic leaves the caller's box alone. A flat box
    // from y = 50 to 50 becomes 49 to 51.
    box = KOLT_RoomyFigureBox(KOLT_GraphicFigureBox(graphic, pageWidth, pageHeight));
    CEMFCreate emf;
    if (!emf.createEMFFile(path, Rect(box), icu::UnicodeString()))
        return KOLT_FigureWrite::Failed;
    emf.outPutGraphics(&graphic, graphic.clips);
    return Close(emf);
}

KOLT_FigureWrite KOLT_WriteRegionEmf(const icu::UnicodeString& path, const std::vector<const CQXPW_Graphic*>& graphics,
                                     double pageWidth, double pageHeight, KOLT_Box& box) {
    std::vector<const CQXPW_Graphic*> drawn;
    for (const CQXPW_Graphic* g : graphics) {
        if (!OnPage(*g, pageWidth, pageHeight))
            continue;
        const KOLT_Box b = KOLT_GraphicFigureBox(*g, pageWidth, pageHeight);
        // The first graphic kept replaces whatever box held on entry; later ones widen it.
        box = drawn.empty() ? b : KOLT_BoxUnion(box, b);
        drawn.push_back(g);
    }
    if (drawn.empty())
        return KOLT_FigureWrite::Skipped;
    box = KOLT_RoomyFigureBox(box);
    CEMFCreate emf;
    if (!emf.createEMFFile(path, Rect(box), icu::UnicodeString()))
        return KOLT_FigureWrite::Failed;
    // Keeps the order of the input, since later painting covers earlier.
    for (const CQXPW_Graphic* g : drawn)
        emf.outPutGraphics(g, g->clips);
    return Close(emf);
}

KOLT_FigureWrite KOLT_WriteImageEmf(const icu::UnicodeString& path, const CQXPW_Image& image) {
    if (!KOLT_IsDrawableImage(image))
        return KOLT_FigureWrite::Skipped;
    CEMFCreate emf;
    // The frame takes the image's corners as they are; the clips go separately to the output call.
    if (!emf.createEMFFile(path, QXCommonNS::QXRectT<double>(image.x0, image.y0, image.x1, image.y1),
                           icu::UnicodeString()))
        return KOLT_FigureWrite::Failed;
    // An image the writer cannot place (under 1 pt, a degenerate matrix) makes no figure; the
    // unclosed file is discarded.
    if (!emf.outPutImages(&image, image.clips, 0))
        return KOLT_FigureWrite::Skipped;
    return Close(emf);
}

} // namespace KOLT_ANALYZER
