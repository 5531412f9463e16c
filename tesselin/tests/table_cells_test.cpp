// Table cells: sides from rule lines, shading, diagonals, texts, and the cell's own lines and
// paragraphs.
#include <gtest/gtest.h>

#include <random>

#include "kolt_boxgrid.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::TablePage;

namespace {

// Only the geometry and the graphic are set; the other members keep the defaults of KOLT_RuleLine.
KOLT_RuleLine Rule(double position, double start, double end, int graphicId = 0) {
    KOLT_RuleLine l;
    l.position = position;
    l.start = start;
    l.end = end;
    l.graphicId = graphicId;
    return l;
}

// An empty optional stands for a side without a rule line, and Ptr() turns it into the null
// pointer that SetBordersFromLines takes for a missing side.
struct Sides {
    std::optional<KOLT_RuleLine> left, right, top, bottom;
};

// The pointer leads into the optional itself, so it is valid only as long as the case that holds
// it.
const KOLT_RuleLine* Ptr(const std::optional<KOLT_RuleLine>& l) {
    return l ? &*l : nullptr;
}

// A cell whose box and sides come from the page's rules, inside a one-cell table so that the
// table passes reach it.
CKOLT_Cell& AddCellTable(TablePage& t, const KOLT_Box& box) {
    auto cell = std::make_unique<CKOLT_Cell>(t.page.CellCount());
    cell->SetBox(box);
    // The cell claims all four sides although no side record is filled in. A test that needs a
    // real side sets it afterwards.
    cell->flags |= KOLT_CELL_IN_ROW | KOLT_CELL_SIDES;
    // Moving the unique_ptr into the page hands over ownership but leaves the cell at its address,
    // so this reference can still be used and returned.
    CKOLT_Cell& ref = *cell;
    EXPECT_TRUE(t.page.RegisterCell(KOLT_Point{box.y0, box.x0}, std::move(cell), false, 3));
    auto row = std::make_unique<CKOLT_Row>();
    // Row and table ids are taken from the current counts, so calling this again on the same page
    // adds another table instead of replacing the first.
    row->id = static_cast<int>(t.page.rows.size());
    row->SetBox(box);
    row->cellIds = {ref.id};
    row->widths = {box.x1 - box.x0};
    auto table = std::make_unique<CKOLT_Table>(static_cast<int>(t.page.tables.size()));
    table->SetBox(box);
    table->rowIds = {row->id};
    table->columnCount = 1;
    // std::move is only a cast, so row->id can still be read for the key; the row changes owner in
    // the assignment itself.
    t.page.rows[row->id] = std::move(row);
    t.page.tables[table->id] = std::move(table);
    return ref;
}

// The texts come in the order of the cell's line container, so a test that compares the whole
// vector checks the order of the lines as well.
std::vector<std::string> LineTexts(const CKOLT_Cell& c) {
    std::vector<std::string> out;
    for (const auto& [id, line] : c.lines)
        out.push_back(QXCommonNS::toUTF8(line->text));
    return out;
}

} // namespace

TEST(TesselinCell, SidesFromRuleLines) {
    struct Case {
        const char* what;
        Sides s;
        // The smallest accepted distance between the left and right lines: lines at 100 and 105
        // are 5 apart and fail against a minimum of 7.
        double minWidth;
        bool accepted;
        // Box and flags are compared for accepted cases only; the rejected ones carry
        // placeholders.
        KOLT_Box box;
        uint32_t flags;
    } cases[] = {
        {"four sides", {Rule(100, 50, 80), Rule(200, 50, 80), Rule(50, 100, 200), Rule(80, 100, 200)}, 3, true, {100, 50, 200, 80}, KOLT_CELL_SIDES},
        {"narrower than the minimum", {Rule(100, 50, 80), Rule(105, 50, 80), {}, {}}, 7, false, {}, 0},
        {"lower than 3.5 pt", {Rule(100, 50, 53), Rule(200, 50, 53), {}, {}}, 3, false, {}, 0},
        {"over 800 pt both ways", {Rule(10, 5, 900), Rule(900, 5, 900), {}, {}}, 3, false, {}, 0},
        {"a line at a negative coordinate", {Rule(-1, 50, 80), Rule(200, 50, 80), {}, {}}, 3, false, {}, 0},
        {"top and bottom only: edges from the bottom's ends", {{}, {}, Rule(50, 100, 200), Rule(80, 110, 190)}, 3, true, {110, 50, 190, 80}, KOLT_CELL_TOP | KOLT_CELL_BOTTOM},
        {"a top line starting right of the middle is ignored",
         {Rule(100, 50, 80), Rule(200, 50, 80), Rule(40, 160, 300), Rule(80, 100, 200)},
         3,
         true,
         {100, 50, 200, 80},
         KOLT_CELL_LEFT | KOLT_CELL_RIGHT | KOLT_CELL_BOTTOM},
        {"a horizontal side far off the vertical extent", {Rule(100, 50, 80), {}, Rule(120, 100, 200), {}}, 3, false, {}, 0},
    };
    // Some numbers behind the cases: lines from 50 to 53 give a height of 3, under 3.5. A top line
    // starting at 160 lies right of the middle of 100 and 200, which is 150, so its flag is absent
    // and the verticals' ends give the top edge. A top at 120 cannot belong to a vertical side
    // that runs from 50 to 80.
    for (const Case& c : cases) {
        CKOLT_Cell cell(0);
        const bool ok = cell.SetBordersFromLines(Ptr(c.s.left), Ptr(c.s.right), Ptr(c.s.top), Ptr(c.s.bottom), c.minWidth);
        EXPECT_EQ(ok, c.accepted) << c.what;
        if (!ok)
            continue;
        EXPECT_EQ(cell.GetBox(), c.box) << c.what;
        // The comparison is exact, so a flag for a side that was ignored or not given fails the
        // test too.
        EXPECT_EQ(cell.flags, c.flags) << c.what;
    }
}

TEST(TesselinCell, ShadingFromAColouredFillButNotANearWhiteOne) {
    struct Case {
        QXCommonNS::QXColor fill;
        bool shaded;
    } cases[] = {{QXCommonNS::QXColor(200, 220, 255), true}, {QXCommonNS::QXColor(253, 254, 255), false}};
    for (const Case& c : cases) {
        TablePage t;
        // The bar covers the same area as the cell, which leaves the colour as the only thing that
        // decides.
        t.Bar(100, 50, 100, 30, c.fill);
        CKOLT_Cell cell(0);
        cell.SetBox({100, 50, 200, 80});
        cell.DetectShading(t.page, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(cell.shaded, c.shaded);
        if (c.shaded) {
            EXPECT_EQ(cell.shadingColor.rgb, c.fill.rgb);
            // A fill used as shading is marked as taken on the page, so detection changes the page
            // as well as the cell.
            EXPECT_TRUE(t.page.graphics.at(0)->HasFlag(KOLT_FLAG_TAKEN));
        }
    }
}

// The grid only narrows which graphics are looked at: on a page crowded with fills (coloured,
// near-white, stroked; some ending at a cell's corner, some covering it, some far away) every
// cell finds the same shading, and takes up the same graphic, as when every graphic is looked at.
TEST(TesselinCell, ShadingLookedUpByPositionIsTheFullSearchsAnswer) {
    // A fixed seed repeats the same layout on each run with the same standard library, so a
    // failing index can be reproduced.
    std::mt19937 random(11);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const QXCommonNS::QXColor colours[] = {QXCommonNS::QXColor(200, 220, 255), QXCommonNS::QXColor(253, 254, 255),
                                           QXCommonNS::QXColor(40, 40, 40)};
    // Detection marks graphics as taken, so the two searches need a page each; on a shared one the
    // first search would change what the second finds. Both pages get identical graphics in the
    // same order, which makes their ids agree.
    TablePage full, indexed;
    for (int i = 0; i < 400; ++i) {
        const double x = uniform(0, 560), y = uniform(0, 800), w = uniform(2, 120), h = uniform(2, 60);
        const QXCommonNS::QXColor colour = colours[random() % 3];
        // About one graphic in five is a stroked line. Lines stay out of the grid below, so the
        // full search has to pass over them by itself for the answers to agree.
        if (random() % 5 == 0) {
            full.Line(x, y, x + w, y);
            indexed.Line(x, y, x + w, y);
        } else {
            full.Bar(x, y, w, h, colour);
            indexed.Bar(x, y, w, h, colour);
        }
    }
    KOLT_BoxGrid fills(KOLT_Box{0, 0, indexed.page.width, indexed.page.height});
    for (const auto& [id, g] : indexed.page.graphics)
        if (KOLT_IsFillPaint(g->path.paintType)) {
            const KOLT_Box b = g->GetBox();
            // The corners are sorted first, so the grid gets x0 <= x1 and y0 <= y1 whichever way
            // the graphic's own box runs.
            fills.Insert(id, KOLT_Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)});
        }
    int shaded = 0;
    for (int i = 0; i < 300; ++i) {
        KOLT_Box box;
        // Within these, i = 3 or 9 is odd and aims at a graphic's lower right corner, while i = 0
        // or 6 puts the cell 1 pt inside the graphic.
        if (i % 3 == 0) {
            // A cell whose corner meets a graphic's corner, or one lying inside a graphic.
            auto g = full.page.graphics.begin();
            std::advance(g, random() % full.page.graphics.size());
            const KOLT_Box b = g->second->GetBox();
            // The far corner lands within 7 pt of the graphic's corner on either side. The near
            // one is at least 9 pt before it, so such a cell is at least 2 pt wide and high.
            // Braces evaluate the random draws from left to right, which fixes their order.
            box = i % 2 ? KOLT_Box{b.x1 - uniform(9, 60), b.y1 - uniform(9, 30), b.x1 + uniform(-7, 7), b.y1 + uniform(-7, 7)}
                        : KOLT_Box{b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1};
        } else {
            const double x = uniform(0, 560), y = uniform(0, 800);
            box = KOLT_Box{x, y, x + uniform(4, 100), y + uniform(4, 40)};
        }
        CKOLT_Cell a(i), b(i);
        a.SetBox(box);
        b.SetBox(box);
        a.DetectShading(full.page, nullptr, nullptr, nullptr, nullptr);
        // Only this call is given the grid; the one above leaves the argument out and so looks
        // through the whole page.
        b.DetectShading(indexed.page, nullptr, nullptr, nullptr, nullptr, &fills);
        // A difference stops the test here, since the taken marks of the two pages could differ
        // from then on and make later results meaningless.
        ASSERT_EQ(a.shaded, b.shaded) << i;
        EXPECT_EQ(a.shadingColor.rgb, b.shadingColor.rgb) << i;
        shaded += a.shaded;
    }
    for (const auto& [id, g] : full.page.graphics)
        EXPECT_EQ(g->HasFlag(KOLT_FLAG_TAKEN), indexed.page.graphics.at(id)->HasFlag(KOLT_FLAG_TAKEN)) << id;
    EXPECT_GT(shaded, 10); // the fixture does exercise shading
}

// The same for cell registration: of a stream of cells (duplicates, near copies, cells inside
// cells, cells too small), the same ones are taken and the same earlier ones become covered
// whether every cell or only the cells nearby are compared.
TEST(TesselinCell, RegistrationComparedByPositionIsTheFullComparisonsAnswer) {
    std::mt19937 random(5);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    TablePage full, indexed;
    // The index starts empty and the test adds nothing to it, so RegisterCell has to keep it up to
    // date as cells are taken.
    KOLT_CellIndex near(KOLT_Box{0, 0, indexed.page.width, indexed.page.height});
    // Refused boxes are kept here too, so later copies can be made from a cell that never reached
    // the page.
    std::vector<KOLT_Box> made;
    int taken = 0;
    for (int i = 0; i < 1500; ++i) {
        KOLT_Box box;
        if (!made.empty() && i % 4 == 0) {
            const KOLT_Box& m = made[random() % made.size()];
            // Multiples of 8 shift by at most 1.5 pt and the other multiples of 4 by up to 4 pt,
            // giving both near copies and clearer shifts. The bottom edge stays where it was.
            const double d = i % 8 == 0 ? uniform(-1.5, 1.5) : uniform(-4, 4);
            // Every twelfth box lies inside an earlier one instead: i = 12 is nested, i = 16
            // shifts by up to 1.5 and i = 20 by up to 4. An earlier box of 4 pt width or less
            // gives one with no positive width, so such boxes are in the stream as well.
            box = i % 12 == 0 ? KOLT_Box{m.x0 + 2, m.y0 + 2, m.x1 - 2, m.y0 + 12} : KOLT_Box{m.x0 + d, m.y0 + d, m.x1 + d, m.y1};
        } else {
            // Whole points make exactly equal edges far likelier than free doubles would.
            const double x = std::round(uniform(0, 560)), y = std::round(uniform(0, 800));
            box = KOLT_Box{x, y, x + std::round(uniform(2, 80)), y + std::round(uniform(2, 30))};
        }
        made.push_back(box);
        // The flag is on for even steps, which takes in each derived box, as those come at
        // multiples of four.
        const bool check = i % 2 == 0;
        const int mergeState = i % 7 == 0 ? KOLT_MERGE_COVERED : KOLT_MERGE_NONE;
        auto a = std::make_unique<CKOLT_Cell>(full.page.CellCount());
        auto b = std::make_unique<CKOLT_Cell>(indexed.page.CellCount());
        a->SetBox(box);
        b->SetBox(box);
        a->mergeState = b->mergeState = mergeState;
        const bool ta = full.page.RegisterCell(KOLT_Point{box.y0, box.x0}, std::move(a), check, 3);
        const bool tb = indexed.page.RegisterCell(KOLT_Point{box.y0, box.x0}, std::move(b), check, 3, &near);
        // Ids are taken from each page's cell count, so one differing answer would shift all later
        // ids; the test stops at the first.
        ASSERT_EQ(ta, tb) << i;
        taken += ta;
    }
    // The loop below tests only the first iterator for its end, so equal counts are needed to keep
    // the second from running past its own.
    ASSERT_EQ(full.page.CellCount(), indexed.page.CellCount());
    for (auto a = full.page.cells.begin(), b = indexed.page.cells.begin(); a != full.page.cells.end(); ++a, ++b) {
        EXPECT_EQ(a->second->id, b->second->id);
        EXPECT_EQ(a->second->GetBox(), b->second->GetBox()) << a->second->id;
        EXPECT_EQ(a->second->mergeState, b->second->mergeState) << a->second->id;
    }
    // The bounds prove that the stream exercises both outcomes: more than 300 boxes are taken and
    // more than 100 of the 1500 are refused.
    EXPECT_GT(taken, 300);
    EXPECT_LT(taken, 1400);
}

TEST(TesselinCell, DiagonalsFillTheirOwnSlots) {
    TablePage t;
    t.Line(100, 50, 200, 80);   // top-left to bottom-right
    t.Line(100, 180, 200, 150); // bottom-left to top-right of the second cell
    CKOLT_Cell down(0), up(1);
    down.SetBox({100, 50, 200, 80});
    up.SetBox({100, 150, 200, 180});
    // Both lines are on the page during each call, so each cell has to pick its own by position. y
    // grows downwards, so the line from (100, 50) to (200, 80) falls to the right.
    down.DetectDiagonalBorders(t.page);
    up.DetectDiagonalBorders(t.page);
    EXPECT_EQ(down.flags, KOLT_CELL_RIGHT_DOWN);
    EXPECT_EQ(down.diagonals[KOLT_DIAG_RIGHT_DOWN].graphicId, 0);
    EXPECT_EQ(up.flags, KOLT_CELL_RIGHT_UP);
    EXPECT_EQ(up.diagonals[KOLT_DIAG_RIGHT_UP].graphicId, 1);
    // The mark is a bit inside pointCount of the path entry at index 1, the one that ends the
    // line, so code that reads the count has to allow for it.
    EXPECT_TRUE(t.page.graphics.at(0)->path.path.at(1).pointCount & KOLT_OP_USED_AS_RULE);
}

TEST(TesselinCell, TextsShareNearBaselinesAndSetTheWritingDirection) {
    TablePage t;
    CKOLT_Cell cell(0);
    CKOLT_Text& a = t.Text(u"ab", 110, 70);
    CKOLT_Text& b = t.Text(u"cd", 150, 73); // 3 pt lower: the same baseline key
    CKOLT_Text& v = t.Text(u"xyz", 180, 60);
    // AddText takes the rotation over into the cell's direction count: the text's own rotation is
    // 0 afterwards, and its three characters count as negative.
    v.vertical = true;
    v.rotation = 90;
    cell.AddText(a.id, a);
    cell.AddText(b.id, b);
    cell.AddText(v.id, v);
    // Horizontal characters add and vertical ones subtract, giving 1 in this case.
    EXPECT_EQ(cell.signedCount, 2 + 2 - 3);
    EXPECT_EQ(v.rotation, 0);
    EXPECT_TRUE(a.HasFlag(KOLT_TEXT_IN_CELL));
    std::vector<std::pair<double, int>> keys;
    for (const KOLT_Position& p : cell.textPositions)
        keys.emplace_back(p.first, p.id);
    // The vertical text was added last but comes first, as positions are sorted by baseline. The
    // text at 73 is filed under 70, the key made by the text added before it, and so follows that
    // one.
    EXPECT_EQ(keys, (std::vector<std::pair<double, int>>{{60, v.id}, {70, a.id}, {70, b.id}}));
    // The length is the plain sum 2 + 2 + 3, without the signs of the direction count.
    EXPECT_EQ(cell.GetTextLength(t.page), 7);
}

TEST(TesselinCell, ReleasingHandsTextsAndSegmentsBack) {
    TablePage t;
    t.Line(100, 50, 100, 80);
    CKOLT_Cell& cell = AddCellTable(t, {100, 50, 200, 80});
    // The side refers to graphic 0 and its path entry 1, the same one marked as used on the next
    // line. Releasing needs this link to find the segment it must free.
    cell.sides[KOLT_SIDE_LEFT] = {0, 1, 100, 50, 80, 1, 1};
    t.page.MarkSegmentUsed(0, 1);
    CKOLT_Text& text = t.Text(u"abc", 110, 70);
    cell.AddText(text.id, text);
    text.flags |= KOLT_FLAG_TAKEN;
    cell.ReleaseContents(t.page);
    EXPECT_FALSE(text.HasFlag(KOLT_FLAG_TAKEN | KOLT_TEXT_IN_CELL));
    // Only the used bit goes; the entry's own count of 1 is what remains.
    EXPECT_EQ(t.page.graphics.at(0)->path.path.at(1).pointCount, 1);
    // The taken mark goes from the text to the cell: the contents are free for other passes, while
    // the cell itself is spent and no longer belongs to a row.
    EXPECT_TRUE(cell.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(cell.HasFlag(KOLT_CELL_IN_ROW));
}

// ---------------------------------------------------------------------------------------------
// Lines and paragraphs of a cell

TEST(TesselinCellLines, SpacesBaselinesAndLineStarts) {
    TablePage t;
    CKOLT_Cell& cell = AddCellTable(t, {100, 50, 300, 150});
    // "one two": two words 1 pt apart with a single-space text between them.
    CKOLT_Text& one = t.Text(u"one", 110, 70);
    CKOLT_Text& space = t.Text(u" ", 125, 70);
    CKOLT_Text& two = t.Text(u"two", 130, 70);
    CKOLT_Text& trailing = t.Text(u" ", 145, 70);
    // The next line: 6 pt lower (over 0.55 of the size).
    CKOLT_Text& three = t.Text(u"three", 110, 76);
    for (CKOLT_Text* x : {&one, &space, &two, &trailing, &three})
        cell.AddText(x->id, *x);
    cell.GroupTextLines(t.page);
    // The blank between the words becomes part of the line, while the one after "two" adds nothing
    // to it. That is why just the trailing text is marked as taken below.
    EXPECT_EQ(LineTexts(cell), (std::vector<std::string>{"one two", "three"}));
    EXPECT_TRUE(trailing.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(space.HasFlag(KOLT_FLAG_TAKEN));
}

TEST(TesselinCellLines, LatinWordGapsGetASpace) {
    struct Case {
        std::u16string first;
        double gap;
        std::string expected;
    } cases[] = {
        {u"ab", 2, "ab cd"},            // over 1/8 of the size
        {u"ab", 1, "abcd"},             // not over it
        {u"ab\u3000", 2, "ab\u3000cd"}, // an ideographic space ends the word already
    };
    for (const Case& c : cases) {
        TablePage t;
        CKOLT_Cell& cell = AddCellTable(t, {100, 50, 300, 150});
        CKOLT_Text& a = t.Text(c.first, 110, 70);
        // The second text starts at the measured end of the first, so the gap is exact whatever
        // width the characters have.
        CKOLT_Text& b = t.Text(u"cd", a.x1 + c.gap, 70);
        cell.AddText(a.id, a);
        cell.AddText(b.id, b);
        cell.GroupTextLines(t.page);
        EXPECT_EQ(LineTexts(cell), (std::vector<std::string>{c.expected})) << c.gap;
    }
}

TEST(TesselinCellLines, ParagraphsAndTheSpaceBeforeThem) {
    // Both modes must give the first paragraph its space. Without the option the number of
    // paragraphs is left open; with it, each of the three lines has to start one.
    for (int options : {0, static_cast<int>(KOLT_OPT_CELL_PARAGRAPHS)}) {
        TablePage t(options);
        CKOLT_Cell& cell = AddCellTable(t, {100, 50, 300, 150});
        const char16_t* words[] = {u"first line of text", u"second line here", u"third"};
        double y = 80;
        for (const char16_t* w : words) {
            CKOLT_Text& x = t.Text(w, 110, y);
            cell.AddText(x.id, x);
            y += 12;
        }
        cell.GroupTextLines(t.page);
        // Paragraphs are built from the grouped lines, so GroupTextLines has to run first, and a
        // wrong line count would make the checks below pointless.
        ASSERT_EQ(cell.lines.size(), 3u);
        cell.BuildParagraphs(t.page);
        ASSERT_FALSE(cell.paragraphs.empty()) << options;
        if (options & KOLT_OPT_CELL_PARAGRAPHS) {
            EXPECT_EQ(cell.paragraphs.size(), 3u); // every baseline change starts one
        }
        const CKOLT_Para& p = *cell.paragraphs.begin()->second;
        // The space before the first paragraph is measured from the cell's top edge at 50 to the
        // paragraph's own top.
        EXPECT_NEAR(p.spaceBefore, p.y0 - 50, 1e-9) << options;
        EXPECT_GT(p.spaceBefore, 0) << options;
    }
}
