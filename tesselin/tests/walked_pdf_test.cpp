// A conversion's walk kept and played back to later conversions of the same PDF: the same file
// set as a conversion that walks the PDF itself, without opening it again, and a walk again
// wherever the kept one cannot serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "ScriptedPageSource.h"
#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_glyph_parts.h"
#include "load/kolt_walked_text.h"
#include "tesselin/KOLT_WalkedPdf.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;
namespace fs = std::filesystem;

namespace {

// A run's characters, glyph offsets, bytes and character counts, and whether they fit within
// the object that keeps them.
struct PartsCase {
    const char* name;
    icu::UnicodeString text;
    std::vector<double> offsets;
    std::string bytes;
    std::vector<uint8_t> counts;
    bool inlined = false;
};

constexpr int kTextOnly = 0x0290; // one section, text only, no text in figures
constexpr int kImages = 0x8218;   // no tables, one section, no text in figures, no invisible text

// Two pages of text, rules, a ruled box, an image XObject and an inline image, with the
// document's information, an outline, an article thread, metadata and an embedded file.
ScriptedDocument Mixed() {
    ScriptedDocument doc;
    for (int i = 0; i < 2; ++i) {
        ScriptedPage page;
        page.items.push_back(MakeRun(u"Heading", 72, 80, 18));
        page.items.push_back(MakeRun(u"Body text of the page", 72, 120));
        CQXPW_Text hidden = MakeRun(u"hidden", 72, 140);
        hidden.renderMode = 3;
        page.items.push_back(hidden);
        page.items.push_back(MakeLine(72, 150, 500, 150));
        page.items.push_back(MakeImage(72, 200, 200, 150, 11, 2, OnePixelPng()));
        page.items.push_back(MakeRect(300, 400, 120, 80, QXPW_PaintStroke));
        page.items.push_back(MakeImage(300, 600, 50, 50, -1, 2, OnePixelPng()));
        doc.pages.push_back(page);
    }
    doc.info.title = u"Title";
    doc.outlines.resize(2);
    doc.outlines[0].childCount = 1;
    doc.outlines[0].firstChild = doc.outlines[0].lastChild = 1;
    doc.outlines[1].outlineId = 1;
    doc.outlines[1].title = u"Chapter";
    doc.outlines[1].destPageNo = 2;
    doc.outlines[1].destType = u"Fit";
    CQXPW_Thread thread;
    thread.threadNo = 1;
    thread.beadCount = 1;
    thread.beads.push_back(CQXPW_Bead{1, 72, 72, 300, 300});
    doc.threads.push_back(thread);
    doc.metadata = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    doc.embedded.push_back({u"notes.txt", u"notes.txt", "notes"});
    return doc;
}

// One conversion of doc, through walked when it is given.
struct Converted {
    Converted(const ScriptedDocument& doc, int options, std::shared_ptr<KOLT_WalkedPdf> walked = nullptr, int box = 0,
              const std::function<void(CKOLT_Lib&)>& setUp = {})
        : lib(std::make_unique<ScriptedPageSource>(doc, log)) {
        lib.SetOutFolder(dir.UPath() + u"/out");
        lib.SetBaseName(u"doc");
        lib.SetOptions(options);
        lib.SetTargetBox(box);
        lib.SetWalkedPdf(std::move(walked));
        if (setUp)
            setUp(lib);
        std::istringstream in("%PDF-1.7");
        result = lib.Convert(&in);
    }
    // Every file written, by name.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.Path() + "/out")) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
    TempDir dir;
    CKOLT_Lib lib;
    int result = -1;
};

} // namespace

TEST(TesselinWalkedPdf, ALaterConversionReadsTheKeptWalkAndWritesWhatAWalkWouldHave) {
    const ScriptedDocument doc = Mixed();
    const struct Case {
        int first, second;
    } cases[] = {{kTextOnly, kImages}, {kImages, kTextOnly}, {kImages, kImages}, {kTextOnly, kTextOnly}};
    for (const Case& c : cases) {
        auto walked = std::make_shared<KOLT_WalkedPdf>(true);
        const Converted first(doc, c.first, walked);
        ASSERT_EQ(first.result, KOLT_NO_ERROR);
        EXPECT_TRUE(walked->IsKept());
        EXPECT_EQ(first.Files(), Converted(doc, c.first).Files()) << c.first;

        const Converted second(doc, c.second, walked);
        ASSERT_EQ(second.result, KOLT_NO_ERROR);
        EXPECT_EQ(second.log->opens, 0) << c.first << " then " << c.second;
        EXPECT_TRUE(second.log->pagesBegun.empty());
        const Converted direct(doc, c.second);
        EXPECT_EQ(second.Files(), direct.Files()) << c.first << " then " << c.second;
        // The image conversion writes the image files; the text-only one none.
        const auto files = direct.Files();
        EXPECT_EQ(std::any_of(files.begin(), files.end(), [](const auto& f) { return f.first.ends_with(".png"); }),
                  c.second == kImages);
    }
}

TEST(TesselinWalkedPdf, WhatTheKeptWalkCannotServeIsWalkedAgain) {
    const ScriptedDocument doc = Mixed();
    {
        // Kept without images: an image conversion walks the pages, from one opening.
        auto walked = std::make_shared<KOLT_WalkedPdf>(false);
        ASSERT_EQ(Converted(doc, kTextOnly, walked).result, KOLT_NO_ERROR);
        const Converted second(doc, kImages, walked);
        EXPECT_EQ(second.log->opens, 1);
        EXPECT_EQ(second.log->closes, 1);
        EXPECT_EQ(second.log->pagesBegun, (std::vector<int>{1, 2}));
        EXPECT_EQ(second.Files(), Converted(doc, kImages).Files());
    }
    {
        // Another page box.
        auto walked = std::make_shared<KOLT_WalkedPdf>(true);
        ASSERT_EQ(Converted(doc, kTextOnly, walked).result, KOLT_NO_ERROR);
        const Converted second(doc, kImages, walked, 1);
        EXPECT_EQ(second.log->pagesBegun, (std::vector<int>{1, 2}));
        EXPECT_EQ(second.log->targetBox, 1);
        EXPECT_EQ(second.Files(), Converted(doc, kImages, nullptr, 1).Files());
    }
    {
        // A page given up while it was walked (no time left) is walked again; the other is not.
        ScriptedDocument busy = doc;
        for (int i = 0; i < 50; ++i)
            busy.pages[0].items.push_back(MakeRun(u"x", 72 + i * 8, 700));
        auto walked = std::make_shared<KOLT_WalkedPdf>(true);
        // The first page runs out of time while it is loaded; the second has time enough.
        struct NoTimeOnPageOne : KOLT_ProcessingPageNoListener {
            CKOLT_Lib* lib = nullptr;
            void setProcessingPageNo(int pageNo) override {
                lib->SetPageLimits(pageNo == 1 ? KOLT_PageLimits{0, uint64_t(1) << 40, uint64_t(1) << 40}
                                               : KOLT_PageLimits{});
            }
        } listener;
        const Converted first(busy, kTextOnly, walked, 0, [&listener](CKOLT_Lib& lib) {
            listener.lib = &lib;
            lib.SetListener(&listener);
        });
        EXPECT_EQ(first.result, KOLT_PAGE_ERROR);
        const Converted second(busy, kImages, walked);
        EXPECT_EQ(second.log->pagesBegun, std::vector<int>{1});
        EXPECT_EQ(second.Files(), Converted(busy, kImages).Files());
    }
}

TEST(TesselinWalkedPdf, AWalkThatNeededAPasswordIsNeverPlayedBack) {
    ScriptedDocument doc = Mixed();
    doc.openResult = 2049;
    doc.passwordFlags = 2;
    doc.password = u"secret";
    auto walked = std::make_shared<KOLT_WalkedPdf>(true);
    for (int run = 0; run < 2; ++run) {
        std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
        TempDir dir;
        CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(doc, log));
        lib.SetOutFolder(dir.UPath() + u"/out");
        lib.SetBaseName(u"doc");
        lib.SetOptions(kImages);
        lib.SetPassword(u"secret");
        lib.SetWalkedPdf(walked);
        std::istringstream in("%PDF-1.7");
        EXPECT_EQ(lib.Convert(&in), KOLT_NO_ERROR);
        EXPECT_EQ(log->opens, 1);
        EXPECT_EQ(log->pagesBegun, (std::vector<int>{1, 2}));
        EXPECT_FALSE(walked->IsKept());
    }
}

TEST(TesselinWalkedPdf, APageThatDrawsOnlyTextIsToldOnlyWhenItsWholeWalkWithPicturesIsKept) {
    ScriptedDocument doc = Mixed();
    ScriptedPage text;
    text.items.push_back(MakeRun(u"Only words", 72, 80, 18));
    text.items.push_back(MakeRun(u"on this page", 72, 120));
    doc.pages.insert(doc.pages.begin(), text);
    ScriptedPage ruled = text;
    ruled.items.push_back(MakeLine(72, 150, 500, 150));
    doc.pages.push_back(ruled);

    auto walked = std::make_shared<KOLT_WalkedPdf>(true);
    EXPECT_FALSE(walked->DrawsOnlyText(1)); // nothing walked yet
    ASSERT_EQ(Converted(doc, kTextOnly, walked).result, KOLT_NO_ERROR);
    EXPECT_TRUE(walked->DrawsOnlyText(1));
    EXPECT_FALSE(walked->DrawsOnlyText(2)); // pictures and rules
    EXPECT_FALSE(walked->DrawsOnlyText(4)); // a rule alone
    EXPECT_FALSE(walked->DrawsOnlyText(5)); // no such page

    // Kept without pictures, the walk cannot tell.
    auto withoutPictures = std::make_shared<KOLT_WalkedPdf>(false);
    ASSERT_EQ(Converted(doc, kTextOnly, withoutPictures).result, KOLT_NO_ERROR);
    EXPECT_FALSE(withoutPictures->DrawsOnlyText(1));

    // What it promises: the image conversion of such a page writes no picture or figure.
    ScriptedDocument alone;
    alone.pages.push_back(text);
    for (const auto& [name, bytes] : Converted(alone, kImages).Files())
        EXPECT_FALSE(name.ends_with(".png") || name.ends_with(".svg") || name.ends_with(".emf")) << name;
}

namespace {

// The walk kept by a text conversion of one page of runs.
std::shared_ptr<KOLT_WalkedPdf> WalkedRuns(const std::vector<CQXPW_Text>& runs, const char* what) {
    ScriptedDocument doc;
    ScriptedPage page;
    for (const CQXPW_Text& r : runs)
        page.items.push_back(r);
    doc.pages.push_back(page);
    auto walked = std::make_shared<KOLT_WalkedPdf>(false);
    EXPECT_EQ(Converted(doc, kTextOnly, walked).result, KOLT_NO_ERROR) << what;
    return walked;
}

} // namespace

// Which way a page's text stands: the turn most of its characters are drawn at.
TEST(TesselinWalkedPdf, APagesTextTurnIsTheTurnMostOfItsCharactersAreDrawnAt) {
    const std::u16string line = u"More than forty characters are set here in one run of text.";
    const auto run = [](const std::u16string& text, int angle, double y) {
        CQXPW_Text r = MakeRun(text, 72, y);
        r.angle = angle;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<CQXPW_Text> runs;
        int turns;
    } cases[] = {
        {"upright", {run(line, 0, 100), run(u"and a sideways label", 90, 200)}, 0},
        {"reading up", {run(line, 90, 100), run(u"a header", 0, 40)}, 1},
        {"upside down", {run(line, 180, 100), run(line, -180, 120)}, 2},
        {"reading down, near a right angle", {run(line, -88, 100)}, 3},
        {"a few words turned", {run(u"Axis title", 90, 100)}, -1},
        {"no turn holds half", {run(line, 90, 100), run(line, 0, 200), run(line, 180, 300)}, -1},
        {"a slanted watermark", {run(line, 45, 100), run(line, 45, 300), run(line, 90, 200)}, -1},
        {"white space only", {run(u"     ", 90, 100)}, -1},
    };
    for (const Case& c : cases) {
        const auto walked = WalkedRuns(c.runs, c.what);
        EXPECT_EQ(walked->TextTurns(1), c.turns) << c.what;
        EXPECT_EQ(walked->TextTurns(2), -1) << c.what << ": no such page";
    }
}

// Whether a page's text can be read: it cannot when nine in ten of its character codes or more
// have no Unicode value, whatever the runs they are shown in.
TEST(TesselinWalkedPdf, APageWithoutUnicodeIsOneWhoseCodesNearlyAllHaveNone) {
    const auto run = [](const std::u16string& text, int without, double y) {
        CQXPW_Text r = MakeRun(text, 72, y);
        r.codesWithoutUnicode = without;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<CQXPW_Text> runs;
        bool without;
    } cases[] = {
        {"every code", {run(u"??????????", 10, 100)}, true},
        {"nine in ten over two runs", {run(u"?????", 5, 100), run(u"a????", 4, 120)}, true},
        {"eight in ten", {run(u"ab????????", 8, 100)}, false},
        {"a stray glyph", {run(u"Ordinary text and one glyph ?", 1, 100)}, false},
        {"text with values", {run(u"Ordinary text", 0, 100)}, false},
    };
    for (const Case& c : cases) {
        const auto walked = WalkedRuns(c.runs, c.what);
        EXPECT_EQ(walked->TextWithoutUnicode(1), c.without) << c.what;
        EXPECT_FALSE(walked->TextWithoutUnicode(2)) << c.what << ": no such page";
    }
}

// A box with two ruled tables, each ruled by thin bars filled as one path, and text between:
// whether all it paints there is table ruling, or table ruling and decoration beside the
// tables, and where that decoration lies.
TEST(TesselinWalkedPdf, ADrawingIsToldToBeOnlyTableRulesByWhatItPaintsAroundTheTables) {
    const KOLT_WalkedPdf::Box area{70, 90, 480, 330};
    const std::vector<KOLT_WalkedPdf::Box> tables{{72, 100, 472, 180}, {72, 240, 472, 320}};
    auto ruled = [] {
        ScriptedPage page;
        for (const double top : {100.0, 240.0}) {
            CQXPW_Graphic bars = MakeRect(72, top, 400, 0.5, QXPW_PaintFill);
            for (int r = 1; r <= 4; ++r)
                bars.path.push_back(MakeRect(72, top + 20 * r, 400, 0.5, QXPW_PaintFill).path.front());
            for (int c = 0; c <= 2; ++c)
                bars.path.push_back(MakeRect(72 + 200 * c, top, 0.5, 80, QXPW_PaintFill).path.front());
            page.items.push_back(bars);
            page.items.push_back(MakeRun(u"Cell", 80, top + 14));
        }
        page.items.push_back(MakeRun(u"Text between the tables", 72, 210));
        return page;
    };
    CQXPW_Graphic curve = MakeLine(80, 120, 460, 170);
    curve.path.back().kind = QXPW_OpCurveTo;
    curve.path.back().x3 = 460;
    curve.path.back().y3 = 170;
    curve.path.back().x2 = 300;
    curve.path.back().y2 = 110;
    CQXPW_Graphic acrossBoth = MakeRect(72, 110, 400, 0.5, QXPW_PaintFill);
    acrossBoth.path.push_back(MakeRect(72, 250, 400, 0.5, QXPW_PaintFill).path.front());
    // A margin rule and a band at its top, in the margin beside the tables.
    CQXPW_Graphic margin = MakeLine(476, 95, 476, 325, 2);
    CQXPW_Graphic band = MakeRect(474, 91, 5, 6, QXPW_PaintFill);
    // Decoration on both sides of a table, or beside a table and beside the other: apart.
    CQXPW_Graphic aboveAndBelow = MakeLine(72, 95, 472, 95);
    aboveAndBelow.path.push_back(MakeLine(72, 325, 472, 325).path.front());
    aboveAndBelow.path.push_back(MakeLine(72, 325, 472, 325).path.back());
    CQXPW_Graphic footnote = MakeLine(72, 200, 150, 200);
    // A chart's curve between the tables, well apart from them or close to the first.
    const auto curveBetween = [](double y, double low, double high) {
        CQXPW_Graphic c = MakeLine(100, y, 200, y);
        CQXPW_Operator& to = c.path.back();
        to.kind = QXPW_OpCurveTo;
        to.x1 = 130;
        to.y1 = low;
        to.x2 = 170;
        to.y2 = high;
        to.x3 = 200;
        to.y3 = y;
        return c;
    };
    // A fill between the tables and a margin strip beside the first, each clear of the tables
    // but sharing much of their boxes.
    CQXPW_Graphic strip = MakeRect(474, 150, 4, 88, QXPW_PaintFill);
    using Box = KOLT_WalkedPdf::Box;
    struct Case {
        const char* name;
        std::vector<ScriptedItem> extra;
        bool rulesOnly;
        bool ruledBeside;        // all it paints is table ruling and decoration
        std::vector<Box> beside; // the decoration's boxes
    };
    const std::vector<Case> cases = {
        {"rules alone", {}, true, true, {}},
        {"a stroked rule", {MakeLine(72, 130, 472, 130)}, true, true, {}},
        {"rules of both tables in one path", {acrossBoth}, true, true, {}},
        {"a white page behind it", {MakeRect(0, 0, 612, 792, QXPW_PaintFill)}, true, true, {}},
        {"a rule beyond the box", {MakeLine(72, 400, 472, 400)}, true, true, {}},
        {"a curve in a table", {curve}, false, false, {}},
        {"a slanted line in a table", {MakeLine(80, 250, 460, 310)}, false, false, {}},
        {"a cell shaded between its rules", {MakeRect(72.5, 100.5, 199.5, 19.5, QXPW_PaintFill)}, true, true, {}},
        {"a cell shaded inside its rules", {MakeRect(76, 102, 190, 15, QXPW_PaintFill)}, true, true, {}},
        {"a fill within a cell, far from its rules", {MakeRect(80, 102, 100, 15, QXPW_PaintFill)}, false, false, {}},
        {"a bar of a chart in a table", {MakeRect(100, 135, 30, 45, QXPW_PaintFill)}, false, false, {}},
        // Stepped off the tables' edges, clear of their rules.
        {"a fill across the text between", {MakeRect(72, 180, 400, 60, QXPW_PaintFill)}, false, true, {{72, 181, 472, 239}}},
        {"a rule between the tables", {MakeLine(72, 220, 472, 220)}, false, true, {{71.5, 219.5, 472.5, 220.5}}},
        {"a margin rule and a band", {margin, band}, false, true, {{474, 91, 479, 326}}},
        {"a margin rule and a footnote rule", {margin, footnote}, false, true, {{475, 94, 477, 326}, {71.5, 199.5, 150.5, 200.5}}},
        {"rules above and below a table", {aboveAndBelow}, false, true, {{71.5, 94.5, 472.5, 95.5}, {71.5, 324.5, 472.5, 325.5}}},
        {"a rule across a table's edge", {MakeLine(60, 150, 200, 150)}, false, false, {}},
        {"fills sharing much of their boxes", {MakeRect(300, 190, 178, 40, QXPW_PaintFill), strip}, false, false, {}},
        // Other drawing is a picture of its own only well apart from the tables.
        {"a picture apart from the tables", {MakeImage(300, 195, 50, 30, 11, 2, OnePixelPng())}, false, true, {{300, 195, 350, 225}}},
        {"a curve apart from the tables", {curveBetween(200, 195, 225)}, false, true, {{99.5, 194.5, 200.5, 225.5}}},
        {"a curve near a table", {curveBetween(190, 185, 195)}, false, false, {}},
        {"a picture near the tables", {MakeImage(300, 190, 50, 40, 11, 2, OnePixelPng())}, false, false, {}},
        {"a picture beside the tables", {MakeImage(474, 190, 5, 40, 11, 2, OnePixelPng())}, false, false, {}},
    };
    ScriptedDocument doc;
    for (const Case& c : cases) {
        ScriptedPage page = ruled();
        page.items.insert(page.items.end(), c.extra.begin(), c.extra.end());
        doc.pages.push_back(page);
    }
    auto walked = std::make_shared<KOLT_WalkedPdf>(true);
    EXPECT_FALSE(walked->DrawsOnlyRulesWithin(1, area, tables)); // nothing walked yet
    ASSERT_EQ(Converted(doc, kTextOnly, walked).result, KOLT_NO_ERROR);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(walked->DrawsOnlyRulesWithin(int(i) + 1, area, tables), c.rulesOnly) << c.name;
        std::vector<Box> beside{{1, 2, 3, 4}};
        EXPECT_EQ(walked->PaintsRulesBesideDecoration(int(i) + 1, area, tables, beside), c.ruledBeside) << c.name;
        ASSERT_EQ(beside.size(), c.beside.size()) << c.name;
        for (size_t k = 0; k < beside.size(); ++k) {
            EXPECT_NEAR(beside[k].x0, c.beside[k].x0, 1e-6) << c.name;
            EXPECT_NEAR(beside[k].y0, c.beside[k].y0, 1e-6) << c.name;
            EXPECT_NEAR(beside[k].x1, c.beside[k].x1, 1e-6) << c.name;
            EXPECT_NEAR(beside[k].y1, c.beside[k].y1, 1e-6) << c.name;
        }
    }
    EXPECT_FALSE(walked->DrawsOnlyRulesWithin(1, area, {tables.front()}));           // the second table's rules are no table's
    EXPECT_FALSE(walked->DrawsOnlyRulesWithin(int(cases.size()) + 1, area, tables)); // no such page
}

// A kept run gives back its characters, bytes, glyph offsets and character counts as they were,
// whether they fit within the record (a glyph or two) or not, and after the record moved.
TEST(WalkedPdfTest, KeptRunsGiveBackTheirPartsWhateverTheirSize) {
    using Case = PartsCase;
    std::vector<double> many;
    std::vector<uint8_t> ones;
    for (int i = 0; i < 40; ++i) {
        many.push_back(i * 5.25);
        ones.push_back(1);
    }
    const std::vector<Case> cases = {
        {"nothing", u"", {}, "", {}},
        {"one glyph", u"a", {0.0}, "a", {1}},
        {"two glyphs", u"ab", {0.0, 4.5}, "ab", {1, 1}},
        {"first offset not zero", u"xy", {-0.0, 3.0}, "xy", {1, 1}},
        {"a ligature", u"ffi", {0.0}, std::string("\x01", 1), {3}},
        {"a surrogate pair", icu::UnicodeString(u"\U0001D11E"), {0.0}, std::string("\x00\x41", 2), {2}},
        {"a long run", icu::UnicodeString(40, UChar32(0x65E5), 40), many, std::string(80, '\x30'), ones},
    };
    std::deque<KOLT_WalkedText> kept;
    std::shared_ptr<const CQXPW_Text> last;
    for (const Case& c : cases) {
        CQXPW_Text run;
        run.text = c.text;
        run.glyphOffsets = c.offsets;
        run.bytes = c.bytes;
        run.charCounts = c.counts;
        run.originX = 72;
        kept.push_back(KOLT_WalkedText::Keep(run, last));
    }
    // Moved records keep their parts; the ones moved from hold none.
    KOLT_WalkedText moved = std::move(kept[2]);
    EXPECT_TRUE(kept[2].parts.Text().empty());
    EXPECT_EQ(kept[2].parts.OffsetCount(), 0u);
    kept[2] = std::move(moved);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CQXPW_Text back;
        back.glyphOffsets = {9.0};
        back.charCounts = {7};
        kept[i].Restore(back);
        EXPECT_TRUE(back.text == c.text) << c.name;
        EXPECT_EQ(back.bytes, c.bytes) << c.name;
        EXPECT_EQ(back.charCounts, c.counts) << c.name;
        ASSERT_EQ(back.glyphOffsets.size(), c.offsets.size()) << c.name;
        for (size_t k = 0; k < c.offsets.size(); ++k)
            EXPECT_EQ(std::signbit(back.glyphOffsets[k]), std::signbit(c.offsets[k])) << c.name;
        EXPECT_EQ(back.glyphOffsets, c.offsets) << c.name;
        EXPECT_EQ(back.originX, 72) << c.name;
    }
}

// A text's characters, offsets, bytes and counts come back as they were set, within the object
// up to sixteen bytes and on the heap past them; a copy is a value of its own; a part replaced
// by a view of itself (a text cut at the front, a glyph dropped) reads the old parts first.
TEST(WalkedPdfTest, GlyphPartsGiveBackTheirPartsAcrossTheInlineLimitCopiesAndSelfReplacement) {
    using Case = PartsCase;
    std::vector<double> many;
    std::vector<uint8_t> ones;
    for (int i = 0; i < 40; ++i) {
        many.push_back(-0.0 + i * 5.25);
        ones.push_back(1);
    }
    const std::vector<Case> cases = {
        {"nothing", u"", {}, "", {}, true},
        {"one glyph", u"a", {}, "a", {1}, true},
        {"sixteen bytes", u"abcd", {}, std::string("\x00\x41\x00\x42\x00\x43", 6), {2, 2}, true},
        {"seventeen bytes", u"abcd", {}, std::string("\x00\x41\x00\x42\x00\x43\x00", 7), {2, 2}, false},
        {"an offset within", u"ab", {-0.0}, "ab", {1, 1}, true},
        {"a long run", icu::UnicodeString(40, UChar32(0x65E5), 40), many, std::string(80, '\x30'), ones, false},
    };
    for (const Case& c : cases) {
        const std::u16string_view whole(c.text.getBuffer(), static_cast<size_t>(c.text.length()));
        KOLT_GlyphParts parts(whole, c.offsets, c.bytes, c.counts);
        EXPECT_EQ(parts.IsInline(), c.inlined) << c.name;
        auto expectParts = [&](const KOLT_GlyphParts& p, std::u16string_view text, std::span<const double> offsets,
                               std::string_view bytes, std::span<const uint8_t> counts, const char* what) {
            EXPECT_EQ(p.Text(), text) << c.name << ", " << what;
            EXPECT_TRUE(p.TextAlias() == icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())))
                << c.name << ", " << what;
            EXPECT_EQ(p.Bytes(), bytes) << c.name << ", " << what;
            ASSERT_EQ(p.Offsets().size(), offsets.size()) << c.name << ", " << what;
            for (size_t k = 0; k < offsets.size(); ++k) {
                EXPECT_EQ(p.Offsets()[k], offsets[k]) << c.name << ", " << what;
                EXPECT_EQ(std::signbit(p.Offsets()[k]), std::signbit(offsets[k])) << c.name << ", " << what;
            }
            EXPECT_TRUE(std::equal(p.Counts().begin(), p.Counts().end(), counts.begin(), counts.end()))
                << c.name << ", " << what;
        };
        expectParts(parts, whole, c.offsets, c.bytes, c.counts, "as made");

        KOLT_GlyphParts copy(parts);
        copy.SetText(std::u16string_view(u"zz"));
        expectParts(parts, whole, c.offsets, c.bytes, c.counts, "after its copy changed");
        copy = parts;
        expectParts(copy, whole, c.offsets, c.bytes, c.counts, "assigned");
        KOLT_GlyphParts moved(std::move(copy));
        expectParts(moved, whole, c.offsets, c.bytes, c.counts, "moved");
        EXPECT_TRUE(copy.Text().empty() && copy.Bytes().empty() && copy.Offsets().empty()) << c.name;

        // Each part cut at the front from a view of itself; the other parts stay.
        const std::u16string_view text = whole.substr(whole.empty() ? 0 : 1);
        const std::span<const double> offsets = std::span<const double>(c.offsets).subspan(c.offsets.empty() ? 0 : 1);
        const std::string_view bytes = std::string_view(c.bytes).substr(c.bytes.empty() ? 0 : 1);
        const std::span<const uint8_t> counts = std::span<const uint8_t>(c.counts).subspan(c.counts.empty() ? 0 : 1);
        parts.SetText(parts.Text().substr(whole.empty() ? 0 : 1));
        expectParts(parts, text, c.offsets, c.bytes, c.counts, "text cut");
        parts.SetOffsets(parts.Offsets().subspan(c.offsets.empty() ? 0 : 1));
        expectParts(parts, text, offsets, c.bytes, c.counts, "offsets cut");
        parts.SetBytes(parts.Bytes().substr(c.bytes.empty() ? 0 : 1));
        expectParts(parts, text, offsets, bytes, c.counts, "bytes cut");
        parts.SetCounts(parts.Counts().subspan(c.counts.empty() ? 0 : 1));
        expectParts(parts, text, offsets, bytes, counts, "counts cut");
        // A copy of the alias is a copy of the characters: it outlives a change of the text.
        const icu::UnicodeString alias = moved.TextAlias();
        const icu::UnicodeString kept(alias);
        moved.SetText(icu::UnicodeString(u"x"));
        EXPECT_TRUE(kept == c.text) << c.name;
        EXPECT_EQ(moved.Text(), u"x") << c.name;
    }
}
