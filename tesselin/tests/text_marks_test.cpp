// Drawn segments that serve the text: operator marks, underlines and strike-throughs, and boxes
// drawn around one paragraph.
#include <gtest/gtest.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// Takes the graphic by value, so the caller's record is left as it was and the changed copy is
// returned. The default width of 0.5 matters to the decoration test: it passes no width and still
// expects a border 1.0 wide.
CQXPW_Graphic Stroked(CQXPW_Graphic g, QXCommonNS::QXColor color, double width = 0.5) {
    g.state.strokeColor = color;
    g.state.lineWidth = width;
    return g;
}

// The marks kept above the low byte of the graphic's operators.
std::vector<int> Marks(const CKOLT_Page& page) {
    std::vector<int> out;
    // Goes by ascending graphic id, then in path order, so expected lists name operators in that
    // sequence. The mask drops the low byte, which holds the point count: 0x201 comes out as
    // 0x200, and an unmarked operator as 0.
    for (const auto& [id, g] : page.graphics)
        for (const CQXPW_Operator& op : g->path.path)
            out.push_back(op.pointCount & ~0xFF);
    return out;
}

// Tests on this fixture fill the page by hand and call its marking and detection methods directly,
// while the plain TEST cases below send drawn items through PlayPage and look at the finished
// page.
class TesselinTextMarks : public ::testing::Test {
protected:
    void SetUp() override { SetUpPage(page); }
    // The id is the number of graphics already present, so the first path on a fresh page is
    // graphic 0. The page's map owns the graphic through a unique_ptr; the returned reference
    // holds until that entry is replaced or erased.
    CKOLT_Graphic& AddPath(std::vector<CQXPW_Operator> ops) {
        CQXPW_Graphic record;
        record.path = std::move(ops);
        const int id = static_cast<int>(page.graphics.size());
        auto g = std::make_unique<CKOLT_Graphic>(id, 0, record, 0);
        CKOLT_Graphic& ref = *g;
        page.graphics[id] = std::move(g);
        return ref;
    }
    CKOLT_Page page;
};

// The point count fills the low byte that the marks sit above. The default of 1 suits move-to and
// line-to operators; rectangles are passed 2.
CQXPW_Operator Op(int kind, double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0, int points = 1) {
    CQXPW_Operator op;
    op.kind = kind;
    op.pointCount = points;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

} // namespace

TEST_F(TesselinTextMarks, OperatorsAreMarkedAndReleasedByTheirAddress) {
    // Graphic 0 gets operators 0 to 3, so index 4 is the first one past the end. The two
    // rectangles differ in shape: 20 x 20 is a box, 30 x 4 is thin enough to count as a line.
    CKOLT_Graphic& g = AddPath({Op(QXPW_OpMoveTo), Op(QXPW_OpLineTo), Op(QXPW_OpRectangle, 0, 0, 20, 20, 2),
                                Op(QXPW_OpRectangle, 0, 0, 30, 4, 2)});
    struct Case {
        const char* name;
        int graphic, op;
        bool result;
    } refused[] = {
        {"negative graphic", -1, 1, false},
        {"negative operator", 0, -1, false},
        {"missing graphic", 5, 1, false},
        {"operator past the end", 0, 4, false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(page.MarkSegmentUsed(c.graphic, c.op));
        EXPECT_FALSE(page.MarkSegmentDecoration(c.graphic, c.op));
        EXPECT_FALSE(page.ReleaseSegment(c.graphic, c.op));
    }
    // A refused call must not touch a neighbouring operator either, so the whole page is checked
    // after all the bad addresses were tried.
    EXPECT_EQ(Marks(page), (std::vector<int>{0, 0, 0, 0}));

    // A used operator is restored by its release; a decoration only loses the used bit.
    EXPECT_TRUE(page.MarkSegmentUsed(0, 1));
    // 0x100 is the used bit, set on top of the point count of 1.
    EXPECT_EQ(g.path.path[1].pointCount, 0x101);
    // Set by hand, so that the release can be seen to clear it together with the used bit.
    g.flags |= KOLT_FLAG_TAKEN;
    EXPECT_TRUE(page.ReleaseSegment(0, 1));
    EXPECT_EQ(g.path.path[1].pointCount, 1);
    EXPECT_FALSE(g.HasFlag(KOLT_FLAG_TAKEN));

    // Both marks can stand on one operator: 0x200 for the decoration and 0x100 for the use, over a
    // count of 1, give 0x301. The release takes off 0x100 only and leaves 0x201.
    EXPECT_TRUE(page.MarkSegmentDecoration(0, 1));
    EXPECT_TRUE(page.MarkSegmentUsed(0, 1));
    EXPECT_TRUE(page.ReleaseSegment(KOLT_SegmentRef{0, 1, 0}));
    EXPECT_EQ(g.path.path[1].pointCount, 0x201);

    // A box is no decoration; a thin rectangle is, and takes its graphic up.
    EXPECT_FALSE(page.MarkSegmentDecoration(0, 2));
    EXPECT_EQ(g.path.path[2].pointCount, 2);
    EXPECT_FALSE(g.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_TRUE(page.MarkSegmentDecoration(0, 3));
    EXPECT_TRUE(g.HasFlag(KOLT_FLAG_TAKEN));
}

// The text spans x 72 to 122. The long lines, 70 to 130, overhang it at both ends, while the short
// one covers only 10 of its 50 pt and is refused.
TEST(TesselinTextDecorations, UnderlinesAndStrikeThroughs) {
    const QXCommonNS::QXColor red(255, 0, 0);
    struct Case {
        const char* name;
        CQXPW_Graphic line;
        int underline, strike;
    } cases[] = {
        {"a line 1.5 pt under the text", Stroked(MakeLine(70, 104, 130, 104), red), 1, 0},
        {"a line through the text", Stroked(MakeLine(70, 97, 130, 97), red), 0, 1},
        {"a short line under part of it", Stroked(MakeLine(100, 104, 110, 104), red), 0, 0},
        {"a line far below", Stroked(MakeLine(70, 115, 130, 115), red), 0, 0},
        {"a box under the text", Stroked(MakeRect(70, 103, 60, 20, QXPW_PaintStroke), red), 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayPage(
            {MakeRun(u"Underlined", 72, 100), c.line}, [&](CKOLT_Page& page) {
                const CKOLT_Text& t = TextOf(page, "Underlined");
                EXPECT_EQ(t.underlineBorder->type, c.underline);
                EXPECT_EQ(t.strikeBorder->type, c.strike);
                if (c.underline || c.strike) {
                    // Width and colour are read from underlineBorder in the strike-through case
                    // too; strikeBorder is checked for its type alone.
                    EXPECT_EQ(t.underlineBorder->width, 1.0);
                    EXPECT_EQ(t.underlineBorder->color.rgb, red.rgb);
                    // Only the line-to operator carries the mark; the move-to before it stays at
                    // 0.
                    EXPECT_EQ(Marks(page), (std::vector<int>{0, KOLT_OP_DECORATION}));
                    ASSERT_EQ(page.decorationBoxes.size(), 1u);
                    // The box is the same for the line at y 104 and the one at y 97, so it follows
                    // the text and not the height of the line.
                    EXPECT_EQ(page.decorationBoxes[0], (KOLT_Box{72, 92.5, 122, 114.5}));
                } else {
                    EXPECT_TRUE(page.decorationBoxes.empty());
                }
            },
            KOLT_OPT_TEXT_BORDERS);
    }
    // Without the option nothing is looked for.
    PlayPage({MakeRun(u"Underlined", 72, 100), Stroked(MakeLine(70, 104, 130, 104), red)}, [](CKOLT_Page& page) {
        // The same line underlines the text in the first case above, so the missing option alone
        // accounts for the 0.
        EXPECT_EQ(TextOf(page, "Underlined").underlineBorder->type, 0);
    });
}

TEST(TesselinTextDecorations, NeighboursShareOneDecorationBox) {
    PlayPage(
        {MakeRun(u"First", 72, 100), MakeRun(u"second", 100, 100),
         Stroked(MakeLine(70, 104, 140, 104), QXCommonNS::QXColor(0, 0, 0))},
        [](CKOLT_Page& page) {
            EXPECT_EQ(TextOf(page, "First").underlineBorder->type, 1);
            EXPECT_EQ(TextOf(page, "second").underlineBorder->type, 1);
            // At 5 pt a character, "First" ends at 97 and "second" runs from 100 to 130. The 3 pt
            // gap is bridged, giving one box from 72 to 130.
            ASSERT_EQ(page.decorationBoxes.size(), 1u);
            EXPECT_DOUBLE_EQ(page.decorationBoxes[0].x0, 72);
            EXPECT_DOUBLE_EQ(page.decorationBoxes[0].x1, 130);
        },
        KOLT_OPT_TEXT_BORDERS);
}

TEST_F(TesselinTextMarks, ATextOnATableEdgeIsNotDecorated) {
    CKOLT_Text& t = AddRunText(page, MakeRun(u"Caption", 72, 100));
    CQXPW_Graphic rule = MakeLine(60, 104, 300, 104);
    auto g = std::make_unique<CKOLT_Graphic>(0, 0, rule, 0);
    // The rule lines must be filed while g still owns the graphic; after the move into
    // page.graphics it is null.
    g->FileRuleLines(page.rules);
    page.graphics[0] = std::move(g);
    auto table = std::make_unique<CKOLT_Table>(0);
    // The top edge of the table lies exactly on the rule: y 104, x 60 to 300.
    table->SetBox({60, 104, 300, 200});
    page.tables[0] = std::move(table);
    page.DetectTextDecorations(t);
    EXPECT_EQ(t.underlineBorder->type, 0);
    EXPECT_EQ(t.strikeBorder->type, 0);
    EXPECT_TRUE(page.decorationBoxes.empty());

    // With the table gone the same rule underlines the text, which shows that the table edge alone
    // held it back and that the first call left the rule usable.
    page.tables.clear();
    page.DetectTextDecorations(t);
    EXPECT_EQ(t.underlineBorder->type, 1);
}

TEST_F(TesselinTextMarks, VerticalTextsTakeLinesBesideThem) {
    page.directionTally = -10;
    CQXPW_Text run = MakeRun(u"傍線", 500, 100, 12, u"MS-Mincho");
    run.fontInfo.vertical = true;
    // In thousandths of the 12 pt size, -500 and 500 reach 6 pt to either side of x 500, hence 494
    // to 506. The two glyphs, 12 pt apart, make up the length of 24.
    run.fontInfo.bboxX0 = -500;
    run.fontInfo.bboxX1 = 500;
    run.glyphOffsets = {0, 12};
    run.totalWidth = 24;
    for (double x : {507.0, 494.5}) {
        SCOPED_TRACE(x);
        SetUpPage(page);
        // A negative tally makes the page count as vertical. It is set after SetUpPage so that
        // each round starts from the same value.
        page.directionTally = -10;
        CKOLT_Text& text = AddRunText(page, run); // x 494..506, y 100..124
        auto g = std::make_unique<CKOLT_Graphic>(0, 0, MakeLine(x, 98, x, 126), 0);
        g->FileRuleLines(page.rules);
        page.graphics[0] = std::move(g);
        page.DetectTextDecorations(text);
        // Right of the text: an underline of vertical writing; through its middle: a strike.
        EXPECT_EQ(text.underlineBorder->type, x > 500 ? 1 : 0);
        EXPECT_EQ(text.strikeBorder->type, x > 500 ? 0 : 1);
    }
    // A horizontal text on a vertical page is left alone.
    SetUpPage(page);
    page.directionTally = -10;
    CKOLT_Text& h = AddRunText(page, MakeRun(u"ab", 72, 100));
    // Set once more after the text is added, so the page is vertical whatever adding a horizontal
    // text does to the tally.
    page.directionTally = -10;
    auto g = std::make_unique<CKOLT_Graphic>(0, 0, MakeLine(70, 104, 90, 104), 0);
    g->FileRuleLines(page.rules);
    page.graphics[0] = std::move(g);
    page.DetectTextDecorations(h);
    EXPECT_EQ(h.underlineBorder->type, 0);
}

TEST(TesselinBoxedText, ARuledBoxAroundOneParagraphGivesItsBorders) {
    const QXCommonNS::QXColor blue(0, 0, 255);
    // The frame spans y 80 to 140 and the baselines lie at 100 and 114, close enough for both runs
    // to join into one paragraph.
    std::vector<ScriptedItem> items{Stroked(MakeRect(60, 80, 300, 60, QXPW_PaintStroke), blue, 1),
                                    MakeRun(u"Boxed text inside a ruled frame", 72, 100),
                                    MakeRun(u"and its second line goes on here", 72, 114)};
    PlayPage(
        items, [&](CKOLT_Page& page) {
            ASSERT_EQ(page.paragraphs.size(), 1u);
            const CKOLT_Para& para = *page.paragraphs.at(0);
            EXPECT_TRUE(para.HasFlag(KOLT_PARA_BORDER_LEFT | KOLT_PARA_BORDER_RIGHT | KOLT_PARA_BORDER_TOP |
                                     KOLT_PARA_BORDER_BOTTOM));
            // One rectangle operator supplies all four sides, so each must show the same type,
            // width and colour.
            for (int side = 0; side < KOLT_PB_COUNT; ++side) {
                EXPECT_EQ(para.borders[side].type, KOLT_BORDER_SINGLE);
                EXPECT_EQ(para.borders[side].width, 1.0);
                EXPECT_EQ(para.borders[side].color.rgb, blue.rgb);
                EXPECT_TRUE(para.borderRefs[side].IsSet());
            }
            // The frame is still kept as a cell, and the flag tells it from a cell of an ordinary
            // table.
            ASSERT_EQ(page.cells.size(), 1u);
            EXPECT_TRUE(page.cells.begin()->second->HasFlag(KOLT_CELL_BOXED_TEXT));
            EXPECT_TRUE(page.graphics.begin()->second->HasFlag(KOLT_FLAG_TAKEN));
        },
        KOLT_OPT_TEXT_BORDERS);
}

TEST(TesselinBoxedText, ABoxAroundTwoParagraphsIsNoBoxedText) {
    // The baselines are 100 pt apart, against 14 pt in the test before, so the runs stay separate
    // paragraphs inside one frame.
    std::vector<ScriptedItem> items{MakeRect(60, 80, 300, 200, QXPW_PaintStroke),
                                    MakeRun(u"First paragraph in a ruled frame", 72, 100),
                                    MakeRun(u"Second paragraph, further down", 72, 200)};
    PlayPage(
        items, [&](CKOLT_Page& page) {
            for (const auto& [id, para] : page.paragraphs)
                EXPECT_FALSE(para->HasFlag(KOLT_PARA_BORDER_LEFT));
            // Whether a cell remains is left open; if one does, it must not be flagged as boxed
            // text.
            for (const auto& [key, cell] : page.cells)
                EXPECT_FALSE(cell->HasFlag(KOLT_CELL_BOXED_TEXT));
            // Nothing serves the layout any more: every operator is released.
            for (int mark : Marks(page))
                EXPECT_EQ(mark & KOLT_OP_USED_AS_RULE, 0);
        },
        KOLT_OPT_TEXT_BORDERS);
}
