// Recognition on the corpus: every glyph of every page lies in a recognised area, and no text
// area lies within a table area, where its text would be written twice. Each file is
// walked once for its glyphs and converted once by the analyser with the recognition's text
// options; the areas of each page are made from that conversion as the batch makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <pathwen/QXPDFExplorer.h>

#include "AppTestSupport.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_docsvc/PageCopy.h"
#include "corvane_docsvc/KeldTool.h"
#include "lorvex/QXPDFXMLReader.h"
#include "testsupport/CorpusManifest.h"

namespace {

using Tallowin::CGleanerArea;
using Tallowin::CGleanerOption;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

struct Glyph {
    double x = 0, y = 0; // page space, points, y down
    std::string text;
};

struct WalkedPage {
    double width = 0, height = 0;
    std::vector<Glyph> glyphs;
};

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The centre of every inked glyph of every page, as the analyser's walker sees the page.
std::vector<WalkedPage> WalkGlyphs(const std::string& bytes, const std::string& password) {
    std::vector<WalkedPage> pages;
    std::istringstream in(bytes);
    QXPDFExplorer x;
    int flags = 0;
    int opened = x.OpenPdfFile(in, flags, 0);
    if (opened == 2049 && !password.empty())
        opened = x.SetPassword(flags == 1 ? 1 : 2, icu::UnicodeString::fromUTF8(password));
    if (opened != 0) {
        x.ClosePdfFile();
        return pages;
    }
    for (int p = 1; p <= x.GetPageCount(); ++p) {
        WalkedPage page;
        x.SetTargetBoxType(QXPW_CropBox);
        if (x.BeginPage(p) == 0) {
            page.width = x.GetPageWidth();
            page.height = x.GetPageHeight();
            for (int r; (r = x.LoadContents(0x120)) != QXPW_ContentEnd;) {
                if (r != QXPW_ContentText) continue;
                const CQXPW_Text* t = x.GetText();
                if (!t) continue;
                const double angle = t->angle * std::numbers::pi / 180;
                // Along the run and towards the glyphs' tops, in page space (y down).
                double dx = std::cos(angle), dy = -std::sin(angle);
                double ux = dy, uy = -dx;
                // A vertical font sets its glyphs down the page, centred on the line, turned as
                // the run is: across the page on a page shown turned a quarter.
                if (t->fontInfo.vertical) dx = std::sin(angle), dy = std::cos(angle), ux = 0, uy = 0;
                const auto& off = t->glyphOffsets;
                int unit = 0;
                for (size_t g = 0; g < t->charCounts.size(); ++g) {
                    const int n = t->charCounts[g];
                    icu::UnicodeString chars(t->text, unit, n);
                    unit += n;
                    // Blanks have nothing to place; nor has a glyph its font maps to control
                    // characters only, which the analysis reads as blank (such a page number
                    // of tbl-anticlockwise-stream has its text only in an ActualText span).
                    bool readable = false;
                    for (int32_t i = 0; i < chars.length(); ++i) readable = readable || chars.charAt(i) > 0x20;
                    if (!readable) continue;
                    // A glyph's advance holds the character spacing after it.
                    const double start = g < off.size() ? off[g] : 0;
                    const double next = g + 1 < off.size() ? off[g + 1] : t->totalWidth;
                    const double end = std::max(start, next - std::fabs(t->textState.charSpacing));
                    // Half way between the font's ascent and descent (which lies below the
                    // baseline whatever its sign), or a third of the size up without them.
                    const double ascent = t->fontInfo.ascent, descent = -std::fabs(t->fontInfo.descent);
                    const double up = ascent > descent ? (ascent + descent) / 2000 * t->textState.fontWidthSize
                                                       : 0.3 * t->fontSize;
                    const double along = (start + end) / 2;
                    Glyph glyph{t->originX + dx * along + ux * up, t->originY + dy * along + uy * up, utf8(chars)};
                    if (glyph.x >= 0 && glyph.x <= page.width && glyph.y >= 0 && glyph.y <= page.height)
                        page.glyphs.push_back(glyph);
                }
            }
            x.EndPage();
        }
        pages.push_back(std::move(page));
    }
    x.ClosePdfFile();
    return pages;
}

TEST(RecognitionCorpus, EveryGlyphOfAPageLiesInAnAreaAndNoTextAreaInATable) {
    const std::vector<testsupport::CorpusFile> rows = testsupport::ReadCorpusManifest();
    if (rows.empty()) GTEST_SKIP() << "corpus not found";
    const int dpi = 400;
    const double slack = 2; // points: glyph centres against boxes rounded to display units
    CGleanerOption option;
    option.text_dpi = dpi;
    CLayoutRecognizer recognizer(nullptr, option);
    int pagesChecked = 0;
    for (const testsupport::CorpusFile& row : rows) {
        SCOPED_TRACE(row.name);
        std::ifstream file(row.path, std::ios::binary);
        ASSERT_TRUE(file);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::vector<WalkedPage> walked = WalkGlyphs(bytes, row.userPassword);
        if (walked.empty()) continue; // damaged or locked: the batch reports it

        QXPDFXMLReaderNS::QXPDFXMLReader reader;
        reader.setOption(CLayoutRecognizer::kTextOptions);
        reader.setTargetOption(0);
        if (!row.userPassword.empty()) reader.setPassword(row.userPassword.c_str());
        std::istringstream in(bytes);
        try {
            reader.open(&in);
        } catch (const QXPDFXMLReaderNS::XML2DOCError&) {
            continue; // the batch reports a page it cannot analyse
        }
        QXPDFXMLReaderNS::QxpDocument& document = reader.getDocument();
        int missing = 0;
        std::string examples;
        for (int p = 0; p < document.getNumberOfPages() && p < int(walked.size()); ++p) {
            const QXPDFXMLReaderNS::QxpPage& analysed = document.getPage(p);
            CGleanerPage page;
            page.page_width = PointsToDisplay(float(walked[p].width), dpi);
            page.page_height = PointsToDisplay(float(walked[p].height), dpi);
            long long horizontal = 0, vertical = 0;
            std::vector<CFrameRect> frames =
                CLayoutRecognizer::TextFrames(analysed, reader, page, dpi, horizontal, vertical);
            page.tate = horizontal < vertical ? 1 : 0;
            const std::vector<CFrameRect> ordered = recognizer.Order(page, std::move(frames), false);
            ++pagesChecked;
            const auto size = [](const GleanerRect& r) { return double(r.right - r.left) * (r.bottom - r.top); };
            for (const CFrameRect& t : ordered) {
                if (!t.isTable) continue;
                for (const CFrameRect& f : ordered) {
                    const GleanerRect common = IntersectRects(f.rect, t.rect);
                    if (!f.isTable && !common.IsRectEmpty() && size(common) >= 0.9 * size(f.rect))
                        ADD_FAILURE() << "p" << p + 1 << ": a text area within a table at (" << f.rect.left << ","
                                      << f.rect.top << ")";
                }
            }
            for (const Glyph& g : walked[p].glyphs) {
                bool held = false;
                for (const CFrameRect& f : ordered) {
                    const double k = 72.0 / dpi;
                    if (g.x >= f.rect.left * k - slack && g.x <= f.rect.right * k + slack &&
                        g.y >= f.rect.top * k - slack && g.y <= f.rect.bottom * k + slack) {
                        held = true;
                        break;
                    }
                }
                if (held) continue;
                if (++missing <= 8)
                    examples += " p" + std::to_string(p + 1) + " (" + std::to_string(int(g.x)) + "," +
                                std::to_string(int(g.y)) + ") " + g.text + ";";
            }
        }
        EXPECT_EQ(missing, 0) << "glyphs in no area:" << examples;
    }
    EXPECT_GT(pagesChecked, 0);
}

// The one-page copy of page index (zero-based) that the batch analyses.
std::string PageCopyOf(const std::string& bytes, int index) {
    Keld::KeldTool tool;
    std::istringstream in(bytes);
    tool.Load(in);
    std::ostringstream out;
    return CPageCopy::WritePageCopy(tool, index, 0, out) ? out.str() : std::string();
}

// A drawing that takes in tables gives no picture of them: none where it paints only their
// rules and cells (two ruled tables with text between them, drawn as thin filled bars; the
// header cells of icdar-eu-008, shaded inside their rules), and only what it paints beside
// them where it paints that too (a ruled box of notes under the table of rot-nics, a chart well
// apart from the tables of icdar-eu-015 and icdar-eu-024).
TEST(RecognitionCorpus, TablesTakenInByOneDrawingGiveNoPictureOfThem) {
    const std::vector<testsupport::CorpusFile> rows = testsupport::ReadCorpusManifest();
    if (rows.empty()) GTEST_SKIP() << "corpus not found";
    struct Expected {
        int page; // zero-based
        int tables;
        size_t pictures;
    };
    const std::multimap<std::string, Expected> expected = {
        {"tbl-spanning-cells.pdf", {0, 2, 0}}, {"tbl-ja-kessan-twotables.pdf", {0, 2, 0}}, {"rot-nics.pdf", {0, 1, 1}}, {"icdar-eu-015.pdf", {0, 2, 3}}, // two logos and the chart
        {"icdar-eu-024.pdf", {1, 1, 1}},
        {"icdar-eu-008.pdf", {0, 1, 0}}}; // cells shaded inside rules
    size_t checked = 0;
    for (const testsupport::CorpusFile& row : rows) {
        const auto [first, last] = expected.equal_range(row.name);
        if (first == last) continue;
        std::ifstream file(row.path, std::ios::binary);
        ASSERT_TRUE(file);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (auto wanted = first; wanted != last; ++wanted) {
            const Expected& e = wanted->second;
            SCOPED_TRACE(row.name + " p" + std::to_string(e.page + 1));
            const std::string copy = PageCopyOf(bytes, e.page);
            ASSERT_FALSE(copy.empty());
            const std::vector<WalkedPage> walked = WalkGlyphs(copy, "");
            ASSERT_EQ(walked.size(), 1u);
            const CGleanerPage page = apptest::recognizeOnePage(copy, walked[0].width, walked[0].height);
            EXPECT_EQ(std::count_if(page.text_areas.begin(), page.text_areas.end(),
                                    [](const CGleanerArea& a) { return a.is_table; }),
                      e.tables);
            EXPECT_EQ(page.image_areas.size(), e.pictures);
            for (const CGleanerArea& image : page.image_areas)
                for (const CGleanerArea& table : page.text_areas)
                    if (table.is_table) {
                        EXPECT_TRUE(IntersectRects(image.rect, table.rect).IsRectEmpty());
                    }
            ++checked;
        }
    }
    EXPECT_EQ(checked, expected.size());
}

} // namespace
