// Reading order of small built PDFs through the page walker: texts sorted into lines and the
// lines' order on the page.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <testsupport/PdfBuilder.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
namespace ts = testsupport;

namespace {

// Converts the pages; inspect sees each page as the writer would.
void Convert(const std::vector<std::string>& pages, const std::function<void(CKOLT_Page&)>& inspect, int options = 0) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    for (const std::string& contents : pages)
        pdf.addPage({.contents = {contents}});
    const std::string bytes = pdf.bytes();
    TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    KOLT_TEST::InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page& page) { inspect(page); });
    std::istringstream in(bytes);
    EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
}

std::string Trimmed(std::string line) {
    // Trailing spaces are the line writer's business.
    return line.erase(line.find_last_not_of(' ') + 1);
}

std::vector<std::string> PageLines(const std::string& contents) {
    std::vector<std::string> lines;
    Convert({contents}, [&](CKOLT_Page& page) {
        for (const std::string& line : LineTexts(page))
            lines.push_back(Trimmed(line));
    });
    return lines;
}

// One text at (x, y) in the given size and render mode.
std::string Show(double x, double y, const std::string& text, double size, int mode = 0) {
    return "BT " + std::to_string(mode) + " Tr /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
           std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

} // namespace

// OCR text layers draw every word and every space on its own, and size a space to the gap it
// fills: a space at a line's end can be several lines tall. Such a space must not pull the
// words of the next lines into its line.
TEST(TesselinReadingOrder, TallSpacesOfAnOcrLayerKeepTheLinesApart) {
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"visible", 0}, Case{"invisible", 3}}) {
        SCOPED_TRACE(c.name);
        std::string contents;
        const char* words[3][3] = {{"These", "shells", "are"}, {"visitors", "we", "do"}, {"not", "care", "to"}};
        for (int line = 0; line < 3; ++line) {
            const double y = 700 - 14 * line;
            for (int w = 0; w < 3; ++w) {
                const double x = 72 + 60 * w;
                contents += Show(x, y, words[line][w], 11, c.mode);
                // The space after the word, sized to the gap; the last one of a line is tall.
                contents += Show(x + 45, y, " ", w == 2 ? 45 : 16, c.mode);
            }
        }
        EXPECT_EQ(PageLines(contents),
                  (std::vector<std::string>{"These shells are", "visitors we do", "not care to"}));
    }
}

// A table on a page turned a quarter: every row is a vertical line of Latin text turned a right
// angle, its cells apart by wide gaps. The gaps are word spaces, or the cells run together.
TEST(TesselinReadingOrder, CellsOfTurnedLatinRowsStayApart) {
    const char* rows[3][3] = {{"Alabama", "18,870", "23,022"}, {"Alaska", "209", "3,062"}, {"Arizona", "2,303", "12,382"}};
    std::string contents;
    for (int row = 0; row < 3; ++row)
        for (int cell = 0; cell < 3; ++cell)
            contents += "BT /F1 10 Tf 0 -1 1 0 " + std::to_string(324 - 12 * row) + " " + std::to_string(700 - 100 * cell) +
                        " Tm (" + rows[row][cell] + ") Tj ET\n";
    EXPECT_EQ(PageLines(contents),
              (std::vector<std::string>{"Alabama 18,870 23,022", "Alaska 209 3,062", "Arizona 2,303 12,382"}));
}

// With header and footer bands, a band line that ends the paragraph in hand leaves the lines
// before it a paragraph of their own: none of their text is lost.
TEST(TesselinReadingOrder, ALineGoingToABandLeavesTheParagraphBeforeIt) {
    std::vector<std::string> pages;
    for (int n = 1; n <= 3; ++n) {
        std::string contents = Show(72, 780, "Report of the year", 10);
        for (int line = 0; line < 4; ++line)
            contents += Show(72, 100 + 12 * (3 - line),
                             "Body line " + std::to_string(line + 1) + " of page " + std::to_string(n) + " of the text", 10);
        contents += Show(72, 88, "Page " + std::to_string(n), 10);
        pages.push_back(contents);
    }
    int seen = 0;
    Convert(
        pages, [&](CKOLT_Page& page) {
            ++seen;
            std::string all;
            for (const std::string& paragraph : ParagraphTexts(page))
                all += Trimmed(paragraph) + "|";
            for (int line = 1; line <= 4; ++line)
                EXPECT_NE(all.find("Body line " + std::to_string(line) + " of page"), std::string::npos) << all;
        },
        KOLT_OPT_HEADER_FOOTER);
    EXPECT_EQ(seen, 3);
}

// Texts turned a right angle or upside down, drawn piece by piece: each line's pieces come in
// the line's own reading direction, whichever way the line is turned.
TEST(TesselinReadingOrder, PiecesOfATurnedLineFollowItsReadingDirection) {
    struct Piece {
        const char* text;
        double offset; // along the reading direction, in points
    };
    const Piece pieces[] = {{"Total", 0}, {"includes", 27}, {"\\(", 69}, {"0.0", 72.4}, {"\\)", 86.3}};
    struct Case {
        const char* name;
        std::function<std::string(double)> matrix; // the text matrix of a piece at that offset
    };
    const Case cases[] = {
        {"upright", [](double d) { return "1 0 0 1 " + std::to_string(100 + d) + " 400"; }},
        {"clockwise", [](double d) { return "0 -1 1 0 300 " + std::to_string(700 - d); }},
        {"anticlockwise", [](double d) { return "0 1 -1 0 300 " + std::to_string(100 + d); }},
        {"upside down", [](double d) { return "-1 0 0 -1 " + std::to_string(500 - d) + " 400"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string contents;
        // Drawn in a shuffled order, so only the positions can set the order.
        for (int i : {3, 0, 4, 1, 2})
            contents += "BT /F1 10 Tf " + c.matrix(pieces[i].offset) + " Tm (" + pieces[i].text + ") Tj ET\n";
        std::vector<std::string> lines;
        Convert({contents}, [&](CKOLT_Page& page) {
            for (const auto& [key, line] : page.lines) {
                std::string joined;
                for (int textId : line->textIds) {
                    auto it = page.texts.find(textId);
                    if (it == page.texts.end() || !it->second || it->second->Chars().isEmpty())
                        continue;
                    joined += (joined.empty() ? "" : "|") + Trimmed(U8(it->second->Chars()));
                }
                lines.push_back(joined);
            }
        });
        EXPECT_EQ(lines, (std::vector<std::string>{"Total|includes|(|0.0|)"}));
    }
}
