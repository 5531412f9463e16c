// Where a shown string and its glyphs lie: glyph matrices, quadrilaterals and the effective font
// size, worked out from the item matrix (item units: one unit per em), the font's metrics and the
// glyph records of the show operator. Used by the text item, which caches the results.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFTypes.h"

#include "quillet/QXQuadPoint.h"

namespace QXPDFEditNS {

// The font metrics the geometry needs.
struct TextGeometryFont {
    bool vertical = false;
    bool type3 = false;
    QXPDFNS::QXPDFRect fontBBox;          // thousandths of an em; glyph space for Type 3 fonts
    QXCommonNS::QXTransMatrix fontMatrix; // Type 3 fonts
    float capHeight = 0;
    float descent = 0;
    float type3MaxWidth = 0; // the largest of 0 and the Type 3 font's /Widths (glyph space)
};

class TextItemGeometry {
public:
    using Records = std::vector<QXPDFNS::QXPDFGlyphPosition>;
    using GlyphQuadFn = std::function<QXQuadPoint(int)>;

    // The matrix every quadrilateral is placed with: the item matrix, raised by the cap height
    // for a mirrored (negative horizontal scale) horizontal font.
    static QXCommonNS::QXTransMatrix baseMatrix(const QXCommonNS::QXTransMatrix& item, const TextGeometryFont& font,
                                                float hScale);
    // The matrix at glyph i. Horizontal: i above the record count throws std::out_of_range, the
    // count gives the end of the string, a negative i the origin. Vertical: down the column by the
    // records, one em per glyph without them.
    // lead: where the first glyph starts along the baseline, in item units (a TJ array that opens
    // with an adjustment).
    static QXCommonNS::QXTransMatrix glyphMatrix(const QXCommonNS::QXTransMatrix& item, bool vertical,
                                                 const Records& records, int i, double lead = 0);
    // Glyph i's quadrilateral (std::out_of_range past the records where records are needed).
    static QXQuadPoint glyphQuad(const QXCommonNS::QXTransMatrix& base, const TextGeometryFont& font,
                                 const Records& records, float totalAdvance, int i, double lead = 0);
    // The quadrilateral of a parsed string of n glyphs; glyph quadrilaterals come through glyph
    // (so that the caller can cache them).
    static QXQuadPoint itemQuad(const QXCommonNS::QXTransMatrix& base, const TextGeometryFont& font,
                                const Records& records, float totalAdvance, int n, const GlyphQuadFn& glyph,
                                double lead = 0);
    // The quadrilateral of a string made from Unicode text, `width` item units wide: from the
    // font's descent below the baseline to one em above it.
    static QXQuadPoint newItemQuad(const QXCommonNS::QXTransMatrix& base, double width, float descent);
    // The font size the item matrix shows (never negative, two decimals).
    static float effectiveFontSize(const QXCommonNS::QXTransMatrix& item, float fontSize);

    // Quadrilateral helpers shared by the elements.
    static QXQuadPoint mapQuad(const QXQuadPoint& q, const QXCommonNS::QXTransMatrix& m);
    static QXQuadPoint mapRect(const QXPDFNS::QXPDFRect& r, const QXCommonNS::QXTransMatrix& m);
    // Whether a font size or scale can be divided by: finite and not (nearly) zero. Damaged
    // content can carry sizes that would turn matrices into infinities.
    static bool divisible(float v) { return std::isfinite(v) && std::fabs(v) >= 1e-6f; }
    // The smallest box holding both (normalised) boxes.
    static QXPDFNS::QXPDFRect unite(const QXPDFNS::QXPDFRect& a, const QXPDFNS::QXPDFRect& b);
    // The point (x, y) mapped through m in double, narrowed to float.
    static QXCommonNS::QXPointT<float> map(const QXCommonNS::QXTransMatrix& m, double x, double y);
};

} // namespace QXPDFEditNS
