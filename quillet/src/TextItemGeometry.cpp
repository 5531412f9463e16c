/*
 * Computes glyph and string boxes in item units along the baseline, or down the column for
 * vertical fonts, and maps their corners through a matrix. Horizontal positions come from summed
 * glyph records and heights from the font box; vertical fonts use the records for height, or whole
 * ems when there is no total advance. All functions are static and hold no state, so a caller
 * passes the same matrix, font and records to each call to get boxes that fit together.
 */
#include "TextItemGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "quillet/QXPDFEditUtility.h"

namespace QXPDFEditNS {

using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFRect;

namespace {

// Top and bottom of the glyph box in item units; Type 3 fonts have a left and a right edge.
struct Extent {
    // These defaults stand in when the font box is all zeros or implausibly tall.
    float leftTop = 1.0f, leftBottom = -0.25f, rightTop = 1.0f, rightBottom = -0.25f;
};

// The Type 3 box shrunk to the widths when they are far smaller than the box (a box in glyph
// space drawn at a tiny scale).
QXPDFRect scaledBBox(const TextGeometryFont& font) {
    QXPDFRect b = font.fontBBox;
    if (!font.type3) return b;
    const float m = std::max(0.0f, font.type3MaxWidth);
    // A box 1000 wide with a largest width of 50 gives 0.05, so all four edges shrink to a
    // twentieth; with 500 the box stays. A largest width of 0 collapses the box to zeros, which
    // sends verticalExtent to its defaults. A box of zero width gives infinity or NaN, neither
    // below 0.1, and is left alone.
    const float q = m / (b.x1 - b.x0);
    if (q < 0.1f) {
        b.x0 *= q;
        b.y0 *= q;
        b.x1 *= q;
        b.y1 *= q;
    }
    return b;
}

Extent verticalExtent(const TextGeometryFont& font) {
    const QXPDFRect b = scaledBBox(font);
    Extent e;
    if (b.x0 == 0 && b.y0 == 0 && b.x1 == 0 && b.y1 == 0) return e;
    if (!font.type3) {
        // A box more than 2.25 em tall says little about the glyphs, so the defaults are used
        // instead.
        if (static_cast<float>(b.y1 - b.y0) > 2250.0f) return e;
        e.leftTop = e.rightTop = b.y1 / 1000.0f;
        e.leftBottom = e.rightBottom = b.y0 / 1000.0f;
        return e;
    }
    // Left and right edges are mapped separately because a skewed font matrix puts them at
    // different heights.
    QXPointT<double> a = font.fontMatrix.translateD(b.x0, b.y1), c = font.fontMatrix.translateD(b.x0, b.y0);
    QXPointT<double> a2 = font.fontMatrix.translateD(b.x1, b.y1), c2 = font.fontMatrix.translateD(b.x1, b.y0);
    // A font matrix that flips y puts the top edge below the bottom one. The edges are swapped and
    // raised by one unit: a box mapped to top -1 and bottom 0 ends up as top 1 and bottom 0.
    if (c.y > a.y) {
        std::swap(a, c);
        std::swap(a2, c2);
        a.y += 1;
        c.y += 1;
        a2.y += 1;
        c2.y += 1;
    }
    e.leftTop = static_cast<float>(a.y);
    e.leftBottom = static_cast<float>(c.y);
    e.rightTop = static_cast<float>(a2.y);
    e.rightBottom = static_cast<float>(c2.y);
    return e;
}

// The advance up to glyph i: the sum of (advance + spacing) / 1000 over the records before it.
double advanceBefore(const TextItemGeometry::Records& records, int i) {
    double x = 0;
    // With advance 500 and spacing 20 in each record, glyph 2 starts at 1.04. An index of 0 or
    // less gives 0; one above the record count makes at() throw.
    for (int k = 0; k < i; ++k) x += (records.at(k).advance + records.at(k).spacing) / 1000.0f;
    return x;
}

QXQuadPoint boxQuad(const QXTransMatrix& base, double x0, double x1, const Extent& e) {
    // Corner order is top left, top right, bottom left, bottom right; itemQuad relies on it when
    // it joins edges of two glyphs.
    return QXQuadPoint(TextItemGeometry::map(base, x0, e.leftTop), TextItemGeometry::map(base, x1, e.rightTop),
                       TextItemGeometry::map(base, x0, e.leftBottom), TextItemGeometry::map(base, x1, e.rightBottom));
}

} // namespace

QXPointT<float> TextItemGeometry::map(const QXTransMatrix& m, double x, double y) {
    const QXPointT<double> p = m.translateD(x, y);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

QXPDFRect TextItemGeometry::unite(const QXPDFRect& a, const QXPDFRect& b) {
    return QXPDFRect(std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1));
}

QXQuadPoint TextItemGeometry::mapQuad(const QXQuadPoint& q, const QXTransMatrix& m) {
    return QXQuadPoint(map(m, q.x1, q.y1), map(m, q.x2, q.y2), map(m, q.x3, q.y3), map(m, q.x4, q.y4));
}

QXQuadPoint TextItemGeometry::mapRect(const QXPDFRect& r, const QXTransMatrix& m) {
    return mapQuad(QXQuadPoint(r), m);
}

QXTransMatrix TextItemGeometry::baseMatrix(const QXTransMatrix& item, const TextGeometryFont& font, float hScale) {
    QXTransMatrix b = item;
    // Only the y offset moves: cap height 700 with a = 12 raises it by 8.4.
    if (!font.vertical && hScale < 0.0f) b.f += font.capHeight * item.a / 1000.0f;
    return b;
}

QXTransMatrix TextItemGeometry::glyphMatrix(const QXTransMatrix& item, bool vertical, const Records& records, int i,
                                            double lead) {
    // Just the origin is replaced below, so every glyph keeps the item's scale, rotation and skew.
    QXTransMatrix g = item;
    // An index past the records falls back to whole ems here instead of throwing, and `lead` plays
    // no part.
    if (vertical) {
        // Down the column by the glyph records (advances, spacings and adjustments); one em per
        // glyph where there are none.
        const double y = records.empty() || i > static_cast<int>(records.size()) ? -static_cast<double>(i)
                         : i < 0                                                 ? 0.0
                                                                                 : -advanceBefore(records, i);
        const QXPointT<double> p = item.translateD(0, y);
        g.e = static_cast<float>(p.x);
        g.f = static_cast<float>(p.y);
        return g;
    }
    if (i > static_cast<int>(records.size())) throw std::out_of_range("glyph index past the glyph records");
    // Index 0 includes the lead, while a negative index means the bare item origin.
    const double x = i < 0 ? 0.0 : lead + advanceBefore(records, i);
    const QXPointT<double> p = item.translateD(x, 0);
    g.e = static_cast<float>(p.x);
    g.f = static_cast<float>(p.y);
    return g;
}

QXQuadPoint TextItemGeometry::glyphQuad(const QXTransMatrix& base, const TextGeometryFont& font, const Records& records,
                                        float totalAdvance, int i, double lead) {
    // Glyph 2 fills the unit square from y = -1 down to -2. No record is read, so the index is not
    // checked on this path.
    if (font.vertical && totalAdvance == 0) {
        const double top = 1.0 - i, bottom = -static_cast<double>(i);
        return QXQuadPoint(map(base, 0, top), map(base, 1, top), map(base, 0, bottom), map(base, 1, bottom));
    }
    if (i < 0 || i >= static_cast<int>(records.size())) throw std::out_of_range("glyph index past the glyph records");
    const auto& r = records[static_cast<size_t>(i)];
    if (font.vertical) {
        // Glyphs run down from the origin, centred on the baseline.
        const double t = -advanceBefore(records, i);
        // The box ends at the glyph's own advance; spacing only shifts the glyphs after it.
        const double b = t - r.advance / 1000.0f;
        return QXQuadPoint(map(base, -0.5, t), map(base, 0.5, t), map(base, -0.5, b), map(base, 0.5, b));
    }
    const double x = lead + advanceBefore(records, i);
    float w = r.advance / 1000.0f;
    // A Type 3 glyph with no advance borrows the width of the scaled font box, so it does not
    // collapse to a line unless that box is empty too.
    if (w == 0 && font.type3) {
        const QXPDFRect b = scaledBBox(font);
        w = b.x1 - b.x0;
    }
    return boxQuad(base, x, x + w, verticalExtent(font));
}

QXQuadPoint TextItemGeometry::itemQuad(const QXTransMatrix& base, const TextGeometryFont& font, const Records& records,
                                       float totalAdvance, int n, const GlyphQuadFn& glyph, double lead) {
    if (font.vertical && totalAdvance == 0) {
        // Spans the unit squares glyphQuad gives in the same case: three glyphs run from 1 down to
        // -2.
        const double bottom = 1.0 - n;
        return QXQuadPoint(map(base, 0, 1), map(base, 1, 1), map(base, 0, bottom), map(base, 1, bottom));
    }
    if (font.vertical) {
        // Needs n of at least 1, since the last glyph is asked for as n - 1.
        const QXQuadPoint q0 = glyph(0), qL = glyph(n - 1);
        const bool quarterTurn = base.a == 0 && base.b > 0 && base.c < 0 && base.d == 0;
        // On this turn a column normally runs towards greater x. When negative spacing carries the
        // last glyph back past the first, the outer edges are the first glyph's bottom and the
        // last one's top. With advance 1000 and spacing -3000, two glyphs cover -1 to 0 and 1 to
        // 2, so the joined box runs from -1 to 2.
        if (quarterTurn && q0.x1 > qL.x1)
            return QXQuadPoint({q0.x3, q0.y3}, {q0.x4, q0.y4}, {qL.x1, qL.y1}, {qL.x2, qL.y2});
        return QXQuadPoint({q0.x1, q0.y1}, {q0.x2, q0.y2}, {qL.x3, qL.y3}, {qL.x4, qL.y4});
    }
    if (n > static_cast<int>(records.size())) throw std::out_of_range("glyph count past the glyph records");
    // Spacing after the last glyph is not part of the visible string: a total of 1040 with a last
    // spacing of 20 gives a width of 1.02.
    const float last = n >= 1 ? records[static_cast<size_t>(n - 1)].spacing : 0.0f;
    double w = (totalAdvance - last) / 1000.0;
    if (w == 0 && font.type3) {
        const QXPDFRect b = scaledBBox(font);
        w = b.x1 - b.x0;
    }
    return boxQuad(base, lead, lead + w, verticalExtent(font));
}

QXQuadPoint TextItemGeometry::newItemQuad(const QXTransMatrix& base, double width, float descent) {
    const double bottom = descent / 1000.0;
    return QXQuadPoint(map(base, 0, 1), map(base, width, 1), map(base, 0, bottom), map(base, width, bottom));
}

float TextItemGeometry::effectiveFontSize(const QXTransMatrix& item, float fontSize) {
    double hs = 0, vs = 0, rot = 0, xAngle = 0, yAngle = 0;
    QXPDFEditUtility::getMatrixInfo(item, hs, vs, rot, xAngle, yAngle);
    double v = vs;
    // For an unskewed matrix, or one at an exact quarter turn, the vertical scale is already the
    // answer. Otherwise the size is worked out again from the matrix entries, and `fontSize`
    // matters only there, when c is not 0.
    if (rot != 0 && rot != 90 && rot != 180 && rot != 270 && xAngle != 0) {
        const double a = item.a, b = item.b, c = item.c, d = item.d;
        // A zero d would divide by zero, so the skew angle is then taken as 0.
        const double phi = d != 0 ? std::atan(c / d) * 180.0 / std::numbers::pi : 0.0;
        const double g = std::tan((phi + rot) * std::numbers::pi / 180.0);
        if (vs != 0)
            v = c == 0 ? d : c * static_cast<double>(fontSize) / (a * g - b);
        else
            v = 0;
    }
    // The sign goes last, so a mirrored item reports a positive size.
    return static_cast<float>(QXPDFEditUtility::round_n(std::fabs(v), 2));
}

} // namespace QXPDFEditNS
