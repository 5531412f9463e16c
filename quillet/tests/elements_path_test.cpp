// Paths and path items: the painting operator written for each paint operation, subpath points,
// quadrilaterals, copies, and parsed paths written back unchanged in effect.
#include <gtest/gtest.h>

#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditPath.h"
#include "ElementsFixture.h"
#include "QXPDFEditContentImpl.h"
#include "QXPDFEditPathImpl.h"

using namespace QXPDFEditNS;
using namespace elements_test;
using QXCommonNS::QXPointT;
using QXCommonNS::QXTransMatrix;

namespace {

// The three items form an open path with no close item, so the construction operators take the
// first three places in the output and the painting operator follows as the fourth.
QXPtr<QXPDFEditPath> triangle(uint16_t paintOp) {
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath());
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(0, 0)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(10, 0)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(10, 10)));
    path->setPaintOp(paintOp);
    return path;
}

// The path's own operators, written into a throw-away content.
std::string ownOperators(QXPDFEditPath& path) {
    // Calling writeOperators on the implementation gives the construction and painting operators
    // by themselves, without going through a page or a whole content.
    auto ctx = scratchContent();
    path.getPathImpl()->writeOperators(ctx->getImpl());
    return ctx->getQXPDFContent()->getAppendedContent();
}

void expectPoint(QXPointT<float> p, float x, float y) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

} // namespace

TEST(PathElement, PaintingOperatorForEachPaintOperation) {
    struct Case {
        uint16_t paint;
        int kind;
        const char* ending;
    };
    // Read as bits, the rows give 0x1 for closing, 0x2 for stroking, 0x4 for the nonzero fill and
    // 0x8 for the even-odd fill. Filling closes subpaths implicitly, so 0x5 needs no closing form
    // and ends in a plain f. With both fill bits, as in 0xE, the nonzero rule wins and gives B.
    // The clip kinds 2 and 4 finish with n, so the stroke bit in 0x6 leaves no trace.
    const Case cases[] = {
        {0x2, 1, "S"},
        {0x3, 1, "s"},
        {0x4, 1, "f"},
        {0x5, 1, "f"},
        {0x8, 1, "f*"},
        {0x6, 1, "B"},
        {0xE, 1, "B"},
        {0xA, 1, "B*"},
        {0x7, 1, "b"},
        {0xB, 1, "b*"},
        {0x0, 1, "n"},
        {0x6, 2, "W n"},
        {0x8, 4, "W* n"},
    };
    for (const auto& c : cases) {
        auto path = triangle(c.paint);
        path->getPathImpl()->kind = c.kind;
        const auto ops = operatorsOf(ownOperators(*path));
        // Stops the test before ops[3] is read: three construction operators and at least one
        // ending operator have to be there.
        ASSERT_GE(ops.size(), 4u);
        EXPECT_EQ(ops[0], "0 0 m");
        EXPECT_EQ(ops[2], "10 10 l");
        std::string ending = ops[3];
        // A clip ending arrives as two operators, so "W" and "n" are joined with a space to match
        // the single string "W n" in the table.
        for (size_t i = 4; i < ops.size(); ++i) ending += " " + ops[i];
        EXPECT_EQ(ending, c.ending) << "paint " << c.paint << " kind " << c.kind;
    }
    // No items: nothing at all, not even the painting operator.
    QXPtr<QXPDFEditPath> empty(new QXPDFEditPath());
    // Stroking is requested on purpose. An empty result then comes from the lack of items and not
    // from a paint operation of 0x0, which would write n.
    empty->setPaintOp(0x2);
    EXPECT_EQ(ownOperators(*empty), "");
}

TEST(PathItems, SubpathPointsAndCurrentPoints) {
    QXPtr<QXPDFEditPath> path(new QXPDFEditPath());
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(5, 5)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(6, 6)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(7, 7)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemRect(0, 0, 10, 20)));
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemClose()));
    // A shift of 100 along x separates mapped results from raw ones: a mapped x is 100 larger than
    // the stored operand.
    path->setMatrix(QXTransMatrix(1, 0, 0, 1, 100, 0), false, true);
    // The move and both lines belong to one subpath, so they report the same start, (5, 5), mapped
    // to (105, 5).
    for (int i = 0; i < 3; ++i) expectPoint(path->getItem(i)->getSubPathPoint(false), 105, 5);
    // A rectangle's subpath starts (and its current point ends) at its top-left corner.
    expectPoint(path->getItem(3)->getSubPathPoint(false), 100, 20);
    expectPoint(path->getItem(3)->getNewCurrentPoint(false), 100, 20);
    // The close item follows the rectangle, so its subpath point is the rectangle's (100, 20) and
    // no longer the (105, 5) of the first subpath. Its new current point is a plain (0, 0),
    // without the matrix shift.
    expectPoint(path->getItem(4)->getSubPathPoint(false), 100, 20);
    expectPoint(path->getItem(4)->getNewCurrentPoint(false), 0, 0);
    // Raw operands stay as stored; mapped ones go through the matrix.
    expectPoint(path->getItem(1)->getPoint(), 6, 6);
    // The overload that takes a flag and applies the matrix is reached through the concrete item
    // type, hence the cast. Here 6 + 100 gives 106.
    auto* line = static_cast<QXPDFEditPathItemLineTo*>(path->getItem(1).get());
    expectPoint(line->getPoint(false), 106, 6);
    // The operands are x, y, width and height, while the result holds two corners: (0, 0) and (10,
    // 20), each shifted by 100 in x.
    const auto r = static_cast<QXPDFEditPathItemRect*>(path->getItem(3).get())->getRect(false);
    EXPECT_EQ(r, QXPDFNS::QXPDFRect(100, 0, 110, 20));
    EXPECT_FALSE(path->getItem(-1));
    EXPECT_FALSE(path->getItem(path->getItemCount()));
    // Items of the other kinds answer (0, 0) for what they lack; an item without operator too.
    expectPoint(path->getItem(4)->getPoint1(), 0, 0);
    expectPoint(QXPDFEditPathItemLineTo().getPoint(), 0, 0);
    // A v curve stores two points, the second control point and the end point. Its first control
    // point is the current point, which is no operand, so getPoint1 answers (0, 0).
    QXPDFEditPathItemCurveToV v(1, 2, 3, 4);
    expectPoint(v.getPoint2(), 1, 2);
    expectPoint(v.getPoint3(), 3, 4);
    expectPoint(v.getPoint1(), 0, 0);
}

TEST(PathElement, QuadrilateralTakesHalfTheLineWidth) {
    auto path = triangle(0x2);
    path->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(0, 10)));
    QXPtr<QXPDFEditGraphicState> gs(new QXPDFEditGraphicState());
    gs->setLineWidth(2);
    path->setGraphicState(gs);
    // The outline spans 0 to 10 on both axes and a line of width 2 reaches 1 beyond it, giving -1
    // to 11. The corners come as top left, top right, bottom left, bottom right.
    const QXQuadPoint q = path->getQuadPoint(false);
    EXPECT_EQ(q, QXQuadPoint(QXPointT<float>(-1, 11), QXPointT<float>(11, 11), QXPointT<float>(-1, -1),
                             QXPointT<float>(11, -1)));
    // A path starting at the origin with a second subpath keeps the origin in its box.
    QXPtr<QXPDFEditPath> two(new QXPDFEditPath());
    two->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(0, 0)));
    two->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(10, 10)));
    two->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemLineTo(20, 10)));
    EXPECT_EQ(two->getBBox(false), QXPDFNS::QXPDFRect(0, 0, 20, 10));
    // A curve is bounded by its samples, with a margin of 0.01 where it bulges out.
    QXPtr<QXPDFEditPath> curve(new QXPDFEditPath());
    curve->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemMoveTo(0, 0)));
    // With both control points at y 10 the height is 30t(1 - t), which peaks at 7.5 for t = 0.5.
    // The box therefore stays well below the control points. In x the curve runs from 0 to 10
    // between its end points, so no margin appears there.
    curve->appendItem(QXPtr<QXPDFEditPathItem>(new QXPDFEditPathItemCurveTo(0, 10, 10, 10, 10, 0)));
    const auto box = curve->getBBox(false);
    EXPECT_NEAR(box.y1, 7.5 + 0.01, 0.05);
    EXPECT_FLOAT_EQ(box.x0, 0);
    EXPECT_FLOAT_EQ(box.x1, 10);
}

TEST(PathElement, CopySharesOperatorsAndKeepsTheMatrix) {
    auto path = triangle(0x4);
    auto plain = path->copy(0x0, false);
    ASSERT_TRUE(plain);
    auto* copied = static_cast<QXPDFEditPath*>(plain.get());
    EXPECT_EQ(copied->getItemCount(), 3);
    EXPECT_EQ(copied->getItem(1)->getOperator(), path->getItem(1)->getOperator());
    EXPECT_EQ(copied->getPaintOp(), 0x4);
    EXPECT_FALSE(copied->getPathImpl()->innerCm); // identity: no matrix of its own
    // This matrix is no identity, so the second copy has something to carry over, unlike the first
    // one, whose innerCm stays empty.
    path->setMatrix(QXTransMatrix(2, 0, 0, 2, 5, 5), false, true);
    auto moved = path->copy(0x4, false);
    EXPECT_EQ(moved->getMatrix(false, true), QXTransMatrix(2, 0, 0, 2, 5, 5));
    EXPECT_EQ(moved->getOpeNo(), path->getOpeNo());
}

TEST(PathElement, ParsedPathsWriteBackUnchanged) {
    testsupport::PdfBuilder pdf;
    // Five painting operators, S, f, b*, B and n, make five path elements; the unpainted path
    // ended by n counts too. The third line has the curve forms c, v and y under a scaling cm, and
    // the fourth still runs inside the same q.
    pdf.addPage({.contents = {"q 1 0 0 RG 2 w 0 0 m 100 0 l 100 50 l h S Q\n"
                              "0 0 1 rg 10 10 50 20 re f\n"
                              "q 2 0 0 2 100 100 cm 0 0 m 10 20 30 40 50 0 c 60 10 70 0 v 80 10 90 0 y b*\n"
                              "0.5 g 5 5 m 15 15 l B Q\n"
                              "0 0 m 20 20 l n\n"}});
    auto doc = OpenedPdf::from(pdf);
    // Taken before setContent changes the document. Comparing effects and not bytes leaves the
    // writer free to choose other operators for the same drawing.
    const auto before = effectOfPage(*doc.page);
    auto content = doc.edit->getContent(0xFFFFFFFFu);
    ASSERT_TRUE(content);
    EXPECT_EQ(countOf(*content, QXPDFEditObject::Path), 5);
    doc.edit->setContent(content.get());
    auto again = doc.reopened();
    EXPECT_EQ(effectOfPage(*again.page), before);
    // Without the painted-path flag only the painting is dropped.
    auto textOnly = doc.edit->getContent(0x3);
    ASSERT_TRUE(textOnly);
    EXPECT_EQ(textOnly->getElementCount(), 0);
}
