// The cell element of the page tree and the cell style.
#include <gtest/gtest.h>

#include "kolt_para.h"
#include "kolt_xmlrect.h"
#include "tables_fixture.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::TablePage;

namespace {

// A table of rows x columns cells of 100 x 30 pt from (100, 100), rows and cells numbered in
// reading order; every cell has its four sides drawn by graphic 0.
class WrittenTable {
public:
    // Cell ids come from CellCount() just before each registration, so in this fresh page they run
    // 0, 1, 2 and on, row by row. Cell() depends on that numbering, which is why a registration
    // that fails is reported at once.
    WrittenTable(int rows, int columns) {
        t.Line(50, 50, 500, 50); // graphic 0, stroked black
        auto table = std::make_unique<CKOLT_Table>(0);
        for (int r = 0; r < rows; ++r) {
            auto row = std::make_unique<CKOLT_Row>();
            row->id = r;
            row->SetBox({100, 100 + 30.0 * r, 100 + 100.0 * columns, 130 + 30.0 * r});
            for (int c = 0; c < columns; ++c) {
                auto cell = std::make_unique<CKOLT_Cell>(t.page.CellCount());
                // For row 1 and column 2 this gives {300, 130, 400, 160}. Neighbours share an edge
                // exactly, with no gap for the writer to judge.
                const KOLT_Box b{100 + 100.0 * c, 100 + 30.0 * r, 200 + 100.0 * c, 130 + 30.0 * r};
                cell->SetBox(b);
                cell->flags |= KOLT_CELL_IN_ROW | KOLT_CELL_SIDES;
                // A vertical side keeps its x as the position and runs from y0 to y1. The
                // horizontal sides below swap the axes: y is the position and the run goes from x0
                // to x1.
                cell->sides[KOLT_SIDE_LEFT] = {0, 1, b.x0, b.y0, b.y1, 1, 1};
                cell->sides[KOLT_SIDE_RIGHT] = {0, 1, b.x1, b.y0, b.y1, 1, 1};
                cell->sides[KOLT_SIDE_TOP] = {0, 1, b.y0, b.x0, b.x1, 1, 1};
                cell->sides[KOLT_SIDE_BOTTOM] = {0, 1, b.y1, b.x0, b.x1, 1, 1};
                row->cellIds.push_back(cell->id);
                row->widths.push_back(100);
                // The cell is moved into the page in this call, so its id has to be copied into
                // the row before it. The key puts y before x.
                EXPECT_TRUE(t.page.RegisterCell(KOLT_Point{b.y0, b.x0}, std::move(cell), false, 3));
            }
            table->rowIds.push_back(r);
            t.page.rows[r] = std::move(row);
        }
        table->columnCount = columns;
        t.page.tables[0] = std::move(table);
        // WriteXml is given the page but no table or row, so both are set in the write state: the
        // table once here, the row on each call of Write().
        t.lib.PageWriteState().currentTableId = 0;
    }
    // The id follows from the position: in a table of three columns, row 1 and column 2 is id 5.
    // Both indices must lie inside the table, because the lookup is dereferenced directly.
    CKOLT_Cell& Cell(int r, int c) { return *t.page.FindCell(r * Columns() + c); }
    int Columns() const { return static_cast<int>(t.page.rows.at(0)->cellIds.size()); }
    // Writing also changes the cell: it sets extraId, can reset mergeState and uses up paragraph
    // spacing. Tests that look at those members must call this first.
    std::string Write(int r, int c) {
        t.lib.PageWriteState().currentRowId = r;
        return t.Xml([&](QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns) { Cell(r, c).WriteXml(w, ns, t.page); });
    }

    TablePage t;
};

} // namespace

TEST(TesselinCellWrite, PlainCellWithItsStyle) {
    WrittenTable wt(1, 2);
    EXPECT_EQ(wt.Write(0, 0), R"(<qxp:cell qxp:l="100.00" qxp:r="200.00" qxp:t="100.00" qxp:b="130.00" qxp:s-id="s3"/>)");
    // The number in the written "s3" is also the style's index in the list, as three styles are
    // there before the first cell is written.
    const CKOLT_Style& s = *wt.t.lib.Styles().at(3);
    EXPECT_EQ(s.styleType, KOLT_STYLE_CELL);
    EXPECT_EQ(s.name, u"s3");
    for (int side : {KOLT_SB_LEFT, KOLT_SB_RIGHT, KOLT_SB_TOP, KOLT_SB_BOTTOM}) {
        EXPECT_EQ(s.borders[side].type, KOLT_BORDER_SINGLE) << side;
        EXPECT_EQ(s.borders[side].color.rgb, QXCommonNS::QXColor(0, 0, 0).rgb) << side;
    }
    // The four sides are set one by one even when they are alike; the combined entry stays empty.
    EXPECT_EQ(s.borders[KOLT_SB_ALL].type, KOLT_BORDER_NONE);
    // The neighbour is drawn alike and shares the style.
    EXPECT_NE(wt.Write(0, 1).find(R"(qxp:s-id="s3")"), std::string::npos);
    EXPECT_EQ(wt.Cell(0, 1).extraId, 3);
    // Indices 0 to 3 are in use, so the second cell added nothing.
    EXPECT_EQ(wt.t.lib.Styles().size(), 4u);
}

TEST(TesselinCellWrite, StyleFollowsRowEdgesShadingAndDoubleRules) {
    WrittenTable wt(1, 3);
    // The row top is 100, so this line is 3.5 pt off and the cell loses its top border. The bottom
    // side, still at 130 on the row's edge, keeps its own.
    wt.Cell(0, 0).sides[KOLT_SIDE_TOP].position = 96.5; // more than 3 pt above the row top
    wt.Cell(0, 1).shaded = true;
    wt.Cell(0, 1).shadingColor = QXCommonNS::QXColor(10, 20, 30);
    // The extra bit on top of the solid style is what turns the left border into a double one.
    wt.Cell(0, 2).sides[KOLT_SIDE_LEFT].style = KOLT_RULE_SOLID | 0x8;
    // All three cells are written before the checks because extraId gets its style index only
    // during writing.
    for (int c = 0; c < 3; ++c)
        wt.Write(0, c);
    const auto& styles = wt.t.lib.Styles();
    const CKOLT_Style& noTop = *styles.at(wt.Cell(0, 0).extraId);
    EXPECT_EQ(noTop.borders[KOLT_SB_TOP].type, KOLT_BORDER_NONE);
    EXPECT_EQ(noTop.borders[KOLT_SB_BOTTOM].type, KOLT_BORDER_SINGLE);
    const CKOLT_Style& shaded = *styles.at(wt.Cell(0, 1).extraId);
    // Shading reaches the style as a mesh whose back colour is the cell's shading colour.
    EXPECT_EQ(shaded.mesh.type, 1);
    EXPECT_EQ(shaded.mesh.depth, 100);
    EXPECT_EQ(shaded.mesh.backColor.rgb, QXCommonNS::QXColor(10, 20, 30).rgb);
    const CKOLT_Style& doubled = *styles.at(wt.Cell(0, 2).extraId);
    EXPECT_EQ(doubled.borders[KOLT_SB_LEFT].type, KOLT_BORDER_DOUBLE);
    // Each cell departs from the plain look in a different way, so no two may share a style.
    EXPECT_EQ(std::set<int>({wt.Cell(0, 0).extraId, wt.Cell(0, 1).extraId, wt.Cell(0, 2).extraId}).size(), 3u);
}

TEST(TesselinCellWrite, MergeAttributes) {
    {
        // A first cell spanning two columns and one row.
        WrittenTable wt(2, 3);
        wt.Cell(0, 0).mergeState = KOLT_MERGE_FIRST;
        wt.Cell(0, 0).hSpan = 2;
        wt.Cell(0, 0).vSpan = 1;
        wt.Cell(0, 1).mergeState = KOLT_MERGE_COVERED;
        const std::string first = wt.Write(0, 0);
        EXPECT_NE(first.find(R"(qxp:bound-first="true" qxp:bound-horizontal-num="2" qxp:bound-vertical-num="1")"),
                  std::string::npos)
            << first;
        // The block starting at column 0 with a horizontal span of 2 takes in columns 0 and 1, so
        // this covered cell has an owner and is marked as bound.
        EXPECT_NE(wt.Write(0, 1).find(R"(qxp:bound="true")"), std::string::npos);
    }
    {
        // A first cell whose block, clipped to the table, is one cell: written plain.
        WrittenTable wt(2, 2);
        // Column 1 is the last of two, so a span of 3 is cut to this one column. A block of one
        // cell is no merge, and writing sets the state back to none.
        wt.Cell(0, 1).mergeState = KOLT_MERGE_FIRST;
        wt.Cell(0, 1).hSpan = 3;
        wt.Cell(0, 1).vSpan = 1;
        EXPECT_EQ(wt.Write(0, 1).find("bound"), std::string::npos);
        EXPECT_EQ(wt.Cell(0, 1).mergeState, KOLT_MERGE_NONE);
    }
    {
        // Covered two rows below a first cell of vertical span 3; a covered cell that no block
        // covers is written plain.
        WrittenTable wt(3, 2);
        // The block takes in rows 0 to 2 of column 0 and nothing of column 1. The cell at row 2
        // must look two rows up to find its owner, while the one beside it finds none.
        wt.Cell(0, 0).mergeState = KOLT_MERGE_FIRST;
        wt.Cell(0, 0).hSpan = 1;
        wt.Cell(0, 0).vSpan = 3;
        wt.Cell(1, 0).mergeState = KOLT_MERGE_COVERED;
        wt.Cell(2, 0).mergeState = KOLT_MERGE_COVERED;
        wt.Cell(2, 1).mergeState = KOLT_MERGE_COVERED;
        EXPECT_NE(wt.Write(2, 0).find(R"(qxp:bound="true")"), std::string::npos);
        EXPECT_EQ(wt.Write(2, 1).find("bound"), std::string::npos);
        EXPECT_EQ(wt.Cell(2, 1).mergeState, KOLT_MERGE_NONE);
    }
}

TEST(TesselinCellWrite, BoxCappedAtTheRowAndSpacerParagraphs) {
    WrittenTable wt(1, 1);
    CKOLT_Cell& cell = wt.Cell(0, 0);
    cell.y1 = 140; // reaches 10 pt below its row
    auto para = std::make_unique<CKOLT_Para>();
    para->SetBox({105, 125, 150, 128});
    para->lineIds = {0}; // a line the cell does not hold: the paragraph is written empty
    // Spacers are 10.5 pt high. A space of 25 holds two of them and leaves 4; a space of 11 holds
    // one and leaves 0.5.
    para->spaceBefore = 25;
    para->spaceAfter = 11;
    cell.paragraphs[0] = std::move(para);
    auto hidden = std::make_unique<CKOLT_Para>();
    // This paragraph comes second, so any output from it would stand between the last spacer and
    // the closing tag. The exact suffix checked below rules that out.
    hidden->flags |= KOLT_PARA_PLACED_ELSEWHERE;
    cell.paragraphs[1] = std::move(hidden);
    const std::string xml = wt.Write(0, 0);
    const std::string before = "<qxp:cell qxp:l=\"100.00\" qxp:r=\"200.00\" qxp:t=\"100.00\" qxp:b=\"130.00\" "
                               "qxp:s-id=\"s3\">"
                               "<qxp:p qxp:l=\"100.00\" qxp:r=\"100.00\" qxp:t=\"121.00\" qxp:b=\"131.50\"/>"
                               "<qxp:p qxp:l=\"100.00\" qxp:r=\"100.00\" qxp:t=\"131.50\" qxp:b=\"142.00\"/>"
                               "<qxp:p qxp:l=\"105.00\" qxp:r=\"150.00\" qxp:t=\"125.00\" qxp:b=\"128.00\"";
    const std::string after = "<qxp:p qxp:l=\"100.00\" qxp:r=\"100.00\" qxp:t=\"128.00\" qxp:b=\"138.50\"/>"
                              "</qxp:cell>";
    // The size check keeps prefix and suffix from overlapping and the start of the second substr
    // from wrapping below zero.
    ASSERT_GT(xml.size(), before.size() + after.size()) << xml;
    EXPECT_EQ(xml.substr(0, before.size()), before) << xml;
    EXPECT_EQ(xml.substr(xml.size() - after.size()), after) << xml;
    // The spacing that became spacer paragraphs is subtracted in the paragraph itself, leaving
    // just the remainder.
    EXPECT_DOUBLE_EQ(cell.paragraphs.at(0)->spaceBefore, 4);
    EXPECT_DOUBLE_EQ(cell.paragraphs.at(0)->spaceAfter, 0.5);
}

TEST(TesselinCellWrite, HugeSpacesWriteABoundedNumberOfSpacers) {
    WrittenTable wt(1, 1);
    auto para = std::make_unique<CKOLT_Para>();
    para->SetBox({105, 105, 150, 115});
    // In a double, 1e300 minus 10.5 is still 1e300, so a loop that merely subtracts spacers would
    // not end without a cap.
    para->spaceBefore = 1e300; // from a hostile page size
    wt.Cell(0, 0).paragraphs[0] = std::move(para);
    const std::string xml = wt.Write(0, 0);
    size_t spacers = 0;
    // The blank after the tag name keeps out longer element names. The real paragraph is counted
    // too, so the limit of 10001 leaves room for it beside 10000 spacers, and a count above 1
    // means at least one spacer.
    for (size_t at = xml.find("<qxp:p "); at != std::string::npos; at = xml.find("<qxp:p ", at + 1))
        ++spacers;
    EXPECT_LE(spacers, 10001u);
    EXPECT_GT(spacers, 1u);
}
