// Recognition by layout analysis on generated pages: columns and tiers stay apart and are read
// one after the other, text below a table keeps an area, image-only pages give an image area,
// and no area leaves its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <testsupport/PdfBuilder.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "AppTestSupport.h"
#include "corvane_recognition/CLayoutRecognizer.h"

namespace {

using Tallowin::CGleanerArea;
using Tallowin::CGleanerOption;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;
namespace ts = testsupport;

constexpr int kDpi = 400;

int disp(double points) { return int(points * kDpi / 72); }

// A point of PDF space (y up) in display units of the page (y down).
struct Spot {
    double x, y;
};
bool holds(const CGleanerArea& a, Spot p, double height) {
    const int x = disp(p.x), y = disp(height - p.y);
    return a.rect.left <= x && x <= a.rect.right && a.rect.top <= y && y <= a.rect.bottom;
}
bool inArea(const CGleanerPage& page, Spot p, double height = 792) {
    auto at = [&](const CGleanerArea& a) { return holds(a, p, height); };
    return std::any_of(page.text_areas.begin(), page.text_areas.end(), at) ||
           std::any_of(page.image_areas.begin(), page.image_areas.end(), at);
}
// The index of the text area that holds the point (the last one that does); -1 for none.
int textAreaAt(const CGleanerPage& page, Spot p, double height = 792) {
    int found = -1;
    for (int i = 0; i < int(page.text_areas.size()); ++i)
        if (holds(page.text_areas[i], p, height)) found = i;
    return found;
}

const char* const kWords[] = {"layout", "column", "reading", "order", "frame", "text", "page", "gutter", "tier", "word"};

// Width of lowercase Helvetica text at 9 pt.
double helveticaWidth(const std::string& text) {
    static const int widths[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                   556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    double w = 0;
    for (char c : text) w += c >= 'a' && c <= 'z' ? widths[c - 'a'] : 278;
    return w * 9 / 1000;
}

// A line of words that fills width points at 9 pt without going beyond.
std::string wordsFor(double width, int seed) {
    std::string line;
    for (int i = 0;; ++i) {
        const std::string longer = line + (line.empty() ? "" : " ") + kWords[(seed + i * 3) % 10];
        if (helveticaWidth(longer) > width) return line;
        line = longer;
    }
}

// Columns of running text whose rows are written across the page, as some producers write
// them: one TJ per row (the gutter is a wide adjustment) or one Tj per column moved by Td.
std::string rowsAcrossColumns(int columns, bool oneRunPerRow) {
    const double left = 54, gutter = 14, width = (504 - gutter * (columns - 1)) / columns;
    std::string content = "BT /F1 16 Tf 54 740 Td (Columns of running text) Tj ET ";
    for (int row = 0; row < 40; ++row) {
        const double y = 700 - 11 * row;
        content += "BT /F1 9 Tf " + std::to_string(left) + " " + std::to_string(y) + " Td ";
        if (oneRunPerRow) content += "[";
        for (int c = 0; c < columns; ++c) {
            const std::string text = wordsFor(width, row * 7 + c);
            if (oneRunPerRow) {
                // The adjustment brings the next column to its start.
                const double rest = width + gutter - helveticaWidth(text);
                content += "(" + text + ")" + (c + 1 < columns ? " " + std::to_string(-rest * 1000 / 9) + " " : "");
            } else {
                if (c > 0) content += std::to_string(width + gutter) + " 0 Td ";
                content += "(" + text + ") Tj ";
            }
        }
        content += oneRunPerRow ? "] TJ ET " : "ET ";
    }
    return content;
}

std::string helveticaPage(const std::string& content, double width = 612, double height = 792) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.mediaBox = ts::Rect{0, 0, width, height}, .contents = {content}});
    return pdf.bytes();
}

TEST(Recognition, ColumnsOfRunningTextStayApartAndAreReadOneAfterTheOther) {
    struct Case {
        const char* name;
        int columns;
        bool oneRunPerRow;
        bool upsideDown = false; // the page shown turned 180 degrees, its text upright in its own space
    };
    const Case cases[] = {
        {"three columns, one TJ per row", 3, true},
        {"three columns, one Tj per column", 3, false},
        {"two columns, one TJ per row", 2, true},
        {"three columns, one TJ per row, on a page shown upside down", 3, true, true},
        {"two columns, one Tj per column, on a page shown upside down", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .rotate = c.upsideDown ? 180 : 0, .contents = {rowsAcrossColumns(c.columns, c.oneRunPerRow)}});
        CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 612, 792, c.upsideDown ? 2 : 0);
        // The areas of a page shown upside down, turned back with it.
        if (c.upsideDown)
            for (CGleanerArea& a : page.text_areas)
                a.rect = GleanerRect(page.page_width - a.rect.right, page.page_height - a.rect.bottom,
                                     page.page_width - a.rect.left, page.page_height - a.rect.top);
        const double width = (504 - 14 * (c.columns - 1)) / c.columns;
        // The column each body area lies in, in output order.
        std::vector<int> columns;
        for (const CGleanerArea& a : page.text_areas) {
            if (a.rect.top < disp(792 - 720)) continue; // the title
            const double left = a.rect.left * 72.0 / kDpi, right = a.rect.right * 72.0 / kDpi;
            const int column = int((left - 54 + 7) / (width + 14));
            EXPECT_LE(right, 54 + column * (width + 14) + width + 7) << "an area reaches into the next column";
            columns.push_back(column);
        }
        ASSERT_FALSE(columns.empty());
        EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
        EXPECT_EQ(columns.front(), 0);
        EXPECT_EQ(columns.back(), c.columns - 1);
        for (int row : {0, 20, 39})
            for (int column = 0; column < c.columns; ++column)
                EXPECT_TRUE(inArea(page, {54 + column * (width + 14) + 20, 700.0 - 11 * row + 3}))
                    << "row " << row << " column " << column;
    }
}

TEST(Recognition, TiersOfVerticalWritingStayApartAndAreReadTopDown) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText line = ts::encodeIdentity(font, "縦書きの文章が上下の段に組まれている");
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .encoding = "Identity-V", .widths = line.widths, .toUnicode = line.toUnicode});
    // Three tiers of 18 lines 180 points long, 20 points apart; each line is written from the
    // top tier down in one text object.
    std::string content;
    for (int i = 0; i < 18; ++i) {
        content += "BT /F2 10 Tf " + std::to_string(540 - 16 * i) + " 800 Td ";
        for (int tier = 0; tier < 3; ++tier) content += (tier ? "0 -200 Td " : "") + line.pdf() + " Tj ";
        content += "ET ";
    }
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 595, 842}, .contents = {content}});
    const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 595, 842);
    EXPECT_EQ(page.tate, 1);
    std::vector<int> tiers;
    for (const CGleanerArea& a : page.text_areas) {
        const double top = 842 - 800.0;
        const int tier = int((a.rect.top * 72.0 / kDpi - top + 5) / 200);
        EXPECT_LE(a.rect.bottom * 72.0 / kDpi, top + tier * 200 + 185) << "an area reaches into the next tier";
        tiers.push_back(tier);
    }
    ASSERT_FALSE(tiers.empty());
    EXPECT_TRUE(std::is_sorted(tiers.begin(), tiers.end()));
    EXPECT_EQ(tiers.back(), 2);
    for (int tier = 0; tier < 3; ++tier)
        for (int i : {0, 17}) EXPECT_TRUE(inArea(page, {540.0 - 16 * i, 800.0 - 200 * tier - 40}, 842)) << tier << " " << i;
}

TEST(Recognition, VerticalWritingOnATurnedPageLiesInItsAreasAndReadsInOrder) {
    // Two tiers of vertical writing, 80 points apart, on a page shown turned a quarter either
    // way: as shown, its lines run across the page, reading right (turned 270 degrees) or left
    // (90), and its tiers stand side by side. Every line's glyphs lie in areas, and the upper
    // tier's areas come first.
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText line = ts::encodeIdentity(font, "縦書きの文章が上下の段に組まれている");
    std::string content;
    for (int i = 0; i < 8; ++i)
        content += "BT /F2 10 Tf " + std::to_string(540 - 16 * i) + " 800 Td " + line.pdf() + " Tj 0 -260 Td " +
                   line.pdf() + " Tj ET ";
    for (const int rotate : {90, 270}) {
        SCOPED_TRACE(rotate);
        ts::PdfBuilder pdf;
        pdf.addFont("F2", ts::CidFont{.file = font, .encoding = "Identity-V", .widths = line.widths, .toUnicode = line.toUnicode});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 595, 842}, .rotate = rotate, .contents = {content}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 842, 595, rotate / 90);
        // The area holding a point of the page's own space, as shown; -1 for none.
        auto areaAt = [&](double x, double y) {
            const double shownX = rotate == 90 ? y : 842 - y, shownTop = rotate == 90 ? x : 595 - x;
            return textAreaAt(page, {shownX, 595 - shownTop}, 595);
        };
        for (int tier = 0; tier < 2; ++tier)
            for (int i = 0; i < 8; ++i)
                for (double along : {5.0, 90.0, 175.0})
                    EXPECT_GE(areaAt(540 - 16 * i, 800 - 260 * tier - along), 0)
                        << "tier " << tier << " line " << i << " at " << along;
        const int first = areaAt(540, 800 - 90), second = areaAt(540, 540 - 90);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        EXPECT_LT(first, second);
    }
}

// A ruled table of four rows and two columns from (72, 620) to (472, 700), its cells' text at
// x 80 and 280 on baselines 686 − 20 × row.
std::string ruledTable() {
    std::string content = "0.5 w ";
    for (int r = 0; r <= 4; ++r) content += "72 " + std::to_string(700 - 20 * r) + " m 472 " + std::to_string(700 - 20 * r) + " l S ";
    for (int c = 0; c <= 2; ++c) content += std::to_string(72 + 200 * c) + " 700 m " + std::to_string(72 + 200 * c) + " 620 l S ";
    for (int r = 0; r < 4; ++r)
        content += "BT /F1 10 Tf 80 " + std::to_string(686 - 20 * r) + " Td (Region " + std::to_string(r) +
                   ") Tj 200 0 Td (" + std::to_string(1000 + r) + ") Tj ET ";
    return content;
}

TEST(Recognition, AParagraphBelowATableHasAnArea) {
    std::string content = "BT /F1 11 Tf 72 740 Td (A line of text above the table.) Tj ET " + ruledTable();
    // The closing paragraph: five lines just below the table.
    for (int l = 0; l < 5; ++l)
        content += "BT /F1 10 Tf 72 " + std::to_string(600 - 13 * l) + " Td (" + wordsFor(380, l) + ") Tj ET ";
    const CGleanerPage page = apptest::recognizeOnePage(helveticaPage(content));
    ASSERT_TRUE(std::any_of(page.text_areas.begin(), page.text_areas.end(), [](const CGleanerArea& a) { return a.is_table; }));
    for (int l = 0; l < 5; ++l)
        for (double x : {75.0, 200.0, 300.0}) EXPECT_TRUE(inArea(page, {x, 600.0 - 13 * l + 3})) << l << " " << x;
}

TEST(Recognition, ImagesGetAreasUnlessTheyAreTheBackgroundOfText) {
    struct Case {
        const char* name;
        std::string content;
        GleanerRect expected; // empty: no image area
    };
    const std::string text = "BT /F1 10 Tf 72 500 Td (Some text on the page.) Tj ET ";
    // Pictures as wide as the page, 99 points high, stacked from `from` up to the top; or as
    // high as the page, 102 points wide, side by side.
    auto bands = [](int from) {
        std::string s;
        for (int y = from; y < 792; y += 99) s += "q 612 0 0 99 0 " + std::to_string(y) + " cm /Im1 Do Q ";
        return s;
    };
    std::string columns;
    for (int x = 0; x < 612; x += 102) columns += "q 102 0 0 792 " + std::to_string(x) + " 0 cm /Im1 Do Q ";
    const std::string picture = "q 200 0 0 120 72 400 cm /Im1 Do Q ";
    const Case cases[] = {
        {"an image-only page", "q 612 0 0 792 0 0 cm /Im1 Do Q", GleanerRect(0, 0, disp(612), disp(792))},
        {"an image touching the top edge", text + "q 300 0 0 100 100 692 cm /Im1 Do Q",
         GleanerRect(disp(100), 0, disp(400), disp(100))},
        {"an image as wide as the page", text + "q 612 0 0 100 0 300 cm /Im1 Do Q",
         GleanerRect(0, disp(392), disp(612), disp(492))},
        {"an image reaching off the page", text + "q 300 0 0 100 400 -50 cm /Im1 Do Q",
         GleanerRect(disp(400), disp(742), disp(612), disp(792))},
        {"the background of a page of text", "q 612 0 0 792 0 0 cm /Im1 Do Q " + text, GleanerRect()},
        {"a background cut in bands", bands(0) + text, GleanerRect()},
        {"a background cut in columns", columns + text, GleanerRect()},
        {"a picture on a background cut in bands", bands(0) + picture + text,
         GleanerRect(disp(72), disp(272), disp(272), disp(392))},
        {"bands over the upper half of the page", bands(396) + text, GleanerRect(0, 0, disp(612), disp(396))},
        {"an image-only page cut in bands", bands(0), GleanerRect(0, 0, disp(612), disp(792))},
        {"three photographs edge to edge down a page of text",
         "q 612 0 0 264 0 0 cm /Im1 Do Q q 612 0 0 264 0 264 cm /Im1 Do Q q 612 0 0 264 0 528 cm /Im1 Do Q " + text,
         GleanerRect(0, 0, disp(612), disp(792))},
        {"a white background behind a paragraph", "1 g 60 480 400 40 re f 0 g " + text, GleanerRect()},
        {"a white shape beside a coloured one", "1 0 0 rg 100 300 100 80 re f 1 g 200 300 100 80 re f 0 g " + text,
         GleanerRect(disp(100), disp(412), disp(300), disp(492))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addImage("Im1", ts::Image{.width = 16, .height = 16});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {c.content}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes());
        if (c.expected.IsRectEmpty()) {
            EXPECT_TRUE(page.image_areas.isEmpty());
            continue;
        }
        ASSERT_EQ(page.image_areas.size(), 1);
        const GleanerRect& r = page.image_areas[0].rect;
        EXPECT_NEAR(r.left, c.expected.left, 4);
        EXPECT_NEAR(r.top, c.expected.top, 4);
        EXPECT_NEAR(r.right, c.expected.right, 4);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 4);
    }
}

TEST(Recognition, DrawingsOfRulesAndThinBarsAreNoPicture) {
    struct Case {
        const char* name;
        std::string drawing;
        bool picture;
    };
    const std::string text = "BT /F1 10 Tf 72 500 Td (Some text on the page.) Tj ET ";
    const std::string circle = "300 300 m 355 300 400 345 400 400 c 400 455 355 500 300 500 c S ";
    const Case cases[] = {
        {"a rule across the page", "0.5 w 72 600 m 540 600 l S ", false},
        {"a thick rule", "4 w 72 600 m 540 600 l S ", false},
        {"a rule drawn as a thin bar", "72 600 468 2 re f ", false},
        {"a vertical thin bar and a rule", "100 200 3 300 re f 0.5 w 150 200 m 150 500 l S ", false},
        {"a box of rules", "1 w 72 560 200 80 re S ", false},
        {"a broad bar", "72 560 200 80 re f ", true},
        {"a shaded panel with a rule in it", "0.8 g 72 560 200 80 re f 0 g 1 w 80 600 m 260 600 l S ", true},
        {"a rule on a shaded page", "0.9 g -10 -10 632 812 re f 0 g 0.5 w 72 600 m 540 600 l S ", false},
        {"a slanted line", "1 w 72 560 m 272 640 l S ", true},
        {"a rule beside a curve", "1 w 250 400 m 450 400 l S " + circle, true},
        {"a rule over an image", "q 200 0 0 120 72 560 cm /Im1 Do Q 1 w 72 620 m 272 620 l S ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addImage("Im1", ts::Image{.width = 16, .height = 16});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {text + c.drawing}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes());
        EXPECT_EQ(!page.image_areas.isEmpty(), c.picture);
    }
}

TEST(Recognition, OneWalkOfThePageGivesTheAreasOfTwoWalks) {
    // Text, a ruled table and two pictures: the text and image runs share one walk of the page
    // and must find what they find each on a walk of its own.
    std::string content = "BT /F1 11 Tf 72 740 Td (A line of text above the table.) Tj ET 0.5 w ";
    for (int r = 0; r <= 3; ++r) content += "72 " + std::to_string(700 - 20 * r) + " m 472 " + std::to_string(700 - 20 * r) + " l S ";
    for (int c = 0; c <= 2; ++c) content += std::to_string(72 + 200 * c) + " 700 m " + std::to_string(72 + 200 * c) + " 640 l S ";
    for (int r = 0; r < 3; ++r)
        content += "BT /F1 10 Tf 80 " + std::to_string(686 - 20 * r) + " Td (Cell " + std::to_string(r) + ") Tj ET ";
    content += "q 200 0 0 120 72 400 cm /Im1 Do Q q 100 0 0 80 350 200 cm /Im1 Do Q ";
    for (int l = 0; l < 4; ++l) content += "BT /F1 10 Tf 72 " + std::to_string(360 - 13 * l) + " Td (" + wordsFor(300, l) + ") Tj ET ";
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addImage("Im1", ts::Image{.width = 16, .height = 16});
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {content}});
    const std::string bytes = pdf.bytes();

    const CGleanerPage shared = apptest::recognizeOnePage(bytes);
    CGleanerOption option;
    CGleanerPage apart;
    apart.page_width = disp(612);
    apart.page_height = disp(792);
    CLayoutRecognizer recognizer(
        [&](int, int, std::ostream& out) {
            out << bytes;
            return bool(out);
        },
        option);
    recognizer.RecognizePage(0, apart, recognizer.RecognizeTextByAnalysis(0, apart, false), false);

    ASSERT_TRUE(std::any_of(shared.text_areas.begin(), shared.text_areas.end(), [](const CGleanerArea& a) { return a.is_table; }));
    EXPECT_EQ(shared.image_areas.size(), 2);
    EXPECT_EQ(shared.tate, apart.tate);
    for (auto lists : {std::pair{&shared.text_areas, &apart.text_areas}, std::pair{&shared.image_areas, &apart.image_areas}}) {
        ASSERT_EQ(lists.first->size(), lists.second->size());
        for (qsizetype i = 0; i < lists.first->size(); ++i) {
            const CGleanerArea &a = (*lists.first)[i], &b = (*lists.second)[i];
            EXPECT_EQ(a.rect, b.rect) << i;
            EXPECT_EQ(a.area_type, b.area_type) << i;
            EXPECT_EQ(a.is_table, b.is_table) << i;
            EXPECT_EQ(a.table.x, b.table.x) << i;
            EXPECT_EQ(a.table.y, b.table.y) << i;
            EXPECT_EQ(a.runs, b.runs) << i;
            EXPECT_EQ(a.output_order, b.output_order) << i;
        }
    }
}

TEST(Recognition, BothConversionsReadOneCopyOfThePageAndTheNextRecognitionWritesItAgain) {
    auto pageWith = [](const std::string& content) {
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addImage("Im1", ts::Image{.width = 16, .height = 16});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {content}});
        return pdf.bytes();
    };
    const std::string text = "BT /F1 10 Tf 72 700 Td (Some text on the page.) Tj ET ";
    std::string bytes = pageWith(text + "q 200 0 0 120 72 400 cm /Im1 Do Q");
    int copies = 0;
    CGleanerOption option;
    CLayoutRecognizer recognizer(
        [&](int, int, std::ostream& out) {
            ++copies;
            out << bytes;
            return bool(out);
        },
        option);
    CGleanerPage page;
    page.page_width = disp(612);
    page.page_height = disp(792);
    recognizer.RecognizePage(0, page, false);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(page.text_areas.size(), 1);
    EXPECT_EQ(page.image_areas.size(), 1);
    // The same page changed (as an edit changes it) is copied again: nothing of the last copy
    // is read.
    bytes = pageWith(text);
    recognizer.RecognizePage(0, page, false);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(page.text_areas.size(), 1);
    EXPECT_TRUE(page.image_areas.isEmpty());
    // Conversions called one by one copy the page each time.
    recognizer.RecognizeImages(0, page, false);
    recognizer.RecognizeImages(0, page, false);
    EXPECT_EQ(copies, 4);
}

TEST(Recognition, TurnedTextLiesInItsAreas) {
    // Lines turned a quarter: read up the page, a line's glyphs lie left of its baseline, read
    // down, right of it. T3 is a Type 3 font whose descriptor gives no ascent or descent (as
    // browsers write them), a glyph a square of 0.75 em above its baseline; a wide word
    // spacing cuts Helvetica's runs at their spaces.
    struct Case {
        const char* name;
        const char* matrix;
        double inkSide; // where the ink lies from the baseline, across the line
        std::string show;
    };
    const std::string squares = "/T3 12 Tf (" + std::string(20, 'A') + ") Tj";
    const std::string words = "/F1 12 Tf 8 Tw (Number of financial companies that applied it) Tj";
    const Case cases[] = {
        {"a Type 3 font reading up", "0 1 -1 0", -1, squares},
        {"a Type 3 font reading down", "0 -1 1 0", 1, squares},
        {"wide word spacing reading up", "0 1 -1 0", -1, words},
        {"wide word spacing reading down", "0 -1 1 0", 1, words},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content;
        for (int l = 0; l < 8; ++l) {
            const double x = 200 + 18 * l, y = c.inkSide < 0 ? 200 : 600;
            content += "BT " + std::string(c.matrix) + " " + std::to_string(x) + " " + std::to_string(y) + " Tm " +
                       c.show + " ET ";
        }
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addFont("T3", ts::Type3Font{.extra = "<< /FontDescriptor << /Type /FontDescriptor /FontName /T3 /Flags 4 "
                                                 "/ItalicAngle 0 /StemV 80 /CapHeight 700 >> >>"});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {content}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes());
        for (int l = 0; l < 8; ++l)
            for (double along : {5.0, 120.0, 220.0}) {
                const double x = 200 + 18 * l + c.inkSide * 4.5, y = c.inkSide < 0 ? 200 + along : 600 - along;
                EXPECT_TRUE(inArea(page, {x, y})) << "line " << l << " at " << along;
            }
    }
}

TEST(Recognition, TurnedPagesAreReadInTheDirectionOfTheirLines) {
    // Three paragraphs of lines turned a quarter, one after the other on the page turned back.
    // Read up the page, their lines follow each other from left to right; read down, the page
    // is that one turned a half turn. Either way the areas go in the paragraphs' order. Lines
    // of two runs say which way they read; lines of one run on a page shown turned 270 degrees
    // read up it.
    struct Case {
        const char* name;
        bool up;
        bool twoRuns;
        bool rotatePage; // the page turned 270 degrees instead of its text a quarter
    };
    const Case cases[] = {
        {"reading up", true, true, false},
        {"reading down", false, true, false},
        {"reading down in single runs", false, false, false},
        {"a page shown turned 270 degrees", true, false, true},
    };
    const double starts[] = {100, 230, 360}; // across the page, where each paragraph begins
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading down, each point is the half turn of the point reading up.
        auto at = [&](double x, double y) { return c.up ? Spot{x, y} : Spot{612 - x, 792 - y}; };
        std::string content;
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 6; ++l) {
                const Spot start = at(starts[b] + 14 * l, 100);
                const std::string words = wordsFor(250, 7 * b + l);
                const size_t cut = c.twoRuns ? words.find(' ') : std::string::npos;
                std::string show = "(" + words.substr(0, cut) + ") Tj";
                if (cut != std::string::npos) show += " (" + words.substr(cut) + ") Tj";
                if (c.rotatePage) {
                    // The same spot of the page shown turned 270 degrees, in the page's own space.
                    content += "BT /F1 9 Tf " + std::to_string(start.y) + " " + std::to_string(612 - start.x) + " Td " +
                               show + " ET ";
                } else {
                    content += std::string("BT /F1 9 Tf ") + (c.up ? "0 1 -1 0 " : "0 -1 1 0 ") +
                               std::to_string(start.x) + " " + std::to_string(start.y) + " Tm " + show + " ET ";
                }
            }
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        if (c.rotatePage)
            pdf.addPage({.mediaBox = ts::Rect{0, 0, 792, 612}, .rotate = 270, .contents = {content}});
        else
            pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {content}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 612, 792, c.rotatePage ? 3 : 0);
        std::vector<int> order;
        for (int b = 0; b < 3; ++b) {
            // A point within the paragraph's third line, on the ink side of its baseline.
            const int found = textAreaAt(page, at(starts[b] + 28 - 3, 200));
            ASSERT_GE(found, 0) << "paragraph " << b << " in no area";
            order.push_back(found);
        }
        EXPECT_LT(order[0], order[1]);
        EXPECT_LT(order[1], order[2]);
    }
}

TEST(Recognition, PagesUpsideDownAreReadFromTheirTop) {
    // Three paragraphs one below the other on a page upside down: drawn so (lines of two runs,
    // read from right to left as shown), or upright in a page shown turned 180 degrees (lines
    // of one run). Either way the areas go in the paragraphs' order, from the top of the page
    // turned back: from the bottom as shown.
    const double tops[] = {100, 300, 500}; // down from the top turned back, where each paragraph begins
    for (const bool rotatePage : {false, true}) {
        SCOPED_TRACE(rotatePage ? "a page shown turned 180 degrees" : "text upside down");
        std::string content;
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 5; ++l) {
                const double d = tops[b] + 14 * l; // the line's baseline
                const std::string words = wordsFor(400, 5 * b + l);
                const size_t cut = words.find(' ');
                if (rotatePage)
                    content += "BT /F1 9 Tf 100 " + std::to_string(792 - d) + " Td (" + words + ") Tj ET ";
                else
                    content += "BT /F1 9 Tf -1 0 0 -1 512 " + std::to_string(d) + " Tm (" + words.substr(0, cut) +
                               ") Tj (" + words.substr(cut) + ") Tj ET ";
            }
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .rotate = rotatePage ? 180 : 0, .contents = {content}});
        const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 612, 792, rotatePage ? 2 : 0);
        std::vector<int> order;
        for (int b = 0; b < 3; ++b) {
            // A point within the paragraph's third line as shown, on the ink side of its baseline.
            const int found = textAreaAt(page, {300, tops[b] + 28 - 3});
            ASSERT_GE(found, 0) << "paragraph " << b << " in no area";
            order.push_back(found);
        }
        EXPECT_LT(order[0], order[1]);
        EXPECT_LT(order[1], order[2]);
    }
}

TEST(Recognition, ATableOnAPageShownUpsideDownIsReadAsTextAndItsRulesAreNoPicture) {
    // A ruled table, upright in the page's own space, on a page shown turned 180 degrees. Its
    // grid would read its rows from the bottom up as shown, so it becomes a text area; its
    // rules, which the picture analysis finds as a drawing, give no picture.
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .rotate = 180, .contents = {ruledTable()}});
    const CGleanerPage page = apptest::recognizeOnePage(pdf.bytes(), 612, 792, 2);
    ASSERT_FALSE(page.text_areas.isEmpty());
    for (const CGleanerArea& a : page.text_areas) EXPECT_EQ(a.is_table, 0);
    EXPECT_TRUE(page.image_areas.isEmpty());
    // Each cell's text, at its place on the page as shown.
    for (int r = 0; r < 4; ++r)
        for (double x : {85.0, 285.0}) EXPECT_TRUE(inArea(page, {612 - x, 792 - (686.0 - 20 * r + 3)})) << r << " " << x;
}

TEST(Recognition, TwoColumnsOfATurnedPageStayApart) {
    // A page of two columns turned a quarter: as shown, the columns lie one above the other,
    // each line of one beside a line of the other. No area takes in both, and the first
    // column's areas come first: below the other when the lines read up, above it when down.
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "reading up" : "reading down");
        auto at = [&](double x, double y) { return up ? Spot{x, y} : Spot{612 - x, 792 - y}; };
        const double columns[] = {100, 400}; // where each column's lines begin, reading up
        std::string content;
        for (int c = 0; c < 2; ++c)
            for (int l = 0; l < 12; ++l) {
                const Spot start = at(150 + 14 * l, columns[c]);
                const std::string words = wordsFor(230, 12 * c + l);
                const size_t cut = words.find(' ');
                content += std::string("BT /F1 9 Tf ") + (up ? "0 1 -1 0 " : "0 -1 1 0 ") + std::to_string(start.x) +
                           " " + std::to_string(start.y) + " Tm (" + words.substr(0, cut) + ") Tj (" +
                           words.substr(cut) + ") Tj ET ";
            }
        const CGleanerPage page = apptest::recognizeOnePage(helveticaPage(content));
        const int gap = disp(792 - at(0, 365).y); // between the columns as shown, in display units
        int lastOfFirst = -1, firstOfSecond = int(page.text_areas.size());
        for (int i = 0; i < int(page.text_areas.size()); ++i) {
            const GleanerRect& r = page.text_areas[i].rect;
            EXPECT_TRUE(r.bottom < gap || r.top > gap) << "area " << i << " reaches over both columns";
            // The first column lies below the gap as shown when the lines read up.
            const bool first = (r.top > gap) == up;
            if (first) lastOfFirst = std::max(lastOfFirst, i);
            else firstOfSecond = std::min(firstOfSecond, i);
        }
        EXPECT_GE(lastOfFirst, 0);
        EXPECT_LT(lastOfFirst, firstOfSecond);
    }
}

TEST(Recognition, NoAreaLeavesItsPage) {
    // A run that goes on past the right edge, a large line through the bottom edge, a table
    // whose right part lies off the page and one whose left part does.
    std::string content = "BT /F1 10 Tf 400 700 Td (This line of text runs on well past the right edge of the page) Tj ET "
                          "BT /F1 40 Tf 72 -12 Td (Bottom line) Tj ET 0.5 w ";
    for (int r = 0; r <= 3; ++r) content += "400 " + std::to_string(500 - 20 * r) + " m 700 " + std::to_string(500 - 20 * r) + " l S ";
    for (int c = 0; c <= 2; ++c) content += std::to_string(400 + 150 * c) + " 500 m " + std::to_string(400 + 150 * c) + " 440 l S ";
    for (int r = 0; r < 3; ++r) content += "BT /F1 9 Tf 410 " + std::to_string(486 - 20 * r) + " Td (cell " + std::to_string(r) + ") Tj ET ";
    // A table whose first column lies off the left edge, under a header cell across all three.
    for (int r = 0; r <= 3; ++r) content += "-150 " + std::to_string(300 - 20 * r) + " m 300 " + std::to_string(300 - 20 * r) + " l S ";
    for (int c = 0; c <= 3; ++c)
        content += std::to_string(-150 + 150 * c) + (c == 0 || c == 3 ? " 300" : " 280") + " m " +
                   std::to_string(-150 + 150 * c) + " 240 l S ";
    content += "BT /F1 9 Tf 20 286 Td (Merged header) Tj ET ";
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c)
            content += "BT /F1 9 Tf " + std::to_string(-140 + 150 * c) + " " + std::to_string(286 - 20 * r) + " Td (v" +
                       std::to_string(r) + std::to_string(c) + ") Tj ET ";
    const CGleanerPage page = apptest::recognizeOnePage(helveticaPage(content));
    EXPECT_FALSE(page.text_areas.isEmpty());
    for (const QList<CGleanerArea>* list : {&page.text_areas, &page.image_areas})
        for (const CGleanerArea& a : *list) {
            EXPECT_GE(a.rect.left, 0);
            EXPECT_GE(a.rect.top, 0);
            EXPECT_LE(a.rect.right, page.page_width);
            EXPECT_LE(a.rect.bottom, page.page_height);
            for (float d : a.table.x) EXPECT_LT(d, a.rect.right - a.rect.left);
            for (float d : a.table.y) EXPECT_LT(d, a.rect.bottom - a.rect.top);
            // A merged block keeps to the cells left on the page.
            for (const Tallowin::GleanerCellSpan& span : a.table.spans) {
                EXPECT_GE(span.row, 0);
                EXPECT_GE(span.column, 0);
                EXPECT_LE(span.row + span.rows, a.table.y.size() + 1);
                EXPECT_LE(span.column + span.columns, a.table.x.size() + 1);
            }
        }
    EXPECT_TRUE(inArea(page, {420, 703}));
    EXPECT_TRUE(inArea(page, {80, 5}));
    EXPECT_TRUE(inArea(page, {25, 288}));
}

} // namespace
