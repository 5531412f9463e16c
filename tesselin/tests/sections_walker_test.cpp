// Frames and sections of built PDFs read through the page walker of this build, and of the
// whole corpus: every paragraph and table ends in exactly one place.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <testsupport/PdfBuilder.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
namespace ts = testsupport;

namespace {

// Converts the PDF with the second layout pass; inspect sees each page as the writer would.
int ConvertPdf(const std::string& bytes, const std::function<void(CKOLT_Page&)>& inspect, int options = 0,
               const icu::UnicodeString& password = {}) {
    // Declared before the library object, so it is destroyed after it; its destructor then deletes
    // the folder and the output in it.
    TempDir dir;
    CKOLT_Lib lib;
    lib.SetOutFolder(dir.UPath() + u"/out");
    lib.SetBaseName(u"doc");
    lib.SetOptions(options);
    lib.SetPassword(password);
    lib.SetSecondLayoutPass(true);
    KOLT_TEST::InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page& page) { inspect(page); });
    std::istringstream in(bytes);
    return lib.Convert(&in);
}

// The text goes into a PDF literal string unchanged, so it must hold no backslash or unbalanced
// parenthesis. The font name F1 has to be among the page's resources, which Helvetica sees to.
std::string Show(double x, double y, const std::string& text, int size = 10) {
    return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET ";
}

// A column of lines of text from the top edge y (PDF space, y up), 14 pt apart.
std::string Column(double x, double y, int lines, int words = 6) {
    static const char* vocabulary[] = {"layout", "column", "section", "frame", "paragraph", "text", "page", "line"};
    std::string out;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        for (int w = 0; w < words; ++w)
            line += std::string(w ? " " : "") + vocabulary[(i * 3 + w) % 8];
        // Subtracted because y grows upwards: 30 lines from 760 end at 760 - 14 * 29 = 354.
        out += Show(x, y - 14 * i, line);
    }
    return out;
}

std::string Helvetica(const std::vector<std::string>& pages) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    for (const std::string& contents : pages)
        pdf.addPage({.contents = {contents}});
    return pdf.bytes();
}

// Column count of each section, and how many frames each column holds.
std::vector<std::string> Layout(const CKOLT_Page& page) {
    std::vector<std::string> out;
    for (const auto& [id, s] : page.sections) {
        std::string d = std::to_string(s->columnCount) + ":";
        for (const auto& [index, column] : s->columns)
            d += " " + std::to_string(column.memberIds.size());
        out.push_back(d);
    }
    return out;
}

} // namespace

TEST(TesselinSectionsWalker, ColumnsHeadingsAndNotes) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> layout;
        size_t floating;
    };
    // In the last case the upper columns end at 760 - 14 * 11 = 606, the wide paragraph covers 580
    // to 552 and the lower columns start at 520. The gaps of 26 and 32 stand out from the line
    // step of 14, and the order of the sections follows the page from top to bottom.
    const Case cases[] = {
        {"one column", Column(72, 760, 30, 12), {"1: 1"}, 0},
        {"two columns", Column(72, 760, 25) + Column(320, 760, 25), {"2: 1 1"}, 0},
        {"three columns", Column(60, 760, 25, 4) + Column(230, 760, 25, 4) + Column(400, 760, 25, 4), {"3: 1 1 1"}, 0},
        {"a heading over two columns",
         Show(72, 780, "A heading that runs over both columns of the page", 18) + Column(72, 740, 25) +
             Column(320, 740, 25),
         {"1: 1", "2: 1 1"},
         0},
        {"two columns, a wide paragraph, two columns",
         Column(72, 760, 12) + Column(320, 760, 12) + Column(72, 580, 3, 12) + Column(72, 520, 12) +
             Column(320, 520, 12),
         {"2: 1 1", "1: 1", "2: 1 1"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pages = 0;
        EXPECT_EQ(ConvertPdf(Helvetica({c.contents}),
                             [&](CKOLT_Page& page) {
                                 ++pages;
                                 EXPECT_EQ(Layout(page), c.layout);
                                 EXPECT_EQ(FloatingFrames(page).size(), c.floating);
                                 ExpectEverythingPlacedOnce(page);
                             }),
                  KOLT_NO_ERROR);
        // The checks sit in a callback, so without this count a conversion that showed no page
        // would pass them.
        EXPECT_EQ(pages, 1);
    }
}

TEST(TesselinSectionsWalker, FloatingNotesAndTheOneSectionPage) {
    // A short note in the margin beside the column leaves the flow: the page is laid out a
    // second time as one column, which keeps every paragraph.
    const std::string page = Column(72, 760, 30, 10) + Show(500, 600, "Note");
    ConvertPdf(Helvetica({page}), [](CKOLT_Page& p) {
        // A failed ASSERT leaves just the callback, in time to keep at(0) from throwing.
        ASSERT_EQ(p.sections.size(), 1u);
        EXPECT_EQ(p.sections.at(0)->columns.size(), 1u);
        ExpectEverythingPlacedOnce(p);
    });
    // One section per page: the body is one empty column and every frame floats.
    ConvertPdf(
        Helvetica({Column(72, 760, 12) + Column(320, 760, 12)}),
        [](CKOLT_Page& p) {
            EXPECT_EQ(Layout(p), (std::vector<std::string>{"1: 0"}));
            EXPECT_EQ(FloatingFrames(p).size(), p.frames.size());
            ExpectEverythingPlacedOnce(p);
        },
        KOLT_OPT_ONE_SECTION);
}

TEST(TesselinSectionsWalker, VerticalWritingInTwoTiers) {
    const auto font = ts::japaneseFontPath();
    // GTEST_SKIP returns from the test, so a machine without such a font reports it as skipped,
    // not failed.
    if (font.empty())
        GTEST_SKIP() << "no Japanese font on this machine";
    const std::string line = "縦書きの文章が上下の二段に組まれている";
    const ts::EncodedText text = ts::encodeIdentity(font, line);
    ts::PdfBuilder pdf;
    pdf.addFont("F2", ts::CidFont{.file = font, .encoding = "Identity-V", .widths = text.widths, .toUnicode = text.toUnicode});
    std::string contents;
    // The 19 characters at 10 pt run about 190 pt down, so the upper tier goes from 780 to 590 and
    // the lower starts at 380. The 16 lines of a tier step left by 16, from 540 to 300.
    for (int tier = 0; tier < 2; ++tier)
        for (int i = 0; i < 16; ++i)
            contents += "BT /F2 10 Tf " + std::to_string(540 - 16 * i) + " " + std::to_string(tier ? 380 : 780) +
                        " Td " + text.pdf() + " Tj ET ";
    pdf.addPage({.contents = {contents}});
    ConvertPdf(pdf.bytes(), [](CKOLT_Page& page) {
        EXPECT_TRUE(page.IsVertical());
        // The tiers take the place of columns here: two, with one frame in either.
        EXPECT_EQ(Layout(page), (std::vector<std::string>{"2: 1 1"}));
        ExpectEverythingPlacedOnce(page);
    });
}

TEST(TesselinSectionsWalker, RepeatedHeadersAndFootersAcrossPages) {
    // The header text is the same on the three pages while the footer's number changes, so the
    // footer has to be matched in spite of a difference.
    std::vector<std::string> pages;
    for (int i = 1; i <= 3; ++i)
        pages.push_back(Show(72, 805, "Annual report of the society", 9) + Column(72, 740, 30, 10) +
                        Show(280, 30, "Page " + std::to_string(i), 9));
    int seen = 0;
    ConvertPdf(
        Helvetica(pages),
        [&](CKOLT_Page& page) {
            ++seen;
            // On a page 842 high the header's baseline is 842 - 805 = 37 from the top, and the
            // footer's is 30 from the bottom; the bands have to reach past these lines but not up
            // to 45.
            EXPECT_GT(page.headerBand, 37);
            EXPECT_LT(page.headerBand, 45);
            EXPECT_GT(page.footerBand, 30);
            EXPECT_LT(page.footerBand, 45);
            // The checks below read begin() of both maps, so an empty one has to stop the callback
            // first.
            ASSERT_EQ(page.headerLineMap.size(), 1u);
            ASSERT_EQ(page.footerLineMap.size(), 1u);
            EXPECT_EQ(U8(page.lines.at(page.footerLineMap.begin()->second)->text).rfind("Page ", 0), 0u);
            EXPECT_EQ(page.headerFlag, 1);
            // The band lines are in no paragraph.
            for (const auto& [id, para] : page.paragraphs)
                for (int lineId : para->lineIds)
                    EXPECT_NE(lineId, page.headerLineMap.begin()->second);
        },
        KOLT_OPT_HEADER_FOOTER);
    EXPECT_EQ(seen, 3);
}
