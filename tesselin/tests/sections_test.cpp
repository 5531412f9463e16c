// Sections made from frames and regions, page margins and paragraph spacing, the one-section
// page, floating objects and nested tables, and header and footer boxes.
#include <gtest/gtest.h>

#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

TEST(TesselinSectionBuilders, OneSectionOfOneColumn) {
    SectionPage empty;
    EXPECT_TRUE(empty.page.BuildSectionsFromBlocks());
    // The text form gives the column count, then the frame ids of the columns in brackets, so an
    // empty page still has one section with one empty column.
    EXPECT_EQ(Sections(empty.page), (std::vector<std::string>{"1: []"}));
    // With no frame to measure, the box falls back to fixed margins on the 595 by 842 page: 595 -
    // 523 = 72 at the right as at the left, and 842 - 752 = 90 at the bottom as at the top.
    const KOLT_Box margins{72, 90, 523, 752};
    EXPECT_EQ(empty.page.contentBox, margins);
    EXPECT_EQ(empty.page.sections.at(0)->GetBox(), margins);

    struct Case {
        const char* name;
        int firstChars, secondChars;
        std::vector<std::string> sections;
        std::vector<int> floating;
    };
    const Case cases[] = {
        {"of two overlapping frames the one with fewer characters floats", 100, 50, {"1: [0]"}, {1}},
        {"on a tie the later one floats", 100, 100, {"1: [0]"}, {1}},
        {"an anchor with fewer characters floats and the other takes its place", 50, 100, {"1: [1]"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionPage t;
        // The frames share the band from y 250 to 300, so one column cannot hold both in the flow;
        // the character counts decide which one goes.
        AddFrame(t.page, {72, 100, 500, 300}, c.firstChars);
        AddFrame(t.page, {72, 250, 500, 400}, c.secondChars);
        EXPECT_TRUE(t.page.BuildSectionsFromBlocks());
        EXPECT_EQ(Sections(t.page), c.sections);
        EXPECT_EQ(FloatingFrames(t.page), c.floating);
    }

    // Apart, both stay; the section box and the content box are their union.
    SectionPage apart;
    AddFrame(apart.page, {72, 100, 500, 300});
    AddFrame(apart.page, {80, 320, 520, 400});
    apart.page.frames.at(1)->flags |= KOLT_FRAME_IN_REGION; // placed by the region build: left out
    AddFrame(apart.page, {80, 420, 520, 500});
    EXPECT_TRUE(apart.page.BuildSectionsFromBlocks());
    EXPECT_EQ(Sections(apart.page), (std::vector<std::string>{"1: [0 2]"}));
    EXPECT_EQ(apart.page.contentBox, (KOLT_Box{72, 100, 520, 500}));
}

TEST(TesselinSectionBuilders, MultiColumnRegionsLoseEmptyColumns) {
    struct Case {
        const char* name;
        // A left and a right edge per column in turn, so six numbers make three columns.
        std::vector<double> edges;
        std::vector<KOLT_Box> frames;
        std::vector<std::string> sections;
        std::vector<int> floating;
    };
    // In the second case the frame from 300 to 500 crosses the edges at 350 and 400 and fits no
    // column. Only the first column then holds a frame, so both frames go into one section and
    // none floats. In the last case three columns remain, so the frame from 100 to 380 has to
    // float. In the third the frame ends at 590, past its column's edge at 400, and is still
    // taken.
    const Case cases[] = {
        {"an empty middle column is dropped", {45, 200, 250, 350, 400, 555}, {{72, 100, 190, 700}, {420, 100, 540, 700}}, {"2: [0] [1]"}, {}},
        {"with one column left, what is unassigned makes it a single-column section", {45, 200, 250, 350, 400, 555}, {{72, 100, 190, 700}, {300, 720, 500, 760}}, {"1: [0 1]"}, {}},
        {"the last column reaches the page edge", {45, 248, 250, 400}, {{72, 100, 240, 700}, {260, 100, 590, 700}}, {"2: [0] [1]"}, {}},
        {"a frame outside every column floats", {45, 150, 160, 300, 310, 400}, {{60, 100, 140, 700}, {170, 100, 290, 700}, {320, 100, 390, 700}, {100, 710, 380, 760}}, {"3: [0] [1] [2]"}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionPage t;
        CKOLT_LayoutRegion region;
        region.box = {45, 100, 555, 760};
        region.columnEdges = c.edges;
        region.columnCount = static_cast<int>(c.edges.size() / 2);
        for (const KOLT_Box& b : c.frames) {
            // AddFrame comes first because the region refers to its members by the frame id it
            // hands out.
            const CKOLT_TextFrame& f = AddFrame(t.page, b);
            region.members.insert(KOLT_PositionKey(b, false), f.id);
        }
        EXPECT_TRUE(t.page.MakeMultiColumnSection(region));
        EXPECT_EQ(Sections(t.page), c.sections);
        EXPECT_EQ(FloatingFrames(t.page), c.floating);
        // The count has to follow the columns that are left, not the region: the first case starts
        // with columnCount 3 and ends with 2.
        for (const auto& [id, s] : t.page.sections)
            EXPECT_EQ(s->columnCount, static_cast<int>(s->columns.size()));
    }
}

TEST(TesselinSectionBuilders, RegionMembersThatAreGoneEndTheBuilder) {
    SectionPage t;
    CKOLT_LayoutRegion region;
    // No frame on this page has the id 42; the builder has to report that and leave no half-built
    // section behind.
    region.members.insert({100, 72}, 42);
    EXPECT_FALSE(t.page.MakeSingleColumnSection(region));
    EXPECT_TRUE(t.page.sections.empty());
}

TEST(TesselinPageMargins, MarginsFromTheContentBox) {
    struct Case {
        const char* name;
        bool vertical;
        int mode;
        // A negative band stands for no band, and the content box is used in its place.
        double headerBand, footerBand;
        KOLT_Box content;
        KOLT_Box margins; // left, top, right, bottom
    };
    // The page is 595 by 842, so the content box alone gives 595 - 523 = 72 at the right and 842 -
    // 800 = 42 at the bottom. With horizontal writing and mode 0 that 42 becomes 30; with vertical
    // writing the left 42 does, and the bottom stays. In mode 2 the bands replace the values of
    // their two sides.
    const Case cases[] = {
        {"a bottom margin of 42 pt is reported as 30", false, 0, 0, 0, {72, 60, 523, 800}, {72, 60, 72, 30}},
        {"bands of the header and footer pass", false, 2, 50, 40, {72, 60, 523, 800}, {72, 50, 72, 40}},
        {"without bands the content box decides", false, 2, -1, -1, {72, 60, 523, 800}, {72, 60, 72, 42}},
        {"vertical writing caps the left margin", true, 0, 0, 0, {42, 60, 523, 800}, {30, 60, 72, 42}},
        {"vertical bands are the right and left margins", true, 2, 50, 40, {42, 60, 523, 800}, {40, 60, 50, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionPage t(0, c.vertical);
        t.page.headerFooterMode = c.mode;
        t.page.headerBand = c.headerBand;
        t.page.footerBand = c.footerBand;
        t.page.contentBox = c.content;
        EXPECT_TRUE(t.page.AdjustSections());
        EXPECT_EQ((KOLT_Box{t.page.leftMargin, t.page.topMargin, t.page.rightMargin, t.page.bottomMargin}), c.margins);
    }
    // Tables that are not deleted widen the content box first.
    SectionPage tables;
    tables.page.contentBox = {72, 60, 523, 700};
    AddTable(tables.page, {60, 650, 530, 790});
    // Counted in, this table would stretch the content box to 10 at the left and 830 at the
    // bottom.
    AddTable(tables.page, {10, 10, 590, 830}).flags |= KOLT_FLAG_TAKEN;
    tables.page.AdjustSections();
    EXPECT_EQ(tables.page.contentBox, (KOLT_Box{60, 60, 530, 790}));
}

TEST(TesselinParagraphSpacing, SpaceBeforeAndAfterWithinFramesAndSections) {
    for (const int options : {0, static_cast<int>(KOLT_OPT_ONE_SECTION)}) {
        SCOPED_TRACE(options);
        SectionPage t(options);
        CKOLT_Para& p0 = AddPara(t.page, {.box = {72, 120, 500, 160}});
        // Its top at 170 less the bottom of the first paragraph at 160 gives the space of 10 after
        // that one.
        CKOLT_Para& p1 = AddPara(t.page, {.box = {72, 170, 500, 200}});
        CKOLT_Para& p2 = AddPara(t.page, {.box = {72, 210, 500, 250}});
        CKOLT_Para& p3 = AddPara(t.page, {.box = {72, 395, 500, 450}});
        CKOLT_Para& p4 = AddPara(t.page, {.box = {72, 460, 500, 500}});
        p4.flags |= KOLT_FLAG_FLOATING; // placed elsewhere: not measured
        const int f0 = AddFrame(t.page, {72, 120, 500, 200}, 100, {0, 1}).id;
        const int f1 = AddFrame(t.page, {72, 210, 500, 250}, 100, {2}).id;
        // The member 0 of a table frame is a table id, so it must not be mistaken for paragraph 0.
        const int table = AddFrame(t.page, {72, 260, 500, 300}, 100, {0}, KOLT_FRAME_TABLE).id;
        // The floating paragraph 4 is listed first, yet paragraph 3 has to be measured as the
        // first of the frame.
        const int f2 = AddFrame(t.page, {72, 395, 500, 500}, 100, {4, 3}).id;
        auto first = std::make_unique<CKOLT_Section>(595, 842);
        first->SetBox({72, 100, 523, 400});
        first->AddColumn(0, {{72, 100, 523, 400}, {f0, f1, table}});
        t.page.EnterSection(std::move(first));
        auto second = std::make_unique<CKOLT_Section>(595, 842);
        second->SetBox({72, 420, 523, 700});
        second->AddColumn(0, {{72, 420, 523, 700}, {f2}});
        t.page.EnterSection(std::move(second));
        t.page.AdjustSections();

        // Paragraph 0 starts at 120 under a section top of 100, which gives 20; paragraph 3 starts
        // at 395 after a section that ends at 400, which gives -5. With one section per page these
        // two distances stay 0.
        if (options == 0) {
            EXPECT_DOUBLE_EQ(p0.spaceBefore, 20); // below the top of the page's first section
            EXPECT_DOUBLE_EQ(p3.spaceBefore, -5); // from the previous section's bottom, negative kept
        } else {
            EXPECT_DOUBLE_EQ(p0.spaceBefore, 0);
            EXPECT_DOUBLE_EQ(p3.spaceBefore, 0);
        }
        EXPECT_DOUBLE_EQ(p0.spaceAfter, 10);
        EXPECT_DOUBLE_EQ(p1.spaceAfter, 0); // the next frame's first paragraph is not measured from it
        // The second frame of a section gets no space before, though 10 pt separate it from the
        // frame above.
        EXPECT_DOUBLE_EQ(p2.spaceBefore, 0);
        // What follows in the frame floats, so the 10 pt down to it do not count.
        EXPECT_DOUBLE_EQ(p3.spaceAfter, 0);
        EXPECT_DOUBLE_EQ(p4.spaceBefore, 0);
    }
}

TEST(TesselinShapePage, OneSectionOverTheBodyAndEveryFrameFloats) {
    SectionPage t(KOLT_OPT_ONE_SECTION);
    AddPara(t.page, {.box = {72, 100, 290, 700}});
    AddPara(t.page, {.box = {305, 100, 523, 700}});
    AddFrame(t.page, {72, 100, 290, 700}, 100, {0});
    AddFrame(t.page, {305, 100, 523, 700}, 100, {1});
    EXPECT_TRUE(t.page.BuildSections());
    EXPECT_EQ(Sections(t.page), (std::vector<std::string>{"1: []"}));
    // The same default body as on an empty page; the union of the frames would run from 100 to 700
    // instead of 90 to 752.
    const KOLT_Box body{72, 90, 523, 752};
    EXPECT_EQ(t.page.contentBox, body);
    EXPECT_EQ(t.page.sections.at(0)->columns.at(0).box, body);
    EXPECT_EQ(FloatingFrames(t.page), (std::vector<int>{0, 1}));
    EXPECT_EQ(ObjectKinds(t.page), (std::vector<int>{KOLT_PO_TEXTBOX_PARAS, KOLT_PO_TEXTBOX_PARAS}));
    EXPECT_TRUE(t.page.paragraphs.at(0)->HasFlag(KOLT_FLAG_FLOATING));
}

TEST(TesselinFloatingObjects, FramesParagraphsAndTablesLeaveTheFlow) {
    SectionPage t;
    t.page.pageNo = 3;
    AddPara(t.page, {.box = {72, 100, 500, 200}});
    // It runs to 620, past the page's right edge at 595, so the box of the object has to be cut.
    AddPara(t.page, {.box = {80, 150, 620, 300}});
    CKOLT_TextFrame& frame = AddFrame(t.page, {72, 100, 595, 300}, 100, {0, 1});
    EXPECT_TRUE(t.page.MakeFloating(&frame));
    EXPECT_TRUE(t.page.MakeFloating(&frame)); // once only: the first paragraph floats already
    ASSERT_EQ(t.page.pageObjects.size(), 1u);
    const CKOLT_PageObject& object = t.page.pageObjects.begin()->second;
    EXPECT_EQ(object.kind, KOLT_PO_TEXTBOX_PARAS);
    EXPECT_EQ(object.GetBox(), (KOLT_Box{72, 100, 595, 300})); // capped at the page's right edge
    EXPECT_EQ(object.memberIds, (std::vector<int>{0, 1}));
    EXPECT_EQ(object.pageNo, 3);
    EXPECT_TRUE(frame.IsFloating());

    EXPECT_FALSE(t.page.MakeFloating(nullptr));
    CKOLT_TextFrame& empty = AddFrame(t.page, {72, 400, 500, 500}, 0, {});
    empty.memberIds.clear();
    EXPECT_FALSE(t.page.MakeFloating(&empty));
    EXPECT_FALSE(empty.IsFloating());
    // Neither an empty list nor the unknown id 77 may produce an object.
    EXPECT_FALSE(t.page.BuildParagraphBoxObject({}));
    EXPECT_FALSE(t.page.BuildParagraphBoxObject({77}));

    CKOLT_Table& table = AddTable(t.page, {72, 500, 500, 600});
    CKOLT_TextFrame& tableFrame = AddFrame(t.page, {72, 500, 500, 600}, 50, {table.id}, KOLT_FRAME_TABLE);
    EXPECT_TRUE(t.page.MakeFloating(&tableFrame));
    EXPECT_TRUE(table.HasFlag(KOLT_FLAG_FLOATING) && table.HasFlag(KOLT_TABLE_NESTED));
    EXPECT_EQ(ObjectKinds(t.page), (std::vector<int>{KOLT_PO_TEXTBOX_PARAS, KOLT_PO_TABLE}));
    EXPECT_EQ(std::prev(t.page.pageObjects.end())->second.memberIds, (std::vector<int>{table.id}));
    EXPECT_FALSE(t.page.MakeFloating(&tableFrame)); // its object exists
    EXPECT_EQ(t.page.pageObjects.size(), 2u);
}

TEST(TesselinFloatingObjects, NestedTablesFloat) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SectionPage t(0, vertical);
        CKOLT_Table& outer = AddTable(t.page, {72, 100, 500, 500});
        CKOLT_Table& inner = AddTable(t.page, {100, 200, 302, 300});
        // It lies inside both other tables, so only its flag keeps it from being converted.
        CKOLT_Table& deleted = AddTable(t.page, {110, 210, 200, 250});
        deleted.flags |= KOLT_FLAG_TAKEN;
        EXPECT_TRUE(t.page.ConvertNestedTables());
        EXPECT_TRUE(inner.HasFlag(KOLT_TABLE_NESTED));
        EXPECT_EQ(outer.HasFlag(KOLT_TABLE_NESTED), vertical);
        EXPECT_FALSE(deleted.HasFlag(KOLT_TABLE_NESTED));
        // In vertical writing the outer table floats too and its object comes first, so the inner
        // one is last either way.
        EXPECT_EQ(t.page.pageObjects.size(), vertical ? 2u : 1u);
        EXPECT_EQ(std::prev(t.page.pageObjects.end())->second.memberIds, (std::vector<int>{inner.id}));
        // A second run converts nothing more.
        EXPECT_TRUE(t.page.ConvertNestedTables());
        EXPECT_EQ(t.page.pageObjects.size(), vertical ? 2u : 1u);
    }
    SectionPage broken;
    broken.page.tables[0] = nullptr;
    EXPECT_FALSE(broken.page.ConvertNestedTables());
}

TEST(TesselinHeaderFooterBoxes, BoxesAndLineOrder) {
    SectionPage t;
    auto add = [&](int id, double across, double start, double end, double height) {
        t.page.lines[id] = MakeLine(id, {.across = across, .start = start, .end = end, .height = height});
    };
    add(0, 30, 72, 200, 8);
    add(1, 30, 300, 400, 8); // on the same band, further right
    add(2, 30, 420, 500, 8); // the same band again: steps to a free key
    add(3, 837, 280, 320, 6);
    // No line has the id 99, and the map below shows that it is passed over.
    t.page.headerLineIds = {0, 1, 2, 99};
    t.page.footerLineIds = {3};
    t.page.BuildHeaderFooterBoxes();
    EXPECT_EQ(t.page.headerFlag, 1);
    EXPECT_EQ(t.page.footerFlag, 1);
    std::vector<std::pair<int, int>> header(t.page.headerLineMap.begin(), t.page.headerLineMap.end());
    // The three lines are at 30 across but the map keeps one line per key, so the later two go to
    // 32 and 33, which also preserves their order from left to right.
    EXPECT_EQ(header, (std::vector<std::pair<int, int>>{{30, 0}, {32, 1}, {33, 2}}));
    // Across the body's width, 14.4 pt high around the 8 pt line box.
    EXPECT_EQ(t.page.headerBox.x0, 72);
    EXPECT_EQ(t.page.headerBox.x1, 523);
    // The middle is 26 and half of 14.4 is 7.2, so the box runs from 26 - 7.2 to 26 + 7.2.
    EXPECT_NEAR(t.page.headerBox.y0, 18.8, 1e-9);
    EXPECT_NEAR(t.page.headerBox.y1, 33.2, 1e-9);
    // The footer box grows down to 14.4 pt, passes the page bottom and is moved up.
    EXPECT_NEAR(t.page.footerBox.y0, 827.6, 1e-9);
    // 842 - 14.4 = 827.6 is the top once the bottom rests on the page edge.
    EXPECT_NEAR(t.page.footerBox.y1, 842, 1e-9);
    EXPECT_EQ(t.page.footerBox.x0, 280);
    EXPECT_EQ(t.page.headerVertical, 0);

    SectionPage v(0, true);
    // With vertical lines the across value is a horizontal position, so the line at 500 is read
    // before the one at 450.
    v.page.lines[0] = MakeLine(0, {.across = 450, .start = 100, .end = 200, .height = 10, .vertical = true});
    v.page.lines[1] = MakeLine(1, {.across = 500, .start = 100, .end = 200, .height = 10, .vertical = true});
    v.page.headerLineIds = {0, 1};
    v.page.BuildHeaderFooterBoxes();
    std::vector<int> order;
    for (const auto& [key, lineId] : v.page.headerLineMap)
        order.push_back(lineId);
    EXPECT_EQ(order, (std::vector<int>{1, 0})); // right to left
    EXPECT_EQ(v.page.headerVertical, 1);
    EXPECT_EQ(v.page.footerFlag, 0);
    EXPECT_TRUE(v.page.footerLineMap.empty());
}
