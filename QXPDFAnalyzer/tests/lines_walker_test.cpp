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
    lib.SetPagePass(KOLT_PageStage::WritePage, [&](CKOLT_Lib&, CKOLT_Page& page) {
        ++pages;
        inspect(page);
        return true;
    });
    std::istringstream in(bytes);
    EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
    EXPECT_GT(pages, 0);
}

std::string Helvetica(const std::string& contents)
{
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    pdf.addPage({.contents = {contents}});
    return pdf.bytes();
}

std::string Show(double x, double y, const std::string& text, int size = 10)
{
    return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET ";
}

} // namespace

TEST(TesselinLinesWalker, ParagraphsAndListsOfABuiltPage)
{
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
    const std::string contents = Show(72, 700, "Underlined words", 12) + "0.5 w 1 0 0 RG 72 697 m 170 697 l S " +
                                 Show(72, 650, "Plain words", 12);
    ConvertPdf(
        Helvetica(contents),
        [](CKOLT_Page& page) {
            int underlined = 0;
            for (const auto& [id, t] : page.texts) {
                if (t->underlineBorder.type == KOLT_BORDER_SINGLE) {
                    ++underlined;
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
    const ts::EncodedText text = ts::encodeIdentity(font, all);
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .widths = text.widths, .toUnicode = text.toUnicode});
    std::string contents;
    size_t offset = 0;
    double y = 700;
    for (const char* l : lines) {
        const size_t n = icu::UnicodeString::fromUTF8(l).length();
        contents += "BT /F2 12 Tf 72 " + std::to_string(y) + " Td " + ts::pdfHex(text.bytes.substr(offset, 2 * n)) +
                    " Tj ET ";
        offset += 2 * n;
        y -= 30;
    }
    pdf.addPage({.contents = {contents}});
    ConvertPdf(pdf.bytes(), [](CKOLT_Page& page) {
        ASSERT_EQ(page.lines.size(), 4u);
        const int expected[] = {2, 2, 3, 1};
        int i = 0;
        for (const auto& [key, line] : page.lines) {
            SCOPED_TRACE(U8(line->text));
            EXPECT_TRUE(line->lineFlags & KOLT_LINE_LIST_ITEM);
            EXPECT_EQ(line->listLabelLength, expected[i++]);
        }
    });
}

namespace {

// Whether a text that takes part in the page flow should be found in a line: it has
// characters, not all of them spaces.
bool BelongsInALine(const CKOLT_Text& t)
{
    if (t.HasFlag(KOLT_FLAG_TAKEN | KOLT_FLAG_DELETED | KOLT_TEXT_IN_CELL) || t.charCount <= 0)
        return false;
    for (int i = 0; i < t.Chars().length(); ++i)
        if (KOLT_IsNonSpaceChar(t.Chars().charAt(i)))
            return true;
    return false;
}

} // namespace

TEST(TesselinLinesWalker, CorpusLinesAndParagraphsHoldEveryTextOnce)
{
    std::ifstream manifest("../shared/corpus/MANIFEST.tsv");
    if (!manifest)
        GTEST_SKIP() << "corpus not found";
    std::vector<std::pair<std::string, std::string>> files; // name, user password
    std::string row;
    std::getline(manifest, row);
    while (std::getline(manifest, row)) {
        std::vector<std::string> cols;
        std::stringstream in(row);
        for (std::string c; std::getline(in, c, '\t');)
            cols.push_back(c);
        if (cols.size() > 5)
            files.emplace_back(cols[0], cols[5].rfind("user=", 0) == 0 ? cols[5].substr(5, cols[5].find(';') - 5) : "");
    }
    ASSERT_FALSE(files.empty());
    int pages = 0, lines = 0, paragraphs = 0;
    for (const auto& [name, password] : files) {
        SCOPED_TRACE(name);
        std::ifstream pdf("../shared/corpus/pdf/" + name, std::ios::binary);
        ASSERT_TRUE(pdf);
        TempDir dir;
        CKOLT_Lib lib;
        lib.SetOutFolder(dir.UPath() + u"/out");
        lib.SetBaseName(u"doc");
        lib.SetPassword(icu::UnicodeString::fromUTF8(password));
        lib.SetOptions(KOLT_OPT_TEXT_BORDERS);
        lib.SetPagePass(KOLT_PageStage::WritePage, [&](CKOLT_Lib&, CKOLT_Page& page) {
            ++pages;
            std::map<int, int> lineOfText;
            int key = 0;
            for (const auto& [k, line] : page.lines) {
                EXPECT_EQ(k, key++);
                ++lines;
                EXPECT_GT(line->charCount, 0);
                EXPECT_FALSE(line->text.isEmpty());
                for (int textId : line->textIds) {
                    EXPECT_TRUE(page.texts.count(textId));
                    EXPECT_TRUE(lineOfText.emplace(textId, k).second) << "text " << textId << " in two lines";
                }
            }
            std::map<int, int> paraOfLine;
            for (const auto& [id, para] : page.paragraphs) {
                ++paragraphs;
                EXPECT_FALSE(para->lineIds.empty());
                for (int lineId : para->lineIds) {
                    EXPECT_TRUE(page.lines.count(lineId));
                    EXPECT_FALSE(page.excludedLines.count(lineId));
                    EXPECT_TRUE(paraOfLine.emplace(lineId, id).second) << "line " << lineId << " in two paragraphs";
                }
            }
            int lost = 0;
            for (const auto& [id, t] : page.texts)
                if (BelongsInALine(*t) && !lineOfText.count(id))
                    ++lost;
            EXPECT_EQ(lost, 0) << "page " << page.pageNo;
            return true;
        });
        lib.Convert(&pdf); // broken files end with an error code; what they give is checked all the same
    }
    EXPECT_GT(pages, 0);
    EXPECT_GT(lines, 0);
    EXPECT_GT(paragraphs, 0);
}
