// Page graphics: rule lines from strokes and thin filled rectangles, merging and clipping.
#include <gtest/gtest.h>

#include "ScriptedPageSource.h"
#include "kolt_graphic.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::MakeLine;
using KOLT_TEST::MakeRect;

namespace {

// Files the rules of several graphics into one set, as a page does, so that merging between
// separate graphics can be seen.
struct Rules {
    KOLT_PageRules rules;
    int nextId = 0;
    void Add(const CQXPW_Graphic& g, int options = 0) {
        // The graphic lives only for this call; what it files must stay valid in the set without
        // it.
        CKOLT_Graphic graphic(nextId++, 0, g, options);
        graphic.FileRuleLines(rules);
    }
    std::vector<std::tuple<double, double, double>> Vertical() const { return List(rules.vertical); }
    std::vector<std::tuple<double, double, double>> Horizontal() const { return List(rules.horizontal); }
    // Turns a set into plain tuples in the set's own order. For a vertical rule the position is an
    // x and start and end are y values; for a horizontal one it is the reverse.
    static std::vector<std::tuple<double, double, double>> List(const KOLT_RuleLineSet& set) {
        std::vector<std::tuple<double, double, double>> out;
        for (const auto& l : set)
            out.emplace_back(l.position, l.start, l.end);
        return out;
    }
};

using Lines = std::vector<std::tuple<double, double, double>>;

} // namespace

TEST(TesselinRuleLines, NearVerticalStrokesMergeDuplicatesAndJoinEndToEnd) {
    Rules r;
    // The stroke leans by half a point and still counts as vertical, at its starting x of 100 and
    // not at the middle, 100.25.
    r.Add(MakeLine(100, 50, 100.5, 300));
    EXPECT_EQ(r.Vertical(), (Lines{{100, 50, 300}}));
    // A near duplicate is dropped whole: the stored rule keeps its position 100 and its end 300,
    // although this stroke reaches 301.
    r.Add(MakeLine(100.3, 50, 100.3, 301)); // the same line again
    EXPECT_EQ(r.Vertical(), (Lines{{100, 50, 300}}));
    r.Add(MakeLine(100, 301, 100, 400)); // continues it after a 1 pt gap
    EXPECT_EQ(r.Vertical(), (Lines{{100, 50, 400}}));

    Rules apart;
    apart.Add(MakeLine(100, 50, 100, 300));
    apart.Add(MakeLine(100, 310, 100, 400)); // 10 pt gap: a line of its own
    EXPECT_EQ(apart.Vertical().size(), 2u);
}

TEST(TesselinRuleLines, ShortStraightLinesAreLeftOutButSlantedOnesAreKept) {
    Rules r;
    r.Add(MakeLine(100, 50, 100, 53));
    EXPECT_TRUE(r.rules.vertical.empty());
    // Its length is about 3.5 pt, hardly more than the 3 pt line above; it is kept because slanted
    // lines are filed separately.
    r.Add(MakeLine(100, 50, 102.5, 52.5));
    EXPECT_EQ(r.rules.slanted.size(), 1u);
}

TEST(TesselinRuleLines, FilledRectanglesByShapeAndOption) {
    struct Case {
        double w, h;
        int paint;
        int options;
        size_t vertical, horizontal;
    } cases[] = {
        {300, 0.5, QXPW_PaintFill, 0, 0, 1}, // thin bar: one line through its middle
        {0.5, 300, QXPW_PaintFill, 0, 1, 0},
        {300, 200, QXPW_PaintFill, 0, 0, 0},       // a large filled area draws no rules
        {300, 200, QXPW_PaintFill, 0x40000, 2, 2}, // unless asked to
        {300, 200, QXPW_PaintStroke, 0, 2, 2},     // a stroked frame gives its four sides
    };
    // Each case files into its own set, since rules of one rectangle could otherwise merge with
    // those of another.
    for (const auto& c : cases) {
        Rules r;
        r.Add(MakeRect(50, 100, c.w, c.h, c.paint), c.options);
        EXPECT_EQ(r.rules.vertical.size(), c.vertical) << c.w << "x" << c.h;
        EXPECT_EQ(r.rules.horizontal.size(), c.horizontal) << c.w << "x" << c.h;
    }
    Rules bar;
    bar.Add(MakeRect(50, 100, 300, 0.5, QXPW_PaintFill));
    // The position is the middle of the bar, 100 + 0.5 / 2 = 100.25, and it runs from 50 to 50 +
    // 300 = 350.
    EXPECT_EQ(bar.Horizontal(), (Lines{{100.25, 50, 350}}));
}

TEST(TesselinRuleLines, WhiteFillsDrawNoRules) {
    CQXPW_Graphic g = MakeRect(50, 100, 300, 0.5, QXPW_PaintFill);
    // The colour is all that sets this bar apart from the one that gave a rule in the test before.
    g.state.fillColor = QXCommonNS::QXColor(255, 255, 255);
    Rules r;
    r.Add(g);
    EXPECT_TRUE(r.rules.horizontal.empty());
    CKOLT_Graphic kept(0, 0, g, 0);
    EXPECT_EQ(kept.path.path.size(), 1u); // the operators are kept unchanged
}

TEST(TesselinRuleLines, ClipRectangleCutsStrokes) {
    CQXPW_Graphic g = MakeLine(0, 100, 500, 100);
    CQXPW_Clipping clip;
    // The clip covers x 100 to 300 and y 50 to 150, so the stroke at y 100 lies within its height
    // and loses both ends.
    clip.path = MakeRect(100, 50, 200, 100, 0).path;
    g.clips = {clip};
    Rules r;
    r.Add(g);
    EXPECT_EQ(r.Horizontal(), (Lines{{100, 100, 300}}));
}

TEST(TesselinGraphic, BoundsCountsAndShapeTests) {
    CKOLT_Graphic rect(0, 0, MakeRect(10, 20, 100, 50, QXPW_PaintStroke), 0);
    KOLT_Box box;
    EXPECT_EQ(rect.GetBounds(box), 1);
    EXPECT_EQ(box, (KOLT_Box{10, 20, 110, 70}));
    EXPECT_TRUE(rect.HasBoxOutline());
    EXPECT_TRUE(rect.CountSegments(1));
    // A rectangle counts once as a whole, not once for each of its four sides.
    EXPECT_EQ(rect.axisParallelCount, 1);
    EXPECT_EQ(rect.drawingOperatorCount, 1);

    // A horizontal hairline gets the line width as its height.
    CKOLT_Graphic line(1, 1, MakeLine(10, 50, 200, 50, 2), 0);
    line.GetBounds(box);
    // The width of 2 is spread evenly about y 50, giving 49 to 51; the ends at 10 and 200 are not
    // widened.
    EXPECT_EQ(box, (KOLT_Box{10, 49, 200, 51}));
    EXPECT_FALSE(line.HasBoxOutline());
    line.rectangleCount = 0;
    EXPECT_TRUE(line.IsDrawnContent(0));
    // Marked operators no longer count as drawn content.
    for (auto& op : line.path.path)
        op.pointCount |= KOLT_OP_USED_AS_RULE;
    // The mark is a bit put into pointCount, so it shares that field with the count.
    EXPECT_FALSE(line.IsDrawnContent(0));
    EXPECT_FALSE(line.CountSegments(1));
}

TEST(TesselinGraphic, DottedRuleFromManyClosedPieces) {
    CQXPW_Graphic g;
    g.paintType = QXPW_PaintFill;
    // Twenty triangles, each 2 pt wide and 2 pt high with 2 pt free below it. The last starts at
    // 100 + 4 x 19 = 176 and ends at 178, the end of the joined rule, whose position 51 is the
    // middle of 50 and 52.
    for (int i = 0; i < 20; ++i) {
        const double y = 100 + 4 * i;
        CQXPW_Operator m;
        m.kind = QXPW_OpMoveTo;
        m.x1 = 50;
        m.y1 = y;
        // Both line operators start as copies of the move, so l1 keeps its y and only the
        // coordinates that differ are set.
        CQXPW_Operator l1 = m, l2 = m, close;
        l1.kind = l2.kind = QXPW_OpLineTo;
        l1.x1 = 52;
        l2.x1 = 52;
        l2.y1 = y + 2;
        close.kind = QXPW_OpClose;
        g.path.insert(g.path.end(), {m, l1, l2, close});
    }
    Rules r;
    r.Add(g);
    ASSERT_EQ(r.rules.vertical.size(), 1u);
    const KOLT_RuleLine& line = *r.rules.vertical.begin();
    EXPECT_DOUBLE_EQ(line.position, 51);
    EXPECT_DOUBLE_EQ(line.start, 100);
    EXPECT_DOUBLE_EQ(line.end, 178);
    EXPECT_EQ(line.style, KOLT_RULE_DASHED);
}
