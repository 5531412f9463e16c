// Tables through detection, validation, text assignment and finishing, as the page pipeline
// runs them; drawn-line grids; mended faults of the table passes.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <random>

#include "kolt_para.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::TablePage;

namespace {

using Shapes = std::vector<std::pair<int, int>>;

// The table steps of the page pipeline up to the cells' paragraphs and the last check.
void RunTableSteps(TablePage& t) {
    CKOLT_Page& page = t.page;
    page.DetectTables(3);
    page.ValidateTables();
    page.AssignTextsToCells();
    if (!page.cells.empty() && !page.tables.empty()) {
        page.BuildCellParagraphs();
        page.FinishTables();
    }
    page.MarkTableRuleSegments();
}

// A ruled grid with one text in every cell.
void FilledGrid(TablePage& t, const std::vector<double>& xs, const std::vector<double>& ys) {
    t.Grid(xs, ys);
    for (size_t r = 0; r + 1 < ys.size(); ++r)
        for (size_t c = 0; c + 1 < xs.size(); ++c)
            t.Text(u"v" + std::u16string(1, static_cast<char16_t>(u'0' + (r * 7 + c) % 10)), xs[c] + 5, ys[r + 1] - 8);
}

const CKOLT_Cell* CellHolding(const CKOLT_Page& page, int textId) {
    for (const auto& [key, cell] : page.cells)
        for (const KOLT_Position& p : cell->textPositions)
            if (p.id == textId)
                return cell.get();
    return nullptr;
}

} // namespace

TEST(TesselinTablePipeline, RuledTablesOfDifferentDrawings) {
    const std::vector<double> xs{100, 200, 300, 400}, ys{100, 130, 160, 190};
    struct Case {
        const char* what;
        std::function<void(TablePage&)> draw;
        Shapes expected;
    } cases[] = {
        {"full grid", [&](TablePage& t) { t.Grid(xs, ys); }, {{3, 3}}},
        {"rules as thin filled rectangles",
         [&](TablePage& t) {
             for (double x : xs)
                 t.Bar(x - 0.25, ys.front(), 0.5, ys.back() - ys.front());
             for (double y : ys)
                 t.Bar(xs.front(), y - 0.25, xs.back() - xs.front(), 0.5);
         },
         {{3, 3}}},
        {"double rules",
         [&](TablePage& t) {
             t.Grid(xs, ys);
             for (double y : ys)
                 t.Line(xs.front(), y + 1.2, xs.back(), y + 1.2, 0.5);
         },
         {{3, 3}}},
        {"missing outer borders",
         [&](TablePage& t) {
             for (double x : {200.0, 300.0})
                 t.Line(x, ys.front(), x, ys.back());
             for (double y : ys)
                 t.Line(xs.front(), y, xs.back(), y);
         },
         {{3, 3}}},
    };
    for (const Case& c : cases) {
        TablePage t;
        c.draw(t);
        for (size_t r = 0; r + 1 < ys.size(); ++r)
            for (size_t col = 0; col + 1 < xs.size(); ++col)
                t.Text(u"cell", xs[col] + 5, ys[r + 1] - 8);
        RunTableSteps(t);
        EXPECT_EQ(t.TableShapes(), c.expected) << c.what;
    }
}

TEST(TesselinTablePipeline, DoubleRulesBecomeDoubleBorders) {
    TablePage t;
    const std::vector<double> xs{100, 200, 300, 400}, ys{100, 130, 160, 190};
    FilledGrid(t, xs, ys);
    // The top rule drawn twice, 1 pt apart, from the same start (the loader would join
    // strokes that close; the rule sets can hold such a pair).
    KOLT_RuleLine second = *t.page.rules.horizontal.begin();
    ASSERT_DOUBLE_EQ(second.position, 100);
    second.position = 101;
    second.end += 1;
    t.page.rules.horizontal.insert(second);
    RunTableSteps(t);
    ASSERT_EQ(t.TableShapes(), (Shapes{{3, 3}}));
    const CKOLT_Cell* topLeft = t.page.FindCell(0);
    ASSERT_NE(topLeft, nullptr);
    EXPECT_TRUE(topLeft->sides[KOLT_SIDE_TOP].style & 0x8);
    t.lib.PageWriteState().currentTableId = t.page.tables.begin()->first;
    t.lib.PageWriteState().currentRowId = t.page.tables.begin()->second->rowIds.front();
    t.Xml([&](QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) {
        const_cast<CKOLT_Cell*>(topLeft)->WriteAttributes(w, ns, t.page);
    });
    EXPECT_EQ(t.lib.Styles().at(topLeft->extraId)->borders[KOLT_SB_TOP].type, KOLT_BORDER_DOUBLE);
}

TEST(TesselinTablePipeline, SpanningCellsAreMergedAndCovered) {
    TablePage t;
    // Three columns; in the middle row the rule between the first two columns is missing.
    const std::vector<double> ys{100, 130, 160, 190};
    for (double y : ys)
        t.Line(100, y, 400, y);
    t.Line(100, 100, 100, 190);
    t.Line(400, 100, 400, 190);
    t.Line(200, 100, 200, 130);
    t.Line(200, 160, 200, 190);
    t.Line(300, 100, 300, 190);
    for (double y : {122.0, 152.0, 182.0})
        for (double x : {105.0, 205.0, 305.0})
            t.Text(u"cell", x, y);
    RunTableSteps(t);
    ASSERT_EQ(t.TableShapes().size(), 1u);
    const CKOLT_Cell* wide = CellHolding(t.page, 3); // the first text of the middle row
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->mergeState, KOLT_MERGE_FIRST);
    EXPECT_EQ(wide->hSpan, 2);
    bool covered = false;
    for (const auto& [key, cell] : t.page.cells)
        covered = covered || (cell->mergeState == KOLT_MERGE_COVERED && std::fabs(cell->y0 - 130) < 1 &&
                              std::fabs(cell->x0 - 200) < 1);
    EXPECT_TRUE(covered);
}

TEST(TesselinTablePipeline, TextsGoToTheSmallestCellHoldingThem) {
    TablePage t;
    FilledGrid(t, {100, 200, 300}, {100, 130, 160});
    CKOLT_Text& outside = t.Text(u"outside", 100, 300);
    CKOLT_Text& rotated = t.Text(u"rot", 210, 150);
    rotated.rotation = 90;
    CKOLT_Text& marked = t.Text(u"\u25BCm", 110, 150);
    marked.rotation = 90;
    RunTableSteps(t);
    ASSERT_EQ(t.TableShapes(), (Shapes{{2, 2}}));
    const CKOLT_Cell* first = CellHolding(t.page, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetBox(), (KOLT_Box{100, 100, 200, 130}));
    EXPECT_EQ(CellHolding(t.page, outside.id), nullptr);
    EXPECT_FALSE(outside.HasFlag(KOLT_TEXT_IN_CELL));
    EXPECT_EQ(CellHolding(t.page, rotated.id), nullptr);
    EXPECT_EQ(t.page.tables.begin()->second->rotatedChars, 3);
    EXPECT_NE(CellHolding(t.page, marked.id), nullptr);

    // Of two live cells holding a text, the smaller one takes it.
    TablePage nested;
    nested.Grid({100, 200, 300}, {100, 200});
    nested.page.DetectTables(3);
    ASSERT_EQ(nested.TableShapes(), (Shapes{{1, 2}}));
    auto inner = std::make_unique<CKOLT_Cell>(nested.page.CellCount());
    inner->SetBox({120, 150, 190, 199});
    inner->flags |= KOLT_CELL_IN_ROW;
    const CKOLT_Cell* innerCell = inner.get();
    ASSERT_TRUE(nested.page.RegisterCell(KOLT_Point{150, 120}, std::move(inner), false, 3));
    CKOLT_Text& deep = nested.Text(u"deep", 130, 190);
    nested.page.AssignTextsToCells();
    EXPECT_EQ(CellHolding(nested.page, deep.id), innerCell);
}

// Texts go to cells by position through a grid; the answer is the one of trying every cell,
// smallest first, as the pass always did (written out here as the reference): on a page of
// overlapping, nested, merged, covered and taken cells and texts of every size.
TEST(TesselinTablePipeline, TextsFindTheirCellsAsTryingEveryCellWould) {
    std::mt19937 random(3);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    TablePage t;
    t.Grid({20, 300, 575}, {20, 300, 600}); // one table over most of the page
    t.page.DetectTables(3);
    ASSERT_EQ(t.TableShapes().size(), 1u);
    for (int i = 0; i < 600; ++i) {
        const double x = uniform(20, 540), y = uniform(20, 560);
        const KOLT_Box box{x, y, x + uniform(5, 150), y + uniform(5, 60)};
        auto cell = std::make_unique<CKOLT_Cell>(t.page.CellCount());
        cell->SetBox(box);
        if (random() % 6)
            cell->flags |= KOLT_CELL_IN_ROW;
        if (random() % 10 == 0)
            cell->flags |= KOLT_FLAG_TAKEN;
        if (random() % 8 == 0) {
            cell->mergeState = KOLT_MERGE_FIRST;
            cell->preMergeBox = KOLT_Box{box.x0, box.y0, box.x1 + uniform(0, 80), box.y1 + uniform(0, 40)};
        } else if (random() % 8 == 0) {
            cell->mergeState = KOLT_MERGE_COVERED;
        }
        t.page.RegisterCell(KOLT_Point{box.y0, box.x0}, std::move(cell), false, 3);
    }
    std::vector<int> textIds;
    for (int i = 0; i < 800; ++i)
        textIds.push_back(t.Text(u"wxyz", uniform(0, 560), uniform(10, 620), uniform(4, 30)).id);

    // The reference: every live cell in size order (equal sizes told apart by growing the key).
    KOLT_PointMap<CKOLT_Cell*> sizes;
    for (auto& [key, cell] : t.page.cells) {
        if (cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        double w = std::fabs(cell->x1 - cell->x0), h = std::fabs(cell->y1 - cell->y0);
        for (int tries = 0; tries < 100000 && !sizes.insert(KOLT_Point{w, h}, cell.get()).second; ++tries)
            w += 0.1, h += 0.1;
    }
    std::map<int, const CKOLT_Cell*> expected;
    for (int id : textIds) {
        const KOLT_Box tb = t.page.texts.at(id)->GetBox();
        const double g = 0.32 * std::fabs(tb.x1 - tb.x0), l = 0.32 * std::fabs(tb.y0 - tb.y1);
        const KOLT_Box inner{tb.x0 + g, tb.y0 + l, tb.x1 - g, tb.y1 - l};
        expected[id] = nullptr;
        const bool inTable = std::any_of(t.page.tables.begin(), t.page.tables.end(),
                                         [&](const auto& table) { return KOLT_BoxWithin(inner, table.second->GetBox(), 3.6); });
        for (const auto& [size, cell] : sizes) {
            if (!inTable)
                break;
            if (!cell->HasFlag(KOLT_CELL_IN_ROW) || cell->HasFlag(KOLT_FLAG_TAKEN))
                continue;
            KOLT_Box cb;
            if (cell->mergeState == KOLT_MERGE_FIRST)
                cb = cell->preMergeBox;
            else if (cell->mergeState == KOLT_MERGE_NONE)
                cb = cell->OrderedBox();
            else
                continue;
            if (cb.x0 - inner.x0 < g && cb.y0 - inner.y0 < l && inner.x1 - cb.x1 < g && inner.y1 - cb.y1 < l) {
                expected[id] = cell;
                break;
            }
        }
    }

    t.page.AssignTextsToCells();
    int placed = 0;
    for (int id : textIds) {
        EXPECT_EQ(CellHolding(t.page, id), expected[id]) << id;
        placed += expected[id] != nullptr;
    }
    EXPECT_GT(placed, 100);
    EXPECT_LT(placed, 790);
}

TEST(TesselinTablePipeline, ValidationDropsTablesThatAreNotTables) {
    struct Case {
        const char* what;
        std::function<void(TablePage&)> draw;
    } cases[] = {
        {"one framed box", [](TablePage& t) {
             t.Grid({100, 300}, {100, 160});
             t.Text(u"boxed", 110, 130);
         }},
        {"too narrow for the page", [](TablePage& t) { FilledGrid(t, {100, 120, 140}, {100, 130, 160}); }},
        {"no text in its cells", [](TablePage& t) { t.Grid({100, 200, 300}, {100, 130, 160}); }},
        // A text file printed in a box under a band with its name, and a page divided by a
        // rule down its middle: frames around running text.
        {"a framed listing under a header band", [](TablePage& t) {
             t.Grid({100, 450}, {100, 115, 130, 300});
             t.Text(u"listing.txt", 110, 126);
             for (int l = 0; l < 12; ++l)
                 t.Text(u"Line " + std::u16string(1, static_cast<char16_t>(u'a' + l)) + u" of the listing", 110, 145 + 12 * l);
         }},
        {"two framed columns of running text", [](TablePage& t) {
             t.Grid({100, 300, 500}, {100, 300});
             for (int l = 0; l < 12; ++l)
                 for (double x : {110.0, 310.0})
                     t.Text(u"Words of a column " + std::u16string(1, static_cast<char16_t>(u'a' + l)), x, 115 + 12 * l);
         }},
    };
    for (const Case& c : cases) {
        TablePage t;
        c.draw(t);
        RunTableSteps(t);
        EXPECT_TRUE(t.page.tables.empty()) << c.what;
        for (const auto& [key, text] : t.page.texts)
            EXPECT_FALSE(text->HasFlag(KOLT_TEXT_IN_CELL)) << c.what;
    }
}

TEST(TesselinTablePipeline, SegmentsOfTablesAreUsedAndOthersReleased) {
    TablePage t;
    FilledGrid(t, {100, 200, 300}, {100, 130, 160});
    t.Line(100, 400, 200, 450); // a slanted stroke far from the table
    const int loose = static_cast<int>(t.page.graphics.size()) - 1;
    t.page.MarkSegmentUsed(loose, 1);
    RunTableSteps(t);
    ASSERT_FALSE(t.page.tables.empty());
    EXPECT_EQ(t.page.graphics.at(loose)->path.path.at(1).pointCount & KOLT_OP_USED_AS_RULE, 0);
    EXPECT_TRUE(t.page.graphics.at(0)->path.path.at(1).pointCount & KOLT_OP_USED_AS_RULE);
}

TEST(TesselinTablePipeline, DrawnLineGridFromHorizontalRulesAndTextColumns) {
    TablePage t;
    const double ys[] = {100, 120, 140, 160, 180};
    for (double y : ys)
        t.Line(60, y, 535, y); // full-width rules, no vertical ones
    for (int r = 0; r < 4; ++r)
        for (double x : {70.0, 250.0, 420.0})
            t.Text(u"data", x, ys[r] + 14);
    t.page.DetectTables(3);
    EXPECT_TRUE(t.page.tables.empty());
    t.page.ValidateTables();
    ASSERT_FALSE(t.page.tables.empty());
    for (const auto& [key, table] : t.page.tables)
        EXPECT_TRUE(table->HasFlag(KOLT_TABLE_DRAWN_GRID));
    EXPECT_EQ(t.page.tables.begin()->second->columnCount, 3);
    // The page's own rules are back, the virtual ones gone.
    for (const KOLT_RuleLine& l : t.page.rules.horizontal)
        EXPECT_GE(l.graphicId, 0);
    EXPECT_TRUE(t.page.rules.vertical.empty());
}

// ---------------------------------------------------------------------------------------------
// Mended faults

TEST(TesselinTableFaults, RowsFarBelowARegionDoNotDragItDown) {
    TablePage t;
    for (double y : {100.0, 120.0, 140.0})
        t.Line(60, y, 535, y);
    for (double y : {700.0, 720.0, 740.0})
        t.Line(60, y, 535, y);
    for (double y : {114.0, 134.0, 714.0, 734.0})
        for (double x : {70.0, 300.0})
            t.Text(u"data", x, y);
    t.page.ValidateTables();
    // Two regions, each with its own few virtual rules (the page's rules are back by now).
    std::vector<std::pair<double, double>> tops;
    for (const auto& [key, table] : t.page.tables)
        tops.emplace_back(table->y0, table->y1);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_LT(tops[0].second, 200);
    EXPECT_GT(tops[1].first, 600);
}

TEST(TesselinTableFaults, EmptyOrMissingRowsNeverDivideByZero) {
    TablePage t;
    auto table = std::make_unique<CKOLT_Table>(0);
    table->SetBox({100, 100, 300, 200});
    table->rowIds = {7, 8}; // rows that are not in the row map
    table->columnCount = 2;
    EXPECT_FALSE(table->HasRegularGrid(t.page));
    EXPECT_FALSE(table->IsDrawnFigure(t.page)); // no graphic at all
    t.page.tables[0] = std::move(table);
    EXPECT_EQ(t.page.FinishTables(), -1);
}

TEST(TesselinTableFaults, ARejectedTableTakesItsCellsFloatingLinesAlong) {
    TablePage t;
    FilledGrid(t, {100, 200, 300}, {100, 130, 160});
    t.page.DetectTables(3);
    t.page.ValidateTables();
    t.page.AssignTextsToCells();
    ASSERT_FALSE(t.page.tables.empty());
    // A line of the first cell set aside as a floating frame of the page.
    CKOLT_Cell* cell = t.page.FindCell(0);
    ASSERT_NE(cell, nullptr);
    cell->GroupTextLines(t.page);
    ASSERT_FALSE(cell->lines.empty());
    KOLT_AddLineFrame(t.page, *cell->lines.begin()->second);
    ASSERT_EQ(t.page.pageObjects.size(), 1u);
    // The table fails the last check (a tall narrow cell) and goes.
    cell->x1 = cell->x0 + 5;
    cell->y1 = cell->y0 + 800;
    EXPECT_EQ(t.page.FinishTables(), 0);
    EXPECT_TRUE(t.page.tables.empty());
    EXPECT_TRUE(t.page.pageObjects.empty());
    EXPECT_TRUE(cell->lines.empty());
}

// A framed table whose title and group row share the frame's first cell: column rules rise
// from the header's bottom rule into that cell (some to a group rule, some only part of the
// way). Each header word belongs to the column its rules enclose, not to one cell spanning
// the table. Rules that only reach the cell's bottom (or poke into it by a line cap) still
// leave a spanning cell.
TEST(TesselinTableFaults, RulesRisingIntoAHeaderCellDivideIt) {
    const std::vector<double> xs{100, 160, 220, 280, 340, 400, 460};
    const double top = 100, groupTop = 133, headerBottom = 150, bottom = 190;
    struct Case {
        const char* what;
        double innerRuleTop; // where the rules inside the group start
        bool divided;
    } cases[] = {
        {"rules rising part of the way", 141, true},
        {"rules rising to the group rule", groupTop, true},
        {"rules poking in by a line cap", headerBottom - 1.5, false},
        {"rules ending at the header", headerBottom, false},
    };
    for (const Case& c : cases) {
        TablePage t;
        for (double y : {top, headerBottom, 170.0, bottom})
            t.Line(xs.front(), y, xs.back(), y);
        t.Line(xs.front(), top, xs.front(), bottom);
        t.Line(xs.back(), top, xs.back(), bottom);
        if (c.divided) {
            t.Line(xs[1], groupTop, xs[5], groupTop);
            for (double x : {xs[1], xs[5]})
                t.Line(x, groupTop, x, bottom);
        } else {
            for (double x : {xs[1], xs[5]})
                t.Line(x, c.innerRuleTop, x, bottom);
        }
        for (size_t i = 2; i < 5; ++i)
            t.Line(xs[i], c.innerRuleTop, xs[i], bottom);
        t.Text(u"Title", 250, 112);
        std::vector<int> words;
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            words.push_back(t.Text(u"h" + std::u16string(1, static_cast<char16_t>(u'0' + i)), xs[i] + 20, 148, 7).id);
        for (double y : {167.0, 187.0})
            for (size_t i = 0; i + 1 < xs.size(); ++i)
                t.Text(u"9", xs[i] + 25, y);
        RunTableSteps(t);
        ASSERT_EQ(t.TableShapes(), (Shapes{{3, 6}})) << c.what;
        for (size_t i = 0; i < words.size(); ++i) {
            const CKOLT_Cell* cell = CellHolding(t.page, words[i]);
            ASSERT_NE(cell, nullptr) << c.what << ", word " << i;
            if (c.divided) {
                EXPECT_EQ(cell->mergeState, KOLT_MERGE_NONE) << c.what << ", word " << i;
                EXPECT_NEAR(cell->x0, xs[i], 0.5) << c.what << ", word " << i;
                EXPECT_NEAR(cell->x1, xs[i + 1], 0.5) << c.what << ", word " << i;
            } else {
                EXPECT_EQ(cell->mergeState, KOLT_MERGE_FIRST) << c.what << ", word " << i;
                EXPECT_EQ(cell->hSpan, 6) << c.what;
            }
        }
    }
}

TEST(TesselinTableFaults, ALoneLastCellKeepsItsRow) {
    TablePage t;
    // Two columns over a bottom row of one wide cell.
    t.Line(100, 100, 300, 100);
    t.Line(100, 130, 300, 130);
    t.Line(100, 160, 300, 160);
    t.Line(100, 100, 100, 160);
    t.Line(300, 100, 300, 160);
    t.Line(200, 100, 200, 130);
    t.page.DetectTables(3);
    ASSERT_EQ(t.page.tables.size(), 1u);
    EXPECT_EQ(t.page.tables.begin()->second->RowCount(), 2);
}

TEST(TesselinTableFaults, HostileCoordinatesStayBounded) {
    // Rules at absurd or undefined positions beside a real grid: nothing found lies outside
    // the page, and the grid still comes out whole.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        std::vector<double> positions;
    } cases[] = {{{100.0, 1e300, -1e300}}, {{100.0, 1e300, -1e300, nan}}, {{nan}}};
    for (const Case& c : cases) {
        TablePage t;
        FilledGrid(t, {300, 400, 500}, {500, 530, 560});
        for (double y : c.positions) {
            KOLT_RuleLine l;
            l.position = y;
            l.start = -1e300;
            l.end = 1e300;
            t.page.rules.horizontal.insert(l);
            t.page.rules.vertical.insert(l);
        }
        t.Text(u"x", 100, 100);
        t.page.DetectTables(3);
        t.page.ValidateTables();
        const auto onPage = [](const KOLT_Box& b) {
            return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1) &&
                   b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 595 && b.y1 <= 842;
        };
        for (const auto& [key, table] : t.page.tables)
            EXPECT_TRUE(onPage(KOLT_NormalizedBox(table->GetBox()))) << c.positions.size();
        for (const auto& [key, cell] : t.page.cells)
            EXPECT_TRUE(onPage(KOLT_NormalizedBox(cell->GetBox()))) << c.positions.size();
        ASSERT_EQ(t.TableShapes(), (Shapes{{2, 2}})) << c.positions.size();
        const KOLT_Box b = t.page.tables.begin()->second->GetBox();
        EXPECT_NEAR(b.x0, 300, 1);
        EXPECT_NEAR(b.y0, 500, 1);
        EXPECT_NEAR(b.x1, 500, 1);
        EXPECT_NEAR(b.y1, 560, 1);
    }
}

TEST(TesselinTableValidation, RejectedTablesAndFigureRegions) {
    {
        // More than 40 tables: every one goes.
        TablePage t;
        for (int i = 0; i < 41; ++i) {
            auto table = std::make_unique<CKOLT_Table>(i);
            table->SetBox({100, 10.0 + 20 * i, 400, 25.0 + 20 * i});
            t.page.tables[i] = std::move(table);
        }
        t.page.RejectTables(true);
        EXPECT_TRUE(t.page.tables.empty());
    }
    // A rejected table below 400 pt both ways becomes a figure region; a larger one does not.
    for (double size : {300.0, 400.0}) {
        TablePage t;
        auto table = std::make_unique<CKOLT_Table>(0); // no rows: no regular grid
        table->SetBox({100, 100, 100 + size, 100 + size});
        t.page.tables[0] = std::move(table);
        t.page.RejectTables(true);
        EXPECT_TRUE(t.page.tables.empty());
        EXPECT_EQ(t.page.figureRegions.size(), size < 400 ? 1u : 0u) << size;
        EXPECT_EQ(t.page.figureBoxes.size(), size < 400 ? 1u : 0u) << size;
        if (!t.page.figureRegions.empty()) {
            EXPECT_EQ(t.page.figureRegions.begin()->second.kind, KOLT_REGION_FROM_TABLE);
        }
    }
}

TEST(TesselinTableValidation, TextAmountDecidesTheLastCheck) {
    // A grid of many cells keeps its text however much there is.
    for (int cells : {4, 199, 200})
        for (int chars : {15000, 15001, 40000}) {
            TablePage t;
            FilledGrid(t, {100, 200, 300}, {100, 130, 160});
            t.page.DetectTables(3);
            t.page.ValidateTables();
            ASSERT_EQ(t.page.tables.size(), 1u);
            CKOLT_Table& table = *t.page.tables.begin()->second;
            table.cellCount = cells; // counted already
            table.charCount = chars;
            EXPECT_EQ(t.page.FinishTables(), 0);
            EXPECT_EQ(t.page.tables.size(), chars <= 15000 || cells >= 200 ? 1u : 0u) << cells << " " << chars;
        }
}

TEST(TesselinTableValidation, WithoutTablesSegmentsAreReleasedUnlessBoxedTextIsOn) {
    for (int options : {0, static_cast<int>(KOLT_OPT_TEXT_BORDERS)}) {
        TablePage t(options);
        t.Line(100, 100, 300, 100);
        t.page.MarkSegmentUsed(0, 1);
        t.page.MarkTableRuleSegments();
        const bool used = t.page.graphics.at(0)->path.path.at(1).pointCount & KOLT_OP_USED_AS_RULE;
        EXPECT_EQ(used, options != 0) << options;
    }
}

TEST(TesselinDrawnLineGrid, RuleGroupsThatFrameAGrid) {
    struct Case {
        const char* what;
        int rules;
        double left, right;
        bool table;
    } cases[] = {
        {"a single rule", 1, 60, 535, false},
        {"six narrow rules", 6, 100, 400, false},
        {"seven narrow rules", 7, 100, 400, true},
        {"three wide rules", 3, 60, 535, true},
    };
    for (const Case& c : cases) {
        TablePage t;
        for (int i = 0; i < c.rules; ++i)
            t.Line(c.left, 100 + 20.0 * i, c.right, 100 + 20.0 * i);
        for (int i = 0; i + 1 < std::max(c.rules, 3); ++i)
            for (double x : {c.left + 10, (c.left + c.right) / 2})
                t.Text(u"data", x, 114 + 20.0 * i);
        const size_t before = t.page.rules.horizontal.size();
        t.page.ValidateTables();
        EXPECT_EQ(!t.page.tables.empty(), c.table) << c.what;
        EXPECT_EQ(t.page.rules.horizontal.size(), before) << c.what;
    }
}

TEST(TesselinCellLines, ALineAcrossTheCellsDirectionFloats) {
    TablePage t;
    auto cell = std::make_unique<CKOLT_Cell>(0);
    cell->SetBox({100, 50, 300, 150});
    CKOLT_Cell& c = *cell;
    ASSERT_TRUE(t.page.RegisterCell(KOLT_Point{50, 100}, std::move(cell), false, 3));
    CKOLT_Text& a = t.Text(u"horizontal words", 110, 70);
    CKOLT_Text& b = t.Text(u"more words", 110, 82);
    c.AddText(a.id, a);
    c.AddText(b.id, b);
    c.GroupTextLines(t.page);
    ASSERT_EQ(c.lines.size(), 2u);
    c.lines.at(1)->vertical = 1; // a line written across the cell's direction
    c.BuildParagraphs(t.page);
    EXPECT_TRUE(c.lines.at(1)->HasFlag(KOLT_FLAG_DELETED));
    ASSERT_EQ(t.page.pageObjects.size(), 1u);
    EXPECT_EQ(t.page.pageObjects.begin()->second.kind, KOLT_PO_TEXTBOX_LINE);
    EXPECT_EQ(t.page.pageObjects.begin()->second.element, c.lines.at(1).get());
}

TEST(TesselinTablePipeline, TextDecorationsAreLookedForOutsideCellsOnly) {
    TablePage t(KOLT_OPT_TEXT_BORDERS);
    FilledGrid(t, {100, 200, 300}, {100, 130, 160});
    CKOLT_Text& inCell = t.Text(u"under", 210, 150);
    CKOLT_Text& outside = t.Text(u"under", 100, 300);
    t.Line(205, 151.5, 260, 151.5, 0.5); // underlines the text in the cell
    t.Line(95, 301.5, 150, 301.5, 0.5);  // underlines the text outside
    t.page.DetectTables(3);
    t.page.ValidateTables();
    ASSERT_FALSE(t.page.tables.empty());
    t.page.AssignTextsToCells();
    EXPECT_TRUE(inCell.HasFlag(KOLT_TEXT_IN_CELL));
    EXPECT_EQ(inCell.underlineBorder->type, KOLT_BORDER_NONE);
    EXPECT_EQ(outside.underlineBorder->type, KOLT_BORDER_SINGLE);
}

TEST(TesselinTableFaults, ARejectedTableNamesOnlyTheDrawingsOfItsSides) {
    // One cell with four sides, only the right one drawn (by graphic 5): the figure made of
    // the rejected table holds graphic 5 and no made-up graphic 0.
    TablePage t;
    auto cell = std::make_unique<CKOLT_Cell>(7);
    cell->SetBox({100, 100, 200, 150});
    cell->flags |= KOLT_CELL_SIDES;
    cell->sides[KOLT_SIDE_RIGHT].graphicId = 5;
    cell->sides[KOLT_SIDE_RIGHT].operatorIndex = 0;
    const KOLT_Point key{100, 100};
    t.page.cells.insert(key, std::move(cell));
    t.page.cellKeys[7] = key;
    auto row = std::make_unique<CKOLT_Row>();
    row->id = 3;
    row->cellIds = {7};
    t.page.rows[3] = std::move(row);
    CKOLT_Table table(0);
    table.SetBox({100, 100, 200, 150});
    table.rowIds = {3};

    t.page.AddFigureFromTable(table);
    ASSERT_EQ(t.page.figureRegions.size(), 1u);
    EXPECT_EQ(t.page.figureRegions.begin()->second.members,
              (std::vector<KOLT_RegionMember>{{5, KOLT_KIND_GRAPHIC}}));
}
