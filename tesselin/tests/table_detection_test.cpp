// Ruled tables: rule-line clean-up, cell grids, table detection and validation.
#include <gtest/gtest.h>

#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::TablePage;

namespace {

using Lines = std::vector<std::tuple<double, double, double, int>>; // position, start, end, style

// Flattens the set, in its own iteration order, into tuples that compare with ==. The graphic id
// and operator index are left out, so a test that cares which drawing a line came from needs
// OperatorUsed as well.
Lines List(const KOLT_RuleLineSet& set) {
    Lines out;
    for (const KOLT_RuleLine& l : set)
        out.emplace_back(l.position, l.start, l.end, l.style);
    return out;
}

// Builds a rule line without drawing anything. With the default id of -1 the line has no drawing
// behind it; with a real id it points at operator 1 of that graphic, the index OperatorUsed looks
// at by default.
KOLT_RuleLine Rule(double position, double start, double end, int graphicId = -1, int style = KOLT_RULE_SOLID) {
    KOLT_RuleLine l;
    l.position = position;
    l.start = start;
    l.end = end;
    l.style = style;
    l.graphicId = graphicId;
    l.operatorIndex = graphicId >= 0 ? 1 : -1;
    return l;
}

// The used mark is a bit inside pointCount, so it has to be masked out rather than compared. at()
// throws on an unknown graphic or operator, which fails the test instead of reading past the end.
bool OperatorUsed(const CKOLT_Page& page, int graphicId, int index = 1) {
    return (page.graphics.at(graphicId)->path.path.at(static_cast<size_t>(index)).pointCount & KOLT_OP_USED_AS_RULE) != 0;
}

} // namespace

TEST(TesselinRuleCleanup, JoinsPiecesAndMarksTheAbsorbedOperator) {
    TablePage t;
    t.Line(100, 50, 100, 100);  // graphic 0
    t.Line(100, 102, 100, 200); // graphic 1: 2 pt after the first
    // The loader joins nothing across a 2 pt gap; the clean-up does.
    t.page.rules.vertical.clear();
    t.page.rules.vertical.insert(Rule(100, 50, 100, 0));
    t.page.rules.vertical.insert(Rule(100, 102, 200, 1));
    t.page.MergeVerticalRuleLines();
    // The merged line covers 50 to 200, gap included, and the checks below expect the mark on the
    // second piece's operator but not on the first's.
    EXPECT_EQ(List(t.page.rules.vertical), (Lines{{100, 50, 200, 1}}));
    EXPECT_TRUE(OperatorUsed(t.page, 1));
    EXPECT_FALSE(OperatorUsed(t.page, 0));
}

// The second piece lies 2 pt lower than the first, which ends at 200. Starting at 202 it is 2 pt
// away along the line and joins; starting at 210 the gap is 10 pt and both lines remain.
TEST(TesselinRuleCleanup, HorizontalPiecesJoinAcrossPositionsOnlyWhenTheyTouch) {
    struct Case {
        double secondStart;
        size_t lines;
    } cases[] = {{202, 1}, {210, 2}};
    for (const Case& c : cases) {
        TablePage t;
        t.page.rules.horizontal.insert(Rule(100, 50, 200));
        t.page.rules.horizontal.insert(Rule(102, c.secondStart, 300));
        t.page.MergeHorizontalRuleLines();
        EXPECT_EQ(t.page.rules.horizontal.size(), c.lines) << c.secondStart;
    }
}

TEST(TesselinRuleCleanup, CloseParallelLinesBecomeOneDoubleLine) {
    TablePage t;
    t.page.rules.horizontal.insert(Rule(100, 50, 300));
    t.page.rules.horizontal.insert(Rule(101, 50, 302)); // pieces starting apart would be joined
    t.page.MergeHorizontalRuleLines();
    // The position is the mean of 100 and 101, while the end stays the first line's 300 rather
    // than 302. Bit 0x8 is added to the solid style and marks the line as double.
    EXPECT_EQ(List(t.page.rules.horizontal), (Lines{{100.5, 50, 300, KOLT_RULE_SOLID | 0x8}}));
}

TEST(TesselinRuleCleanup, AligningTakesTheRunningMean) {
    TablePage t;
    // The pieces are 50 pt long with 50 pt between them, so aligning changes their positions but
    // leaves four separate lines to check.
    for (auto [y, x] : {std::pair{100.0, 50.0}, {100.9, 150.0}, {101.5, 250.0}, {103.0, 350.0}})
        t.page.rules.horizontal.insert(Rule(y, x, x + 50));
    t.page.AlignHorizontalRuleLines();
    std::vector<double> positions;
    for (const KOLT_RuleLine& l : t.page.rules.horizontal)
        positions.push_back(l.position);
    ASSERT_EQ(positions.size(), 4u);
    // The first three positions average (100 + 100.9 + 101.5) / 3 = 100.8, and the members of the
    // group take that value, the first one included. The last line is 2.2 pt from this mean and
    // keeps its 103.0.
    EXPECT_NEAR(positions[0], 100.8, 1e-9);
    EXPECT_NEAR(positions[1], 100.8, 1e-9);
    EXPECT_NEAR(positions[2], 100.8, 1e-9);
    EXPECT_NEAR(positions[3], 103.0, 1e-9);
}

TEST(TesselinRuleCleanup, GapClosingExtendsSmallGapsAndDropsTinyPieces) {
    struct Case {
        double gap;
        Lines expected;
    } cases[] = {
        {3, {{100, 50, 153, 1}, {100, 153, 250, 1}}}, // the first piece reaches the second
        {5, {{100, 50, 150, 1}, {100, 155, 250, 1}}}, // too wide: both stay as they are
    };
    for (const Case& c : cases) {
        TablePage t;
        t.page.rules.vertical.insert(Rule(100, 50, 150));
        t.page.rules.vertical.insert(Rule(100, 150 + c.gap, 250));
        t.page.rules.vertical.insert(Rule(300, 50, 53.5)); // 3.5 pt: dropped
        t.page.CloseVerticalRuleGaps();
        // Comparing the whole list also proves that the short piece at 300 is gone. With a 3 pt
        // gap the first line's end moves from 150 to 153, yet the two lines stay separate entries.
        EXPECT_EQ(List(t.page.rules.vertical), c.expected) << c.gap;
    }
}

// The gap here is just 1 pt, less than the 2 pt that solid pieces are joined across in the first
// test, so it is the style 0x20 that keeps the two apart.
TEST(TesselinRuleCleanup, VerticalLinesOfHighStylesStayOutOfTheFirstMerge) {
    TablePage t;
    t.page.rules.vertical.insert(Rule(100, 50, 100, -1, 0x20));
    t.page.rules.vertical.insert(Rule(100, 101, 200, -1, 0x20));
    t.page.MergeVerticalRuleLines();
    EXPECT_EQ(t.page.rules.vertical.size(), 2u);
}

TEST(TesselinRuleCleanup, JoiningHorizontalLinesNeverShortensTheRunningLine) {
    TablePage t;
    t.page.rules.horizontal.insert(Rule(100, 50, 300));
    t.page.rules.horizontal.insert(Rule(100.5, 298, 299)); // a speck at the line's end
    t.page.rules.horizontal.insert(Rule(100.8, 305, 400)); // continues after a 5 pt gap
    t.page.JoinHorizontalRuleLines();
    // The speck ends at 299, inside the running line, so the end has to stay at 300 before the
    // third piece carries it to 400. The position stays that of the first line, 100, not a mean.
    EXPECT_EQ(List(t.page.rules.horizontal), (Lines{{100, 50, 400, 1}}));
}

// ---------------------------------------------------------------------------------------------
// Dividing rules

TEST(TesselinDividingRules, AnUprightRuleInTheMiddleSplitsThePage) {
    TablePage t;
    t.page.contentBox = {50, 50, 545, 800};
    t.Bar(238, 100, 0.5, 500); // left edge at 40 % of the width
    t.page.DetectDividingRules();
    ASSERT_EQ(t.page.dividingRules.size(), 1u);
    EXPECT_EQ(t.page.layoutMode, 2);
    std::vector<KOLT_Box> bands;
    t.page.GetRuleBands(bands);
    ASSERT_EQ(bands.size(), 2u);
    // The bar covers x 238 to 238.5. The outer edges are the content box widened by 3.6 pt, and
    // the second band starts 3.6 pt before the bar's right edge, at 234.9, so the two bands
    // overlap by that much.
    EXPECT_DOUBLE_EQ(bands[0].x0, 50 - 3.6);
    EXPECT_DOUBLE_EQ(bands[0].x1, 238.5);
    EXPECT_DOUBLE_EQ(bands[1].x0, 238.5 - 3.6);
    EXPECT_DOUBLE_EQ(bands[1].x1, 545 + 3.6);
}

TEST(TesselinDividingRules, ReferenceRuleAndMismatches) {
    struct Case {
        double firstX, secondX, secondTop;
        size_t rules;
        int mode;
    } cases[] = {
        {60, 300, 100, 1, 2},  // a first rule at 10 % is not kept; the second matches it and is
        {238, 300, 105, 1, 0}, // tops 5 pt apart: the pass ends, the mode stays 0
    };
    for (const Case& c : cases) {
        TablePage t;
        t.Bar(c.firstX, 100, 0.5, 500);
        t.Bar(c.secondX, c.secondTop, 0.5, 500);
        t.page.DetectDividingRules();
        // Both cases end with one rule, so the count alone can't tell them apart; the layout mode
        // does.
        EXPECT_EQ(t.page.dividingRules.size(), c.rules) << c.firstX;
        EXPECT_EQ(t.page.layoutMode, c.mode) << c.firstX;
    }
    // In horizontal writing a lying rule is never a candidate.
    TablePage lying;
    lying.Bar(50, 400, 400, 0.5);
    lying.page.DetectDividingRules();
    EXPECT_TRUE(lying.page.dividingRules.empty());
}

// ---------------------------------------------------------------------------------------------
// Cell grids and tables

TEST(TesselinTables, FullGridGivesOneTableOfItsRowsAndColumns) {
    TablePage t;
    t.Grid({100, 200, 300, 400}, {100, 130, 160, 190});
    t.page.DetectTables(3);
    EXPECT_EQ(t.TableShapes(), (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(t.page.CellCount(), 9);
    const CKOLT_Cell* first = t.page.FindCell(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetBox(), (KOLT_Box{100, 100, 200, 130}));
    // Comparing with the full mask demands that every side bit is set; a plain non-zero test would
    // pass with a single side.
    EXPECT_EQ(first->flags & KOLT_CELL_SIDES, KOLT_CELL_SIDES);
    // Every ruling operator now serves the table.
    for (const auto& [id, g] : t.page.graphics)
        EXPECT_TRUE(OperatorUsed(t.page, id)) << id;
}

// Each case starts from a fresh page holding cell 0 at 100, 100 to 200, 130. The two small-box
// cases use the same box and differ in the containment argument alone, so that argument decides
// whether a cell inside another is refused.
TEST(TesselinCellGrid, RegistrationRefusesImplausibleCells) {
    struct Case {
        const char* what;
        KOLT_Box box;
        bool containment;
        bool accepted;
    } cases[] = {
        {"a new cell", {300, 300, 400, 330}, true, true},
        {"the same cell again", {100, 100, 200, 130}, true, false},
        {"a frame over 80 % of the page", {10, 10, 590, 830}, true, false},
        {"small and inside a cell, from the sweep", {110, 105, 150, 120}, true, false},
        {"small and inside a cell, from the table passes", {110, 105, 150, 120}, false, true},
        {"lower than 3.5 pt", {300, 300, 400, 303}, false, false},
        {"narrower than the minimum width", {300, 300, 302, 330}, false, false},
    };
    for (const Case& c : cases) {
        TablePage t;
        auto existing = std::make_unique<CKOLT_Cell>(0);
        existing->SetBox({100, 100, 200, 130});
        ASSERT_TRUE(t.page.RegisterCell(KOLT_Point{100, 100}, std::move(existing), true, 3));
        auto cell = std::make_unique<CKOLT_Cell>(1);
        cell->SetBox(c.box);
        // The key holds the top edge first and the left edge second, the reverse of the box's
        // order: the box {110, 105, 150, 120} is registered under {105, 110}. The cell is moved
        // into the call, so the checks below look it up by id.
        EXPECT_EQ(t.page.RegisterCell(KOLT_Point{c.box.y0, c.box.x0}, std::move(cell), c.containment, 3), c.accepted)
            << c.what;
        EXPECT_EQ(t.page.CellCount(), c.accepted ? 2 : 1) << c.what;
        EXPECT_EQ(t.page.FindCell(1) != nullptr, c.accepted) << c.what;
    }
}

TEST(TesselinCellGrid, VerticalRulesStoppingShortOfALongRuleReachIt) {
    TablePage t;
    // The vertical rules end 10 pt above the long bottom rule (over 90 % of the way).
    for (double x : {100.0, 300.0, 500.0})
        t.Line(x, 100, x, 190);
    t.Line(100, 100, 500, 100);
    t.Line(100, 200, 500, 200);
    t.page.DetectTables(3);
    EXPECT_EQ(t.TableShapes(), (std::vector<std::pair<int, int>>{{1, 2}}));
    ASSERT_NE(t.page.FindCell(0), nullptr);
    // The cell's bottom is the long rule's position, 200, not 190 where the vertical rules stop.
    EXPECT_DOUBLE_EQ(t.page.FindCell(0)->y1, 200);
}

// Leaving out inner rules makes the merged block. Across columns, the rules at 200 and 300 are
// missing between 130 and 160, giving one first cell of span 3 and two covered ones. Across rows,
// the rule at 130 starts at 200, so the first column's cell runs from 100 to 160 with span 2 and
// one covered cell.
TEST(TesselinCellGrid, MergedBlocksAcrossColumnsAndRows) {
    struct Case {
        const char* what;
        bool acrossColumns; // else across rows
    } cases[] = {{"middle row one cell across three columns", true}, {"first column cell over two rows", false}};
    for (const Case& c : cases) {
        TablePage t;
        for (double y : {100.0, 160.0, 190.0})
            t.Line(100, y, 400, y);
        t.Line(100, 100, 100, 190);
        t.Line(400, 100, 400, 190);
        if (c.acrossColumns) {
            t.Line(100, 130, 400, 130);
            for (double x : {200.0, 300.0}) {
                t.Line(x, 100, x, 130);
                t.Line(x, 160, x, 190);
            }
        } else {
            t.Line(200, 130, 400, 130);
            for (double x : {200.0, 300.0})
                t.Line(x, 100, x, 190);
        }
        t.page.DetectTables(3);
        ASSERT_EQ(t.page.tables.size(), 1u) << c.what;
        int firsts = 0, covered = 0, widest = 0, tallest = 0;
        // Covered cells stay in the page's cell map, so this walk finds them beside the first cell
        // of the block.
        for (const auto& [key, cell] : t.page.cells) {
            firsts += cell->mergeState == KOLT_MERGE_FIRST;
            covered += cell->mergeState == KOLT_MERGE_COVERED;
            if (cell->mergeState == KOLT_MERGE_FIRST) {
                widest = std::max(widest, cell->hSpan);
                tallest = std::max(tallest, cell->vSpan);
            }
        }
        EXPECT_EQ(firsts, 1) << c.what;
        EXPECT_EQ(covered, c.acrossColumns ? 2 : 1) << c.what;
        EXPECT_EQ(c.acrossColumns ? widest : tallest, c.acrossColumns ? 3 : 2) << c.what;
    }
}

// The table is put together by hand, without DetectTables, so that FillCellGaps is tested alone.
// The row covers 100 to 400 and its cells leave 200 to 250 open.
TEST(TesselinCellGrid, GapsBetweenCellsOfARowGetCells) {
    TablePage t;
    auto table = std::make_unique<CKOLT_Table>(0);
    auto row = std::make_unique<CKOLT_Row>();
    row->SetBox({100, 100, 400, 130});
    for (const KOLT_Box& b : {KOLT_Box{100, 100, 200, 130}, KOLT_Box{250, 100, 400, 130}}) {
        // Taking the id from the current count numbers the cells 0 and 1, which is why the cell
        // made for the gap is looked up as 2 below.
        auto cell = std::make_unique<CKOLT_Cell>(t.page.CellCount());
        cell->SetBox(b);
        // The id has to be read before the cell is moved into RegisterCell; afterwards the pointer
        // is empty.
        row->cellIds.push_back(cell->id);
        ASSERT_TRUE(t.page.RegisterCell(KOLT_Point{b.y0, b.x0}, std::move(cell), false, 3));
    }
    table->rowIds = {0};
    t.page.rows[0] = std::move(row);
    t.page.tables[0] = std::move(table);
    t.page.FillCellGaps(3);
    ASSERT_EQ(t.page.CellCount(), 3);
    const CKOLT_Cell* gap = t.page.FindCell(2);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->GetBox(), (KOLT_Box{200, 100, 250, 130}));
    EXPECT_EQ(gap->mergeState, KOLT_MERGE_NONE);
}

TEST(TesselinTables, RowsAndTablesFromCells) {
    {
        // Two tables side by side with the same top are numbered left first.
        TablePage t;
        t.Grid({300, 400, 500}, {100, 130, 160});
        // The left grid is drawn second and its top is 0.3 pt lower. Numbering by drawing order or
        // by the exact top would put the right table first, so the check below holds only if tops
        // this close count as equal.
        t.Grid({50, 150, 250}, {100.3, 130, 160});
        t.page.DetectTables(3);
        ASSERT_EQ(t.page.tables.size(), 2u);
        EXPECT_LT(t.page.tables.at(0)->x0, t.page.tables.at(1)->x0);
    }
}
