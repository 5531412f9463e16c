/*
 * Builds the border record of one side from the graphic that draws it: the paint operator decides
 * which colour counts, and the line style bits decide the type.
 */
#include "kolt_border.h"

#include "kolt_graphic.h"

namespace KOLT_ANALYZER {

bool KOLT_IsNearWhite(const QXCommonNS::QXColor& color) {
    return color.getRed() > 252 && color.getGreen() > 252 && color.getBlue() > 252;
}

CKOLT_Border::CKOLT_Border(const CKOLT_Graphic* graphic, int lineStyle) : width(1.0) {
    if (!graphic) {
        color = QXCommonNS::QXColor(255, 255, 255);
    } else {
        const CQXPW_Graphic& g = graphic->path;
        switch (g.paintType) {
        case QXPW_PaintStroke:
        case QXPW_PaintCloseStroke:
        case QXPW_PaintFillStroke:
        case QXPW_PaintCloseFillStroke:
            color = g.state.strokeColor;
            break;
        default:
            // A near-white rectangle fill would make a border that cannot be seen, so the stroke
            // colour stands in for it.
            if (!g.path.empty() && g.path.front().kind == QXPW_OpRectangle &&
                KOLT_IsNearWhite(g.state.fillColor))
                color = g.state.strokeColor;
            else
                color = g.state.fillColor;
            break;
        }
    }
    // The bits are tested in this order and the first hit wins: 0xA, dot and double together,
    // gives dot.
    if (lineStyle & 0x2)
        type = KOLT_BORDER_DOT;
    else if (lineStyle & 0x8)
        type = KOLT_BORDER_DOUBLE;
    else if (lineStyle & 0x10)
        type = KOLT_BORDER_TRIPLE;
    else
        type = KOLT_BORDER_SINGLE;
}

} // namespace KOLT_ANALYZER
