// The character boxes of the omission check, painted over the page (by the window: its own
// library, so that the batch does not load Qt Gui).
#pragma once

#include "corvane_docsvc_paint_export.h"

#include <QList>

#include "gleaner/GleanerTypes.h"

class QPainter;

class CORVANE_DOCSVC_PAINT_EXPORT CHighlightPainter {
public:
    // Fills each box (view pixels) with color (the model's emphasis colour), combined with what
    // is under it by a bitwise AND, so dark text stays readable. Nothing happens without a
    // painter; the painter's state is restored.
    static void DrawHighlight(const QList<Tallowin::GleanerRect>& boxes, Tallowin::COLORREF color, QPainter* painter);
};
