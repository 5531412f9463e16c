// Text item geometry: glyph matrices, glyph and item quadrilaterals, effective font size.
#include <stdexcept>

#include <gtest/gtest.h>

#include "TextItemGeometry.h"

using namespace QXPDFEditNS;
using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFGlyphPosition;
using QXPDFNS::QXPDFRect;

namespace {

using PF = QXPointT<float>;

// The points go along the top edge and then along the bottom edge, left to right as the text runs,
// and not around the outline. The default tolerance absorbs float rounding.
void expectQuad(const QXQuadPoint& q, PF p1, PF p2, PF p3, PF p4, float tol = 1e-4f) {
    EXPECT_NEAR(q.x1, p1.x, tol);
    EXPECT_NEAR(q.y1, p1.y, tol);
    EXPECT_NEAR(q.x2, p2.x, tol);
    EXPECT_NEAR(q.y2, p2.y, tol);
    EXPECT_NEAR(q.x3, p3.x, tol);
    EXPECT_NEAR(q.y3, p3.y, tol);
    EXPECT_NEAR(q.x4, p4.x, tol);
    EXPECT_NEAR(q.y4, p4.y, tol);
}

// Each pair is an advance and the spacing after it, in thousandths of the font size. The other two
// fields of a record are the same for all glyphs here.
TextItemGeometry::Records records(std::initializer_list<std::pair<float, float>> advSpacing) {
    TextItemGeometry::Records r;
    for (auto [a, s] : advSpacing) r.push_back(QXPDFGlyphPosition{a, s, 1, 0});
    return r;
}

QXQuadPoint itemQuad(const QXTransMatrix& m, const TextGeometryFont& f, const TextItemGeometry::Records& r,
                     float total, float hScale = 1.0f) {
    const QXTransMatrix base = TextItemGeometry::baseMatrix(m, f, hScale);
    // The glyph callback uses the same base matrix as the item, so both see the same horizontal
    // scale. It captures the arguments by reference and must not outlive this call.
    return TextItemGeometry::itemQuad(base, f, r, total, static_cast<int>(r.size()),
                                      [&](int i) { return TextItemGeometry::glyphQuad(base, f, r, total, i); });
}

} // namespace

// Horizontal strings: the vertical extent comes from the FontBBox, the width from the records.
TEST(TextItemGeometry, HorizontalItemQuads) {
    struct Case {
        QXPDFRect bbox;
        TextItemGeometry::Records recs;
        float total;
        float top, bottom, width;
    };
    // Box edges and widths are divided by 1000. The second box is 2500 high, over the limit of
    // 2250, and falls back to 1 and -0.25 just like the empty box. In the fourth row the trailing
    // 200 is taken off: (1200 - 200) / 1000 = 1. In the last row the spacing lies between the
    // glyphs and counts: 600 + 100 + 400 gives 1.1.
    const Case cases[] = {
        {{-100, -200, 1000, 900}, records({{500, 0}, {500, 0}}), 1000, 0.9f, -0.2f, 1},
        {{0, -1500, 1000, 1000}, records({{500, 0}, {500, 0}}), 1000, 1, -0.25f, 1},      // taller than 2250
        {{0, 0, 0, 0}, records({{500, 0}, {500, 0}}), 1000, 1, -0.25f, 1},                // no box
        {{-100, -200, 1000, 900}, records({{500, 0}, {500, 200}}), 1200, 0.9f, -0.2f, 1}, // trailing spacing
        {{-100, -200, 1000, 900}, records({{600, 100}, {400, 0}}), 1100, 0.9f, -0.2f, 1.1f},
    };
    for (const auto& c : cases) {
        TextGeometryFont f;
        f.fontBBox = c.bbox;
        // The left edge is expected at 0 even for boxes that begin at -100, as the horizontal
        // range of the FontBBox plays no part.
        expectQuad(itemQuad(QXTransMatrix(), f, c.recs, c.total), {0, c.top}, {c.width, c.top}, {0, c.bottom},
                   {c.width, c.bottom});
    }
}

TEST(TextItemGeometry, ItemQuadFollowsRotationAndSize) {
    TextGeometryFont f;
    f.fontBBox = QXPDFRect(0, -250, 1000, 750);
    const auto r = records({{500, 0}, {500, 0}});
    // Size 10, turned a quarter counter-clockwise, at (100, 200).
    const QXTransMatrix m(0, 10, -10, 0, 100, 200);
    // The matrix sends (x, y) to (100 - 10y, 200 + 10x). The top left corner (0, 0.75) lands on
    // (92.5, 200) and the bottom right corner (1, -0.25) on (102.5, 210).
    expectQuad(itemQuad(m, f, r, 1000), {92.5f, 200}, {92.5f, 210}, {102.5f, 200}, {102.5f, 210});
    // Glyph 1 of the same string starts 5 units up.
    const QXQuadPoint g1 = TextItemGeometry::glyphQuad(m, f, r, 1000, 1);
    expectQuad(g1, {92.5f, 205}, {92.5f, 210}, {102.5f, 205}, {102.5f, 210});
}

TEST(TextItemGeometry, MirroredScaleRaisesByCapHeight) {
    TextGeometryFont f;
    f.fontBBox = QXPDFRect(0, -200, 1000, 800);
    f.capHeight = 700;
    const auto r = records({{500, 0}});
    const QXTransMatrix m(10, 0, 0, 10, 0, 0);
    const QXTransMatrix base = TextItemGeometry::baseMatrix(m, f, -1.0f);
    // The lift is the cap height in text units times the vertical size: 700 / 1000 * 10 = 7.
    EXPECT_FLOAT_EQ(base.f, 7);
    const QXQuadPoint plain = itemQuad(m, f, r, 500, 1.0f), mirrored = itemQuad(m, f, r, 500, -1.0f);
    // Both edges rise by the same amount, the top from 8 to 15 and the bottom from -2 to 5, so the
    // height of the box stays 10.
    EXPECT_FLOAT_EQ(mirrored.y1 - plain.y1, 7);
    EXPECT_FLOAT_EQ(mirrored.y3 - plain.y3, 7);
    // The glyph matrix never sees the cap height.
    EXPECT_FLOAT_EQ(TextItemGeometry::glyphMatrix(m, false, r, 0).f, 0);
}

TEST(TextItemGeometry, GlyphMatrices) {
    const auto r = records({{500, 100}, {400, 0}, {300, 0}});
    const QXTransMatrix m(10, 0, 0, 10, 100, 50);
    struct Case {
        int i;
        float e;
    };
    // Index -1 gives the start of the string, the same as 0. Glyph 1 follows an advance of 500 and
    // a spacing of 100, so it starts at 100 + 0.6 * 10 = 106. Index 3, one past the last glyph, is
    // allowed and gives the end of the string, 113; index 4 throws.
    const Case cases[] = {{-1, 100}, {0, 100}, {1, 106}, {2, 110}, {3, 113}};
    for (const auto& c : cases) {
        const QXTransMatrix g = TextItemGeometry::glyphMatrix(m, false, r, c.i);
        EXPECT_FLOAT_EQ(g.e, c.e) << c.i;
        EXPECT_FLOAT_EQ(g.f, 50);
        EXPECT_EQ(g.a, 10);
    }
    EXPECT_THROW(TextItemGeometry::glyphMatrix(m, false, r, 4), std::out_of_range);
    // Vertical fonts: down the column by the records (advance and spacing), one em per glyph
    // without records; a quarter-turned column runs along x.
    const QXTransMatrix g2 = TextItemGeometry::glyphMatrix(m, true, r, 2);
    // The column keeps its x and moves down by (500 + 100 + 400) / 1000 * 10 = 10, from 50 to 40.
    EXPECT_FLOAT_EQ(g2.e, 100);
    EXPECT_FLOAT_EQ(g2.f, 40);
    // Two glyphs of one em each at size 10 take the origin from 50 down to 30.
    EXPECT_FLOAT_EQ(TextItemGeometry::glyphMatrix(m, true, {}, 2).f, 30);
    const QXTransMatrix turned(0, 10, -10, 0, 100, 50);
    const QXTransMatrix g3 = TextItemGeometry::glyphMatrix(turned, true, r, 2);
    // One unit down the column becomes +10 in x under this matrix, so the same total of 1000 leads
    // from 100 to 110 while y stays.
    EXPECT_FLOAT_EQ(g3.e, 110);
    EXPECT_FLOAT_EQ(g3.f, 50);
}

TEST(TextItemGeometry, GlyphQuadRangeErrors) {
    TextGeometryFont f;
    const auto r = records({{500, 0}, {500, 0}});
    // With two records the valid indexes are 0 and 1. The next line checks the other end of the
    // range.
    EXPECT_THROW(TextItemGeometry::glyphQuad(QXTransMatrix(), f, r, 1000, 2), std::out_of_range);
    EXPECT_THROW(TextItemGeometry::glyphQuad(QXTransMatrix(), f, r, 1000, -1), std::out_of_range);
    f.vertical = true;
    EXPECT_THROW(TextItemGeometry::glyphQuad(QXTransMatrix(), f, r, 1000, 2), std::out_of_range);
    EXPECT_NO_THROW(TextItemGeometry::glyphQuad(QXTransMatrix(), f, r, 0, 7)); // no advance: no records needed
    // The count of 3 exceeds the two records. The callback would return an empty quadrilateral
    // without complaint, so the exception comes from itemQuad's own check.
    EXPECT_THROW(TextItemGeometry::itemQuad(QXTransMatrix(), TextGeometryFont(), r, 1000, 3,
                                            [](int) { return QXQuadPoint(); }),
                 std::out_of_range);
}

TEST(TextItemGeometry, VerticalItems) {
    TextGeometryFont f;
    f.vertical = true;
    const auto three = records({{1000, 0}, {1000, 0}, {1000, 0}});
    // A total of 0 means there are no advances. The cells are one em wide from x 0, the first
    // reaches up to y 1, and three of them end at 1 - 3 = -2.
    expectQuad(itemQuad(QXTransMatrix(), f, three, 0), {0, 1}, {1, 1}, {0, -2}, {1, -2});
    expectQuad(TextItemGeometry::glyphQuad(QXTransMatrix(), f, three, 0, 1), {0, 0}, {1, 0}, {0, -1}, {1, -1});
    // With advances: centred on the baseline, each glyph one em down.
    expectQuad(itemQuad(QXTransMatrix(), f, three, 3000), {-0.5f, 0}, {0.5f, 0}, {-0.5f, -3}, {0.5f, -3});
    expectQuad(TextItemGeometry::glyphQuad(QXTransMatrix(), f, three, 3000, 1), {-0.5f, -1}, {0.5f, -1},
               {-0.5f, -2}, {0.5f, -2});
}

TEST(TextItemGeometry, Type3Boxes) {
    TextGeometryFont f;
    f.type3 = true;
    f.fontBBox = QXPDFRect(0, 0, 1000, 1000);
    f.fontMatrix = QXTransMatrix(0.001f, 0, 0, 0.001f, 0, 0);
    const auto r = records({{500, 0}});
    struct Case {
        float maxWidth;
        float top;
    };
    // The font matrix turns the box height of 1000 into 1. A largest glyph width of 50 brings the
    // top down to 0.05, which is 50 * 0.001, while 100 and 1000 leave the box height in force.
    const Case cases[] = {{50, 0.05f}, {100, 1.0f}, {1000, 1.0f}};
    for (const auto& c : cases) {
        f.type3MaxWidth = c.maxWidth;
        const QXQuadPoint q = itemQuad(QXTransMatrix(), f, r, 500);
        EXPECT_NEAR(q.y1, c.top, 1e-6) << c.maxWidth;
        EXPECT_NEAR(q.y3, 0, 1e-6);
    }
    // A zero advance takes the box width.
    f.type3MaxWidth = 1000;
    const QXQuadPoint g = TextItemGeometry::glyphQuad(QXTransMatrix(), f, records({{0, 0}}), 0, 0);
    EXPECT_FLOAT_EQ(g.x2, 1000);
    // A flipped FontMatrix puts the box back upright, one unit up.
    f.fontMatrix = QXTransMatrix(0.001f, 0, 0, -0.001f, 0, 0);
    // Through the negative d the box 0 to 1000 would run from 0 down to -1. Raised by one unit it
    // lies between 0 and 1 again, the same result as for the upright matrix.
    const QXQuadPoint flipped = itemQuad(QXTransMatrix(), f, r, 500);
    EXPECT_NEAR(flipped.y1, 1, 1e-6);
    EXPECT_NEAR(flipped.y3, 0, 1e-6);
}

TEST(TextItemGeometry, NewItemQuadSpansDescentToEm) {
    const QXTransMatrix m(10, 0, 0, 10, 100, 700);
    // The width 2.5 is in ems: 2.5 * 10 added to 100 gives 125. The top lies one em above the
    // baseline, at 710, and the descent of -200 puts the bottom at 700 - 2 = 698.
    expectQuad(TextItemGeometry::newItemQuad(m, 2.5, -200), {100, 710}, {125, 710}, {100, 698}, {125, 698});
}

TEST(TextItemGeometry, EffectiveFontSize) {
    struct Case {
        QXTransMatrix m;
        float size;
    };
    // The size is read from the matrix and not from the 12 passed beside it, as the 12.5 row
    // shows. Rotation and negative signs do not change it. Where the two axes differ, as in the
    // last row, the vertical scale of 12 counts and not the horizontal 10.
    const Case cases[] = {
        {{12, 0, 0, 12, 5, 6}, 12},
        {{0, 12, -12, 0, 5, 6}, 12},
        {{-12, 0, 0, -12, 5, 6}, 12},
        {{12.5f, 0, 0, 12.5f, 0, 0}, 12.5f},
        {{0, -12, 12, 0, 0, 0}, 12},
        {{10, 0, 0, 12, 0, 0}, 12},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(TextItemGeometry::effectiveFontSize(c.m, 12), c.size);
}

// A sheared (oblique) item keeps its outline: the top edge moves over by the shear.
TEST(TextItemGeometry, ShearedItemQuad) {
    TextGeometryFont f;
    f.fontBBox = QXPDFRect(0, -250, 1000, 750);
    const auto r = records({{500, 0}, {500, 0}});
    struct Case {
        float shear;
    };
    for (const Case c : {Case{0.2f}, Case{-0.3f}, Case{0.0f}}) {
        // The shear adds 10 * shear * y to x. For 0.2 the top edge at y 0.75 moves right by 1.5
        // and the bottom edge at -0.25 moves left by 0.5. A shear of 0 gives the upright box as a
        // control.
        const QXTransMatrix m(10, 0, 10 * c.shear, 10, 100, 200);
        const QXQuadPoint q = itemQuad(m, f, r, 1000);
        expectQuad(q, {100 + 7.5f * c.shear, 207.5f}, {110 + 7.5f * c.shear, 207.5f}, {100 - 2.5f * c.shear, 197.5f},
                   {110 - 2.5f * c.shear, 197.5f});
        // Glyph 1 starts half way along the baseline.
        const QXQuadPoint g1 = TextItemGeometry::glyphQuad(m, f, r, 1000, 1);
        EXPECT_NEAR(g1.x3, 105 - 2.5f * c.shear, 1e-4);
    }
}
