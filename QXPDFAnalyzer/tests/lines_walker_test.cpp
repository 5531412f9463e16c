// Lines and paragraphs of small built PDFs, read through the page walker of this build.
#include <gtest/gtest.h>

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
void ConvertPdf(const std::string& bytes, const std::function<void(CKOLT_Page&)>& inspect, int options = 0)
{
    TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    int pages = 0;
    // Must be set before Convert, which runs the passes; inspect's expectations are checked inside
    // that call.
    lib.SetPagePass(KOLT_PageStage::WritePage, [&](CKOLT_Lib&, CKOLT_Page& page) {
        ++pages;
        inspect(page);
        return true;
    });
    std::istringstream in(bytes);
    EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
    // Without this, a conversion that reaches no page would skip every expectation in inspect
    // unnoticed.
    EXPECT_GT(pages, 0);
}

// Builds a one-page PDF around a content stream. The font is registered as F1, the name Show
// selects, so the two must change together.
std::string Helvetica(const std::string& contents)
{
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.contents = {contents}});
    return pdf.bytes();
}

// Returns one text object with its baseline starting at x, y. The text goes into a PDF literal
// string as it is, so a backslash or an unbalanced parenthesis would need escaping by the caller.
// The trailing space lets results be joined directly.
std::string Show(double x, double y, const std::string& text, int size = 10)
{
    return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET ";
}

} // namespace

TEST(TesselinLinesWalker, ParagraphsAndListsOfABuiltPage)
{
    std::string contents = Show(72, 760, "Report on the lines", 18);
    // Baselines inside the paragraph are 14 apart (720, 706), while the list starts a wider 26
    // lower at 680.
    contents += Show(72, 720, "The first paragraph runs over two lines of plain");
    contents += Show(72, 706, "text set in the same size.");
    contents += Show(72, 680, "1. The first item of a list");
    contents += Show(72, 666, "2. The second item of the list");
    ConvertPdf(Helvetica(contents), [](CKOLT_Page& page) {
        EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"Report on the lines",
                                                             "The first paragraph runs over two lines of plain",
                                                             "text set in the same size.", "1. The first item of a list",
                                                             "2. The second item of the list"}));
        // A bar joins the lines of one paragraph, so only the two plain lines are merged and each
        // list item stands alone.
        EXPECT_EQ(ParagraphTexts(page),
                  (std::vector<std::string>{"Report on the lines",
                                            "The first paragraph runs over two lines of plain|text set in the same size.",
                                            "1. The first item of a list", "2. The second item of the list"}));
        // Stops here on a wrong count, since at() below would throw on a missing key.
        ASSERT_EQ(page.paragraphs.size(), 4u);
        EXPECT_FALSE(page.paragraphs.at(1)->HasFlag(KOLT_PARA_LIST_ITEM));
        EXPECT_TRUE(page.paragraphs.at(2)->HasFlag(KOLT_PARA_LIST_ITEM));
        // Keys start at 0, so 3 is the first list item; its label "1." is two characters, without
        // the space.
        EXPECT_EQ(page.lines.at(3)->listLabelLength, 2);
        EXPECT_TRUE(page.lines.at(2)->lineFlags & KOLT_LINE_END);
        EXPECT_NEAR(page.paragraphs.at(1)->linePitch, 14 * 0.9, 1e-6); // narrow Latin print
    });
}

TEST(TesselinLinesWalker, ColumnsBetweenADividingRuleAreReadOneAfterTheOther)
{
    std::string contents = "0.5 w 297 60 m 297 800 l S "; // over half the page high: a rule object
    const char* words[] = {"one", "two", "three"}; // a line ending in a number would end its paragraph
    for (int i = 0; i < 3; ++i) {
        const double y = 720 - 14 * i;
        // Left and right lines alternate in the content stream, so the expected order cannot come
        // from drawing order alone.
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

TEST(TesselinLinesWalker, UnderlinedWordsWithTextBorders)
{
    // The red line lies 3 points below the baseline at 700, running from x 72 to 170; the second
    // text has no line and must stay plain.
    const std::string contents = Show(72, 700, "Underlined words", 12) + "0.5 w 1 0 0 RG 72 697 m 170 697 l S " +
                                 Show(72, 650, "Plain words", 12);
    ConvertPdf(
        Helvetica(contents),
        [](CKOLT_Page& page) {
            int underlined = 0;
            for (const auto& [id, t] : page.texts) {
                if (t->underlineBorder.type == KOLT_BORDER_SINGLE) {
                    ++underlined;
                    // rfind with position 0 tests for a prefix, so the text may be one word or the
                    // whole phrase.
                    EXPECT_EQ(U8(t->Chars()).rfind("Underlined", 0), 0u);
                    EXPECT_EQ(t->underlineBorder.color.rgb, 0xFF0000u);
                }
            }
            EXPECT_EQ(underlined, 1);
            EXPECT_EQ(page.decorationBoxes.size(), 1u);
        },
        KOLT_OPT_TEXT_BORDERS);
}

TEST(TesselinLinesWalker, JapaneseNumberedItems)
{
    const auto font = ts::japaneseFontPath();
    if (font.empty())
        GTEST_SKIP() << "no Japanese font on this machine";
    const char* lines[] = {"１．はじめに", "２．目的と範囲", "（３）用語の定義", "・注意事項"};
    std::string all;
    for (const char* l : lines)
        all += l;
    // All lines are encoded together so that one font object holds the widths and Unicode mapping
    // for every character used.
    const ts::EncodedText text = ts::encodeIdentity(font, all);
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .widths = text.widths, .toUnicode = text.toUnicode});
    std::string contents;
    size_t offset = 0;
    double y = 700;
    for (const char* l : lines) {
        // Each character takes two bytes in the encoded text and one UTF-16 unit here: the first
        // line has 6 units, hence 12 bytes.
        const size_t n = icu::UnicodeString::fromUTF8(l).length();
        contents += "BT /F2 12 Tf 72 " + std::to_string(y) + " Td " + ts::pdfHex(text.bytes.substr(offset, 2 * n)) +
                    " Tj ET ";
        offset += 2 * n;
        y -= 30;
    }
    pdf.addPage({.contents = {contents}});
    ConvertPdf(pdf.bytes(), [](CKOLT_Page& page) {
        // Also keeps i inside the four expected values.
        ASSERT_EQ(page.lines.size(), 4u);
        // Label lengths in characters: １． is 2, （３） is 3 and the bullet ・ is 1.
        const int expected[] = {2, 2, 3, 1};
        int i = 0;
        for (const auto& [key, line] : page.lines) {
            SCOPED_TRACE(U8(line->text));
            EXPECT_TRUE(line->lineFlags & KOLT_LINE_LIST_ITEM);
            EXPECT_EQ(line->listLabelLength, expected[i++]);
        }
    });
}
