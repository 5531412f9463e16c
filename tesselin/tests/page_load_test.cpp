// Loading walker records into the page: texts, graphics and images, with the page test and
// the area filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ScriptedPageSource.h"
#include "kolt_error.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// Drives the page of a library object directly: each test hands walker records to AddText,
// AddGraphic or AddImage and then reads the page's maps, without playing a document. SetUp gives
// the page the number and boxes that the loading tests measure against.
class TesselinPageLoad : public ::testing::Test {
protected:
    void SetUp() override {
        lib.SetOutFolder(dir.UPath());
        // Exported files take their names from this base and a running number, so the tests below
        // look for names such as t_0.png.
        lib.SetBaseName(u"t");
        page.pageNo = 1;
        page.width = 595;
        page.height = 842;
        page.pageBox = page.contentBox = page.objectBox = {0, 0, 595, 842};
    }
    // A directory is listed in no particular order, so the names are sorted to make the comparison
    // stable.
    std::vector<std::string> FilesOnDisk() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters. The reference is bound from lib, so lib has to be built
    // first, and the folder is declared before lib so that it outlives it.
    TempDir dir;
    CKOLT_Lib lib{std::make_unique<ScriptedPageSource>(ScriptedDocument{}, nullptr)};
    CKOLT_Page& page = lib.Page();
};

// Copies the characters by their length, so the result doesn't rely on a terminating zero in the
// buffer.
std::u16string Chars(const CKOLT_Text& t) {
    return std::u16string(t.Chars().getBuffer(), static_cast<size_t>(t.Chars().length()));
}

} // namespace

TEST_F(TesselinPageLoad, GlyphOptionMakesOneTextPerGlyph) {
    CQXPW_Text run = MakeRun(u"abc", 100, 100);
    page.AddText(run);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(Chars(*page.texts.at(0)), u"abc");

    page.Clear();
    // The size is given again after Clear, so that the second load also has a page of 595 by 842
    // to be tested against.
    page.width = 595;
    page.height = 842;
    lib.SetOptions(KOLT_OPT_GLYPH_TEXTS);
    CQXPW_Text again = MakeRun(u"abc", 100, 100);
    page.AddText(again);
    ASSERT_EQ(page.texts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Ids and serials both rise by one per glyph, which keeps the glyphs of a run in the order
        // in which they were shown.
        EXPECT_EQ(page.texts.at(i)->id, i);
        EXPECT_EQ(page.texts.at(i)->serial, page.texts.at(0)->serial + i);
        // A text of one glyph needs no offsets inside itself; its place is carried by the text's
        // own position.
        EXPECT_TRUE(page.texts.at(i)->run.GlyphOffsets().empty());
    }
    // Horizontal glyphs raise the tally by one each. It is 3 and not 6 because Clear dropped the
    // count of the first load.
    EXPECT_EQ(page.directionTally, 3);
    EXPECT_EQ(page.textPositions.size(), 3u);
}

TEST_F(TesselinPageLoad, RunStopsAtTheFirstGlyphOffThePage) {
    lib.SetOptions(KOLT_OPT_GLYPH_TEXTS);
    CQXPW_Text run = MakeRun(u"abcde", 1, 100);
    // The run starts at x 1, so the offset -15 puts b at -14, left of the page. Loading ends
    // there: c, d and e are dropped too, although the later offsets turn positive again.
    run.glyphOffsets = {0, -15, -10, 15, 20};
    page.AddText(run);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(Chars(*page.texts.at(0)), u"a");
}

// An empty run isn't skipped: it leaves a space in the page, and the flag lets later steps tell
// that space from one in the document.
TEST_F(TesselinPageLoad, EmptyRunBecomesOneMarkedSpace) {
    CQXPW_Text run = MakeRun(u"", 100, 100);
    page.AddText(run);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(Chars(*page.texts.at(0)), u" ");
    EXPECT_TRUE(page.texts.at(0)->HasFlag(KOLT_TEXT_SUBSTITUTED));
}

TEST_F(TesselinPageLoad, RunWhoseBytesRunOutStillEnds) {
    // A UTF-16 CMap run whose bytes hold fewer glyphs than its character codes: every text
    // still takes its glyph and the run ends.
    lib.SetOptions(KOLT_OPT_GLYPH_TEXTS);
    CQXPW_Text run = MakeRun(u"abc", 100, 100);
    run.fontInfo.encoding = u"UniJIS-UTF16-H";
    // With no bytes at all for three characters, a text that took no glyph would leave the run
    // unfinished. Three texts show that each took one.
    run.bytes.clear();
    page.AddText(run);
    EXPECT_EQ(page.texts.size(), 3u);
}

TEST_F(TesselinPageLoad, RepeatedTextMakesTheLaterCopyBold) {
    // The copies are 0.3 pt apart at size 20, the way some documents fake bold type by printing a
    // word twice. Both stay in the map, but the earlier one is marked as taken and the later one
    // carries the weight.
    CQXPW_Text a = MakeRun(u"Title", 100, 100, 20);
    CQXPW_Text b = MakeRun(u"Title", 100.3, 100, 20);
    page.AddText(a);
    page.AddText(b);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(page.overprintCount, 1);
    EXPECT_TRUE(page.texts.at(0)->HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_TRUE(page.texts.at(1)->run.boldByRendering);
}

// Glyphs shown one by one in one font and colour hold one record of the font between them;
// what a text reads of its font and colour is the run's all the same.
TEST_F(TesselinPageLoad, TextsOfOneFontAndColourShareItsRecord) {
    struct Shown {
        const char16_t* text;
        double x;
        const char16_t* font;
        uint32_t fill;
        double lineWidth;
    };
    // The rows are ordered to test the lookup: e returns to the look of a after c and d have come
    // between, and f differs from a in nothing but its line width.
    const Shown shown[] = {
        {u"a", 100, u"Helvetica", 0x000000, 1},
        {u"b", 110, u"Helvetica", 0x000000, 1},
        {u"c", 120, u"Times-Roman", 0x000000, 1},
        {u"d", 130, u"Helvetica", 0xFF0000, 1},
        {u"e", 140, u"Helvetica", 0x000000, 1},
        {u"f", 150, u"Helvetica", 0x000000, 2},
        {u"g", 160, u"Times-Roman", 0x000000, 1},
    };
    // The records are kept beside the page so that each loaded text can be compared with the run
    // it came from.
    std::vector<CQXPW_Text> runs;
    for (const Shown& s : shown) {
        CQXPW_Text run = MakeRun(s.text, s.x, 100);
        run.fontInfo.fontName = run.fontInfo.familyName = s.font;
        run.fontInfo.encoding = u"WinAnsiEncoding";
        run.state.fillColor = QXCommonNS::QXColor::fromRGBValue(s.fill);
        run.state.lineWidth = s.lineWidth;
        runs.push_back(run);
        page.AddText(run);
    }
    ASSERT_EQ(page.texts.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const CKOLT_Text& t = *page.texts.at(static_cast<int>(i));
        EXPECT_EQ(t.run.Font().fontName, runs[i].fontInfo.fontName) << i;
        EXPECT_EQ(t.run.Font().encoding, u"WinAnsiEncoding") << i;
        EXPECT_EQ(t.run.State().fillColor, runs[i].state.fillColor) << i;
        EXPECT_EQ(t.run.State().lineWidth, runs[i].state.lineWidth) << i;
    }
    // a, b and e share one record, c and g another; d (red) and f (a wider line) have their own.
    auto face = [&](int i) { return page.texts.at(i)->run.face.get(); };
    EXPECT_EQ(face(0), face(1));
    // Pointers are compared, not contents, so two equal records would fail. Text e matches a
    // across two other looks, so a comparison with the record used last would not be enough.
    EXPECT_EQ(face(0), face(4));
    EXPECT_EQ(face(2), face(6));
    EXPECT_NE(face(0), face(2));
    EXPECT_NE(face(0), face(3));
    EXPECT_NE(face(0), face(5));
    // Seven texts need four records: Helvetica black, Times-Roman black, Helvetica red and
    // Helvetica with the wider line.
    EXPECT_EQ(page.textFaces.Count(), 4u);

    // A change to one text's font leaves the texts it shared the record with as they were.
    page.texts.at(1)->run.EditFace().fontInfo.fontName = u"Symbol";
    EXPECT_EQ(page.texts.at(1)->run.Font().fontName, u"Symbol");
    EXPECT_EQ(page.texts.at(0)->run.Font().fontName, u"Helvetica");
    EXPECT_EQ(page.texts.at(4)->run.Font().fontName, u"Helvetica");
}

TEST_F(TesselinPageLoad, VerticalTextsCountAgainstTheTally) {
    CQXPW_Text run = MakeRun(u"縦書き", 300, 100);
    run.fontInfo.vertical = true;
    page.AddText(run);
    // The three vertical characters bring the tally to -3, and a page with a negative tally counts
    // as vertical.
    EXPECT_EQ(page.directionTally, -3);
    EXPECT_TRUE(page.IsVertical());
}

TEST_F(TesselinPageLoad, WideWordSpacingIsTrimmedAndWordsAreSplit) {
    CQXPW_Text run = MakeRun(u" ab cd", 100, 100, 10);
    // The word spacing of 12 is wider than the type size of 10. The leading space is dropped,
    // while the one between the words becomes a text of its own.
    run.textState.wordSpacing = 12;
    page.AddText(run);
    std::vector<std::u16string> parts;
    for (const auto& [id, t] : page.texts)
        parts.push_back(Chars(*t));
    EXPECT_EQ(parts, (std::vector<std::u16string>{u"ab", u" ", u"cd"}));
}

TEST_F(TesselinPageLoad, LongThinGraphicsBecomeRuleObjects) {
    // Both rectangles are 0.5 thick and both stay graphics, but a length of 300 also makes a rule
    // object and 200 does not. The rule refers to its graphic by id, here 0.
    page.AddGraphic(MakeRect(50, 400, 300, 0.5, QXPW_PaintFill));
    page.AddGraphic(MakeRect(50, 500, 200, 0.5, QXPW_PaintFill));
    EXPECT_EQ(page.graphics.size(), 2u);
    ASSERT_EQ(page.ruleObjects.size(), 1u);
    const CKOLT_PageObject& rule = page.ruleObjects.begin()->second;
    EXPECT_EQ(rule.kind, KOLT_PO_RULE);
    EXPECT_EQ(rule.memberIds, (std::vector<int>{0}));
    EXPECT_EQ(page.serialIndex.size(), 2u);
}

TEST_F(TesselinPageLoad, DiscardedGraphicsLeaveNoRuleLines) {
    // The first graphic lies wholly right of the page; the next one takes its id.
    page.AddGraphic(MakeLine(700, 100, 700, 700));
    page.AddGraphic(MakeLine(300, 100, 300, 700));
    ASSERT_EQ(page.graphics.size(), 1u);
    EXPECT_EQ(page.graphics.begin()->first, 0);
    // A rule line left behind by the discarded graphic would also hold id 0 and so point at the
    // wrong graphic, the one that took the id over.
    ASSERT_EQ(page.rules.vertical.size(), 1u);
    const KOLT_RuleLine& line = *page.rules.vertical.begin();
    EXPECT_DOUBLE_EQ(line.position, 300);
    EXPECT_EQ(line.graphicId, 0);

    // The same with the area filter: a body area that leaves the first graphic out.
    page.Clear();
    page.width = 595;
    page.height = 842;
    // The page number is set again because the area below holds for page 1 alone.
    page.pageNo = 1;
    auto body = std::make_unique<CKOLT_Area>();
    body->type = KOLT_AREA_BODY;
    body->startPage = body->endPage = 1;
    // The body starts at x 200, so the line at 100 falls outside it and the one at 300 inside.
    // Both lie on the page, so the area alone makes the difference.
    body->box = {200, 50, 595, 800};
    lib.Areas().Add(std::move(body));
    page.AddGraphic(MakeLine(100, 100, 100, 700));
    page.AddGraphic(MakeLine(300, 100, 300, 700));
    ASSERT_EQ(page.rules.vertical.size(), 1u);
    EXPECT_DOUBLE_EQ(page.rules.vertical.begin()->position, 300);
}

TEST_F(TesselinPageLoad, ImagesBySizeAndSharedXObjects) {
    page.AddImage(MakeImage(10, 10, 3, 3, 5).record); // no data: not loaded either way
    ScriptedImage tiny = MakeImage(10, 10, 3, 3, 5);
    // The record only points at the bytes held by the ScriptedImage, so that object has to live
    // until AddImage returns. This image has data and is still left out, because of its size of 3
    // by 3.
    tiny.record.data = tiny.bytes.data();
    tiny.record.dataSize = 4;
    page.AddImage(tiny.record);
    EXPECT_TRUE(page.images.empty());

    ScriptedImage large = MakeImage(50, 50, 500, 300, 7);
    large.record.data = large.bytes.data();
    large.record.dataSize = static_cast<int>(large.bytes.size());
    page.AddImage(large.record);
    page.AddImage(large.record); // the same XObject again
    // Each use of the XObject gives an image and a page object of its own, but the bytes are
    // written once and both images name the same file.
    EXPECT_EQ(page.images.size(), 2u);
    ASSERT_EQ(page.pageObjects.size(), 2u);
    // Large objects are numbered upwards from -20000 in the order of loading, so the second use
    // gets -19999.
    EXPECT_EQ(page.pageObjects.begin()->first, KOLT_ObjectKey::FromLargeObject(-20000));
    EXPECT_EQ(std::next(page.pageObjects.begin())->first, KOLT_ObjectKey::FromLargeObject(-19999));
    EXPECT_EQ(FilesOnDisk(), (std::vector<std::string>{"t_0.png"}));
    EXPECT_EQ(lib.Files().size(), 1u);
    EXPECT_EQ(page.images.at(1)->filePath, page.images.at(0)->filePath);

    std::ifstream in(dir.Path() + "/t_0.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The file holds the image's bytes unchanged. The length of 4 is given explicitly; the hex
    // escape ends before the P, which is no hex digit.
    EXPECT_EQ(bytes, std::string("\x89PNG", 4));
}

TEST_F(TesselinPageLoad, SmallImagesAreKeyedBySerialAndThinOnesAreRules) {
    ScriptedImage small = MakeImage(50, 50, 80, 60, 7, 4);
    small.record.data = small.bytes.data();
    small.record.dataSize = 4;
    page.AddImage(small.record);
    ASSERT_EQ(page.pageObjects.size(), 1u);
    // At 80 by 60 the image is keyed by its serial, not by the counter for large objects, and in
    // the key order it comes after those.
    EXPECT_EQ(page.pageObjects.begin()->first.band, KOLT_ObjectKey::Serial);
    EXPECT_EQ(page.pageObjects.begin()->second.index, 0);
    EXPECT_EQ(lib.Files().front().path, u"t_0.jpeg");

    ScriptedImage thin = MakeImage(50, 100, 2, 700, 8);
    thin.record.data = thin.bytes.data();
    thin.record.dataSize = 4;
    page.AddImage(thin.record);
    ASSERT_EQ(page.ruleObjects.size(), 1u);
    // An image of 2 by 700 goes among the rules because of its shape, yet keeps the image kind,
    // whereas a thin graphic gets KOLT_PO_RULE.
    EXPECT_EQ(page.ruleObjects.begin()->second.kind, KOLT_PO_IMAGE);
}

TEST_F(TesselinPageLoad, ClippedImagesGoToFigureExportOrStayRaster) {
    ScriptedImage im = MakeImage(50, 50, 200, 200, 9);
    im.record.data = im.bytes.data();
    im.record.dataSize = 4;
    // The clip bends from 150, 50 towards x 250 and ends at 150, 250, so cropping the image to a
    // box could not reproduce it. That is why such an image is a candidate for export as a figure.
    CQXPW_Clipping circle;
    CQXPW_Operator m, c;
    m.kind = QXPW_OpMoveTo;
    m.x1 = 150;
    m.y1 = 50;
    c.kind = QXPW_OpCurveTo;
    c.x1 = 250;
    c.y1 = 50;
    c.x2 = 250;
    c.y2 = 250;
    c.x3 = 150;
    c.y3 = 250;
    circle.path = {m, c, c};
    im.record.clips = {circle};

    // Counts afresh at each call, since the lambda refers to the page and AddImage changes it
    // between the checks.
    auto figures = [&] {
        return std::count_if(page.pageObjects.begin(), page.pageObjects.end(),
                             [](const auto& o) { return o.second.kind == KOLT_PO_SVG_FIGURE; });
    };
    // Bytes that cannot be drawn keep the image a raster file.
    page.AddImage(im.record);
    EXPECT_EQ(page.images.size(), 1u);
    EXPECT_EQ(figures(), 0);

    ScriptedImage drawable = MakeImage(50, 50, 200, 200, 10, QXPW_ImagePNG, OnePixelPng());
    drawable.record.data = drawable.bytes.data();
    drawable.record.dataSize = static_cast<int>(drawable.bytes.size());
    drawable.record.clips = {circle};
    page.AddImage(drawable.record);
    // The drawable image becomes a figure and adds nothing to the images, so the count stays at
    // the one loaded before.
    EXPECT_EQ(page.images.size(), 1u);
    EXPECT_EQ(figures(), 1);
    // With this option the same clipped image is kept as a raster: the images go up to two and the
    // figures stay at one.
    lib.SetOptions(KOLT_OPT_RASTER_IMAGES);
    page.AddImage(drawable.record);
    EXPECT_EQ(page.images.size(), 2u);
    EXPECT_EQ(figures(), 1);
}

TEST_F(TesselinPageLoad, ImageFileThatCannotBeWrittenIsAnError) {
    // The folder is named but not created, so opening a file in it fails.
    lib.SetOutFolder(dir.UPath() + u"/missing-folder");
    ScriptedImage im = MakeImage(50, 50, 80, 60, 7);
    im.record.data = im.bytes.data();
    im.record.dataSize = 4;
    try {
        page.AddImage(im.record);
        // Reached only if nothing was thrown. An error of another type would pass the handler by
        // and fail the test as well.
        FAIL() << "no error";
    } catch (const CKOLT_ANALYZER_Error& e) {
        EXPECT_EQ(e.code, KOLT_DOCUMENT_WRITE_ERROR);
    }
    // A failed write must leave no entry behind, or the page would refer to a file that doesn't
    // exist.
    EXPECT_TRUE(page.images.empty());
    EXPECT_TRUE(page.pageObjects.empty());
}

TEST_F(TesselinPageLoad, InlineImageAreasTieTheirTexts) {
    auto area = std::make_unique<CKOLT_Area>();
    area->type = KOLT_AREA_INLINE_IMAGE;
    area->index = 3;
    area->startPage = 1;
    area->endPage = 2;
    // The area covers 90 to 200 across, so the run at x 100 lies inside and the one at 300
    // outside. Its page range of 1 to 2 includes the current page.
    area->box = {90, 80, 200, 120};
    lib.Areas().Add(std::move(area));
    CQXPW_Text inside = MakeRun(u"x y", 100, 100);
    inside.textState.wordSpacing = 8; // would be split outside such an area
    CQXPW_Text outside = MakeRun(u"z", 300, 100);
    page.AddText(inside);
    page.AddText(outside);
    // Two texts mean that "x y" stayed whole: inside the area the wide word spacing doesn't split
    // it.
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_TRUE(page.texts.at(0)->HasFlag(KOLT_TEXT_INLINE_AREA));
    EXPECT_EQ(page.texts.at(0)->areaIndex, 3);
    EXPECT_FALSE(page.texts.at(1)->HasFlag(KOLT_TEXT_INLINE_AREA));
}

TEST_F(TesselinPageLoad, ClearLeavesAFreshPageAndLookupsSkipMarkedTexts) {
    CQXPW_Text run = MakeRun(u"ab", 100, 100);
    page.AddText(run);
    page.leftMargin = 10;
    page.singleCharRuns = false;
    // Deleting is a mark; the text stays in the map. GetLiveText therefore gives null both for a
    // marked text and for an id that was never used, and callers have to check for it.
    page.texts.at(0)->flags |= KOLT_FLAG_DELETED;
    EXPECT_EQ(page.GetLiveText(0), nullptr);
    EXPECT_EQ(page.GetLiveText(7), nullptr);
    page.Clear();
    EXPECT_EQ(page.leftMargin, 72);
    EXPECT_EQ(page.rightMargin, 72);
    EXPECT_EQ(page.topMargin, 90);
    EXPECT_EQ(page.bottomMargin, 90);
    EXPECT_TRUE(page.singleCharRuns);
    EXPECT_EQ(page.directionTally, 0);
    // Ids start from 0 again, so an id kept from before Clear may later name a different text.
    EXPECT_EQ(page.NextTextId(), 0);
    EXPECT_TRUE(page.textPositions.empty());
    EXPECT_TRUE(page.serialIndex.empty());
}

TEST_F(TesselinPageLoad, ShortRulesNearAColumnGap) {
    page.AddGraphic(MakeRect(300, 100, 0.5, 500, QXPW_PaintFill)); // a rule object across the page
    ASSERT_EQ(page.ruleObjects.size(), 1u);
    // The question has a side effect: a hit marks the rule's graphic as taken, and a miss leaves
    // it alone. The order of the checks matters for that reason.
    EXPECT_FALSE(page.HasShortRuleNear(100));
    EXPECT_FALSE(page.graphics.at(0)->HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_TRUE(page.HasShortRuleNear(295)); // within 10 pt before its narrow extent
    EXPECT_TRUE(page.graphics.at(0)->HasFlag(KOLT_FLAG_TAKEN));
}

TEST_F(TesselinPageLoad, TrimSpaceExtentFromEitherEnd) {
    CQXPW_Text run = MakeRun(u"  ab", 100, 100, 10); // advances of 5 pt per glyph
    page.AddText(run);
    CKOLT_Text& t = *page.texts.at(0);
    // Trimming from the front moves the start. Two spaces of 5 pt take the width from 20 to 10 and
    // the position from 100 to 110, and the count falls from four to two.
    t.TrimSpaceExtent(2, true, page);
    EXPECT_EQ(t.charCount, 2);
    EXPECT_DOUBLE_EQ(t.Width(), 10);
    EXPECT_DOUBLE_EQ(t.RefX(), 110);
    EXPECT_DOUBLE_EQ(t.x0, 110);

    CQXPW_Text tail = MakeRun(u"ab ", 100, 200, 12);
    tail.fontInfo.flags = 0x1; // fixed pitch: a space is half an em
    // Without offsets the width of the space has to come from the font: half of 12 is 6, so 18
    // shrinks to 12.
    tail.glyphOffsets.clear();
    tail.totalWidth = 18;
    page.AddText(tail);
    CKOLT_Text& u = *page.texts.at(1);
    u.TrimSpaceExtent(1, false, page);
    EXPECT_DOUBLE_EQ(u.Width(), 12);
    // Trimming at the end leaves the start at 100 and pulls the right edge in to 112.
    EXPECT_DOUBLE_EQ(u.x1, 112);
    EXPECT_TRUE(u.UsesStandardFont());
}
