// The column counter, the column finder and the column regions, and the sections the section
// pass makes of hand-made frames.
#include <gtest/gtest.h>

#include "sections_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A missing id gives the size of the order, the same value CountColumnsFrom returns when it finds
// no further frame. An expectation built on a missing id could therefore hold by accident.
size_t PositionOf(const KOLT_FrameOrder& order, int frameId) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].id == frameId)
            return i;
    return order.size();
}

} // namespace

// The counter returns the position of the frame beside the given one and sets the number of
// columns through its last argument. Frame a covers y 100 to 300 and b 120 to 280, so each lies in
// the other's band.
TEST(TesselinColumnCounter, CountsTheBandBesideAFrame) {
    SectionPage t;
    const int a = AddFrame(t.page, {72, 100, 280, 300}).id;
    const int b = AddFrame(t.page, {300, 120, 520, 280}).id;
    AddFrame(t.page, {72, 20, 520, 60});   // wholly above the band
    AddFrame(t.page, {72, 400, 520, 500}); // wholly below: ends the walk
    const KOLT_FrameOrder order = t.page.FrameOrder();
    int count = 0;
    EXPECT_EQ(t.page.CountColumnsFrom(order, PositionOf(order, a), count), PositionOf(order, b));
    EXPECT_EQ(count, 2);
    // Starting from b finds a, so the answer does not depend on which frame of the band comes
    // first.
    EXPECT_EQ(t.page.CountColumnsFrom(order, PositionOf(order, b), count), PositionOf(order, a));
    EXPECT_EQ(count, 2);
    // A floating frame beside adds no column.
    t.page.frames.at(b)->flags |= KOLT_FRAME_FLOATING;
    EXPECT_EQ(t.page.CountColumnsFrom(order, PositionOf(order, a), count), order.size());
    EXPECT_EQ(count, 1);
    // A start past the end is allowed and finds nothing. The count was 1 already, so the next
    // check does not show whether the call set it.
    EXPECT_EQ(t.page.CountColumnsFrom(order, order.size(), count), order.size());
    EXPECT_EQ(count, 1);
}

// In vertical writing the band is a range of x, here 100 to 500, and the frames that share it
// stand one above the other. The skipped and the ending frame lie to its right and left, not above
// and below.
TEST(TesselinColumnCounter, VerticalBandsRunRightToLeft) {
    SectionPage t(0, true);
    const int top = AddFrame(t.page, {100, 72, 500, 400}).id;
    const int bottom = AddFrame(t.page, {120, 420, 480, 770}).id;
    AddFrame(t.page, {520, 72, 560, 770}); // wholly right of the band: skipped
    AddFrame(t.page, {20, 72, 60, 770});   // wholly left of it: ends the walk
    const KOLT_FrameOrder order = t.page.FrameOrder();
    int count = 0;
    EXPECT_EQ(t.page.CountColumnsFrom(order, PositionOf(order, top), count), PositionOf(order, bottom));
    EXPECT_EQ(count, 2);
}

TEST(TesselinColumnCounter, OverlappingFramesOfOneWidthAreCountedAgain) {
    // Three equal frames whose intervals chain into one slot count as three columns when
    // none covers another.
    SectionPage t;
    // Each frame is 168 wide and overlaps the next by 10: 72 to 240, 230 to 398, 388 to 556.
    const int a = AddFrame(t.page, {72, 100, 240, 300}).id;
    AddFrame(t.page, {230, 110, 398, 300});
    AddFrame(t.page, {388, 120, 556, 300});
    const KOLT_FrameOrder order = t.page.FrameOrder();
    int count = 0;
    t.page.CountColumnsFrom(order, PositionOf(order, a), count);
    EXPECT_EQ(count, 3);
}

TEST(TesselinSectionPass, SectionsAndColumnsFromFrames) {
    // A section is written as its column count and then the frame ids of each column in brackets,
    // so "2: [0] [1]" is two columns of one frame each. Ids follow the order in which the frames
    // are added, from 0.
    struct Case {
        const char* name;
        bool vertical;
        std::vector<KOLT_Box> frames;
        std::vector<int> chars;
        std::vector<std::string> sections;
        std::vector<int> floating;
    };
    // The note floats with 2 characters against 500 in the text, and a floating frame appears in
    // no section. The two vertical cases differ in direction only: frames one above the other make
    // two columns, frames side by side make one.
    const Case cases[] = {
        {"frames stacked one below the other", false, {{72, 100, 500, 300}, {72, 320, 500, 500}, {72, 520, 500, 700}}, {}, {"1: [0 1 2]"}, {}},
        {"two columns side by side", false, {{72, 100, 290, 700}, {305, 100, 523, 700}}, {}, {"2: [0] [1]"}, {}},
        {"a heading over two columns", false, {{72, 60, 523, 90}, {72, 100, 290, 700}, {305, 100, 523, 700}}, {}, {"1: [0]", "2: [1] [2]"}, {}},
        {"two columns, a full-width paragraph, two columns", false, {{72, 100, 290, 300}, {305, 100, 523, 300}, {72, 320, 523, 400}, {72, 420, 290, 700}, {305, 420, 523, 700}}, {}, {"2: [0] [1]", "1: [2]", "2: [3] [4]"}, {}},
        {"three columns", false, {{72, 100, 210, 700}, {225, 100, 360, 700}, {375, 100, 523, 700}}, {}, {"3: [0] [1] [2]"}, {}},
        {"a narrow note beside the text floats", false, {{72, 100, 500, 700}, {510, 300, 540, 320}}, {500, 2}, {"1: [0]"}, {1}},
        {"vertical writing: an upper and a lower column", true, {{72, 72, 523, 400}, {72, 420, 523, 770}}, {}, {"2: [0] [1]"}, {}},
        {"vertical writing: frames of one column right to left", true, {{300, 72, 523, 770}, {72, 72, 290, 770}}, {}, {"1: [0 1]"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionPage t(0, c.vertical);
        // A frame without an entry in chars gets 500 characters, so only the note case has to name
        // them.
        for (size_t i = 0; i < c.frames.size(); ++i)
            AddFrame(t.page, c.frames[i], i < c.chars.size() ? c.chars[i] : 500);
        t.page.BuildSections();
        EXPECT_EQ(Sections(t.page), c.sections);
        EXPECT_EQ(FloatingFrames(t.page), c.floating);
    }
}

TEST(TesselinSectionPass, ManyBandsMakeOneSingleColumnSection) {
    // Six headings, each over two columns: twelve runs are too many for regions.
    auto addBands = [](CKOLT_Page& page) {
        // Bands are 130 apart and 120 high, which leaves 10 between them; the last one runs from
        // 690 to 810.
        for (int i = 0; i < 6; ++i) {
            const double y = 40 + 130 * i;
            AddFrame(page, {72, y, 523, y + 20});
            AddFrame(page, {72, y + 25, 290, y + 120});
            AddFrame(page, {305, y + 25, 523, y + 120});
        }
    };
    SectionPage counted;
    addBands(counted.page);
    std::vector<int> counts;
    counted.page.FindColumns(counts);
    // FindColumns still reports every run, a 1 for each heading and a 2 for the columns under it.
    // It is the section pass that falls back to one column.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));

    // A fresh page with the same frames, so the result cannot depend on the FindColumns call
    // above.
    SectionPage t;
    addBands(t.page);
    t.page.BuildSections();
    ASSERT_EQ(t.page.sections.size(), 1u);
    EXPECT_EQ(t.page.sections.at(0)->columns.size(), 1u);
}

TEST(TesselinSectionPass, ShortColumnRunsBelowTheReferenceDoNotCount) {
    // Two one-line frames side by side under a heading: the two-column run ends less than
    // 16 pt below the heading's run, so the page stays one column.
    SectionPage t;
    // The heading ends at 110 and the two columns at 118, only 8 further down.
    t.page.contentBox = {72, 100, 523, 700};
    AddFrame(t.page, {72, 100, 523, 110});
    AddFrame(t.page, {72, 112, 290, 118});
    AddFrame(t.page, {305, 112, 523, 118});
    std::vector<int> counts;
    t.page.FindColumns(counts);
    EXPECT_TRUE(counts.empty());
}

// Edges come in pairs, the left and right of each column. New outer edges lie 5 outside the
// content box, at 45 and 555.
TEST(TesselinColumnRegions, ColumnEdgesAreCompleted) {
    SectionPage t;
    t.page.contentBox = {50, 100, 550, 700};
    struct Case {
        const char* name;
        std::vector<double> edges;
        int count;
        std::vector<double> expected;
        int expectedCount;
    };
    // In the first case the gap from 200 to 300 is closed at its middle, 250, with the first
    // column ending 2 before it. In the second the next column keeps its start at 230 and the
    // first is widened to 228. A column added beside a single span starts or ends 5 away from it,
    // as 255 after 250.
    const Case cases[] = {
        {"a wide gap moves to the middle of the two columns", {100, 200, 300, 400}, 2, {45, 248, 250, 555}, 2},
        {"a narrow gap closes up to the next column", {100, 200, 230, 400}, 2, {45, 228, 230, 555}, 2},
        {"one span in the left half gets a second column", {60, 250}, 2, {60, 250, 255, 555}, 2},
        {"one span in the right half gets a first column", {320, 545}, 2, {45, 315, 320, 545}, 2},
        {"no edges make one column over the content", {}, 3, {45, 555}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKOLT_LayoutRegion r;
        r.columnEdges = c.edges;
        // The count goes in as what was asked for and comes back as what the edges allow: without
        // edges, 3 becomes 1.
        r.columnCount = c.count;
        t.page.CompleteColumnEdges(r);
        EXPECT_EQ(r.columnEdges, c.expected);
        EXPECT_EQ(r.columnCount, c.expectedCount);
    }
}

TEST(TesselinColumnRegions, HeadingsSpanColumnsAndOverlapsFloat) {
    SectionPage t;
    CKOLT_LayoutRegion r;
    r.columnEdges = {45, 248, 250, 555};
    r.columnCount = 2;
    // 60 to 540 reaches into both columns, 45 to 248 and 250 to 555; the next two boxes each stay
    // within one.
    EXPECT_TRUE(t.page.FrameSpansColumns({60, 50, 540, 70}, r));
    EXPECT_FALSE(t.page.FrameSpansColumns({60, 100, 240, 700}, r));
    EXPECT_FALSE(t.page.FrameSpansColumns({260, 100, 540, 700}, r));
    CKOLT_LayoutRegion none;
    none.columnCount = 2;
    // Without edges there is nothing to measure against, and the box that fitted one column above
    // now counts as spanning.
    EXPECT_TRUE(t.page.FrameSpansColumns({60, 100, 240, 700}, none));

    // The references are used after more frames have been added, so AddFrame must return frames
    // that stay where they are.
    const CKOLT_TextFrame& member = AddFrame(t.page, {260, 100, 540, 400});
    const CKOLT_TextFrame& overlapping = AddFrame(t.page, {270, 380, 530, 500});
    const CKOLT_TextFrame& below = AddFrame(t.page, {270, 410, 530, 500});
    const CKOLT_TextFrame& otherColumn = AddFrame(t.page, {60, 380, 240, 500});
    // Only this frame is a member. The others are on the page but not in the region, so they can
    // be asked about without being found themselves.
    r.members.insert(KOLT_PositionKey(member.GetBox(), false), member.id);
    // It starts at 380 while the member ends at 400. The frame below starts at 410, and the last
    // one overlaps in height but lies in the other column. The comparison is by address, so the
    // page's own frame must come back.
    EXPECT_EQ(t.page.FindOverlappingMember(overlapping, r), &member);
    EXPECT_EQ(t.page.FindOverlappingMember(below, r), nullptr);
    EXPECT_EQ(t.page.FindOverlappingMember(otherColumn, r), nullptr);
}

TEST(TesselinColumnRegions, TheSecondBuildFoldsSingleColumnRegions) {
    SectionPage t;
    t.page.contentBox = {50, 100, 550, 700};
    CKOLT_LayoutRegion first;
    first.box = {72, 100, 500, 200};
    first.columnEdges = {67, 505};
    // The key is top, then left, as for horizontal writing. No frame with this id is on the page,
    // so StoreRegion has to manage with the ids alone.
    first.members.insert({100, 72}, 0);
    t.page.StoreRegion(first);
    CKOLT_LayoutRegion second;
    second.box = {60, 220, 520, 300};
    second.columnEdges = {55, 525};
    second.members.insert({220, 60}, 1);
    t.page.StoreRegion(second);
    ASSERT_EQ(t.page.regions.size(), 1u);
    const CKOLT_LayoutRegion& r = t.page.regions.at(0);
    // The joined box reaches from 60 to 520, and the edges lie 5 outside it.
    EXPECT_EQ(r.columnEdges, (std::vector<double>{55, 525}));
    EXPECT_EQ(r.box, (KOLT_Box{60, 100, 520, 300}));
    EXPECT_EQ(r.members.size(), 2u);

    // A region without edges spans the content as one column.
    CKOLT_LayoutRegion bare;
    bare.columnCount = 2;
    bare.members.insert({400, 72}, 2);
    // Without this the bare region could be folded into the one stored before, and the checks at
    // key 0 would read the wrong region.
    t.page.regions.clear();
    t.page.StoreRegion(bare);
    EXPECT_EQ(t.page.regions.at(0).columnCount, 1);
    EXPECT_EQ(t.page.regions.at(0).columnEdges, (std::vector<double>{45, 555}));
}
