/*
 * Turns a path and the operator that uses it into a graphic record or a clip. paint() first
 * handles the clipping operators, which extend the caller's clip list, then asks paintTypeOf() how
 * the path is painted and fills the record. Paths are mapped through the CTM in force at the
 * operator.
 */
#include "GraphicBuilder.h"

#include "GraphicStateRecord.h"

namespace Pathwen {

using QXPDFNS::QXPDFNameEnum;

// Closing variants share the paint type of their plain form: s gives the type of S with `closes`
// set to true. `closes` is reset first, so the other cases need not touch it.
int GraphicBuilder::paintTypeOf(QXPDFNameEnum op, bool& closes) {
    closes = false;
    switch (op) {
    case QXPDFNameEnum::S: return QXPW_PaintStroke;
    case QXPDFNameEnum::s: closes = true; return QXPW_PaintStroke;
    case QXPDFNameEnum::f:
    case QXPDFNameEnum::F: return QXPW_PaintFill;
    case QXPDFNameEnum::fStar: return QXPW_PaintEOFill;
    case QXPDFNameEnum::B: return QXPW_PaintFillStroke;
    case QXPDFNameEnum::b: closes = true; return QXPW_PaintFillStroke;
    case QXPDFNameEnum::BStar: return QXPW_PaintEOFillStroke;
    case QXPDFNameEnum::bStar: closes = true; return QXPW_PaintEOFillStroke;
    default: return QXPW_PaintNone;
    }
}

bool GraphicBuilder::paint(const QXPDFNS::QXPDFOperator& op, const std::vector<QXPDFNS::QXPDFPathSegment>& path,
                           const QXPDFNS::QXPDFGraphicState& state, const PageSpace& space, const ItemHead& head,
                           CQXPW_ClipList& clipList, CQXPW_Graphic& graphic) {
    const QXPDFNameEnum name = op.getOperatorEnum();
    if (name == QXPDFNameEnum::W || name == QXPDFNameEnum::WStar) {
        CQXPW_Clipping clip;
        clip.kind = name == QXPDFNameEnum::W ? QXPW_ClipNonZero : QXPW_ClipEvenOdd;
        m_reader.read(path, Affine::from(state.getCTM()), space, clip.path);
        clipList.push_back(std::move(clip));
        // No item results: the clip shows up in the records of graphics painted later.
        return false;
    }
    bool closes = false;
    const int paintType = paintTypeOf(name, closes);
    if (paintType == QXPW_PaintNone) return false; // n: the path is dropped

    // The caller's record is used again for each graphic, so the previous path is removed first.
    graphic.path.clear();
    m_reader.read(path, Affine::from(state.getCTM()), space, graphic.path);
    const PageBox bounds = PathReader::bounds(graphic.path);
    if (closes) m_reader.closeSubpath(graphic.path); // the closing line does not count in the bounds

    graphic.pageNo = head.pageNo;
    graphic.formObjNo = head.formObjNo;
    graphic.opeNo = head.opeNo;
    fillGraphicState(state, graphic.state);
    graphic.x0 = bounds.x0, graphic.y0 = bounds.y0, graphic.x1 = bounds.x1, graphic.y1 = bounds.y1;
    graphic.paintType = paintType;
    // A copy, so that later W, q and Q operators do not change this record.
    graphic.clips = clipList;
    return true;
}

} // namespace Pathwen
