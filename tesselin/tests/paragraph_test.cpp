// The page's paragraph pass: lines grouped into paragraphs by spacing, indents, sizes and list
// labels; lines set apart; paragraphs merged and keyed by position; shading from backgrounds.
#include <gtest/gtest.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A Latin run of n characters (0.5 em each), from a repeated sentence.
CQXPW_Text Words(int n, double x, double y, double size = 10) {
    // Repeats the sentence until it is long enough and cuts it to n. A space at the cut becomes an
    // x, so that the line's visible end stays at n characters: 80 of them at size 10 are 400 pt
    // wide.
    static const std::u16string source = u"the quick brown fox jumps over the lazy dog and runs away ";
    std::u16string s;
    while (static_cast<int>(s.size()) < n)
        s += source;
    s.resize(static_cast<size_t>(n));
    if (s.back() == u' ')
        s.back() = u'x';
    return MakeRun(s, x, y, size);
}

CQXPW_Graphic Filled(double x, double y, double w, double h, QXCommonNS::QXColor color) {
    CQXPW_Graphic g = MakeRect(x, y, w, h, QXPW_PaintFill);
    g.state.fillColor = color;
    return g;
}

// Line counts of the page's paragraphs.
std::vector<size_t> Shape(const CKOLT_Page& page) {
    // The paragraphs come in the order of their ids, so a shape of {2, 1} also says which
    // paragraph comes first.
    std::vector<size_t> out;
    for (const auto& [id, para] : page.paragraphs)
        out.push_back(para->lineIds.size());
    return out;
}

} // namespace

TEST(TesselinParagraphs, SpacingIndentsSizesAndListsSplitParagraphs) {
    // Lines normally follow each other at 14 pt. The gap from 114 to 160 splits, and so does a
    // line ending at 222 followed by one that starts 20 pt further in. The heading splits off by
    // its size of 18 against 10.
    struct Case {
        const char* name;
        std::vector<ScriptedItem> items;
        std::vector<size_t> shape;
    } cases[] = {
        {"even spacing", {Words(80, 72, 100), Words(80, 72, 114), Words(40, 72, 128)}, {3}},
        {"a wide gap", {Words(80, 72, 100), Words(80, 72, 114), Words(80, 72, 160), Words(80, 72, 174)}, {2, 2}},
        {"a short last line, then an indented first line",
         {Words(80, 72, 100), Words(80, 72, 114), Words(30, 72, 128), Words(76, 92, 142), Words(80, 72, 156)},
         {3, 2}},
        {"a heading in a larger size", {Words(20, 72, 100, 18), Words(80, 72, 130), Words(80, 72, 144)}, {1, 2}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayPage(c.items, [&](CKOLT_Page& page) {
            EXPECT_EQ(Shape(page), c.shape);
            // Every line is in exactly one paragraph, in order.
            std::vector<int> all;
            // The line ids of all paragraphs, strung together, must read 0, 1, 2 and so on. A line
            // used twice or out of order would break the run.
            for (const auto& [id, para] : page.paragraphs)
                all.insert(all.end(), para->lineIds.begin(), para->lineIds.end());
            for (size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(all[i], static_cast<int>(i));
        });
    }
}

TEST(TesselinParagraphs, ListItemsStartParagraphsOfTheirOwn) {
    // The third line has no label and starts at 86, under the words of the item rather than its
    // number, so it continues the second item instead of opening a paragraph.
    PlayPage({MakeRun(u"1. First item of the list", 72, 400), MakeRun(u"2. Second item of the list", 72, 414),
              MakeRun(u"continues here", 86, 428)},
             [](CKOLT_Page& page) {
                 ASSERT_EQ(page.paragraphs.size(), 2u);
                 for (const auto& [id, para] : page.paragraphs) {
                     EXPECT_TRUE(para->HasFlag(KOLT_PARA_LIST_ITEM));
                     // Both items carry the same list id, which is what ties separate paragraphs
                     // into one list.
                     EXPECT_EQ(para->listId, 1);
                 }
                 EXPECT_EQ(ParagraphTexts(page),
                           (std::vector<std::string>{"1. First item of the list",
                                                     "2. Second item of the list|continues here"}));
             });
}

TEST(TesselinParagraphs, LinesThatStandApartAreExcluded) {
    CQXPW_Text vertical = MakeRun(u"縦", 500, 300, 12, u"MS-Mincho");
    vertical.fontInfo.vertical = true;
    // The glyph box reaches equally far to both sides of the origin, as suits a character set in a
    // vertical column.
    vertical.fontInfo.bboxX0 = -500;
    vertical.fontInfo.bboxX1 = 500;
    // A single dot of size 3 forms a line too, but one too slight to stand as a paragraph.
    CQXPW_Text speck = MakeRun(u".", 72, 200, 3);
    PlayPage({Words(80, 72, 100), Words(80, 72, 114), vertical, Words(80, 72, 160), speck}, [](CKOLT_Page& page) {
        ASSERT_EQ(page.lines.size(), 5u);
        EXPECT_EQ(Shape(page), (std::vector<size_t>{2, 1}));
        // The vertical line and the last speck of a line belong to no paragraph.
        std::vector<int> excluded;
        for (const auto& [id, box] : page.excludedLines)
            excluded.push_back(id);
        EXPECT_EQ(excluded, (std::vector<int>{2, 4}));
        // The excluded line is stored under its id together with its box, so its place on the page
        // remains known outside the paragraphs.
        EXPECT_EQ(page.excludedLines.at(4), page.lines.at(4)->GetBox());
    });
}

TEST(TesselinParagraphs, HeaderAndFooterBandsWithCrossPageDetection) {
    // The first item sits near the top edge and the last near the bottom, each far from the two
    // lines of body text that have to remain a paragraph.
    const std::vector<ScriptedItem> items{MakeRun(u"Running head", 72, 40), Words(80, 72, 200), Words(80, 72, 214),
                                          MakeRun(u"12", 290, 810)};
    PlayPage(
        items, [](CKOLT_Page& page) {
            EXPECT_EQ(page.headerLineIds, (std::vector<int>{0}));
            EXPECT_EQ(page.footerLineIds, (std::vector<int>{3}));
            EXPECT_EQ(Shape(page), (std::vector<size_t>{2}));
            // A footer of digits alone is recognised as a page number, and the mark goes on the
            // text of the line, not on the line itself.
            EXPECT_TRUE(page.texts.at(page.lines.at(3)->textIds.front())->HasFlag(KOLT_TEXT_PAGE_NUMBER));
        },
        KOLT_OPT_HEADER_FOOTER);
    // Without the cross-page detection no line goes to the bands.
    PlayPage(items, [](CKOLT_Page& page) {
        EXPECT_TRUE(page.headerLineIds.empty());
        EXPECT_TRUE(page.footerLineIds.empty());
    });
}

TEST(TesselinParagraphs, LinesInTextboxAreasBelongToTheirArea) {
    ScriptedDocument doc;
    doc.pages.resize(1);
    TempDir dir;
    CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(doc, std::make_shared<ScriptedLog>()));
    auto area = std::make_unique<CKOLT_Area>();
    area->index = 3;
    area->type = KOLT_AREA_TEXTBOX;
    area->startPage = 1;
    area->endPage = 1;
    area->box = {60, 180, 300, 240};
    lib.Areas().Add(std::move(area));
    CKOLT_Page& page = lib.Page();
    SetUpPage(page);
    // The passes are run by hand here, and they find the area through this context. Lines have to
    // be built before paragraphs, which group them.
    page.context = &lib;
    page.pageNo = 1;
    // The five lines get the ids 0 to 4 from the top down. Those at 200 and 214, ids 2 and 3, lie
    // in the area's band from 180 to 240.
    for (double y : {100, 114, 200, 214, 300})
        AddRunText(page, Words(40, 72, y));
    page.BuildTextLines();
    page.BuildParagraphs();
    std::vector<std::pair<int, int>> caught(page.textboxAreaLines.begin(), page.textboxAreaLines.end());
    EXPECT_EQ(caught, (std::vector<std::pair<int, int>>{{3, 2}, {3, 3}}));
    for (const auto& [id, para] : page.paragraphs)
        for (int lineId : para->lineIds)
            EXPECT_TRUE(lineId != 2 && lineId != 3);
    // The pointer is taken away again before lib is destroyed at the end of the test.
    page.context = nullptr;
}

TEST(TesselinParagraphs, PositionKeysThatCollideAreRaised) {
    CKOLT_Page page;
    SetUpPage(page);
    for (int i = 0; i < 4; ++i) {
        auto para = std::make_unique<CKOLT_Para>();
        para->SetBox({72, 100, 300, 120});
        page.RegisterParagraph(std::move(para), page.paragraphs);
    }
    EXPECT_EQ(page.paragraphs.size(), 4u);
    // Each try raises the key by 0.2 pt until it is 0.7 pt clear of the keys present; after
    // ten tries the paragraph stays out of the position map (but in the paragraph map).
    std::vector<std::pair<int, int>> entries; // (try, paragraph)
    for (const auto& [key, position] : page.paraPositions)
        entries.emplace_back(position.tryNumber, position.paraId);
    // Paragraph 0 sits at 100. Paragraph 1 needs four steps to reach 100.8, and paragraph 2 needs
    // eight to reach 101.6. Paragraph 3 would need twelve to reach 102.4, more than the ten
    // allowed, so it has no entry.
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{0, 0}, {4, 1}, {8, 2}}));
    // No key was stored at 101.0. The lookup still finds paragraph 1 at 100.8, because keys match
    // when they are near enough.
    EXPECT_EQ(page.paraPositions.find({101.0, 72})->second.paraId, 1);
}

TEST(TesselinParagraphs, NestedAndTouchingParagraphsAreMerged) {
    CKOLT_Page page;
    SetUpPage(page);
    // Here across is the line's place down the page, and start and end run along the line. The
    // lines must be in the page before the merge, which orders them by these values.
    auto line = [&](int key, double across, double start, double end) {
        page.lines[key] = MakeLine(key, LineDraft{.across = across, .start = start, .end = end, .chars = 10});
    };
    line(0, 110, 72, 300);
    line(1, 124, 72, 300);
    line(2, 117, 100, 200); // inside the first paragraph
    line(3, 300, 72, 200);
    line(4, 300, 202, 400); // continues the line before on the same band
    line(5, 500, 72, 300);
    auto para = [&](std::vector<int> ids, KOLT_Box box) {
        auto p = std::make_unique<CKOLT_Para>();
        p->lineIds = ids;
        p->SetBox(box);
        // Ten characters per line make the sum after a merge easy to check.
        p->charCount = 10 * static_cast<int>(ids.size());
        page.RegisterParagraph(std::move(p), page.paragraphs);
    };
    para({0, 1}, {72, 100, 300, 124});
    para({2}, {100, 107, 200, 117});
    para({3}, {72, 290, 200, 300});
    para({4}, {202, 290, 400, 300});
    para({5}, {72, 490, 300, 500});
    // Paragraph 1 lies wholly inside paragraph 0 and is absorbed. Paragraphs 2 and 3 share a band
    // with a gap of only 2 pt, from 200 to 202, and are joined. The last one is far from the
    // others and stays alone.
    page.MergeParagraphs();
    ASSERT_EQ(page.paragraphs.size(), 3u);
    EXPECT_EQ(page.paragraphs.at(0)->lineIds, (std::vector<int>{0, 2, 1})); // by across, then start
    EXPECT_EQ(page.paragraphs.at(0)->charCount, 30);
    EXPECT_EQ(page.paragraphs.at(1)->lineIds, (std::vector<int>{3, 4}));
    // The merged box spans both parts, from the left edge of one at 72 to the right edge of the
    // other at 400.
    EXPECT_EQ(page.paragraphs.at(1)->GetBox(), (KOLT_Box{72, 290, 400, 300}));
    EXPECT_EQ(page.paragraphs.at(2)->lineIds, (std::vector<int>{5}));
    // The ids are handed out again without gaps, so an id held from before the merge may name
    // another paragraph afterwards. The map key and the paragraph's own id have to agree.
    for (const auto& [id, p] : page.paragraphs)
        EXPECT_EQ(p->id, id);
    // The position map follows the merge: an entry for an absorbed paragraph would point at
    // nothing.
    EXPECT_EQ(page.paraPositions.size(), 3u);
}

TEST(TesselinParagraphs, MergingKeepsLinesThatShareAPosition) {
    CKOLT_Page page;
    SetUpPage(page);
    // Both lines have the same across and start. Sorting them through a map with one entry per
    // position would lose one of them.
    page.lines[0] = MakeLine(0, LineDraft{.across = 110, .start = 72, .end = 300});
    page.lines[1] = MakeLine(1, LineDraft{.across = 110, .start = 72, .end = 250});
    CKOLT_Para into, from;
    into.lineIds = {0};
    from.lineIds = {1};
    page.MergeParagraphInto(from, into);
    // On a tie the line that was moved in comes before the one already there.
    EXPECT_EQ(into.lineIds, (std::vector<int>{1, 0}));
}

TEST(TesselinParagraphs, FilledRectanglesBecomeShading) {
    const QXCommonNS::QXColor grey(200, 200, 200);
    const std::vector<ScriptedItem> text{Words(40, 72, 100), Words(40, 72, 114)}; // 200 pt wide
    // The text is 200 pt wide. A filled box of 205 fits around it and shades it, while one of 305
    // is too wide to belong to it. A fill of 254, 254, 254 is too close to white to show, and a
    // stroked box has no fill to use.
    struct Case {
        const char* name;
        CQXPW_Graphic background;
        bool shaded;
    } cases[] = {
        {"a grey box around the paragraph", Filled(70, 90, 205, 30, grey), true},
        {"a near-white box", Filled(70, 90, 205, 30, QXCommonNS::QXColor(254, 254, 254)), false},
        {"a stroked box", MakeRect(70, 90, 205, 30, QXPW_PaintStroke), false},
        {"a box far wider than the paragraph", Filled(70, 90, 305, 30, grey), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The background is played before the text, the order in which a page paints a box behind
        // its words.
        std::vector<ScriptedItem> items{c.background};
        items.insert(items.end(), text.begin(), text.end());
        PlayPage(items, [&](CKOLT_Page& page) {
            ASSERT_EQ(page.paragraphs.size(), 1u);
            const CKOLT_Para& para = *page.paragraphs.at(0);
            EXPECT_EQ(para.shading.type, c.shaded ? 1 : 0);
            if (c.shaded) {
                EXPECT_EQ(para.shading.depth, 100);
                EXPECT_EQ(para.shading.color.rgb, grey.rgb);
                EXPECT_EQ(para.shading.backColor.rgb, grey.rgb);
            }
            ASSERT_FALSE(page.graphics.empty());
            // A graphic used as shading is marked as taken so that it isn't used again as a
            // drawing; one that shades nothing stays unmarked.
            EXPECT_EQ(page.graphics.begin()->second->HasFlag(KOLT_FLAG_TAKEN), c.shaded);
        });
    }
}

TEST(TesselinParagraphs, ThreeOperatorPathsAreNoBackgrounds) {
    // By size and colour this box would do as a background: it is 405 wide around 400 pt of text.
    // Only the form of its path rules it out.
    CQXPW_Graphic g = MakeRect(70, 90, 405, 30, QXPW_PaintFill);
    g.state.fillColor = QXCommonNS::QXColor(0, 0, 255);
    CQXPW_Operator move, line;
    move.kind = QXPW_OpMoveTo;
    line.kind = QXPW_OpLineTo;
    // The two operators are copied into the path, so their coordinates are set on the path's first
    // two entries and not on the local variables. Both stand on the rectangle's corner, so they
    // add no visible shape.
    g.path.insert(g.path.begin(), {move, line});
    g.path[0].x1 = 70;
    g.path[0].y1 = 90;
    g.path[1].x1 = 70;
    g.path[1].y1 = 90;
    PlayPage({g, Words(80, 72, 100), Words(80, 72, 114)}, [](CKOLT_Page& page) {
        ASSERT_EQ(page.paragraphs.size(), 1u);
        EXPECT_EQ(page.paragraphs.at(0)->shading.type, 0);
    });
}

TEST(TesselinParagraphs, ABoxInsideAParagraphShadesTheTextsItCovers) {
    const QXCommonNS::QXColor yellow(255, 255, 0);
    // The words run from 72 to 97, from 100 to 120 and from 123 on. The yellow box spans 99 to 122
    // and so covers the middle one alone.
    PlayPage({MakeRun(u"alpha", 72, 100), MakeRun(u"beta", 100, 100), MakeRun(u"gamma", 123, 100),
              Filled(99, 90, 23, 14, yellow)},
             [&](CKOLT_Page& page) {
                 ASSERT_EQ(page.paragraphs.size(), 1u);
                 // A box smaller than the paragraph must not colour the whole of it; the shading
                 // goes to the covered text instead.
                 EXPECT_EQ(page.paragraphs.at(0)->shading.type, 0);
                 std::vector<std::string> shaded;
                 for (const auto& [id, t] : page.texts)
                     if (t->shading->type == 1) {
                         shaded.push_back(U8(t->Chars()));
                         EXPECT_EQ(t->shading->color.rgb, yellow.rgb);
                     }
                 // The space after "beta" wasn't in the run. It stands for the 3 pt gap before
                 // "gamma" and was added when the line was built.
                 EXPECT_EQ(shaded, (std::vector<std::string>{"beta "}));
             });
}
