/*
 * Tints each non-empty box by ANDing one colour into its pixels, so overlapping boxes come out no
 * darker than a single one.
 */
#include "corvane_docsvc_paint/HighlightPainter.h"

#include <QPainter>

void CHighlightPainter::DrawHighlight(const QList<Tallowin::GleanerRect>& boxes, Tallowin::COLORREF c,
                                      QPainter* painter) {
    if (!painter) return;
    // Red is the lowest byte: 0x00FFFF gives (255, 255, 0), which turns white yellow and leaves
    // black black.
    const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    for (const Tallowin::GleanerRect& box : boxes) {
        if (box.IsRectEmpty()) continue;
        painter->fillRect(box.toQRect(), colour);
    }
    painter->restore();
}
