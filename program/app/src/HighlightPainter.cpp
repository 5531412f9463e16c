/*
 * Tints the given boxes on a painter in the emphasis area's colour, leaving the painter's state as
 * it was found.
 */
#include "docsvc/HighlightPainter.h"

#include <QPainter>

#include "gleaner/CGleanerColor.h"
#include "gleaner/GleanerAccess.h"

void CHighlightPainter::DrawHighlight(const QList<Tallowin::GleanerRect>& boxes, QPainter* painter) {
    if (!painter) return;
    const Tallowin::COLORREF c = Tallowin::GetAreaTypeColor(Tallowin::GleanerAreaEmphasis);
    // Red sits in the lowest byte, so 0x0000FFFF gives red 255, green 255, blue 0.
    const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    painter->save();
    // ANDs the colour with what is drawn: white turns into the colour, black text stays black.
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    for (const Tallowin::GleanerRect& box : boxes) {
        if (box.IsRectEmpty()) continue;
        painter->fillRect(box.toQRect(), colour);
    }
    painter->restore();
}
