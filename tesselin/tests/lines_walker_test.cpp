// Lines and paragraphs of small built PDFs, read through the page walker of this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <testsupport/PdfBuilder.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
namespace ts = testsupport;

namespace {

// Converts the PDF; inspect sees each page as the writer would.
void ConvertPdf(const std::string& bytes, const std::function<void(CKOLT_Page&)>& inspect, int options = 0) {
    // The folder is declared before the converter, so it is destroyed after it, and the output
    // path exists for as long as the converter does.
    TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    // The expectations of a test sit inside inspect, so a conversion that never reached the
    // callback would pass without checking anything. The count of pages, tested at the end, rules
    // that out.
    int pages = 0;
    KOLT_TEST::InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page& page) {
        ++pages;
        inspect(page);
    });
    std::istringstream in(bytes);
    EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
    EXPECT_GT(pages, 0);
}

// Builds a one-page document whose font resource is F1, the name that Show selects; contents drawn
// with another font name would find no resource here.
std::string Helvetica(const std::string& contents) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.contents = {contents}});
    return pdf.bytes();
}

// The text goes into a PDF literal string unescaped, so it must hold no backslash and no
// unbalanced parenthesis. The position is the start of the baseline, with y growing upwards. The
// trailing space lets several results be joined into one content stream.
std::string Show(double x, double y, const std::string& text, int size = 10) {
    return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET ";
}

} // namespace

// The baselines step down by 40, 14, 26 and 14 points. The two list items are as close to each
// other as the two lines of the paragraph, so spacing alone can't part them; the label has to.
TEST(TesselinLinesWalker, ParagraphsAndListsOfABuiltPage) {
    std::string contents = Show(72, 760, "Report on the lines", 18);
    contents += Show(72, 720, "The first paragraph runs over two lines of plain");
    contents += Show(72, 706, "text set in the same size.");
    contents += Show(72, 680, "1. The first item of a list");
    contents += Show(72, 666, "2. The second item of the list");
    ConvertPdf(Helvetica(contents), [](CKOLT_Page& page) {
        EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"Report on the lines",
                                                             "The first paragraph runs over two lines of plain",
                                                             "text set in the same size.", "1. The first item of a list",
                                                             "2. The second item of the list"}));
        EXPECT_EQ(ParagraphTexts(page),
                  (std::vector<std::string>{"Report on the lines",
                                            "The first paragraph runs over two lines of plain|text set in the same size.",
                                            "1. The first item of a list", "2. The second item of the list"}));
        ASSERT_EQ(page.paragraphs.size(), 4u);
        EXPECT_FALSE(page.paragraphs.at(1)->HasFlag(KOLT_PARA_LIST_ITEM));
        EXPECT_TRUE(page.paragraphs.at(2)->HasFlag(KOLT_PARA_LIST_ITEM));
        // The label is the digit and its full stop; the space after them is not counted.
        EXPECT_EQ(page.lines.at(3)->listLabelLength, 2);
        EXPECT_TRUE(page.lines.at(2)->lineFlags & KOLT_LINE_END);
        // The baselines 720 and 706 are 14 apart, and nine tenths of that gives 12.6.
        EXPECT_NEAR(page.paragraphs.at(1)->linePitch, 14 * 0.9, 1e-6); // narrow Latin print
    });
}

TEST(TesselinLinesWalker, ColumnsBetweenADividingRuleAreReadOneAfterTheOther) {
    std::string contents = "0.5 w 297 60 m 297 800 l S "; // over half the page high: a rule object
    const char* words[] = {"one", "two", "three"};        // a line ending in a number would end its paragraph
    for (int i = 0; i < 3; ++i) {
        const double y = 720 - 14 * i;
        // Left and right lines alternate in the content stream at equal heights, so neither stream
        // order nor sorting by height alone yields the expected order.
        contents += Show(72, y, std::string("left column line ") + words[i]);
        contents += Show(320, y, std::string("right column line ") + words[i]);
    }
    ConvertPdf(Helvetica(contents), [](CKOLT_Page& page) {
        EXPECT_EQ(page.layoutMode, 2);
        EXPECT_EQ(LineTexts(page),
                  (std::vector<std::string>{"left column line one", "left column line two", "left column line three",
                                            "right column line one", "right column line two",
                                            "right column line three"}));
        EXPECT_EQ(page.paragraphs.size(), 2u);
    });
}

namespace {

// Widths of lowercase Helvetica and the space, so that adjustments place text exactly.
double HelveticaWidth(const std::string& text, double size) {
    // Indexed by letter from a to z, in thousandths of the font size. Other characters count as
    // 278, which is right for the space, so measured text must keep to lowercase words. For
    // example, "text" is 278 + 556 + 500 + 278 = 1612, or 14.508 points at size 9.
    static const int widths[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                   556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    double w = 0;
    for (char c : text)
        w += c >= 'a' && c <= 'z' ? widths[c - 'a'] : 278;
    return w * size / 1000;
}

// Declares the same widths that HelveticaWidth measures with, so computed gaps and the glyph
// advances in the PDF agree. Measuring at size 1000 returns the table value itself. Codes 32 to
// 122 are covered; digits and capitals are declared as 278 too.
std::string HelveticaWithWidths(const std::string& contents) {
    std::vector<double> widths;
    for (int c = 32; c <= 122; ++c)
        widths.push_back(c >= 'a' ? HelveticaWidth(std::string(1, static_cast<char>(c)), 1000) : 278);
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica", .firstChar = 32, .widths = widths});
    pdf.addPage({.contents = {contents}});
    return pdf.bytes();
}

// Words that fill width points at 9 pt.
std::string WordsFor(double width, int seed) {
    // The step of 3 shares no factor with the 8 words, so all of them come up before one repeats,
    // and the seed picks the first.
    static const char* words[] = {"layout", "column", "reading", "order", "frame", "text", "gutter", "word"};
    std::string line;
    for (int i = 0;; ++i) {
        const std::string longer = line + (line.empty() ? "" : " ") + words[(seed + i * 3) % 8];
        // The last line that still fits is returned, or an empty one if even the first word is too
        // wide. With width 152 and seed 0, "layout order gutter column frame" takes 130.05 points;
        // adding "word" would make 152.055, so it stops there.
        if (HelveticaWidth(longer, 9) > width)
            return line;
        line = longer;
    }
}

} // namespace

TEST(TesselinLinesWalker, ColumnsWithoutARuleAreReadOneAfterTheOther) {
    struct Case {
        const char* name;
        int columns;
        double gutter;
        bool oneRunPerRow;
    };
    const Case cases[] = {
        {"three columns, one TJ per row", 3, 12, true},
        {"three columns, one Tj per column moved by Td", 3, 12, false},
        {"two columns 10 pt apart, one TJ per row", 2, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The columns and their gutters share 480 points: three columns with 12 between them are
        // 152 wide and start 164 apart, two with 10 between them are 235 wide and start 245 apart.
        const double width = (480 - c.gutter * (c.columns - 1)) / c.columns;
        std::string contents;
        for (int row = 0; row < 30; ++row) {
            contents += "BT /F1 9 Tf 72 " + std::to_string(720 - 11 * row) + " Td " + (c.oneRunPerRow ? "[" : "");
            for (int k = 0; k < c.columns; ++k) {
                const std::string text = WordsFor(width, row * 5 + k);
                if (c.oneRunPerRow) {
                    contents += "(" + text + ") ";
                    // A TJ number is subtracted from the position in thousandths of the font size,
                    // so a negative one moves right. In the first row, text of 130.05 points needs
                    // 164 - 130.05 = 33.95 more to reach the second column, which gives about
                    // -3772. The last column has nothing to reach.
                    if (k + 1 < c.columns)
                        contents += std::to_string(-(width + c.gutter - HelveticaWidth(text, 9)) * 1000 / 9) + " ";
                } else {
                    // Td moves from the start of the current text line, not from the end of the
                    // shown string, so the step is the full column distance whatever the text's
                    // width. The first column is already placed by the row's own Td.
                    contents += (k ? std::to_string(width + c.gutter) + " 0 Td " : "") + "(" + text + ") Tj ";
                }
            }
            contents += c.oneRunPerRow ? "] TJ ET " : "ET ";
        }
        // The reading order has to be the same with and without the one-section option.
        for (int options : {0, static_cast<int>(KOLT_OPT_ONE_SECTION)})
            ConvertPdf(
                HelveticaWithWidths(contents), [&](CKOLT_Page& page) {
                    int lastColumn = 0;
                    int lines = 0;
                    for (const auto& [id, line] : page.lines) {
                        const KOLT_Box b = KOLT_NormalizedBox(line->GetBox());
                        // The 6 points of slack keep a line that starts slightly left of its
                        // column from falling into the one before. With columns 164 apart, a start
                        // at 235.8 gives 169.8 / 164, column 1; without the slack 163.8 / 164
                        // would be cut to 0.
                        const int column = static_cast<int>((b.x0 - 72 + 6) / (width + c.gutter));
                        // A run cut at a gutter ends where its last glyph's ink is reckoned to end.
                        EXPECT_LE(b.x1, 72 + column * (width + c.gutter) + width + 3) << "a line reaches across a gutter";
                        EXPECT_GE(column, lastColumn) << "the columns are read one after the other";
                        lastColumn = column;
                        ++lines;
                    }
                    EXPECT_EQ(lastColumn, c.columns - 1);
                    // Each of the 30 rows must be cut once per column, 90 lines for three columns
                    // and 60 for two; merged or further split rows would change the total.
                    EXPECT_EQ(lines, 30 * c.columns);
                },
                options);
    }
}

TEST(TesselinLinesWalker, NarrowColumnsOfATableAreNoGutters) {
    // A table without rules: a label and two numbers per row, far apart but narrow; its rows
    // are read across, not column by column.
    std::string contents;
    for (int row = 0; row < 20; ++row)
        contents += "BT /F1 9 Tf 72 " + std::to_string(700 - 12 * row) + " Td (region " + std::to_string(row) +
                    ") Tj 200 0 Td (" + std::to_string(1000 + 37 * row) + ") Tj 120 0 Td (" +
                    std::to_string(20 + row) + ".5) Tj ET ";
    ConvertPdf(HelveticaWithWidths(contents), [](CKOLT_Page& page) {
        EXPECT_TRUE(page.gutters.empty());
        const std::vector<std::string> lines = LineTexts(page);
        // Searches for a part of a line, so it works whether a row comes out as one line or as
        // several. The iterators compare by position, which is the reading order.
        auto first = [&](const std::string& text) {
            return std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        ASSERT_NE(first("1000"), lines.end());
        EXPECT_LT(first("1000"), first("region 1")); // the first row's number before the second row
    });
}

// At size 5.76 an adjustment of 3166 takes back 18.236 points, slightly more than the 18.157 of
// character spacing, so the digits of a value close up. Between "0" and "3" nothing is taken back,
// and after "2" the 245 takes back just 1.411, so those gaps stay wide and must become spaces.
TEST(TesselinLinesWalker, TurnedLatinKeepsEveryGlyphAndItsWordSpaces) {
    // A table row on a page turned a right angle: a label, then values drawn as one string
    // with a wide character spacing that its adjustments take back inside each value. Its
    // glyphs become texts of their own; repeated digits are no print-over of each other.
    const std::string row =
        "BT /F1 5.76 Tf 100 500 Td (New) Tj ET BT /F1 5.76 Tf 114 500 Td (Jersey) Tj ET "
        "BT /F1 5.76 Tf 141.14 500 Td 18.157 Tc [(0) (3) 3166 (,) 3139 (4) 3166 (6) 3166 (2) 245 (4) 3166 (,) "
        "3139 (7) 3166 (0) 3166 (4)] TJ ET";
    // Without an encoding of its own the font is not Latin by its encoding: ASCII text still
    // gets its word spaces.
    for (const auto encoding : {ts::SimpleEncoding::WinAnsi, ts::SimpleEncoding::None}) {
        for (const int rotate : {90, 270}) {
            SCOPED_TRACE(rotate);
            ts::PdfBuilder pdf;
            pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica", .encoding = encoding});
            pdf.addPage({.rotate = rotate, .contents = {row}});
            ConvertPdf(pdf.bytes(), [](CKOLT_Page& page) {
                // Stops the callback before the first line is dereferenced on a page without
                // lines.
                ASSERT_EQ(page.lines.size(), 1u);
                const CKOLT_TextLine& line = *page.lines.begin()->second;
                // Joined from the texts rather than read from the line's own string, so a glyph
                // whose text was dropped shows up here.
                std::string text;
                for (int id : line.textIds)
                    text += U8(page.texts.at(id)->Chars());
                EXPECT_EQ(text, "New Jersey 0 3,462 4,704 "); // a Latin line ends in a space
            });
        }
    }
}

TEST(TesselinLinesWalker, UnderlinedWordsWithTextBorders) {
    // The red rule lies 3 points below the first baseline and starts at the same x. The second
    // string has no rule and must stay without an underline.
    const std::string contents = Show(72, 700, "Underlined words", 12) + "0.5 w 1 0 0 RG 72 697 m 170 697 l S " +
                                 Show(72, 650, "Plain words", 12);
    ConvertPdf(
        Helvetica(contents),
        [](CKOLT_Page& page) {
            int underlined = 0;
            for (const auto& [id, t] : page.texts) {
                if (t->underlineBorder->type == KOLT_BORDER_SINGLE) {
                    ++underlined;
                    EXPECT_EQ(U8(t->Chars()).rfind("Underlined", 0), 0u);
                    EXPECT_EQ(t->underlineBorder->color.rgb, 0xFF0000u);
                }
            }
            EXPECT_EQ(underlined, 1);
            EXPECT_EQ(page.decorationBoxes.size(), 1u);
        },
        KOLT_OPT_TEXT_BORDERS);
}

TEST(TesselinLinesWalker, JapaneseNumberedItems) {
    const auto font = ts::japaneseFontPath();
    if (font.empty())
        GTEST_SKIP() << "no Japanese font on this machine";
    const char* lines[] = {"１．はじめに", "２．目的と範囲", "（３）用語の定義", "・注意事項"};
    std::string all;
    for (const char* l : lines)
        all += l;
    // All lines are encoded in one call, so the widths and the Unicode map of the single font
    // cover every line.
    const ts::EncodedText text = ts::encodeIdentity(font, all);
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .widths = text.widths, .toUnicode = text.toUnicode});
    std::string contents;
    size_t offset = 0;
    double y = 700;
    for (const char* l : lines) {
        const size_t n = icu::UnicodeString::fromUTF8(l).length();
        // Cuts this line's codes out of the joined bytes, at two bytes per UTF-16 unit. The first
        // line has 6 characters and takes bytes 0 to 11; the second has 7 and takes the 14 bytes
        // from offset 12.
        contents += "BT /F2 12 Tf 72 " + std::to_string(y) + " Td " + ts::pdfHex(text.bytes.substr(offset, 2 * n)) +
                    " Tj ET ";
        offset += 2 * n;
        y -= 30;
    }
    pdf.addPage({.contents = {contents}});
    ConvertPdf(pdf.bytes(), [](CKOLT_Page& page) {
        ASSERT_EQ(page.lines.size(), 4u);
        // Label lengths from the top line down: digit and full stop, twice; digit with both
        // parentheses; the bullet alone. The check for four lines above keeps the index inside
        // this array.
        const int expected[] = {2, 2, 3, 1};
        int i = 0;
        for (const auto& [key, line] : page.lines) {
            SCOPED_TRACE(U8(line->text));
            EXPECT_TRUE(line->lineFlags & KOLT_LINE_LIST_ITEM);
            EXPECT_EQ(line->listLabelLength, expected[i++]);
        }
    });
}
