// Text frames: the frame object and its member order, paragraphs grouped into frames, the merge
// pass of crowded pages, excluded lines, textbox areas and table frames.
#include <gtest/gtest.h>

#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// The member lists of the page's frames, in frame-id order.
std::vector<std::vector<int>> Members(const CKOLT_Page& page) {
    std::vector<std::vector<int>> out;
    for (const auto& [id, f] : page.frames)
        out.push_back(f->memberIds);
    return out;
}

// The map key and the line's own id are the same number, and a line already stored under that id
// is replaced. The excluded-line and textbox tests refer to lines by this id.
void AddLine(CKOLT_Page& page, int id, const LineDraft& draft) {
    page.lines[id] = MakeLine(id, draft);
}

} // namespace

TEST(TesselinFrameObject, NewFramesMembersAndReadingOrder) {
    CKOLT_TextFrame fresh(KOLT_FRAME_TEXT, 7);
    EXPECT_EQ(fresh.id, 7);
    EXPECT_EQ(fresh.kind, KOLT_FRAME_TEXT);
    EXPECT_EQ(fresh.columnCount, 1);
    EXPECT_EQ(fresh.vertical, 0);
    EXPECT_EQ(fresh.averageHeight, 0);
    EXPECT_TRUE(fresh.memberIds.empty());
    fresh.SetMembers({4, 5});
    // An empty list is ignored rather than clearing the frame, which is why 4 and 5 are still
    // there afterwards.
    fresh.SetMembers({});
    EXPECT_EQ(fresh.memberIds, (std::vector<int>{4, 5}));

    SectionPage t;
    AddPara(t.page, {.box = {72, 300, 500, 320}});
    AddPara(t.page, {.box = {72, 100, 300, 120}});
    AddPara(t.page, {.box = {72, 100, 500, 130}}); // the same corner as paragraph 1
    AddPara(t.page, {.box = {320, 100, 500, 130}});
    CKOLT_TextFrame frame(KOLT_FRAME_TEXT, 0);
    // Id 9 names no paragraph of the page. The other four are listed in the order they were added,
    // so the result below comes from the sort and not from the input.
    frame.memberIds = {9, 0, 1, 2, 3};
    // Paragraphs 1, 2 and 3 all start at height 100, paragraph 0 at 300. Paragraph 2 finds corner
    // (72, 100) taken by 1 and goes behind the whole row, so it follows 3 as well and still comes
    // before 0.
    frame.SortMembers(t.page);
    // The missing paragraph goes; the one sharing a corner follows the other.
    EXPECT_EQ(frame.memberIds, (std::vector<int>{1, 3, 2, 0}));
    // In vertical writing members run right to left, then top to bottom.
    frame.vertical = 1;
    // This sort starts from the list the first one left, 1, 3, 2, 0. Right edges now lead: 0, 2
    // and 3 end at 500 and 1 at 300. Paragraphs 3 and 2 share the corner (500, 100), so 2 goes
    // behind 0 although 0 starts 200 pt lower.
    frame.SortMembers(t.page);
    EXPECT_EQ(frame.memberIds, (std::vector<int>{3, 0, 2, 1}));
}

TEST(TesselinFrameObject, ManyParagraphsOnOneCornerAllStay) {
    SectionPage t;
    CKOLT_TextFrame frame(KOLT_FRAME_TEXT, 0);
    // All fourteen boxes are equal, so a sort that keyed members by position alone would keep a
    // single one. The check is on the count and leaves their order open.
    for (int i = 0; i < 14; ++i) {
        AddPara(t.page, {.box = {72, 100, 500, 120}});
        frame.memberIds.push_back(i);
    }
    frame.SortMembers(t.page);
    EXPECT_EQ(frame.memberIds.size(), 14u);
}

TEST(TesselinFrameDetection, ParagraphsGroupIntoFrames) {
    struct Case {
        const char* name;
        // The writing direction of the page; each paragraph draft carries its own, and the two may
        // differ.
        bool vertical;
        std::vector<ParaDraft> paras;
        // Puts one dividing rule down the page, from x 297 to 298, before detection runs.
        bool rules;
        // The place in the outer list is the frame id; the inner numbers are places in paras,
        // which become the paragraph ids on a fresh page.
        std::vector<std::vector<int>> frames;
    };
    // The three distance cases work on the free space between two paragraphs: 172 - 140 = 32 pt
    // splits at pitch 20 but joins at pitch 30, where the 36 pt limit governs, and 180 - 140 = 40
    // pt splits even at pitch 30. In the two width cases the upper paragraph is 428 pt wide: 495 -
    // 80 = 415 pt continues it, 300 - 80 = 220 pt does not. The two alignment cases use the same
    // boxes, so the rule alone decides between one frame and two.
    const Case cases[] = {
        {"a column of close paragraphs is one frame",
         false,
         {{.box = {72, 100, 500, 140}}, {.box = {72, 144, 500, 184}}, {.box = {72, 188, 500, 228}}},
         false,
         {{0, 1, 2}}},
        {"paragraphs of the other writing direction are grouped on their own",
         false,
         {{.box = {400, 100, 440, 500}, .vertical = true},
          {.box = {72, 600, 500, 640}},
          {.box = {350, 100, 396, 500}, .vertical = true},
          {.box = {72, 644, 500, 684}}},
         false,
         {{0, 2}, {1, 3}}},
        {"a paragraph inside the group box joins it",
         false,
         {{.box = {72, 100, 500, 200}}, {.box = {100, 120, 300, 140}, .chars = 5}},
         false,
         {{0, 1}}},
        {"a paragraph further below than three gaps starts a frame of its own",
         false,
         {{.box = {72, 100, 500, 140}, .linePitch = 20}, {.box = {72, 172, 500, 200}}},
         false,
         {{0}, {1}}},
        {"with a wide line gap the limit is 36 pt",
         false,
         {{.box = {72, 100, 500, 140}, .linePitch = 30}, {.box = {72, 172, 500, 200}}},
         false,
         {{0, 1}}},
        {"the 36 pt limit holds however wide the line gap",
         false,
         {{.box = {72, 100, 500, 140}, .linePitch = 30}, {.box = {72, 180, 500, 200}}},
         false,
         {{0}, {1}}},
        {"a later group inside an earlier frame joins that frame",
         false,
         {{.box = {72, 100, 500, 400}}, {.box = {72, 420, 500, 440}}, {.box = {100, 200, 300, 220}}},
         false,
         {{0, 2}, {1}}},
        {"a group just below the last frame and nearly as wide continues it",
         false,
         {{.box = {72, 100, 500, 140}}, {.box = {80, 146, 495, 180}}},
         false,
         {{0, 1}}},
        {"a narrow group below the last frame does not continue it",
         false,
         {{.box = {72, 100, 500, 140}}, {.box = {80, 146, 300, 180}}},
         false,
         {{0}, {1}}},
        {"between dividing rules the alignment test is left out",
         false,
         {{.box = {72, 100, 300, 140}}, {.box = {200, 144, 520, 184}}},
         true,
         {{0, 1}}},
        {"without rules the same paragraphs are not aligned",
         false,
         {{.box = {72, 100, 300, 140}}, {.box = {200, 144, 520, 184}}},
         false,
         {{0}, {1}}},
        {"vertical paragraphs side by side, right to left",
         true,
         {{.box = {400, 100, 440, 500}, .vertical = true}, {.box = {350, 100, 396, 500}, .vertical = true}},
         false,
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, because paragraph ids have to start at 0 to match the
        // expected member lists.
        SectionPage t(0, c.vertical);
        for (const ParaDraft& p : c.paras)
            AddPara(t.page, p);
        if (c.rules)
            t.page.dividingRules.push_back({297, 60, 298, 800});
        EXPECT_TRUE(t.page.DetectTextFrames());
        EXPECT_EQ(Members(t.page), c.frames);
        // Frame ids must run from 0 without holes and agree with the map key, also when a group
        // has been taken into an earlier frame.
        int expectedId = 0;
        for (const auto& [id, f] : t.page.frames) {
            EXPECT_EQ(id, expectedId++);
            EXPECT_EQ(f->id, id);
            EXPECT_EQ(f->kind, KOLT_FRAME_TEXT);
            EXPECT_EQ(f->HasFlag(KOLT_FRAME_RULED), c.rules);
        }
        // The position index must hold one entry for each frame, so joining groups may not leave a
        // stale entry behind.
        EXPECT_EQ(t.page.framePositions.size(), t.page.frames.size());
    }
}

TEST(TesselinFrameDetection, GroupBoxesCountsAndAverageHeight) {
    SectionPage t;
    // The second paragraph sticks out on both sides, so the group box takes its left edge 64 and
    // right edge 510 from it, but its top 100 from the first.
    AddPara(t.page, {.box = {72, 100, 500, 140}, .chars = 40, .firstLineHeight = 10, .linePitch = 14});
    AddPara(t.page, {.box = {64, 144, 510, 184}, .chars = 30, .firstLineHeight = 14, .linePitch = 14});
    t.page.DetectTextFrames();
    ASSERT_EQ(t.page.frames.size(), 1u);
    const CKOLT_TextFrame& f = *t.page.frames.at(0);
    EXPECT_EQ(f.GetBox(), (KOLT_Box{64, 100, 510, 184}));
    EXPECT_EQ(f.charCount, 70);
    // A plain mean of the first line heights, (10 + 14) / 2 = 12. Weighting by characters would
    // give (40 x 10 + 30 x 14) / 70, about 11.7.
    EXPECT_DOUBLE_EQ(f.averageHeight, 12);
}

TEST(TesselinFrameDetection, CrowdedPagesMergeAlignedTouchingFrames) {
    // Narrow and wide paragraphs alternate 5 pt apart: each makes a frame of its own, but
    // their left edges align and they touch, so the merge pass joins them.
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // Both rounds place the same paragraphs, so the page's direction alone decides whether the
        // merge happens.
        SectionPage t(0, vertical);
        for (int i = 0; i < 16; ++i) {
            // The last of the sixteen starts at 60 + 45 x 15 = 735 and ends at 775, the bottom of
            // the merged frame's box.
            const double top = 60 + 45 * i;
            AddPara(t.page, {.box = {72, top, i % 2 ? 500.0 : 300.0, top + 40}, .linePitch = 10});
        }
        AddPara(t.page, {.box = {530, 400, 590, 420}, .linePitch = 10}); // apart from the rest
        t.page.DetectTextFrames();
        if (vertical) {
            EXPECT_EQ(t.page.frames.size(), 17u); // frames of vertical pages are never merged
            continue;
        }
        ASSERT_EQ(t.page.frames.size(), 2u);
        std::vector<int> expected;
        for (int i = 0; i < 16; ++i)
            expected.push_back(i);
        EXPECT_EQ(t.page.frames.at(0)->memberIds, expected);
        EXPECT_EQ(t.page.frames.at(1)->memberIds, (std::vector<int>{16}));
        // Frames are renumbered after merging: the paragraph that stands apart ends up in frame 1,
        // with key and id in step.
        EXPECT_EQ(t.page.frames.at(1)->id, 1);
        EXPECT_EQ(t.page.frames.at(0)->GetBox(), (KOLT_Box{72, 60, 500, 775}));
        EXPECT_EQ(t.page.framePositions.size(), 2u);
    }
}

TEST(TesselinFrameDetection, VerticalPagesKeepTheirFramesApart) {
    SectionPage t(0, true);
    for (int i = 0; i < 16; ++i) {
        // The crowded layout turned on its side: columns 25 pt wide and 5 pt apart, tops aligned
        // at 72, lengths alternating between 228 and 428 pt. They touch and align just as the
        // horizontal ones do, yet all sixteen frames must remain.
        const double right = 560 - 30 * i;
        AddPara(t.page, {.box = {right - 25, 72, right, i % 2 ? 500.0 : 300.0}, .linePitch = 10, .vertical = true});
    }
    t.page.DetectTextFrames();
    EXPECT_EQ(t.page.frames.size(), 16u);
}

TEST(TesselinFrameDetection, ExcludedLinesJoinTheirFrameOrFloat) {
    for (const int options : {0, static_cast<int>(KOLT_OPT_ONE_SECTION)}) {
        SCOPED_TRACE(options);
        SectionPage t(options);
        AddPara(t.page, {.box = {72, 100, 500, 300}});
        AddLine(t.page, 0, {.across = 200, .start = 100, .end = 300, .height = 10, .chars = 20, .flags = KOLT_LINE_LIST_ITEM});
        t.page.lines.at(0)->listLabelLength = 2;
        t.page.lines.at(0)->listId = 3;
        AddLine(t.page, 1, {.across = 600, .start = 100, .end = 300, .height = 10, .chars = 20, .flags = KOLT_LINE_LIST_ITEM});
        t.page.lines.at(1)->listLabelLength = 2;
        t.page.lines.at(1)->listId = 4;
        AddLine(t.page, 2, {.across = 250, .start = 100, .end = 120, .height = 3, .chars = 1}); // a speck
        for (int id : {0, 1, 2})
            t.page.excludedLines[id] = t.page.lines.at(id)->GetBox();
        // This box lies within the frame, but with no line behind it the entry must be skipped:
        // neither option below yields a paragraph or an object for it.
        t.page.excludedLines[9] = KOLT_Box{72, 100, 80, 110}; // its line is gone
        EXPECT_TRUE(t.page.DetectTextFrames());

        if (options == 0) {
            // The list line inside the frame is a paragraph of it; the one outside floats and
            // gives up its label; the speck is too low for the frame and floats too.
            ASSERT_EQ(t.page.paragraphs.size(), 2u);
            const CKOLT_Para& added = *t.page.paragraphs.at(1);
            EXPECT_EQ(added.lineIds, (std::vector<int>{0}));
            EXPECT_TRUE(added.HasFlag(KOLT_PARA_LIST_ITEM));
            // The new paragraph takes over the list id of its line, so the item stays in its list.
            EXPECT_EQ(added.listId, 3);
            EXPECT_EQ(added.GetBox(), t.page.lines.at(0)->GetBox());
            EXPECT_EQ(t.page.frames.at(0)->memberIds, (std::vector<int>{0, 1}));
            EXPECT_EQ(ObjectKinds(t.page), (std::vector<int>{KOLT_PO_TEXTBOX_LINE, KOLT_PO_TEXTBOX_LINE}));
            EXPECT_EQ(t.page.lines.at(1)->listLabelLength, 0);
            EXPECT_EQ(t.page.lines.at(1)->listId, 0);
            EXPECT_FALSE(t.page.lines.at(0)->HasFlag(KOLT_FLAG_FLOATING));
        } else {
            // One section per page: no excluded line joins a frame; labels stay.
            EXPECT_EQ(t.page.paragraphs.size(), 1u);
            // The parentheses ask for three copies of the kind; braces would make a list of two
            // numbers. The line inside the frame floats here too.
            EXPECT_EQ(ObjectKinds(t.page), (std::vector<int>(3, KOLT_PO_TEXTBOX_LINE)));
            EXPECT_EQ(t.page.lines.at(1)->listLabelLength, 2);
        }
        EXPECT_TRUE(t.page.lines.at(1)->HasFlag(KOLT_FLAG_FLOATING));
        // The speck's object has the last key in the map. Its element points at the line the page
        // holds, not at a copy.
        const CKOLT_PageObject& object = std::prev(t.page.pageObjects.end())->second;
        EXPECT_EQ(object.element, t.page.lines.at(2).get());
        EXPECT_EQ(object.GetBox(), KOLT_NormalizedBox(t.page.lines.at(2)->GetBox()));
        EXPECT_EQ(object.index, -1);
        EXPECT_EQ(object.opeNo, -1);
    }
}

TEST(TesselinFrameDetection, TextboxAreasAndTablesBecomeObjectsAndFrames) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SectionPage t(0, vertical);
        AddLine(t.page, 0, {.across = 500, .start = 100, .end = 200});
        AddLine(t.page, 1, {.across = 514, .start = 100, .end = 260});
        AddLine(t.page, 2, {.across = 700, .start = 300, .end = 400});
        t.page.textboxAreaLines = {{1, 0}, {1, 1}, {4, 2}};
        AddTable(t.page, {72, 100, 500, 200}, 30);
        AddTable(t.page, {72, 220, 500, 300}, 10).flags |= KOLT_FLAG_TAKEN; // dropped
        EXPECT_TRUE(t.page.DetectTextFrames());
        ASSERT_EQ(ObjectKinds(t.page), (std::vector<int>{KOLT_PO_TEXTBOX_AREA, KOLT_PO_TEXTBOX_AREA}));
        const CKOLT_PageObject& area = t.page.pageObjects.begin()->second;
        EXPECT_EQ(area.memberIds, (std::vector<int>{0, 1}));
        // The area box spans its lines: from start 100 to the longer end 260, and from 490, which
        // is 10 pt above the upper line's 500, down to 514.
        EXPECT_EQ(area.GetBox(), (KOLT_Box{100, 490, 260, 514}));
        EXPECT_TRUE(t.page.lines.at(1)->HasFlag(KOLT_FLAG_FLOATING));
        if (vertical) {
            // On a vertical page the areas still become objects, but the table makes no frame, so
            // there is nothing for the checks after this branch to read.
            EXPECT_TRUE(t.page.frames.empty());
            continue;
        }
        ASSERT_EQ(t.page.frames.size(), 1u);
        const CKOLT_TextFrame& table = *t.page.frames.at(0);
        EXPECT_EQ(table.kind, KOLT_FRAME_TABLE);
        // The page has no paragraphs, so this 0 is the id of the table: members of a table frame
        // are read against the tables.
        EXPECT_EQ(table.memberIds, (std::vector<int>{0}));
        EXPECT_EQ(table.charCount, 30);
        // The position index is keyed by the table's top edge, 100, first.
        EXPECT_EQ(t.page.framePositions.begin()->first.a, 100);
    }
}
