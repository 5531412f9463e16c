// Frames and sections of scripted pages through the whole converter: columns in horizontal
// and vertical writing, headings over columns, floating notes, the one-section page, the
// second layout pass and the cross-page header and footer bands.
#include <gtest/gtest.h>

#include <tuple>

#include "kolt_hfband.h"
#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A vertical run of n kana, one em per character down the page from (x, y).
CQXPW_Text VerticalRun(int n, double x, double y, double size = 10) {
    std::u16string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char16_t>(0x3042 + i % 40);
    CQXPW_Text r = MakeRun(s, x, y, size, u"MS-Mincho");
    r.fontInfo.vertical = true;
    // The glyph box reaches equally far to both sides of the origin, so x is the middle of the
    // vertical line and not its left edge.
    r.fontInfo.bboxX0 = -500;
    r.fontInfo.bboxX1 = 500;
    // MakeRun's own offsets are dropped and rebuilt at one em per character down the page. A run
    // of 30 at size 10 gets offsets 0, 10, ... 290 and a totalWidth of 300; the two must agree, as
    // both describe the run's length.
    r.glyphOffsets.clear();
    for (int i = 0; i < n; ++i)
        r.glyphOffsets.push_back(size * i);
    r.totalWidth = size * n;
    return r;
}

ScriptedDocument OnePage(std::vector<ScriptedItem> items) {
    // The items come by value and are moved on, so a test that passes a named list keeps its own
    // copy and can build a second document from it.
    ScriptedDocument doc;
    ScriptedPage page;
    page.items = std::move(items);
    doc.pages.push_back(std::move(page));
    return doc;
}

// The second layout pass switched on.
void WithRelayout(CKOLT_Lib& lib) {
    // ConvertScripted runs this as its setup step, after the options are set and before Convert
    // starts.
    lib.SetSecondLayoutPass(true);
}

// The lines of each column of each section, as "section.column: first line id - last line id".
std::vector<std::string> ColumnLines(const CKOLT_Page& page) {
    std::vector<std::string> out;
    for (const auto& [sid, s] : page.sections) {
        for (const auto& [cid, column] : s->columns) {
            // Collected over the frames of the column in member order, so the first and last id
            // show the order in which the column is read, not the smallest and largest id.
            std::vector<int> lineIds;
            for (int frameId : column.memberIds) {
                // Only text frames hold paragraph ids. The members of a table frame are table ids,
                // and looking them up among the paragraphs would find the wrong one or throw.
                const CKOLT_TextFrame* f = page.FindFrame(frameId);
                if (!f || f->kind != KOLT_FRAME_TEXT)
                    continue;
                for (int paraId : f->memberIds)
                    for (int lineId : page.paragraphs.at(paraId)->lineIds)
                        lineIds.push_back(lineId);
            }
            // The count goes with the two end ids because the ends alone would not show a line
            // missing between them: twenty lines from 0 to 19 read "0.0: 0-19 (20)". A column
            // without text lines keeps its entry and ends at the colon.
            std::string d = std::to_string(sid) + "." + std::to_string(cid) + ":";
            if (!lineIds.empty())
                d += " " + std::to_string(lineIds.front()) + "-" + std::to_string(lineIds.back()) + " (" +
                     std::to_string(lineIds.size()) + ")";
            out.push_back(d);
        }
    }
    return out;
}

} // namespace

TEST(TesselinSectionsPipeline, ColumnsOfScriptedPages) {
    // The items are made by a function, so a case builds its page only when it runs. The expected
    // line ids follow the order in which the items are added.
    struct Case {
        const char* name;
        std::function<std::vector<ScriptedItem>()> items;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {"one column",
         [] {
             std::vector<ScriptedItem> items;
             AddColumn(items, 72, 100, 30, 80);
             return items;
         },
         {"0.0: 0-29 (30)"}},
        {"two columns",
         [] {
             // Lines of 40 characters are 200 pt wide, so the columns span 72 to 272 and 320 to
             // 520 with a gutter of 48 pt.
             std::vector<ScriptedItem> items;
             AddColumn(items, 72, 100, 20);
             AddColumn(items, 320, 100, 20);
             return items;
         },
         {"0.0: 0-19 (20)", "0.1: 20-39 (20)"}},
        {"three columns",
         [] {
             // Lines of 28 characters are 140 pt wide: 60 to 200, 225 to 365 and 390 to 530. The
             // gutters are only 25 pt, about half of those in the case before.
             std::vector<ScriptedItem> items;
             AddColumn(items, 60, 100, 20, 28);
             AddColumn(items, 225, 100, 20, 28);
             AddColumn(items, 390, 100, 20, 28);
             return items;
         },
         {"0.0: 0-19 (20)", "0.1: 20-39 (20)", "0.2: 40-59 (20)"}},
        {"a full-width heading over two columns",
         [] {
             // Forty characters at 18 pt run from 72 to 432 and so cross the gutter between 272
             // and 320, which keeps the heading out of either column. It is added first and takes
             // line id 0, so the columns below start at 1.
             std::vector<ScriptedItem> items{LatinRun(40, 72, 70, 18)};
             AddColumn(items, 72, 120, 20);
             AddColumn(items, 320, 120, 20);
             return items;
         },
         {"0.0: 0-0 (1)", "1.0: 1-20 (20)", "1.1: 21-40 (20)"}},
        {"vertical writing: an upper and a lower tier",
         [] {
             // Vertical lines follow one another from right to left, hence the falling x from 540
             // to 274. A run of 30 is 300 pt long, so the upper tier spans y 72 to 372 and the
             // lower one 420 to 720, and the tiers count as columns of one section.
             std::vector<ScriptedItem> items;
             for (int i = 0; i < 20; ++i)
                 items.push_back(VerticalRun(30, 540 - 14 * i, 72));
             for (int i = 0; i < 20; ++i)
                 items.push_back(VerticalRun(30, 540 - 14 * i, 420));
             return items;
         },
         {"0.0: 0-19 (20)", "0.1: 20-39 (20)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks sit in a callback that runs only when a page reaches the writing stage.
        // Without this flag a conversion that wrote no page would pass unnoticed.
        bool seen = false;
        EXPECT_EQ(ConvertScripted(OnePage(c.items()), 0, WithRelayout,
                                  [&](CKOLT_Page& page) {
                                      seen = true;
                                      EXPECT_EQ(ColumnLines(page), c.columns);
                                      EXPECT_TRUE(FloatingFrames(page).empty());
                                  }),
                  KOLT_NO_ERROR);
        EXPECT_TRUE(seen);
    }
}

TEST(TesselinSectionsPipeline, ANoteBesideTheTextFloatsAndTheSecondPassRelaysThePage) {
    std::vector<ScriptedItem> items;
    AddColumn(items, 72, 100, 20, 80);
    // Five characters from x 520 to 545 stand 48 pt to the right of the column, which ends at 472,
    // and at y 200 they are level with its middle lines.
    items.push_back(LatinRun(5, 520, 200));
    // Without the second layout pass the note floats beside the single column.
    ConvertScripted(OnePage(items), 0, nullptr, [](CKOLT_Page& page) {
        // Frame 0 is the body and frame 1 the note. The note is missing from the section's members
        // and turns up as the single page object, a text box of paragraphs.
        EXPECT_EQ(Sections(page), (std::vector<std::string>{"1: [0]"}));
        EXPECT_EQ(FloatingFrames(page), (std::vector<int>{1}));
        EXPECT_EQ(ObjectKinds(page), (std::vector<int>{KOLT_PO_TEXTBOX_PARAS}));
    });
    // A horizontal paragraph left the flow: the page is laid out again as one column, and the
    // first layout's objects are gone.
    bool relaidOut = false;
    ConvertScripted(
        OnePage(items), 0, WithRelayout,
        [](CKOLT_Page& page) {
            EXPECT_TRUE(page.pageObjects.empty());
            // A fatal check, because the next line looks up section 0. It leaves only this
            // callback, not the whole test.
            ASSERT_EQ(page.sections.size(), 1u);
            EXPECT_EQ(page.sections.at(0)->columns.size(), 1u);
            EXPECT_TRUE(FloatingFrames(page).empty());
            // The mark is set while the page is laid out again and must be down by the time the
            // page is written, so the observer below has to catch it at the Relayout stage.
            EXPECT_FALSE(page.relayoutMark);
        },
        [&](KOLT_PageStage stage, CKOLT_Lib& l, CKOLT_Page& page) {
            // Asks for both the converter's state and the page's mark at the moment the stage
            // begins. The flag stays false if the stage is never reached, which the check after
            // the conversion reports.
            if (stage == KOLT_PageStage::Relayout)
                relaidOut = l.IsRelayout() && page.relayoutMark;
        });
    EXPECT_TRUE(relaidOut);
}

TEST(TesselinSectionsPipeline, OneSectionPerPage) {
    std::vector<ScriptedItem> items;
    // Two blocks on the left, at y 100 and 300, and one on the right give the page several frames,
    // so the test covers more than a single floating one.
    AddColumn(items, 72, 100, 10);
    AddColumn(items, 72, 300, 10);
    AddColumn(items, 320, 100, 10);
    // The second pass is switched on here too, but NeedsRelayout refuses it under this option, so
    // the floating frames are still there when the page is written.
    ConvertScripted(OnePage(items), KOLT_OPT_ONE_SECTION, WithRelayout, [](CKOLT_Page& page) {
        EXPECT_EQ(Sections(page), (std::vector<std::string>{"1: []"}));
        // On a page of 595 by 842 this box lies 72 in from the sides and 90 from the top and
        // bottom. It comes from the page, since the section has no members to take a box from.
        EXPECT_EQ(page.sections.at(0)->GetBox(), (KOLT_Box{72, 90, 523, 752}));
        // Every frame floats as a text box of its paragraphs; none is measured for spacing.
        EXPECT_EQ(FloatingFrames(page).size(), page.frames.size());
        // Keeps the comparison above from passing with zero floating frames out of zero.
        EXPECT_FALSE(page.frames.empty());
        for (const auto& [key, object] : page.pageObjects)
            EXPECT_EQ(object.kind, KOLT_PO_TEXTBOX_PARAS);
        for (const auto& [id, para] : page.paragraphs) {
            EXPECT_TRUE(para->HasFlag(KOLT_FLAG_FLOATING));
            EXPECT_EQ(para->spaceBefore, 0);
        }
    });
}

TEST(TesselinSectionsPipeline, SpacingOfParagraphsInTheFlow) {
    // Two paragraphs of one frame, the second opened by a first-line indent; a third paragraph
    // far below makes a frame of its own.
    std::vector<ScriptedItem> items;
    // Five lines from y 120 to 176. The second paragraph starts at 190, the same 14 pt further on,
    // so the vertical distance gives no hint of a paragraph break.
    AddColumn(items, 72, 120, 5, 80);
    // The first line is moved in by 20 pt and is four characters of 5 pt shorter, so it ends at
    // 472 like the others. The indent on the left is then the only sign of the new paragraph.
    for (int i = 0; i < 5; ++i)
        items.push_back(LatinRun(i == 0 ? 76 : 80, i == 0 ? 92.0 : 72.0, 190 + 14 * i));
    // The paragraph before has its last line at y 246, so 154 pt lie between the two, against a
    // line pitch of 14.
    AddColumn(items, 72, 400, 3, 80);
    ConvertScripted(OnePage(items), 0, WithRelayout, [](CKOLT_Page& page) {
        // The counts are fatal checks, as the lookups by id below throw when a paragraph or frame
        // is missing.
        ASSERT_EQ(page.paragraphs.size(), 3u);
        ASSERT_EQ(page.frames.size(), 2u);
        EXPECT_EQ(page.frames.at(0)->memberIds, (std::vector<int>{0, 1}));
        const CKOLT_Para& first = *page.paragraphs.at(0);
        const CKOLT_Para& second = *page.paragraphs.at(1);
        const CKOLT_Para& third = *page.paragraphs.at(2);
        EXPECT_DOUBLE_EQ(first.spaceBefore, 0); // the section starts at the first paragraph
        // The expected gap is computed from the boxes and cut off at zero, so that paragraphs
        // whose boxes touch or overlap count as having no space between them.
        EXPECT_DOUBLE_EQ(first.spaceAfter, std::max(second.y0 - first.y1, 0.0));
        EXPECT_DOUBLE_EQ(second.spaceAfter, 0); // the next frame's paragraph is not measured from it
        EXPECT_DOUBLE_EQ(third.spaceBefore, 0);
    });
}

TEST(TesselinRelayoutTest, WhenTheSecondPassRuns) {
    struct Case {
        const char* name;
        int kind;
        bool vertical;
        int chars;
        int rotation;
        int tally;
        bool tallColumns;
        bool expected;
    };
    // The cases come in pairs that differ in one respect: 200 vertical characters stop the pass
    // and 50 do not, rotation 90 stops it and 0 does not, and a tall section stops it where a low
    // one does not.
    const Case cases[] = {
        {"a horizontal paragraph left the flow", KOLT_PO_TEXTBOX_PARAS, false, 40, 0, 1000, false, true},
        {"a short horizontal paragraph is small", KOLT_PO_TEXTBOX_PARAS, false, 2, 0, 1000, false, true},
        {"much vertical text floats by design", KOLT_PO_TEXTBOX_PARAS, true, 200, 0, 1000, false, false},
        {"a little vertical text does not count", KOLT_PO_TEXTBOX_PARAS, true, 50, 0, 1000, false, true},
        {"a horizontal line left the flow", KOLT_PO_TEXTBOX_LINE, false, 40, 0, 1000, false, true},
        {"only a turned line left the flow", KOLT_PO_TEXTBOX_LINE, false, 40, 90, 1000, false, false},
        {"a tall multi-column section stays", KOLT_PO_TEXTBOX_PARAS, false, 40, 0, 1000, true, false},
        {"images alone", KOLT_PO_IMAGE, false, 0, 0, 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so that paragraph, line and object from the case before
        // cannot influence the answer.
        SectionPage t;
        t.page.directionTally = c.tally;
        AddPara(t.page, {.box = {72, 100, 500, 200}, .chars = c.chars, .vertical = c.vertical});
        t.page.lines[0] = MakeLine(0, {.across = 300, .chars = c.chars, .vertical = c.vertical});
        t.page.lines[0]->rotation = c.rotation;
        // Only the field that belongs to the kind is filled in: member ids for a paragraph box, an
        // element for a line box, neither for an image.
        CKOLT_PageObject object;
        object.kind = c.kind;
        if (c.kind == KOLT_PO_TEXTBOX_PARAS)
            object.memberIds = {0};
        // A plain pointer to a line that the page's map still owns. It stays valid because the map
        // is not changed again before the check.
        if (c.kind == KOLT_PO_TEXTBOX_LINE)
            object.element = t.page.lines[0].get();
        t.page.pageObjects[KOLT_ObjectKey::FromSerial(5)] = object;
        auto section = std::make_unique<CKOLT_Section>(595, 842);
        // Only the section's own box changes, 300 pt high or 50. The two columns below stay 50
        // high in both cases, so it is the section's height that decides.
        section->SetBox({72, 100, 523, c.tallColumns ? 400.0 : 150.0});
        section->AddColumn(0, {{72, 100, 290, 150}, {}});
        section->AddColumn(1, {{305, 100, 523, 150}, {}});
        t.page.EnterSection(std::move(section));
        EXPECT_EQ(t.lib.NeedsRelayout(), c.expected);
    }
    // Never with one section per page, nor without page objects.
    SectionPage oneSection(KOLT_OPT_ONE_SECTION);
    // The object would be reason enough for a second pass to be considered, so the refusal comes
    // from the option.
    oneSection.page.pageObjects[KOLT_ObjectKey::FromSerial(1)] = CKOLT_PageObject{};
    EXPECT_FALSE(oneSection.lib.NeedsRelayout());
    SectionPage bare;
    EXPECT_FALSE(bare.lib.NeedsRelayout());
}

namespace {

// A document of n pages, each with a body column and what add puts on page i (from 1).
ScriptedDocument Pages(int n, const std::function<void(std::vector<ScriptedItem>&, int)>& add) {
    ScriptedDocument doc;
    for (int i = 1; i <= n; ++i) {
        ScriptedPage page;
        // The body lines run from y 150 to 556, well away from the header texts near 40 and the
        // footer texts at 815.
        AddColumn(page.items, 72, 150, 30, 80);
        add(page.items, i);
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

std::u16string U16(const std::string& s) {
    // Widens char by char, which is right for ASCII only. The callers pass the digits of a page
    // number.
    return std::u16string(s.begin(), s.end());
}

// The bands every page of the document received.
std::vector<std::pair<double, double>> Bands(ScriptedDocument doc, int options = KOLT_OPT_HEADER_FOOTER) {
    // One pair per written page, in page order, so the size of the result is also the number of
    // pages written.
    std::vector<std::pair<double, double>> bands;
    ConvertScripted(std::move(doc), options, nullptr,
                    [&](CKOLT_Page& page) { bands.emplace_back(page.headerBand, page.footerBand); });
    return bands;
}

// The edges of a text made from the run, as the detection sees them.
KOLT_Box TextBox(const CQXPW_Text& run) {
    int cursor = 0;
    CKOLT_Text text(0, 0, run, cursor, static_cast<int>(run.charCounts.size()));
    return KOLT_NormalizedBox(text.GetBox());
}

} // namespace

TEST(TesselinHeaderFooterBands, RepeatedTextsNearTheEdgesGiveTheBands) {
    const CQXPW_Text title = MakeRun(u"Annual report", 72, 40, 9);
    const CQXPW_Text footer = MakeRun(u"Page 1", 280, 815, 9);
    // A band is measured from its own page edge: the header's down to the lower edge of the title,
    // the footer's up from the bottom at 842 to the upper edge of the text. Taking both from real
    // text boxes spares the test from fixed font metrics.
    const double headerBand = TextBox(title).y1;
    const double footerBand = 842 - TextBox(footer).y0;
    const auto both = Bands(Pages(3, [&](std::vector<ScriptedItem>& items, int i) {
        items.push_back(title);
        // The number changes from page to page but position and size do not, so the box of "Page
        // 1" gives the expected band for the other pages too.
        items.push_back(MakeRun(u"Page " + U16(std::to_string(i)), 280, 815, 9));
    }));
    ASSERT_EQ(both.size(), 3u);
    for (const auto& [h, f] : both) {
        EXPECT_DOUBLE_EQ(h, headerBand);
        EXPECT_DOUBLE_EQ(f, footerBand);
    }

    struct Case {
        const char* name;
        int pages;
        std::function<void(std::vector<ScriptedItem>&, int)> add;
        bool header, footer;
    };
    const Case cases[] = {
        {"a footer on 2 of 10 pages is no footer", 10,
         [&](std::vector<ScriptedItem>& items, int i) {
             // The title stays on all ten pages, so the expected header shows that only the rare
             // footer is turned down. Pages 1 and 2 must get no footer band either, although they
             // carry the text.
             items.push_back(title);
             if (i <= 2)
                 items.push_back(footer);
         },
         true, false},
        {"texts of 15 pt or more are no candidates", 3,
         [&](std::vector<ScriptedItem>& items, int) { items.push_back(MakeRun(u"Annual report", 72, 40, 16)); },
         false, false},
        {"a header of three stacked lines is no band", 3,
         [&](std::vector<ScriptedItem>& items, int) {
             // The three lines at y 30, 40 and 50 are the same on each page, so repetition alone
             // does not make a band.
             for (int l = 0; l < 3; ++l)
                 items.push_back(MakeRun(u"Line of the header", 72, 30 + 10 * l, 9));
         },
         false, false},
        {"a lone ideographic space is no candidate", 3,
         [&](std::vector<ScriptedItem>& items, int) { items.push_back(MakeRun(u"\u3000", 72, 40, 9)); }, false,
         false},
        {"headers that differ on every page do not match", 3,
         [&](std::vector<ScriptedItem>& items, int i) {
             items.push_back(MakeRun(i == 1 ? u"Introduction" : i == 2 ? u"Methods and tools"
                                                                       : u"Results",
                                     72, 40, 9));
         },
         false, false},
        {"a footer that is another text on every page is no footer", 3,
         [&](std::vector<ScriptedItem>& items, int i) {
             // These texts share the start "Draft " and differ in a letter, unlike page numbers,
             // which differ in digits and are accepted.
             items.push_back(title);
             items.push_back(MakeRun(i == 1 ? u"Draft A" : i == 2 ? u"Draft B"
                                                                  : u"Draft C",
                                     280, 815, 9));
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [h, f] : Bands(Pages(c.pages, c.add))) {
            // Zero or less stands for no band, so the sign is enough here; the exact sizes are
            // checked above.
            EXPECT_EQ(h > 0, c.header);
            EXPECT_EQ(f > 0, c.footer);
        }
    }
    // Without the option (or with one section per page) nothing is detected.
    for (const int options : {0, static_cast<int>(KOLT_OPT_HEADER_FOOTER | KOLT_OPT_ONE_SECTION)})
        for (const auto& [h, f] : Bands(Pages(3, [&](std::vector<ScriptedItem>&items, int) {
                                            // The same title on three pages gives a header band
                                            // when the option is on alone, so only the options
                                            // make the difference here.
                                            items.push_back(title);
                                        }),
                                        options))
            EXPECT_LE(h, 0);
}

TEST(TesselinHeaderFooterBands, MatchesOfNumberedTexts) {
    KOLT_CandidateGroup a, b, c;
    a.text = u"Page 1";
    b.text = u"Page 2";
    c.text = u"Page 12";
    SectionPage t;
    KOLT_HeaderFooterDetector detector(t.lib);
    // Result 2 means that the second text continues the numbering of the first, 1 that they merely
    // start alike, and 0 that they do not match.
    EXPECT_EQ(detector.CompareCandidates(a, b, 1, false, 0), 2);
    EXPECT_EQ(detector.CompareCandidates(b, a, 2, false, 0), 0); // a decrease
    EXPECT_EQ(detector.CompareCandidates(a, c, 1, true, 0), 1);  // the same start, at most 4 more
    KOLT_CandidateGroup longer;
    longer.text = u"Page 1 draft";
    // " draft" adds six characters, over the limit of four, while "Page 12" above adds just one.
    EXPECT_EQ(detector.CompareCandidates(a, longer, 1, true, 0), 0);
    KOLT_CandidateGroup letters;
    letters.text = u"Page A";
    EXPECT_EQ(detector.CompareCandidates(a, letters, 1, true, 0), 0); // a difference that is no digit
    KOLT_CandidateGroup empty;
    EXPECT_EQ(detector.CompareCandidates(a, empty, 1, true, 0), 0);
    // Numbers compare whole, however many digits they have.
    const std::tuple<const char16_t*, const char16_t*, int> numbered[] = {
        {u"Page 9", u"Page 10", 2},
        {u"99", u"100", 2},
        {u"Page 10", u"Page 11", 2},
        {u"Page 19 of 120", u"Page 20 of 120", 2},
        {u"- ９ -", u"- １０ -", 2},
        {u"Page 10", u"Page 9", 0},
        {u"100", u"99", 0},
    };
    // Compared character by character, "Page 10" would seem to come before "Page 9", since 1 is
    // less than 9. As whole numbers 9 to 10 is a step up and 10 to 9 a step down. Full-width
    // digits count as digits, and a total such as 120 may stay the same.
    for (const auto& [before, after, kind] : numbered) {
        KOLT_CandidateGroup x, y;
        x.text = before;
        y.text = after;
        // A new detector for each pair, so no result can depend on a comparison made before it.
        KOLT_HeaderFooterDetector fresh(t.lib);
        EXPECT_EQ(fresh.CompareCandidates(x, y, 1, false, 0), kind) << U8(x.text) << " -> " << U8(y.text);
    }

    KOLT_MatchMap map;
    KOLT_HeaderFooterDetector::AddMatch(a, map, 1, 0);
    KOLT_HeaderFooterDetector::AddMatch(b, map, 2, 2);
    KOLT_HeaderFooterDetector::AddMatch(c, map, 5, 2);
    ASSERT_EQ(map.size(), 2u);
    // The second text is filed under the text that opened the group, so "Page 2" gets no key of
    // its own and its page joins the list of "Page 1". "Page 12" on page 5 does not continue that
    // group and opens another.
    EXPECT_EQ(map.at(u"Page 1"), (std::vector<int>{1, 2}));
    EXPECT_EQ(map.at(u"Page 12"), (std::vector<int>{5}));
}

TEST(TesselinHeaderFooterBands, BandLinesGetBoxesInBandMode) {
    const CQXPW_Text title = MakeRun(u"Annual report", 72, 40, 9);
    int pages = 0;
    ConvertScripted(Pages(3,
                          [&](std::vector<ScriptedItem>& items, int i) {
                              items.push_back(title);
                              items.push_back(MakeRun(u"Page " + U16(std::to_string(i)), 280, 815, 9));
                          }),
                    KOLT_OPT_HEADER_FOOTER, WithRelayout, [&](CKOLT_Page& page) {
                        ++pages;
                        EXPECT_EQ(page.headerFooterMode, 2);
                        // Fatal, because the text check below dereferences the first entry of the
                        // map, which an empty map does not have.
                        ASSERT_EQ(page.headerLineMap.size(), 1u);
                        ASSERT_EQ(page.footerLineMap.size(), 1u);
                        EXPECT_EQ(U8(page.lines.at(page.headerLineMap.begin()->second)->text), "Annual report");
                        EXPECT_LE(page.headerBox.x0, 72);
                        // The box must be higher than the 9 pt text needs, with 14.4 as the least
                        // height; the tiny allowance absorbs rounding in the subtraction.
                        EXPECT_GE(page.headerBox.y1 - page.headerBox.y0, 14.4 - 1e-9);
                        EXPECT_LE(page.footerBox.y1, 842);
                    });
    // Shows that the checks ran, and that with the second pass switched on a page is still written
    // just once.
    EXPECT_EQ(pages, 3);
}
