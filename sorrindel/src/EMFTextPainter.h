// Draws a walker text run with a logical font made from its font description: at the run's
// origin, in its size, each character at its own offset, turned by the run's angle.
#pragma once

#include <pathwen/QXPWRecords.h>
#include <qxemf/QXEmfTypes.h>

#include "EMFCanvas.h"

namespace Sorrindel {

class EMFTextPainter {
public:
    explicit EMFTextPainter(EMFCanvas& canvas) : m_canvas(canvas) {}

    // False, drawing nothing, for an empty text.
    bool draw(const CQXPW_Text& text);

    // The logical font of a run at `scale` device units per point.
    static QXEMFNS::QXEmfLogFont fontFor(const CQXPW_Text& text, double scale);

private:
    // Offsets of each UTF-16 unit from the origin along the writing direction, in points, with
    // the end of the run last (one more entry than units).
    static std::vector<double> unitOffsets(const CQXPW_Text& text);

    EMFCanvas& m_canvas;
};

} // namespace Sorrindel
