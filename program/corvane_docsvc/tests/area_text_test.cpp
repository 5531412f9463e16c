// Area text: the text layer inside an area with one box per unit, extraction and exclusion
// ranges, small text, control characters, tables as CSV, turned pages, vertical writing and
// OCR characters merged in reading order.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "DocsvcFixture.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_docsvc/OcrCharSource.h"

namespace ts = testsupport;
using namespace docsvctest;
using Tallowin::GleanerRect;

namespace {

constexpr double kW = 595.2756, kH = 841.8898; // A4: whole millimetres, so display sizes are exact

class FakeOcr : public COcrCharSource {
public:
    void EnsureOcrChars(int) override {
        ++calls;
        if (fail) throw std::runtime_error("no engine");
    }
    QList<OcrCharEntry> GetOcrChars(int page) const override {
        QList<OcrCharEntry> out;
        for (const OcrCharEntry& e : chars)
            if (e.page == page) out.append(e);
        return out;
    }
    void add(char16_t ch, GleanerRect box) { chars.append(OcrCharEntry{0, 400, true, ch, box}); }
    QList<OcrCharEntry> chars;
    bool fail = false;
    int calls = 0;
};

} // namespace

class AreaTextTest : public DocumentTest {
protected:
    // A display-unit rectangle from points measured from the page's top left.
    GleanerRect area(double x0, double top, double x1, double bottom) {
        return GleanerRect(disp(x0), disp(top), disp(x1), disp(bottom));
    }
    bool extract(const GleanerRect& rect, QString& text, QList<GleanerRect>& boxes, bool range = true,
                 bool exclusion = true, int percent = 0, int useOcr = 0) {
        CAreaTextExtractor x(model(), tool, cache, &ocr, [this] { return scale; });
        return x.ExtractAreaText(0, percent, 80, 45, 45, useOcr, rect, text, boxes, range, exclusion);
    }
    QString text(const GleanerRect& rect, bool range = true, bool exclusion = true, int percent = 0, int useOcr = 0) {
        QString t;
        QList<GleanerRect> boxes;
        EXPECT_TRUE(extract(rect, t, boxes, range, exclusion, percent, useOcr));
        EXPECT_EQ(boxes.size(), t.size());
        return t;
    }
    // A box within tolerance of the points given (left, right, top, bottom from the top left).
    void expectBox(const GleanerRect& box, double l, double r, double t, double b, int tolerance) {
        EXPECT_NEAR(box.left, disp(l), tolerance);
        EXPECT_NEAR(box.right, disp(r), tolerance);
        EXPECT_NEAR(box.top, disp(t), tolerance);
        EXPECT_NEAR(box.bottom, disp(b), tolerance);
    }
    // A table area over the rectangle (points from the top left) with dividers at the offsets
    // given in points.
    Tallowin::CGleanerArea tableArea(double x0, double top, double x1, double bottom, QList<double> columns,
                                     QList<double> rows = {}) {
        Tallowin::CGleanerArea table;
        table.rect = area(x0, top, x1, bottom);
        table.is_table = 1;
        for (double c : columns) table.table.x.append(float(disp(c)));
        for (double r : rows) table.table.y.append(float(disp(r)));
        return table;
    }
    static std::string page(const std::string& content, ts::Page p = {}) {
        ts::PdfBuilder b = helvetica();
        if (!p.mediaBox) p.mediaBox = ts::Rect{0, 0, kW, kH};
        p.contents = {content};
        b.addPage(p);
        return b.bytes();
    }

    FakeOcr ocr;
    double scale = 1.0;
};

TEST_F(AreaTextTest, TextOfTheAreaWithOneBoxPerUnit) {
    // Baselines 100 and 150 pt from the top, 20 pt text.
    open(page("BT /F1 20 Tf 100 741.89 Td (Hello) Tj 0 -50 Td (World) Tj ET"));
    QString t;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(extract(area(90, 70, 400, 110), t, boxes));
    EXPECT_EQ(t, "Hello");
    ASSERT_EQ(boxes.size(), 5);
    // 'H' spans 100 to 114.44 pt, from 16 pt above the baseline to 4 pt below.
    expectBox(boxes[0], 100, 114.44, 84, 104, 1);
    EXPECT_LT(boxes[0].right, boxes[1].right);

    // Boxes are in view pixels: display units times the display scale.
    scale = 0.5;
    ASSERT_TRUE(extract(area(90, 70, 400, 110), t, boxes));
    EXPECT_NEAR(boxes[0].left, disp(100) / 2, 1);
    // Lines of the area are a space apart.
    EXPECT_EQ(text(area(90, 70, 400, 170)), "Hello World");
}

TEST_F(AreaTextTest, TheExtractionRangeBoundsTheArea) {
    open(page("BT /F1 20 Tf 100 741.89 Td (Hello) Tj 0 -50 Td (World) Tj ET"));
    Tallowin::CGleanerArea range;
    range.area_type = Tallowin::GleanerAreaBorder;
    range.rect = area(0, 130, kW, kH);
    pageData(0).range_areas.append(range);

    QString t = "kept";
    QList<GleanerRect> boxes = {GleanerRect(1, 2, 3, 4)};
    EXPECT_FALSE(extract(area(90, 70, 400, 110), t, boxes));
    EXPECT_EQ(t, "kept");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(text(area(90, 70, 400, 110), false), "Hello");
    EXPECT_EQ(text(area(90, 70, 400, 170)), "World");
    // Without the range a sliver of the glyphs is enough; with it, most of each glyph is needed.
    EXPECT_EQ(text(area(90, 100, 400, 102), false), "Hello");
    EXPECT_EQ(text(area(90, 150, 400, 152)), "");
}

TEST_F(AreaTextTest, ControlCharactersGoAndTabsBecomeSpaces) {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica",
                                     .toUnicode = {{'a', "\t"}, {'b', "\x01"}, {'c', "Z"}, {'d', "\xF0\xA0\xAE\x9F"}}});
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {"BT /F1 20 Tf 100 741.89 Td (abcd) Tj ET"}});
    open(b.bytes());
    QString t;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(extract(area(90, 70, 400, 110), t, boxes));
    EXPECT_EQ(t, QString::fromUtf8(" Z\xF0\xA0\xAE\x9F"));
    ASSERT_EQ(boxes.size(), 4); // the surrogate pair has a box for each unit
    EXPECT_EQ(boxes[2], boxes[3]);
}

TEST_F(AreaTextTest, SmallTextIsDroppedByPercentage) {
    open(page("BT /F1 20 Tf 100 741.89 Td (Big) Tj /F1 4 Tf 0 -10 Td (sm) Tj ET"));
    const GleanerRect a = area(90, 70, 400, 130);
    EXPECT_EQ(text(a, true, true, 0), "Big sm");
    EXPECT_EQ(text(a, true, true, 50), "Big");    // with the space before the small text
    EXPECT_EQ(text(a, true, true, 10), "Big sm"); // 4.5 > 2
}

TEST_F(AreaTextTest, TheExclusionRangeRemovesCharactersAndTheirBoxes) {
    open(page("BT /F1 20 Tf 100 741.89 Td (World) Tj ET"));
    Tallowin::CGleanerArea exclusion;
    exclusion.area_type = Tallowin::GleanerAreaExclude;
    exclusion.rect = area(0, 0, 138, kH); // "Wor" ends at 136.7 pt, "l" at 141.1
    pageData(0).exclude_areas.append(exclusion);
    EXPECT_EQ(text(area(90, 70, 400, 110)), "ld");
    EXPECT_EQ(text(area(90, 70, 400, 110), true, false), "World");
    // Page offsets move the areas, not the text: the range now ends at 118 pt.
    pageData(0).page_offset_x = -disp(20);
    EXPECT_EQ(text(area(110, 70, 420, 110)), "orld");
}

TEST_F(AreaTextTest, TableAreasGiveCsvRows) {
    open(page("BT /F1 20 Tf 110 741.89 Td (a) Tj 100 0 Td (b) Tj -100 -50 Td (c) Tj 100 0 Td (q\") Tj ET"));
    const Tallowin::CGleanerArea table = tableArea(100, 70, 300, 170, {100}, {50});
    CAreaTextExtractor x(model(), tool, cache, nullptr, [] { return 1.0; });
    QString t;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(x.GetAreaText(0, table, t, boxes, true));
    EXPECT_EQ(t, "\"a\",\"b\"\n\"c\",\"q\"\"\"\n");
    ASSERT_EQ(boxes.size(), t.size());
    EXPECT_EQ(t.indexOf('\n'), 7);
    EXPECT_TRUE(boxes[0].IsRectEmpty());   // opening quote
    EXPECT_FALSE(boxes[1].IsRectEmpty());  // a
    EXPECT_FALSE(boxes[14].IsRectEmpty()); // the quote of the cell text
    EXPECT_TRUE(boxes[15].IsRectEmpty());  // its added double
    // Appended, not replaced.
    ASSERT_TRUE(x.GetAreaText(0, table, t, boxes, true));
    EXPECT_EQ(t.size(), 36);
}

TEST_F(AreaTextTest, TableWordsGoWholeToTheCellHoldingMostOfThem) {
    // Three rows 50 pt high, one column divider at x = 250 pt. "Literacy" runs 200-270 pt,
    // "rate" 275.6-310; "2005" 215-259.5 and "2006" 245-289.5 each cross the divider.
    open(page("BT /F1 20 Tf 200 741.89 Td (Literacy rate) Tj 15 -50 Td (2005) Tj 30 -50 Td (2006) Tj ET"));
    Tallowin::CGleanerArea table = tableArea(100, 70, 400, 220, {150}, {50, 100});
    struct Case {
        const char* name;
        QList<Tallowin::GleanerCellSpan> spans;
        QString csv;
    } cases[] = {
        {"no merged cells", {}, "\"Literacy\",\"rate\"\n\"2005\",\"\"\n\"\",\"2006\"\n"},
        {"a header over both columns", {{0, 0, 1, 2}}, "\"Literacy rate\",\"\"\n\"2005\",\"\"\n\"\",\"2006\"\n"},
        {"a block down the second column", {{1, 1, 2, 1}}, "\"Literacy\",\"rate\"\n\"2005\",\"2006\"\n\"\",\"\"\n"},
        {"a block that does not fit the grid", {{2, 1, 2, 1}}, "\"Literacy\",\"rate\"\n\"2005\",\"\"\n\"\",\"2006\"\n"},
    };
    CAreaTextExtractor x(model(), tool, cache, nullptr, [] { return 1.0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.table.spans = c.spans;
        QString t;
        QList<GleanerRect> boxes;
        ASSERT_TRUE(x.GetAreaText(0, table, t, boxes, true));
        EXPECT_EQ(t, c.csv);
        ASSERT_EQ(boxes.size(), t.size());
    }
    // Every character keeps its own box; the space joining a merged block's words comes from
    // the text layer.
    table.table.spans = {{0, 0, 1, 2}};
    Tallowin::GleanerTableText cells;
    ASSERT_TRUE(x.GetTableCells(0, table, true, cells));
    ASSERT_EQ(cells.size(), 3);
    ASSERT_EQ(cells[0][0].boxes.size(), cells[0][0].text.size());
    expectBox(cells[0][0].boxes[0], 200, 211.12, 84, 104, 1);
    EXPECT_FALSE(cells[0][0].boxes[8].IsRectEmpty());
    EXPECT_TRUE(cells[0][1].ok);
    EXPECT_TRUE(cells[0][1].text.isEmpty());
}

TEST_F(AreaTextTest, ARaisedLetterStaysWithItsWordInTheCell) {
    // Two rows parted 135 pt from the top; "UF" on a baseline 160 pt from the top, and its
    // raised "A", drawn last, standing mostly above the line.
    const auto at = [](double x, double fromTop, int size, const char* text) {
        return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(kH - fromTop) +
               " Td (" + text + ") Tj ET ";
    };
    open(page(at(110, 110, 20, "Factor") + at(260, 110, 20, "10") + at(110, 160, 20, "UF") + at(260, 160, 20, "3") +
              at(136.7, 146, 12, "A")));
    const Tallowin::CGleanerArea table = tableArea(100, 70, 400, 170, {150}, {65});
    CAreaTextExtractor x(model(), tool, cache, nullptr, [] { return 1.0; });
    QString t;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(x.GetAreaText(0, table, t, boxes, true));
    EXPECT_EQ(t, "\"Factor\",\"10\"\n\"UFA\",\"3\"\n");
}

TEST_F(AreaTextTest, TableCellsOutsideTheRangeFailTheTable) {
    open(page("BT /F1 20 Tf 110 741.89 Td (a) Tj 100 0 Td (b) Tj ET"));
    Tallowin::CGleanerArea range;
    range.area_type = Tallowin::GleanerAreaBorder;
    range.rect = area(0, 0, 190, kH);
    pageData(0).range_areas.append(range);
    const Tallowin::CGleanerArea table = tableArea(100, 70, 300, 120, {100});
    CAreaTextExtractor x(model(), tool, cache, nullptr, [] { return 1.0; });
    Tallowin::GleanerTableText cells;
    ASSERT_TRUE(x.GetTableCells(0, table, true, cells));
    ASSERT_EQ(cells.size(), 1);
    EXPECT_TRUE(cells[0][0].ok);
    EXPECT_EQ(cells[0][0].text, "a");
    EXPECT_FALSE(cells[0][1].ok);
    QString t = "kept";
    QList<GleanerRect> boxes;
    EXPECT_FALSE(x.GetAreaText(0, table, t, boxes, true));
    EXPECT_EQ(t, "kept");
    // Without the range both cells are read.
    ASSERT_TRUE(x.GetAreaText(0, table, t, boxes, false));
    EXPECT_EQ(t, "kept\"a\",\"b\"\n");
}

TEST_F(AreaTextTest, TurnedPagesAreReadInDisplayedPositions) {
    // 'T' of "Text" spans user x 100 to 112.2 and y 96 to 116 (A4 portrait). Turned a quarter
    // clockwise, by the page or by the user, it shows across 96-116 and down 100-112.2 from the
    // top left; half round at (kW - 112.2)-(kW - 100) and down 96-116; three quarters across
    // (kH - 116)-(kH - 96) and down (kW - 112.2)-(kW - 100).
    const std::string content = "BT /F1 20 Tf 100 100 Td (Text) Tj ET";
    struct Case {
        const char* name;
        int ownRotate, userRotate;
        double left, right, top, bottom; // the box of 'T'
    } cases[] = {
        {"own quarter", 90, 0, 96, 116, 100, 112.22},
        {"user quarter", 0, 1, 96, 116, 100, 112.22},
        {"own half", 180, 0, kW - 112.22, kW - 100, 96, 116},
        {"user half", 0, 2, kW - 112.22, kW - 100, 96, 116},
        {"own three quarters", 270, 0, kH - 116, kH - 96, kW - 112.22, kW - 100},
        {"user three quarters", 0, 3, kH - 116, kH - 96, kW - 112.22, kW - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.Clear();
        ts::Page p;
        if (c.ownRotate) p.rotate = c.ownRotate;
        open(page(content, p), c.userRotate);
        QString t;
        QList<GleanerRect> boxes;
        ASSERT_TRUE(extract(area(c.left - 50, c.top - 50, c.right + 50, c.bottom + 50), t, boxes));
        EXPECT_EQ(t, "Text");
        ASSERT_EQ(boxes.size(), 4);
        expectBox(boxes[0], c.left, c.right, c.top, c.bottom, 2);
        EXPECT_EQ(text(area(0, 0, 60, 60)), "");
    }
}

// A legal page turned a quarter by its own /Rotate (1008 x 612 pt, no whole number of
// millimetres): the 6 pt "NOTES:" (user x 100 to 122.34, baseline 300) reads down the page as
// shown. An area that ends where the text does keeps its narrow last character, though the
// page's size in whole millimetres puts the page's bottom more than a point off.
TEST_F(AreaTextTest, TextReadingDownATurnedPageKeepsItsLastCharacter) {
    ts::Page p;
    p.mediaBox = ts::Rect{0, 0, 1008, 612};
    p.rotate = 90;
    open(page("BT /F1 6 Tf 100 300 Td (NOTES:) Tj ET", p));
    ASSERT_EQ(pageData(0).page_width_mm, 356);
    ASSERT_EQ(pageData(0).page_height_mm, 216);
    EXPECT_EQ(text(area(296, 99, 308, 122.34)), "NOTES:");
    // Its first character, at the area's top, as well.
    EXPECT_EQ(text(area(296, 100, 308, 124)), "NOTES:");
}

// A page record 30 mm shorter than the page (a template made for other pages) places the
// area 85 pt lower: the area reads there, the exact place adding no more than a point or two.
TEST_F(AreaTextTest, ARecordOfAnotherSizeReadsWhereItPlacesTheArea) {
    open(page("BT /F1 10 Tf 100 700 Td (Upper) Tj 0 -85.04 Td (Lower) Tj ET"));
    EXPECT_EQ(text(area(90, 130, 300, 146)), "Upper");
    pageData(0).page_height_mm -= 30;
    EXPECT_EQ(text(area(90, 130, 300, 146)), "Lower");
}

TEST_F(AreaTextTest, VerticalJapaneseReadsRightColumnFirst) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font";
    const ts::EncodedText left = ts::encodeIdentity(font, "左列");
    const ts::EncodedText right = ts::encodeIdentity(font, "右列");
    ts::PdfBuilder b;
    ts::CidFont cid{.file = font, .encoding = "Identity-V"};
    cid.toUnicode = left.toUnicode;
    cid.toUnicode.insert(right.toUnicode.begin(), right.toUnicode.end());
    b.addFont("J", cid);
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
               .contents = {"BT /J 20 Tf 100 741.89 Td " + left.pdf() + " Tj 40 0 Td " + right.pdf() + " Tj ET"}});
    open(b.bytes());
    // A text-less OCR character in the left column's middle comes after the right column.
    ocr.add(u'O', area(92, 105, 108, 115));
    QString t;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(extract(area(80, 90, 160, 150), t, boxes, true, true, 0, 1));
    EXPECT_EQ(t, QString::fromUtf8("右列左O列"));
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_LT(boxes[0].bottom, boxes[1].bottom + 1); // the column reads downwards
    EXPECT_EQ(boxes[0].left, boxes[1].left);
    EXPECT_GT(boxes[0].left, boxes[2].left); // right column first
}

TEST_F(AreaTextTest, OcrCharactersJoinTheTextLayerInReadingOrder) {
    open(page("BT /F1 20 Tf 200 741.89 Td (BC) Tj ET"));
    ocr.add(u'1', area(100, 40, 110, 55));   // a line above
    ocr.add(u'A', area(150, 86, 165, 104));  // on the line, left of B
    ocr.add(u'Z', area(100, 130, 110, 140)); // a line below
    ocr.add(u'X', area(500, 500, 510, 510)); // outside the area
    EXPECT_EQ(text(area(90, 30, 400, 150), true, true, 0, 1), "1ABCZ");
    EXPECT_EQ(text(area(90, 30, 400, 150)), "BC"); // the area does not ask for OCR
    EXPECT_EQ(ocr.calls, 1);

    // An OCR character inside the exclusion range is skipped.
    Tallowin::CGleanerArea exclusion;
    exclusion.rect = area(95, 35, 115, 60);
    pageData(0).exclude_areas.append(exclusion);
    EXPECT_EQ(text(area(90, 30, 400, 150), true, true, 0, 1), "ABCZ");

    // A failed recognition costs an area that asks for OCR only the OCR characters, and is told
    // once per area, a table's included.
    ocr.fail = true;
    QStringList told;
    auto sink = [&](int p, const GleanerRect& r, const QString& why) {
        told << QStringLiteral("%1 %2 %3").arg(p).arg(r.left).arg(why);
    };
    CAreaTextExtractor x(model(), tool, cache, &ocr, [] { return 1.0; });
    x.SetOcrFailureSink(sink);
    QString t;
    QList<GleanerRect> boxes;
    EXPECT_TRUE(x.ExtractAreaText(0, 0, 80, 45, 45, 1, area(90, 30, 400, 150), t, boxes, true, true));
    EXPECT_EQ(t, "BC");
    EXPECT_EQ(told, QStringList{QStringLiteral("0 %1 no engine").arg(disp(90))});
    Tallowin::CGleanerArea table = tableArea(90, 30, 400, 150, {150}, {50, 80});
    table.text_ocr = 1;
    t.clear();
    EXPECT_TRUE(x.GetAreaText(0, table, t, boxes, true));
    EXPECT_EQ(told.size(), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("BC")));
    EXPECT_EQ(text(area(90, 30, 400, 150)), "BC");
    EXPECT_EQ(told.size(), 2);
}

TEST_F(AreaTextTest, ImageOnlyPagesGiveTheOcrCharactersInOrder) {
    open(page("0.5 g 100 100 300 300 re f"));
    ocr.add(u'b', area(200, 100, 210, 110));
    ocr.add(u'a', area(100, 100, 110, 110));
    EXPECT_EQ(text(area(90, 90, 400, 150), true, true, 0, 1), "ba");
    EXPECT_EQ(text(area(90, 90, 400, 150)), "");
}
