// Reading order of recognised frames: tables of frame layouts and the order they come out in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "corvane_recognition/CSectionProcessing.h"

namespace {

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

// One row of a layout table. The name becomes the frame's text, so it is also the token looked for
// in the expected string. The vertical flag stands last with a default, so horizontal frames can
// leave it out.
struct F {
    const char* name;
    GleanerRect rect;
    int vertical = 0;
};

// Builds a page of 1000 by 1400 units. An empty rectangle adds no area at all, so the default
// arguments give a page with neither an extraction range nor an exclusion.
CGleanerPage page(int tate = 0, const GleanerRect& range = {}, const GleanerRect& exclude = {}) {
    CGleanerPage p;
    p.page_width = 1000;
    p.page_height = 1400;
    p.tate = tate;
    if (!range.IsRectEmpty()) {
        CGleanerArea a;
        a.area_type = Tallowin::GleanerAreaBorder;
        a.rect = range;
        p.range_areas.append(a);
    }
    if (!exclude.IsRectEmpty()) {
        CGleanerArea a;
        a.area_type = Tallowin::GleanerAreaExclude;
        a.rect = exclude;
        p.exclude_areas.append(a);
    }
    return p;
}

// Orders the frames and joins their texts with single blanks. A dropped frame simply has no name
// in the result, so one string checks both the order and what was left out. The column count is
// written only when a pointer is passed.
std::string order(const CGleanerPage& p, int flow, const std::vector<F>& frames, int* columns = nullptr,
                  bool linesAsRows = false) {
    std::vector<CFrameRect> input;
    for (const F& f : frames) {
        CFrameRect r(f.vertical, f.rect, 1, 0);
        r.text = QString::fromLatin1(f.name);
        input.push_back(r);
    }
    CSectionProcessing sp(p, flow);
    sp.SetLinesAboveAsRows(linesAsRows);
    sp.SetOutputOrder(input);
    // The count is read after SetOutputOrder, since it is a result of ordering these frames and
    // not a setting of the page.
    if (columns) *columns = sp.ColumnCount();
    std::string names;
    for (const CFrameRect& r : sp.OrderedFrames()) names += (names.empty() ? "" : " ") + r.text.toStdString();
    return names;
}

// Two columns of two frames each on a horizontal page.
const F L1{"L1", {50, 100, 450, 300}}, L2{"L2", {50, 350, 450, 600}};
// The gutter between the L and R frames runs from 450 to 550, with the page middle at 500 inside
// it. The rows leave 300 to 350 free, where one case puts a figure at 320 to 340.
const F R1{"R1", {550, 100, 950, 300}}, R2{"R2", {550, 350, 950, 600}};
// Two bands of two vertical frames each.
const F A{"A", {800, 100, 900, 650}, 1}, B{"B", {600, 100, 700, 650}, 1};
// The upper band ends at 650 and the lower starts at 750. A stands right of B, and C right of D,
// so reading from the right gives A B C D.
const F C{"C", {800, 750, 900, 1300}, 1}, D{"D", {600, 750, 700, 1300}, 1};

TEST(ReadingOrder, LayoutsComeOutInReadingOrder) {
    struct Case {
        const char* name;
        CGleanerPage page;
        // With 0 the cases expect the columns to be found from the frames; 1 and 2 give that many
        // columns, and 5 gives vertical reading even where the page's tate is 0.
        int flow;
        std::vector<F> frames;
        std::string expected;
        // For vertical writing this is the number of bands from top to bottom. Titles, captions
        // and footers across the page do not add to it.
        int columns;
    };
    // In the ragged tier case the upper lines end at 300, 620 and 450 and the lower ones start at
    // 760, so 620 to 760 is free and there are two bands. In the next case a1 runs from 100 to
    // 1300 through any such gap, so one band remains. In the last case R1 lies wholly in the
    // exclusion and Low below the range's end at 700, so both go; Part starts at 300, only 20
    // units inside the exclusion, and stays.
    const Case cases[] = {
        {"two columns, detected", page(), 0, {R2, L2, R1, L1}, "L1 L2 R1 R2", 2},
        {"a title across both columns comes first", page(), 0, {R1, L1, R2, L2, {"T", {50, 20, 950, 80}}}, "T L1 L2 R1 R2", 2},
        {"a figure across both columns splits them", page(), 0, {L1, L2, R1, R2, {"Fig", {50, 320, 950, 340}}}, "L1 R1 Fig L2 R2", 2},
        {"one column as the layout says", page(), 1, {R1, L2, L1, R2}, "L1 R1 L2 R2", 1},
        {"a frame one unit into the next column is a wide frame where no columns of running text stand",
         page(),
         2,
         {{"W", {50, 100, 501, 300}}, R1, {"L2", {50, 350, 450, 500}}, {"R2", {550, 350, 950, 500}}},
         "R1 W L2 R2",
         2},
        {"three columns, detected", page(), 0, {{"c1", {50, 100, 330, 600}}, {"c2", {360, 100, 640, 600}}, {"c3", {670, 100, 950, 600}}}, "c1 c2 c3", 3},
        {"four columns, detected", page(), 0, {{"c4", {725, 100, 950, 600}}, {"c2", {275, 100, 500, 600}}, {"c1", {50, 100, 250, 600}}, {"c3", {525, 100, 700, 600}}}, "c1 c2 c3 c4", 4},
        {"a caption over the first two of three columns cuts only them", page(), 0, {{"c", {670, 100, 950, 1200}}, {"a", {50, 170, 330, 1200}}, {"Cap", {50, 100, 640, 150}}, {"b", {360, 170, 640, 1200}}}, "Cap a b c", 3},
        {"a caption fitting half the width leaves three columns three", page(), 0, {{"c", {670, 100, 950, 1200}}, {"a", {50, 170, 330, 1200}}, {"Cap", {50, 100, 400, 140}}, {"b", {360, 170, 640, 1200}}}, "Cap a b c", 3},
        {"a heading over the last two of three columns", page(), 0, {{"H", {360, 100, 950, 150}}, {"b", {360, 170, 640, 1200}}, {"a", {50, 100, 330, 1200}}, {"c", {670, 170, 950, 1200}}}, "a H b c", 3},
        {"a caption across two of three columns in the middle", page(), 0, {{"c", {670, 100, 950, 1200}}, {"a2", {50, 580, 330, 1200}}, {"Cap", {50, 520, 640, 560}}, {"b1", {360, 100, 640, 500}}, {"a1", {50, 100, 330, 500}}, {"b2", {360, 580, 640, 1200}}, {"Note", {20, 100, 40, 700}, 1}}, "a1 b1 Cap a2 b2 c Note", 3},
        {"a running head and a page number set off from three columns", page(), 0, {{"Foot", {480, 1300, 520, 1340}}, {"c3", {670, 100, 950, 1200}}, {"c2", {360, 100, 640, 1200}}, {"Head", {700, 20, 950, 60}}, {"c1", {50, 100, 330, 1200}}}, "Head c1 c2 c3 Foot", 3},
        {"the end of a longer column close below the others stays in its column", page(), 0, {{"L1", {50, 100, 450, 900}}, {"L2", {50, 910, 450, 1000}}, {"R1", {550, 100, 950, 700}}}, "L1 L2 R1", 2},
        {"vertical bands are read right to left, top band first", page(1), 0, {D, C, B, A}, "A B C D", 2},
        {"a heading above vertical text and a footer below it", page(1), 0, {{"Foot", {100, 1350, 900, 1390}}, D, C, B, A, {"Head", {100, 20, 900, 80}}}, "Head A B C D Foot", 2},
        {"tiers of ragged vertical lines set off by a gap are read tier by tier", page(1), 0, {{"a1", {850, 100, 900, 300}, 1}, {"a2", {750, 100, 800, 620}, 1}, {"b1", {650, 760, 700, 1300}, 1}, {"b2", {850, 760, 900, 900}, 1}, {"a3", {650, 100, 700, 450}, 1}}, "a1 a2 a3 b2 b1", 2},
        {"one tier of ragged lines stays one band", page(1), 0, {{"a1", {850, 100, 900, 1300}, 1}, {"a2", {750, 100, 800, 620}, 1}, {"a3", {650, 700, 700, 1200}, 1}}, "a1 a2 a3", 1},
        {"vertical layout from the option whatever the page says", page(0), 5, {D, B, C, A}, "A B C D", 2},
        {"a frame in no column goes last", page(), 1, {{"V", {960, 50, 990, 600}, 1}, {"L", {50, 100, 450, 300}}}, "L V", 1},
        {"outside the extraction range, wholly excluded frames are dropped",
         page(0, {0, 0, 1000, 700}, {500, 0, 1000, 320}),
         1,
         {L1, R1, {"Low", {50, 800, 450, 900}}, {"Part", {520, 300, 950, 400}}},
         "L1 Part",
         1},
    };
    for (const Case& c : cases) {
        int columns = 0;
        // This call also fills the column count, so it has to come before the check below. The
        // case name is printed on failure, and the remaining cases still run.
        EXPECT_EQ(order(c.page, c.flow, c.frames, &columns), c.expected) << c.name;
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

// Pages of columns of running text whose gutters do not fall where equal columns would put
// them, and lines across the head or foot close to the columns: each column is read whole, left
// to right, and a frame of one column never comes before the column to its left.
TEST(ReadingOrder, ColumnsAreThoseTheGuttersShow) {
    // These cases carry their own page size and no flow, because all of them rely on detection.
    struct Case {
        const char* name;
        int width, height;
        std::vector<F> frames;
        std::string expected;
    };
    // A register page: a running head, three columns, notes under the third.
    const F head{"Head", {300, 40, 980, 70}}, a{"A", {100, 100, 380, 1200}}, b{"B", {400, 100, 680, 1200}};
    // Equal thirds of a page 1000 wide would be cut at 333 and 667, through the middle of A (100
    // to 380) and B (400 to 680). The real gutters are 380 to 400 and 680 to 700. N has the same
    // sides as C and starts 30 units below it, so it belongs to the third column.
    const F c{"C", {700, 100, 980, 1050}}, notes{"N", {700, 1080, 980, 1210}};
    // In the report, a third of 5338 is 1779, yet the first column reaches 1795 and its gutter
    // ends at 1860. T2 precedes T1 although it starts 67 units lower, as it stands to the left in
    // the same row. The foot line starts 90, 20 or 12 units below N's end at 1210 and comes last
    // each time. A2 and B2 start level after a gap of 100 units, but that gap must not split the
    // page into tiers.
    const Case cases[] = {
        {"two wide columns and a narrow third whose paragraph breaks line up (a landscape report)",
         5338,
         2992,
         {{"I1", {150, 345, 1794, 781}}, {"R1", {1860, 345, 3468, 781}}, {"H", {150, 818, 805, 888}}, {"R2", {1860, 818, 3507, 2861}}, {"I2", {150, 925, 1790, 1654}}, {"I3", {150, 1692, 1795, 2928}}, {"T1", {4250, 990, 5118, 1451}}, {"T2", {3721, 1057, 4011, 1451}}, {"T3", {3721, 1577, 5103, 2056}}, {"G", {3724, 2373, 5097, 2642}}},
         "I1 H I2 I3 R1 R2 T2 T1 T3 G"},
        {"a line across the foot that starts left of the columns and ends inside the third",
         1000,
         1400,
         {head, a, b, c, notes, {"Slug", {40, 1300, 760, 1315}}},
         "Head A B C N Slug"},
        {"the same line close under the columns",
         1000,
         1400,
         {head, a, b, c, notes, {"Slug", {40, 1230, 760, 1245}}},
         "Head A B C N Slug"},
        {"a line close under the columns that ends in the last gutter", 1000, 1400, {head, a, b, c, notes, {"Slug", {100, 1222, 690, 1237}}}, "Head A B C N Slug"},
        {"a masthead over the third column", 1000, 1400, {head, a, b, {"M", {700, 100, 900, 180}}, {"C", {700, 200, 980, 1050}}, notes, {"Slug", {100, 1222, 690, 1237}}}, "Head A B M C N Slug"},
        {"the end of one column close under it stays in it", 1000, 1400, {head, a, b, c, {"C2", {700, 1060, 980, 1090}}}, "Head A B C C2"},
        {"the last paragraphs of two columns, set off and ending level, stay in their columns", 1000, 1400, {{"A1", {100, 100, 480, 900}}, {"B1", {520, 100, 900, 900}}, {"A2", {100, 1000, 480, 1130}}, {"B2", {520, 1000, 900, 1130}}}, "A1 A2 B1 B2"},
        {"a frame of two columns of running text reaching one unit past the middle stays in its column", 1000, 1400, {{"W", {50, 100, 501, 300}}, R1, L2, R2}, "W L2 R1 R2"},
    };
    for (const Case& t : cases) {
        // A fresh page for each case, so that one case's size cannot carry over into the next.
        CGleanerPage p = page();
        p.page_width = t.width;
        p.page_height = t.height;
        EXPECT_EQ(order(p, 0, t.frames), t.expected) << t.name;
    }
}

// Horizontal lines on a page of vertical writing are read where they stand: a heading over a
// tier before its lines, the rows of a table left of a tier's lines after them, top to bottom.
TEST(ReadingOrder, HorizontalLinesOfAVerticalPageKeepTheirPlace) {
    // The heading lies between the tiers: below A and B, which end at 650, and ten units above C
    // and D, which start at 750. The table rows end at 500, left of D at 600, so they follow D.
    const F heading{"H", {550, 700, 880, 740}}, row1{"T1", {100, 760, 500, 800}}, row2{"T2", {100, 820, 500, 860}};
    struct Case {
        const char* name;
        std::vector<F> frames;
        std::string expected;
    };
    const Case cases[] = {
        {"a heading over the second tier", {D, C, heading, B, A}, "A B H C D"},
        {"a table left of the second tier's lines", {row2, D, C, B, row1, A}, "A B C D T1 T2"},
        {"both, under a head across the page", {row2, D, {"Head", {100, 20, 900, 60}}, C, heading, B, row1, A}, "Head A B H C D T1 T2"},
    };
    for (const Case& c : cases) EXPECT_EQ(order(page(1), 0, c.frames), c.expected) << c.name;
}

// Horizontal lines above and below vertical writing as OCR reads them, in rows from the top, each
// from the left; else by their right edges, as the analysis has always read them.
TEST(ReadingOrder, LinesAboveVerticalWritingReadAsRows) {
    // Head and Date share the top 20, so as rows the left one, Head, is first. By right edges,
    // Date and H both end at 900 and Head at 500; Date is the higher of the two level ones, which
    // gives Date H Head. Below the text, Note ends at 300 and Folio at 900, so their order turns
    // round as well.
    const F head{"Head", {100, 20, 500, 50}}, date{"Date", {600, 20, 900, 50}}, heading{"H", {550, 60, 900, 90}};
    const F note{"Note", {100, 1310, 300, 1340}}, folio{"Folio", {700, 1345, 900, 1375}};
    struct Case {
        const char* name;
        bool rows;
        std::string expected;
    };
    const Case cases[] = {
        {"rows", true, "Head Date H A B C D Note Folio"},
        {"right edges", false, "Date H Head A B C D Folio Note"},
    };
    // No column count is wanted here, so a null pointer fills that place to reach the last
    // argument.
    for (const Case& c : cases)
        EXPECT_EQ(order(page(1), 0, {note, D, heading, C, B, head, folio, A, date}, nullptr, c.rows), c.expected) << c.name;
}

TEST(ReadingOrder, NothingToOrderGivesNothing) {
    // Starts at 0 so that the 1 expected below must have been written by the call: a page without
    // frames still counts as one column.
    int columns = 0;
    EXPECT_EQ(order(page(), 0, {}, &columns), "");
    EXPECT_EQ(columns, 1);
    // A page too small for its columns still answers.
    CGleanerPage tiny;
    // The page is 2 units wide and high, while the flows asked for are 3 and 8. The single frame
    // must still come out and not be lost.
    tiny.page_width = 2;
    tiny.page_height = 2;
    EXPECT_EQ(order(tiny, 3, {{"x", {0, 0, 1, 1}}}), "x");
    EXPECT_EQ(order(tiny, 8, {{"y", {0, 0, 1, 1}, 1}}), "y");
}

// Takes the rectangle first so that the rest can default; the constructor wants the vertical flag
// first and the area type last. The table flag is set separately.
CFrameRect frame(const GleanerRect& r, int areaType = 0, int vertical = 0, int runs = 1, bool table = false) {
    CFrameRect f(vertical, r, runs, areaType);
    f.isTable = table;
    return f;
}

TEST(ReadingOrder, NeighbouringFramesOfOneKindMerge) {
    struct Case {
        const char* name;
        std::vector<CFrameRect> frames;
        size_t count;
    };
    // At 400 dpi half a millimetre is 7.87 units, cut to 7. A frame ending at 200 thus reaches
    // 207: it overlaps one that starts at 206, but only touches one at 207. In the chain, the
    // outer frames are 20 units apart and join only through the middle one, which is 5 from each.
    const Case cases[] = {
        {"gap of 6 units at 400 dpi", {frame({100, 100, 200, 150}), frame({206, 100, 300, 150})}, 1},
        {"gap of 7 units", {frame({100, 100, 200, 150}), frame({207, 100, 300, 150})}, 2},
        {"gap of 6 units, second one first", {frame({206, 100, 300, 150}), frame({100, 100, 200, 150})}, 1},
        {"one above the other", {frame({100, 100, 300, 150}), frame({100, 155, 300, 200})}, 1},
        {"a table never merges", {frame({100, 100, 200, 150}, 0, 0, 0, true), frame({200, 100, 300, 150})}, 2},
        {"a heading and body text stay apart", {frame({100, 100, 200, 150}, 3), frame({200, 100, 300, 150}, 0)}, 2},
        {"a chain of three", {frame({0, 0, 10, 10}), frame({30, 0, 40, 10}), frame({15, 0, 25, 10})}, 1},
    };
    for (const Case& c : cases) {
        // A copy, because MergeFrames changes the list in place and the table is constant.
        std::vector<CFrameRect> frames = c.frames;
        CSectionProcessing::MergeFrames(frames, 400);
        EXPECT_EQ(frames.size(), c.count) << c.name;
    }

    // The 30 vertical runs outweigh the 10 horizontal ones, so the merged frame is vertical with
    // 40 runs. The upper frame is the one that is grown, to 207 and 407, which meets the lower
    // one's top at 402. That is why the right edge becomes 207 while the bottom stays at 500.
    std::vector<CFrameRect> mixed = {frame({100, 100, 200, 400}, 0, 1, 30), frame({100, 402, 200, 500}, 0, 0, 10)};
    CSectionProcessing::MergeFrames(mixed, 400);
    // An assertion that stops the test, since the lines below index the first element.
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].vertical, 1);
    EXPECT_EQ(mixed[0].runs, 40);
    // The later frame's growth is part of the merged box.
    EXPECT_EQ(mixed[0].rect, GleanerRect(100, 100, 207, 500));
}


// A block across the top of two columns, set as close above them as lines are set, is not
// merged with them, whose area would then read both columns line by line; over one column, or
// on a page that is no page of columns, it merges as before. Nor is a horizontal line of a page
// of vertical writing merged with the vertical lines beside it.
TEST(ReadingOrder, ABlockAcrossTheColumnsIsNotMergedWithThem) {
    CGleanerPage p = page();
    p.page_width = 3401;
    p.page_height = 4393;
    // The title ends 104 units above the block and so stays alone in every case. The block ends
    // one unit above the columns, well within the 7 units of reach at 400 dpi, so distance alone
    // would merge it.
    const CFrameRect title = frame({300, 218, 1702, 307}), block = frame({300, 411, 3037, 514});
    const CFrameRect left = frame({300, 515, 1645, 3988}), right = frame({1750, 515, 3097, 3988});
    struct Case {
        const char* name;
        std::vector<CFrameRect> frames;
        int flow;
        size_t count;
    };
    // With columns of running text all four frames stay. Over one column the block and the text
    // become one, which with the title makes 2. The two short blocks are 105 units apart and join
    // only through the block above them, which again makes 2.
    const Case cases[] = {
        {"two columns", {title, block, left, right}, 0, 4},
        {"two columns, as the layout says", {title, block, left, right}, 2, 4},
        {"one column", {title, block, frame({300, 515, 3097, 3988})}, 0, 2},
        {"two short blocks under it, no columns of running text", {title, block, frame({300, 515, 1645, 700}), frame({1750, 515, 3097, 700})}, 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<CFrameRect> frames = c.frames;
        CSectionProcessing::MergeFrames(frames, 400, p, c.flow);
        EXPECT_EQ(frames.size(), c.count) << c.name;
    }
    // On a page of vertical writing a horizontal heading set close above vertical lines is read
    // as the horizontal line it is.
    p.tate = 1;
    // The heading ends 4 units above the first vertical line, near enough to merge by distance.
    // The flow is 0, so the page's tate is what marks the writing as vertical.
    std::vector<CFrameRect> tier = {frame({800, 700, 900, 746}), frame({800, 750, 900, 1300}, 0, 1), frame({600, 750, 700, 1300}, 0, 1)};
    CSectionProcessing::MergeFrames(tier, 400, p, 0);
    EXPECT_EQ(tier.size(), 3u);
    // Checks that the heading also kept its direction and was not turned into a vertical line.
    EXPECT_EQ(std::count_if(tier.begin(), tier.end(), [](const CFrameRect& f) { return f.vertical == 1; }), 2);
}

// The merge as a plain pass over the list, comparing every later frame in turn: the indexed
// merge must give exactly its results.
std::vector<CFrameRect> mergedPlainly(std::vector<CFrameRect> frames, int dpi) {
    // One sweep over the list, in which each frame takes in the later ones it meets. The return
    // value tells whether anything merged, so the caller can repeat until nothing changes.
    auto pass = [dpi](std::vector<CFrameRect>& list) {
        const int grow = int(0.5 * dpi / 25.4);
        bool merged = false;
        std::vector<CFrameRect> result;
        for (size_t i = 0; i < list.size(); ++i) {
            const CFrameRect first = list[i];
            GleanerRect r = first.rect;
            // Runs are added up by direction, so the direction of the merged frame depends on the
            // amount of text and not on the number of frames.
            long long vertical = first.vertical ? first.runs : 0, horizontal = first.vertical ? 0 : first.runs;
            QString text = first.text;
            // The index moves on only when nothing is erased, because erasing brings the next
            // frame to the same place. Frames already passed over are not tried again after the
            // box has grown; the next sweep does that.
            for (size_t j = i + 1; j < list.size();) {
                GleanerRect g = list[j].rect;
                // Only the later frame grows, and only to the right and downwards. The test is
                // therefore one-sided: it bridges a gap when the later frame lies left of or above
                // the current box, not the other way round.
                g.right += grow;
                g.bottom += grow;
                if (!first.isTable && !list[j].isTable && first.areaType == list[j].areaType && RectsIntersect(r, g)) {
                    // The grown rectangle goes into the union, so a merge can push the right and
                    // bottom edges out by the growth. The indexed merge has to give the same
                    // edges.
                    r = UnionRects(r, g);
                    (list[j].vertical ? vertical : horizontal) += list[j].runs;
                    text += list[j].text;
                    list.erase(list.begin() + std::ptrdiff_t(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
            // A tie counts as horizontal. This includes frames with no runs at all, so a lone
            // vertical frame with 0 runs comes out horizontal.
            CFrameRect m(horizontal < vertical ? 1 : 0, r, int(horizontal + vertical), first.areaType);
            m.isTable = first.isTable;
            m.text = text;
            result.push_back(m);
        }
        list = result;
        return merged;
    };
    // As the growth is one-sided, the list is swept in both directions. Frames at 100 to 200 and
    // 206 to 300, in that order, merge only when reversed, because then the left one is the later
    // and reaches 207. The second reversal restores the original order.
    std::reverse(frames.begin(), frames.end());
    // This ends because every sweep that reports a merge has made the list shorter.
    while (pass(frames)) {}
    std::reverse(frames.begin(), frames.end());
    while (pass(frames)) {}
    return frames;
}

TEST(ReadingOrder, IndexedMergingKeepsThePlainResults) {
    // A fixed seed makes a failing round repeatable with the same build. Another standard library
    // may draw other frames, which does no harm, as both merges get the same list.
    std::mt19937 random(7);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 30; ++round) {
        std::vector<CFrameRect> frames;
        // Up to 250 frames of at most 120 units a side fall into squares of 300 to 3000 units, so
        // rounds range from crowded pages with long merge chains to sparse ones.
        const int count = between(1, 250), spread = between(300, 3000);
        for (int i = 0; i < count; ++i) {
            const int left = between(0, spread), top = between(0, spread);
            // About seven in ten frames have area type 0 and the others 3, and about one in ten is
            // a table, so the reasons for not merging occur too. Width and height may be 0.
            CFrameRect f = frame({left, top, left + between(0, 120), top + between(0, 120)}, between(0, 9) < 7 ? 0 : 3,
                                 between(0, 1), between(0, 5), between(0, 9) == 0);
            // The number shows which frames were joined and in what order; the comma keeps 1 and 2
            // distinct from 12.
            f.text = QString::number(i) + u',';
            frames.push_back(f);
        }
        // Computed first, from a copy, since MergeFrames then overwrites the input.
        const std::vector<CFrameRect> expected = mergedPlainly(frames, 400);
        CSectionProcessing::MergeFrames(frames, 400);
        // Must stop the round on a mismatch, because the loop uses one index for both lists.
        // Comparing by index also requires the merged frames to stand in the same order.
        ASSERT_EQ(frames.size(), expected.size()) << round;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].rect, expected[i].rect) << round << " " << i;
            EXPECT_EQ(frames[i].text, expected[i].text) << round << " " << i;
            EXPECT_EQ(frames[i].runs, expected[i].runs) << round << " " << i;
            EXPECT_EQ(frames[i].vertical, expected[i].vertical) << round << " " << i;
            EXPECT_EQ(frames[i].isTable, expected[i].isTable) << round << " " << i;
        }
    }
}

} // namespace
