/*
 * Copies the drawing parameters in force at an operator into the record that graphics and images
 * carry.
 */
#include "GraphicStateRecord.h"

#include <cmath>

namespace Pathwen {

void fillGraphicState(const QXPDFNS::QXPDFGraphicState& state, CQXPW_GraphicState& out) {
    const QXCommonNS::QXTransMatrix& ctm = state.getCTM();
    // Under a quarter turn with scale 2, a is 0 and |b| is 2, so a width of 1 becomes 2; a alone
    // would give 0.
    const double a = std::fabs(ctm.a), b = std::fabs(ctm.b);
    out.lineWidth = state.getLineWidth() * (a > b ? a : b);

    const std::vector<float>& dashes = state.getDashPattern().getArray();
    out.dashArray.assign(dashes.begin(), dashes.end());

    const auto& stroke = state.getStrokeColor();
    const auto& fill = state.getFillColor();
    // An unset colour becomes a default QXColor.
    out.strokeColor = stroke ? static_cast<const QXCommonNS::QXColor&>(*stroke) : QXCommonNS::QXColor();
    out.fillColor = fill ? static_cast<const QXCommonNS::QXColor&>(*fill) : QXCommonNS::QXColor();
    out.fillIsPattern = fill && fill->isPatternColor();
    out.lineCap = state.getLineCap();
    out.lineJoin = state.getLineJoin();
}

} // namespace Pathwen
