// The text the batch exports from generated pages: columns and tiers in reading order, words
// broken by a hyphen at a line end joined, and raised or lowered runs kept in their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QRegularExpression>

#include <testsupport/PdfBuilder.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "AppTestSupport.h"

namespace {

namespace ts = testsupport;

class MainJobText : public ::testing::Test {
protected:
    // The text the batch writes for the PDF.
    QString exported(const std::string& pdf) {
        const QString in = sandbox.write(QStringLiteral("doc.pdf"), pdf);
        const QString out = sandbox.path(QStringLiteral("doc.txt"));
        const apptest::RunResult r = apptest::runCorvane(
            sandbox, {QStringLiteral("/D"), in, QStringLiteral("/O"), out, QStringLiteral("/P"), QStringLiteral("@TEXT")});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        return apptest::readFile(out);
    }

    apptest::Sandbox sandbox;
};

// The marks the pattern finds in the text, in order, each written once however often it
// stands in a row.
std::vector<std::string> marks(const QString& text, const QString& pattern) {
    std::vector<std::string> found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        const std::string m = it.next().captured(0).toStdString();
        if (found.empty() || found.back() != m) found.push_back(m);
    }
    return found;
}

// The blocks the marks stand in, in order: a tagged line (A07) counts as its letter, and each
// block is written once however many of its marks stand in a row.
std::vector<std::string> blocks(const std::vector<std::string>& found) {
    std::vector<std::string> order;
    for (const std::string& m : found) {
        const bool tag = m.size() == 3 && std::isdigit(static_cast<unsigned char>(m[1]));
        const std::string block = tag ? m.substr(0, 1) : m;
        if (order.empty() || order.back() != block) order.push_back(block);
    }
    return order;
}

// Width of Helvetica text at size points (lower-case letters as set, others as wide as a digit).
double helveticaWidth(const std::string& text, double size) {
    static const int widths[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                   556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    double w = 0;
    for (char c : text) w += c >= 'a' && c <= 'z' ? widths[c - 'a'] : c == ' ' ? 278
                                                                               : 667;
    return w * size / 1000;
}

// A line that starts with its tag and fills width points with words.
std::string filledLine(const std::string& tag, double width, double size, int seed) {
    static const char* const words[] = {"the", "agency", "proposes", "rules", "for", "public", "comment", "under",
                                        "section", "review", "of", "notice", "and", "this", "final", "order"};
    std::string line = tag;
    for (int i = seed;; i += 7) {
        const std::string longer = line + " " + words[i % 16];
        if (helveticaWidth(longer, size) > width) return line;
        line = longer;
    }
}

// A register page: a running head over a rule, columns of 8 point text whose lines are tagged
// with their column's letter and number (A00, A01 ... B00 ...), paragraphs that start indented,
// footnotes with raised marks (N01 ...) under a short rule at the foot of the last column, and
// on request a figure with its caption across the first two columns at the top; the caption's
// tail, when given, carries it past the second column into the gutter beside the third.
std::string registerPage(int columns, bool figure, const std::string& captionTail = "") {
    const double left = 40, right = 572, gutter = 12;
    const double width = (right - left - gutter * (columns - 1)) / columns;
    std::string c = "BT /F1 8 Tf 40 760 Td (12345) Tj ET BT /F1 8 Tf 190 760 Td (Federal Register / Vol. 88, No. 1 / "
                    "Rules and Regulations) Tj ET 0.5 w 40 754 m 572 754 l S ";
    const double figureBottom = 560;
    for (int column = 0; column < columns; ++column) {
        const double x = left + column * (width + gutter);
        const bool underFigure = figure && column < 2;
        const double bottom = column == columns - 1 ? 120 : 60;
        int n = 0;
        for (double y = underFigure ? figureBottom - 14 : 740; y > bottom; y -= 10, ++n) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "%c%02d", 'A' + column, n);
            const bool indent = n % 9 == 0;
            c += "BT /F1 8 Tf " + std::to_string(x + (indent ? 10 : 0)) + " " + std::to_string(y) + " Td (" +
                 filledLine(tag, width - (indent ? 10 : 0), 8, n * 3 + column) + ") Tj ET ";
        }
    }
    if (figure) {
        const double x1 = left + 2 * width + gutter;
        c += "1 w 40 560 m " + std::to_string(x1) + " 560 l " + std::to_string(x1) + " 740 l 40 740 l h S ";
        for (int k = 0; k < 6; ++k) c += std::to_string(60 + k * 50) + " 590 30 " + std::to_string(20 + k * 20) + " re f ";
        c += "BT /F1 7 Tf 50 566 Td (Figure 1. Widgets by year in each of the regions the agency counts, by kind" +
             captionTail + ") Tj ET ";
    }
    const double x = left + (columns - 1) * (width + gutter);
    c += "0.5 w " + std::to_string(x) + " 112 m " + std::to_string(x + 60) + " 112 l S ";
    for (int k = 1; k <= 6; ++k) {
        const std::string note = filledLine("N0" + std::to_string(k), width - 6, 6.5, k);
        c += "BT /F1 4.5 Tf " + std::to_string(x) + " " + std::to_string(105 - 8 * k) + " Td (" + std::to_string(k) +
             ") Tj /F1 6.5 Tf 4 -3 Td (" + note + ") Tj ET ";
    }
    return c;
}

TEST_F(MainJobText, ColumnsOfARegisterPageAreReadOneAfterTheOther) {
    struct Case {
        int columns;
        bool figure;
        std::string captionTail;
    };
    // The wide caption ends 5 pt into the gutter, 7 pt short of the third column's text.
    for (const Case& c : {Case{3, true, ""}, Case{3, false, ""}, Case{4, true, ""}, Case{4, false, ""},
                          Case{3, true, " of widget and by the size of the firm"}}) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.figure ? " columns and a figure" : " columns") +
                     (c.captionTail.empty() ? "" : " with a wide caption"));
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 612, 792}, .contents = {registerPage(c.columns, c.figure, c.captionTail)}});
        const QString text = exported(pdf.bytes());
        // The head, the figure's caption, each column from its top, then the notes.
        std::vector<std::string> found = marks(text, QStringLiteral("Federal|Figure|[A-DN][0-9]{2}"));
        const std::vector<std::string> order = blocks(found);
        std::vector<std::string> expected = {"Federal"};
        if (c.figure) expected.push_back("Figure");
        for (int k = 0; k < c.columns; ++k) expected.push_back(std::string(1, char('A' + k)));
        expected.push_back("N");
        EXPECT_EQ(order, expected) << text.toStdString();
        // Within a column the lines keep their order.
        std::vector<std::string> firstColumn;
        for (const std::string& m : found)
            if (m[0] == 'A') firstColumn.push_back(m);
        EXPECT_TRUE(std::is_sorted(firstColumn.begin(), firstColumn.end()));
        EXPECT_GT(firstColumn.size(), 30u);
    }
}

// Lines of size point text, leading apart, tagged with their block's letter and number (A00,
// A01 ...), filling width points at x from baseline top down to above bottom; every paragraph
// lines a paragraph starts indented, parSkip points below the one before.
std::string taggedLines(char letter, double x, double width, double top, double bottom, double size = 8,
                        double leading = 10, int paragraph = 9, double parSkip = 0) {
    std::string c;
    int n = 0;
    for (double y = top; y > bottom; y -= leading, ++n) {
        if (n > 0 && n % paragraph == 0) y -= parSkip;
        char tag[16];
        std::snprintf(tag, sizeof tag, "%c%02d", letter, n);
        const double indent = n % paragraph == 0 ? size : 0;
        c += "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x + indent) + " " + std::to_string(y) + " Td (" +
             filledLine(tag, width - indent, size, n * 3 + letter) + ") Tj ET ";
    }
    return c;
}

// The production slug a printer sets across the foot of a page: one line of 6 point text
// from x0 to x1 on the baseline, drawn as style says ("1 g " white, "3 Tr " invisible).
std::string slugLine(double x0, double x1, double baseline, const std::string& style) {
    const std::string line = filledLine("verdate", x1 - x0, 6, 5);
    const double scale = (x1 - x0) / helveticaWidth(line, 6) * 100;
    return "BT " + style + "/F1 6 Tf " + std::to_string(scale) + " Tz " + std::to_string(x0) + " " +
           std::to_string(baseline) + " Td (" + line + ") Tj ET 0 g ";
}

// Pages of columns with what sets today's readers of them wrong: a slug across the foot, a
// masthead, notes under the columns, a boxed figure across the top, a block across the columns
// set close above them, columns whose paragraph breaks line up beside a narrower third. Each
// column is read whole, left to right, between what spans the page above and below it.
TEST_F(MainJobText, ColumnsAreReadWholeWhateverSpansThemOrLinesUpAcrossThem) {
    // Three columns of a register under its running head: x of each column, 169.3 points wide.
    const double width = (572 - 40 - 24) / 3.0, third = 40 + 2 * (width + 12);
    const std::string head = "BT /F1 8 Tf 40 760 Td (12345) Tj ET BT /F1 8 Tf 190 760 Td (Federal Register / Vol. 88, No. "
                             "1 / Thursday, January 4, 2024) Tj ET 0.5 w 40 754 m 572 754 l S ";
    auto columns = [&](double thirdTop, double bottom) {
        return taggedLines('A', 40, width, 740, bottom) + taggedLines('B', 40 + width + 12, width, 740, bottom) +
               taggedLines('C', third, width, thirdTop, bottom + 60);
    };
    // Notes under the third column, the lowest on baseline 54.
    std::string notes = "0.5 w " + std::to_string(third) + " 112 m " + std::to_string(third + 60) + " 112 l S ";
    for (int k = 1; k <= 6; ++k)
        notes += "BT /F1 4.5 Tf " + std::to_string(third) + " " + std::to_string(105 - 8 * k) + " Td (" +
                 std::to_string(k) + ") Tj /F1 6.5 Tf 4 -3 Td (" +
                 filledLine("N0" + std::to_string(k), width - 6, 6.5, k) + ") Tj ET ";
    const std::string masthead = "BT /F1 18 Tf " + std::to_string(third) + " 715 Td (Rules and) Tj 0 -20 Td (Regulations) Tj ET ";
    const std::string register3 = head + columns(740, 60) + notes;
    // Footnotes across the page under a rule, below columns that stop higher.
    std::string footnotes = "0.5 w 40 122 m 572 122 l S ";
    for (int k = 1; k <= 3; ++k)
        footnotes += "BT /F1 6.5 Tf 40 " + std::to_string(118 - 8 * k) + " Td (" +
                     filledLine("N0" + std::to_string(k), 532, 6.5, k) + ") Tj ET ";
    // A boxed figure across the top, its caption under the box, the columns below it.
    std::string figure = "1 w 40 560 m 572 560 l 572 740 l 40 740 l h S ";
    for (int k = 0; k < 8; ++k) figure += std::to_string(70 + k * 60) + " 590 30 " + std::to_string(20 + k * 15) + " re f ";
    figure += "BT /F1 7 Tf 50 566 Td (Figure 1. Widgets by year in each of the regions the agency counts) Tj ET ";
    // A health report: a title, a two-line block across both columns in smaller type, its
    // second line short, 9 points above the columns' first baseline.
    const double half = (558 - 54 - 18) / 2.0;
    const std::string report =
        "BT /F1 16 Tf 54 740 Td (Trends in clinic visits among adults) Tj ET BT /F1 7.5 Tf 54 712 Td (" +
        filledLine("X00", 504, 7.5, 1) + ") Tj 0 -11 Td (" + filledLine("X01", 353, 7.5, 2) + ") Tj ET " +
        taggedLines('A', 54, half, 692, 72, 9, 11) + taggedLines('B', 54 + half + 18, half, 692, 72, 9, 11);
    // A landscape report: two columns 296 points wide, 12 points apart, whose paragraphs break
    // at the same lines (the last ones level too), and a narrower column 39 points to their right.
    const std::string landscape = taggedLines('A', 27, 296, 500, 20, 9, 11, 8, 20) +
                                  taggedLines('B', 335, 296, 500, 20, 9, 11, 8, 20) +
                                  taggedLines('S', 670, 251, 440, 150, 8, 10, 6, 8);
    struct Case {
        const char* name;
        double width, height;
        std::string content;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> register3Order = {"Federal", "A", "B", "C", "N", "verdate"};
    const Case cases[] = {
        {"a white slug from left of the columns to inside the third", 612, 792, register3 + slugLine(20, third + 20, 38, "1 g "), register3Order},
        {"an invisible slug close under the columns, ending in the last gutter", 612, 792, register3 + slugLine(40, third - 6, 44, "3 Tr "), register3Order},
        {"a masthead over the third column and a white slug", 612, 792, head + masthead + columns(670, 60) + notes + slugLine(20, third + 20, 38, "1 g "), {"Federal", "A", "B", "Regulations", "C", "N", "verdate"}},
        {"footnotes across the foot under all three columns", 612, 792, head + columns(740, 130) + footnotes, {"Federal", "A", "B", "C", "N"}},
        {"a boxed figure across the top", 612, 792, head + figure + taggedLines('A', 40, width, 546, 60) + taggedLines('B', 40 + width + 12, width, 546, 60) + taggedLines('C', third, width, 546, 60), {"Federal", "Figure", "A", "B", "C"}},
        {"a two-line block across both columns set close above them", 612, 792, report, {"Trends", "X", "A", "B"}},
        {"two columns whose paragraph breaks line up beside a narrower third", 961, 539, landscape, {"A", "B", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addPage({.mediaBox = ts::Rect{0, 0, c.width, c.height}, .contents = {c.content}});
        const QString text = exported(pdf.bytes());
        const std::vector<std::string> found =
            marks(text, QStringLiteral("Federal|Figure|Regulations|Trends|verdate|X0[01]|[A-CNS][0-9]{2}"));
        EXPECT_EQ(blocks(found), c.expected) << text.toStdString();
    }
}

// The marks of three tiers and the digits that number their lines.
const char* const kTiers[] = {"甲", "乙", "丙"};
const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A line's number in two full-width digits.
std::string lineNumber(int n) { return std::string(kDigits[n / 10]) + kDigits[n % 10]; }

// The glyphs of chars, the tiers' marks and the digits in a Japanese font, by glyph id.
ts::EncodedText tierGlyphs(const std::filesystem::path& font, std::string chars) {
    for (const char* t : kTiers) chars += t;
    for (const char* d : kDigits) chars += d;
    return ts::encodeIdentity(font, chars);
}

TEST_F(MainJobText, TiersOfVerticalWritingDividedByRulesAreReadTierByTier) {
    for (const bool glyphByGlyph : {false, true}) {
        SCOPED_TRACE(glyphByGlyph ? "each character placed on its own, upright font" : "lines in a vertical font");
        const auto font = ts::japaneseFontPath();
        if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
        const ts::EncodedText glyphs = tierGlyphs(font, "見出しの段行目文章が上下に組まれて続く");
        auto encode = [&](const std::string& utf8) { return ts::encodeIdentity(font, utf8).pdf(); };
        ts::PdfBuilder pdf;
        pdf.addFont("F2", ts::CidFont{.file = font, .encoding = glyphByGlyph ? "Identity-H" : "Identity-V", .widths = glyphs.widths, .toUnicode = glyphs.toUnicode});
        // Three tiers 240 points high, parted by rules; in each a heading in 16 point type at the
        // right, then twelve lines of 10 point text from right to left.
        std::string content = "0.8 w 40 548 m 555 548 l S 40 288 m 555 288 l S ";
        for (int tier = 0; tier < 3; ++tier) {
            const int top = 800 - 260 * tier;
            // A column of characters from its top: one text object, or one per character drawn
            // upright below the one before.
            auto column = [&](double x, double size, const std::string& utf8) {
                if (!glyphByGlyph) {
                    content += "BT /F2 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(top) + " Td " +
                               encode(utf8) + " Tj ET ";
                    return;
                }
                const std::u32string chars = ts::utf8ToUtf32(utf8);
                for (size_t i = 0; i < chars.size(); ++i)
                    content += "BT /F2 " + std::to_string(size) + " Tf " + std::to_string(x - size / 2) + " " +
                               std::to_string(top - size * double(i + 1)) + " Td " +
                               encode(ts::utf32ToUtf8(chars.substr(i, 1))) + " Tj ET ";
            };
            column(540, 16, std::string(kTiers[tier]) + "段の見出し");
            for (int line = 0; line < 12; ++line) {
                const std::string text = std::string(kTiers[tier]) + lineNumber(line) +
                                         "行目の文章が上下に組まれて続く";
                column(510 - 16 * line, 10, text);
            }
        }
        pdf.addPage({.mediaBox = ts::Rect{0, 0, 595, 842}, .contents = {content}});
        const QString text = exported(pdf.bytes());
        // Each tier's heading, then its lines from the right, tier after tier.
        std::vector<std::string> expected;
        for (const char* t : kTiers) {
            expected.push_back(std::string(t) + "段");
            for (int line = 0; line < 12; ++line) expected.push_back(std::string(t) + lineNumber(line));
        }
        EXPECT_EQ(marks(text, QStringLiteral("[甲乙丙]([０-９]+|段)")), expected) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("乙０７行目の文章が上下に組まれて続く"))) << text.toStdString();
    }
}

// A gazette page of vertical writing with horizontal lines in it: a head across the top, three
// tiers parted by rules, a horizontal heading across the top of the second tier, and in the
// third a table of horizontal rows left of its vertical lines. The head comes first, each
// heading before the tier it heads, the tiers from the top, the lines of a tier from the right,
// and the table's rows, top to bottom, where the table stands among them.
TEST_F(MainJobText, HorizontalLinesOfAVerticalPageKeepTheirPlace) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText glyphs = tierGlyphs(font, "官報第号令和年月日見出しの段行目文章が上下に組まれて続く表欄数値");
    auto encode = [&](const std::string& utf8) { return ts::encodeIdentity(font, utf8).pdf(); };
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .encoding = "Identity-V", .widths = glyphs.widths, .toUnicode = glyphs.toUnicode});
    pdf.addFont("F3", ts::CidFont{.file = font, .encoding = "Identity-H", .widths = glyphs.widths, .toUnicode = glyphs.toUnicode});
    auto across = [&](double x, double y, double size, const std::string& utf8) {
        return "BT /F3 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + encode(utf8) +
               " Tj ET ";
    };
    auto down = [&](double x, double top, double size, const std::string& utf8) {
        return "BT /F2 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(top) + " Td " +
               encode(utf8) + " Tj ET ";
    };
    std::string content = across(40, 812, 12, "官報　第１２３号　令和６年１月４日") + "0.8 w 40 802 m 555 802 l S 40 540 m 555 540 l S 40 290 m 555 290 l S ";
    // The first tier: a vertical heading, then twelve lines.
    content += down(540, 790, 16, "甲段の見出し");
    for (int line = 0; line < 12; ++line) content += down(510 - 16 * line, 790, 10, std::string("甲") + lineNumber(line) + "行目の文章が上下に組まれて続く");
    // The second: a horizontal heading across its top, then its lines.
    content += across(360, 518, 14, "乙段の見出し");
    for (int line = 0; line < 12; ++line) content += down(540 - 16 * line, 500, 10, std::string("乙") + lineNumber(line) + "行目の文章が上下に組まれて続く");
    // The third: six lines at the right, a table of five rows at the left.
    for (int line = 0; line < 6; ++line) content += down(540 - 16 * line, 275, 10, std::string("丙") + lineNumber(line) + "行目の文章が上下に組まれて続く");
    for (int row = 0; row < 5; ++row) content += across(60, 262 - 18 * row, 10, std::string("表") + lineNumber(row) + "欄　数値　" + lineNumber(row * 7));
    pdf.addPage({.mediaBox = ts::Rect{0, 0, 595, 842}, .contents = {content}});
    const QString text = exported(pdf.bytes());
    std::vector<std::string> expected = {"官報"};
    for (const char* t : kTiers) {
        const bool last = t == kTiers[2];
        if (!last) expected.push_back(std::string(t) + "段");
        for (int line = 0; line < (last ? 6 : 12); ++line) expected.push_back(std::string(t) + lineNumber(line));
    }
    for (int row = 0; row < 5; ++row) expected.push_back("表" + lineNumber(row));
    EXPECT_EQ(marks(text, QStringLiteral("官報|[甲乙丙表]([０-９]+|段)")), expected) << text.toStdString();
}

} // namespace
