// Small records and helpers of the model: boxes, bounds, names, constants, borders, defaults.
#include <gtest/gtest.h>

#include <climits>
#include <type_traits>

#include "kolt_border.h"
#include "kolt_const.h"
#include "kolt_font.h"
#include "kolt_graphic.h"
#include "kolt_obj.h"
#include "kolt_para.h"
#include "kolt_section.h"
#include "kolt_util.h"
#include "tesselin/KOLT_Converter.h"

using namespace KOLT_ANALYZER;

// A coordinate of 0 counts as unset and takes the other box's value, but not below 0.1: 0, -3 and
// 0.05 all come out as 0.1. A negative coordinate is kept even where the other box reaches further
// out, so -2 survives against -5, while 1 still drops to 0.5 and 4 still grows to 9.
TEST(TesselinExtendBox, UnsetCoordinatesTakeTheOtherBoxAndNegativeOnesStay) {
    struct Case {
        KOLT_Box box, other, expected;
    } cases[] = {
        {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {{0, 0, 0, 0}, {0, -3, 0.05, 9}, {0.1, 0.1, 0.1, 9}},
        {{-2, 1, 4, 4}, {-5, 0.5, 9, 3}, {-2, 0.5, 9, 4}},
    };
    for (const auto& c : cases) {
        KOLT_Box b = c.box;
        KOLT_ExtendBox(b, c.other);
        EXPECT_EQ(b, c.expected);
    }
    // The third box is the limit. The corner 5, 5 lies inside it and is taken as it is, while 700
    // and 900 are cut to 595 and 842.
    KOLT_Box b{10, 10, 20, 20};
    KOLT_ExtendBoxWithin(b, {5, 5, 700, 900}, {0, 0, 595, 842});
    EXPECT_EQ(b, (KOLT_Box{5, 5, 595, 842}));
}

// A rectangle carries two pairs of numbers, its corner and then its width and height; the other
// kinds used here carry one point. The second pair can therefore be left out for moves and lines.
static CQXPW_Operator Op(int kind, double x1, double y1, double x2 = 0, double y2 = 0) {
    CQXPW_Operator op;
    op.kind = kind;
    op.pointCount = kind == QXPW_OpRectangle ? 2 : 1;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

TEST(TesselinGraphicBounds, MovesBeforeRectanglesAndAtTheEndDoNotCount) {
    CQXPW_Graphic g;
    // With neither a path nor a clip the result is an inverted box, its left at 10000 and its
    // right at -10000, so its corners must not be read as a real extent.
    EXPECT_EQ(KOLT_GetGraphicBounds(g, 595, 842), (KOLT_Box{10000, 10000, -10000, -10000}));

    // A clip without a path of its own restricts nothing, and here the box comes back wide open
    // rather than inverted.
    g.clips.push_back(CQXPW_Clipping{});
    EXPECT_EQ(KOLT_GetGraphicBounds(g, 595, 842), (KOLT_Box{-10000, -10000, 10000, 10000}));

    g.clips.clear();
    // The move to 500, 500 draws nothing because a rectangle follows it. The box comes from the
    // rectangle alone: 10 + 30 gives 40 and 20 + 40 gives 60.
    g.path = {Op(QXPW_OpMoveTo, 500, 500), Op(QXPW_OpRectangle, 10, 20, 30, 40)};
    EXPECT_EQ(KOLT_GetGraphicBounds(g, 595, 842), (KOLT_Box{10, 20, 40, 60}));
    // The first move counts, since the line starts from it. The last one has nothing drawn after
    // it, so 300, 300 must not stretch the box.
    g.path = {Op(QXPW_OpMoveTo, 10, 10), Op(QXPW_OpLineTo, 20, 30), Op(QXPW_OpMoveTo, 300, 300)};
    EXPECT_EQ(KOLT_GetGraphicBounds(g, 595, 842), (KOLT_Box{10, 10, 20, 30}));

    // A clipping path narrows the box and the page caps it.
    g.path = {Op(QXPW_OpRectangle, 0, 0, 800, 100)};
    // The clip spans 50 to 950 across and 10 to 60 down. Cut with the path's 0 to 800 and 0 to 100
    // it leaves 50, 10, 800, 60, and the page then lowers the 800 to 595.
    CQXPW_Clipping clip;
    clip.path = {Op(QXPW_OpRectangle, 50, 10, 900, 50)};
    g.clips = {clip};
    EXPECT_EQ(KOLT_GetGraphicBounds(g, 595, 842), (KOLT_Box{50, 10, 595, 60}));
}

TEST(TesselinTextHelpers, ContainsIntToStringAndBlanks) {
    EXPECT_TRUE(KOLT_TextContains(u"Minion-BoldItalic", "Bold"));
    EXPECT_FALSE(KOLT_TextContains(u"Minion-Bol", "Bold"));
    EXPECT_FALSE(KOLT_TextContains(u"Bo", "Bold"));
    // At the very end, after a start that fails, and the empty word everywhere.
    EXPECT_TRUE(KOLT_TextContains(u"Minion-Bold", "Bold"));
    EXPECT_TRUE(KOLT_TextContains(u"BoBold", "Bold"));
    EXPECT_FALSE(KOLT_TextContains(u"Minion-bold", "Bold"));
    EXPECT_TRUE(KOLT_TextContains(u"", ""));
    EXPECT_EQ(KOLT_IntToString(-42), u"-42");
    EXPECT_EQ(KOLT_IntToString(0), u"0");
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(KOLT_IntToString(INT_MIN), u"-2147483648");
    EXPECT_EQ(KOLT_IntToString(INT_MAX), u"2147483647");
    EXPECT_FALSE(KOLT_IsNonSpaceChar(u' '));
    // 0x3000 is the ideographic space, which has to count as blank just like the ASCII one.
    EXPECT_FALSE(KOLT_IsNonSpaceChar(0x3000));
    EXPECT_TRUE(KOLT_IsNonSpaceChar(u'a'));
    char buf[256];
    // The return value counts the characters written without the terminating zero: "-3.50" has
    // five.
    EXPECT_EQ(KOLT_FormatString(buf, sizeof buf, "%.2f", -3.5), 5);
    EXPECT_STREQ(buf, "-3.50");
}

TEST(TesselinFontNames, StandardFontsEncodingsAndShiftJisCMaps) {
    auto standard = [](const char16_t* name) {
        CKOLT_Font f;
        f.fontName = name;
        return f.MarkStandardFont();
    };
    EXPECT_TRUE(standard(u"Courier"));
    EXPECT_TRUE(standard(u"Helvetica-Bold"));
    EXPECT_TRUE(standard(u"Symbol"));
    EXPECT_TRUE(standard(u"ZapfDingBats"));
    EXPECT_FALSE(standard(u"ZapfDingbats"));
    EXPECT_FALSE(standard(u"courier"));
    EXPECT_FALSE(standard(u"Courier "));
    EXPECT_FALSE(standard(u"Arial"));

    EXPECT_TRUE(KOLT_IsStandardEncoding(u"WinAnsiEncoding"));
    EXPECT_TRUE(KOLT_IsStandardEncoding(u"MacRomanEncoding"));
    // The test accepts the exact names of particular encodings, so neither a similar name nor
    // another letter case passes.
    EXPECT_FALSE(KOLT_IsStandardEncoding(u"StandardEncoding"));
    EXPECT_FALSE(KOLT_IsStandardEncoding(u"winansiencoding"));
    EXPECT_FALSE(KOLT_IsStandardEncoding(u""));
    EXPECT_TRUE(KOLT_IsShiftJisCMap(u"90ms-RKSJ-V"));
    EXPECT_FALSE(KOLT_IsShiftJisCMap(u"UniJIS-UTF16-H"));
    for (const char16_t* name : {u"UniJIS-UTF16-H", u"UniJIS-UTF16-V", u"UniJIS-UTF16"})
        EXPECT_TRUE(KOLT_IsUniJisUtf16CMap(name));
    EXPECT_FALSE(KOLT_IsUniJisUtf16CMap(u"UniJIS-UCS2-H"));
    // The suffix may be -H, -V or absent, but not something longer. A check of the beginning alone
    // would let this name through.
    EXPECT_FALSE(KOLT_IsUniJisUtf16CMap(u"UniJIS-UTF16-HV"));
}

TEST(TesselinPageNumberTables, NumeralRows) {
    // Gives the number of the first range that holds the character, counted from one so that 0 can
    // mean that no range does. Row 22 is therefore index 21 in the table.
    auto rowOf = [](char16_t c) -> int {
        for (size_t i = 0; i < KOLT_PageNumeralRanges.size(); ++i)
            if (KOLT_PageNumeralRanges[i].first <= c && c <= KOLT_PageNumeralRanges[i].last)
                return static_cast<int>(i) + 1;
        return 0;
    };
    EXPECT_EQ(rowOf(0xFF15), 22);
    EXPECT_EQ(KOLT_PageNumeralRanges[21].numeralClass, 1);
    // 0x2179 is the small Roman numeral ten and still falls in a row; the very next character must
    // not, which fixes the upper end as inclusive.
    EXPECT_EQ(rowOf(0x2179), 2);
    EXPECT_EQ(rowOf(0x217A), 0);
}

TEST(TesselinBorder, ColourComesFromTheGraphicThatDrawsTheSide) {
    // A border without a graphic has no colour to take and falls back to white, with a width of 1.
    CKOLT_Border none(nullptr, 0);
    EXPECT_EQ(none.color.rgb, 0xFFFFFFu);
    EXPECT_EQ(none.width, 1.0);
    EXPECT_EQ(none.type, KOLT_BORDER_SINGLE);
    // When both bits are set, 0x2 decides over 0x8; the next line shows what 0x8 gives alone.
    EXPECT_EQ(CKOLT_Border(nullptr, 0x2 | 0x8).type, KOLT_BORDER_DOT);
    EXPECT_EQ(CKOLT_Border(nullptr, 0x8).type, KOLT_BORDER_DOUBLE);
    EXPECT_EQ(CKOLT_Border(nullptr, 0x10).type, KOLT_BORDER_TRIPLE);

    CQXPW_Graphic g;
    g.path = {Op(QXPW_OpRectangle, 10, 10, 100, 0.5)};
    g.state.strokeColor = QXCommonNS::QXColor(255, 0, 0);
    g.state.fillColor = QXCommonNS::QXColor(0, 0, 255);
    // A stroke's colour wins whenever the path is stroked, even if it is filled too. A path that
    // is only filled gives its fill colour, unless that is nearly white: 253, 253, 253 falls back
    // to the red stroke colour.
    struct Case {
        int paintType;
        QXCommonNS::QXColor fill;
        uint32_t expected;
    } cases[] = {
        {QXPW_PaintStroke, QXCommonNS::QXColor(0, 0, 255), 0xFF0000},
        {QXPW_PaintCloseFillStroke, QXCommonNS::QXColor(0, 0, 255), 0xFF0000},
        {QXPW_PaintFill, QXCommonNS::QXColor(0, 0, 255), 0x0000FF},
        {QXPW_PaintFill, QXCommonNS::QXColor(253, 253, 253), 0xFF0000},
    };
    for (const auto& c : cases) {
        g.paintType = c.paintType;
        g.state.fillColor = c.fill;
        CKOLT_Graphic graphic(0, 0, g, 0);
        EXPECT_EQ(CKOLT_Border(&graphic, 0).color.rgb, c.expected) << c.paintType;
    }
}

TEST(TesselinModelDefaults, FreshObjectsAndRecords) {
    CKOLT_Para p;
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.pageNo, 0);
    EXPECT_EQ(p.formNo, -1);
    EXPECT_EQ(p.opeNo, -1);
    EXPECT_EQ(p.extraId, -1);
    EXPECT_TRUE(p.name.isEmpty());
    EXPECT_TRUE(p.lineIds.empty());
    EXPECT_EQ(p.GetBox(), KOLT_Box{});
    // A fresh paragraph has borders of type none and width 0, unlike a border built from a null
    // graphic without flags, which is single and 1 wide.
    EXPECT_EQ(p.borders[KOLT_PB_TOP].type, KOLT_BORDER_NONE);
    EXPECT_EQ(p.borders[KOLT_PB_TOP].width, 0);

    CKOLT_Section s;
    EXPECT_EQ(s.leftMargin, 50);
    EXPECT_EQ(s.bottomMargin, 50);
    EXPECT_EQ(s.columnGap, 0);
    // The count starts at one although the list of columns is empty, so the count is no proof that
    // a first column can be read.
    EXPECT_EQ(s.columnCount, 1);
    EXPECT_TRUE(s.columns.empty());

    // The record is allocated so that it can be deleted before its copy is read. The copy must own
    // its member ids, or it would be left with freed memory.
    auto* po = new CKOLT_PageObject;
    EXPECT_EQ(po->a, 1);
    EXPECT_EQ(po->d, 1);
    EXPECT_EQ(po->index, -1);
    EXPECT_EQ(po->formNo, -1);
    po->memberIds = {3, 4};
    CKOLT_PageObject copy = *po;
    delete po;
    EXPECT_EQ(copy.memberIds, (std::vector<int>{3, 4}));
}

TEST(TesselinObjectKeys, BandsKeepTheCountersApartAndSortFiguresFirst) {
    // However far the counters run, a figure key, a large-object key and a serial key never
    // meet, and they sort in that order.
    EXPECT_LT(KOLT_ObjectKey::FromWholePageFigure(5000000), KOLT_ObjectKey::FromLargeObject(-20000));
    // On the counters alone 5000000 would sort after 0, so the band has to be compared first.
    EXPECT_LT(KOLT_ObjectKey::FromLargeObject(5000000), KOLT_ObjectKey::FromSerial(0));
    EXPECT_NE(KOLT_ObjectKey::FromWholePageFigure(-20000), KOLT_ObjectKey::FromLargeObject(-20000));
    EXPECT_NE(KOLT_ObjectKey::FromLargeObject(0), KOLT_ObjectKey::FromSerial(0));
}

TEST(TesselinConverter, CannotBeCopied) {
    // These two checks run at compile time: a converter that became copyable would stop the test
    // from building.
    static_assert(!std::is_copy_constructible_v<KOLT_Converter>);
    static_assert(!std::is_copy_assignable_v<KOLT_Converter>);
    EXPECT_STREQ(KOLT_Converter::KOLT_GetProductName(), "QXPDFAnalyzer V3.0");
    EXPECT_STREQ(KOLT_Converter::KOLT_GetReleaseNo(), "MR14");
}
