// Text passes run right after loading: overprinted bold and the two reading orders.
#include <gtest/gtest.h>

#include "ScriptedPageSource.h"
#include "kolt_page.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::MakeRun;

namespace {

// The fixture holds one empty 595 x 842 page. A test adds texts in drawing order, runs a pass on
// the page and reads the result back through Order().
class TesselinTextPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.width = 595;
        page.height = 842;
        page.pageBox = {0, 0, 595, 842};
        page.singleCharRuns = false;
    }
    // Adds a text whose reference point is (x, y).
    CKOLT_Text& Add(const std::u16string& s, double x, double y, double size = 12, bool vertical = false)
    {
        CQXPW_Text run = MakeRun(s, x, y, size);
        run.fontInfo.vertical = vertical;
        int cursor = 0;
        auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), serial++, run, cursor,
                                              static_cast<int>(run.charCounts.size()));
        // The origin is set before UpdateBox and RegisterText, so that the box handed to the page
        // belongs to the requested reference point.
        t->run.originX = x;
        t->run.originY = y;
        t->UpdateBox();
        // Vertical characters count negatively: three vertical one-letter texts give -3, which is
        // the tally VerticalPagesReadColumnsRightToLeft relies on for IsVertical().
        page.directionTally += vertical ? -t->charCount : t->charCount;
        // The move below empties t, so the object is reached through this reference. It stays
        // valid because only the ownership moves, until a pass drops the text.
        CKOLT_Text& ref = *t;
        page.RegisterText(std::move(t), ref.GetBox());
        return ref;
    }
    std::u16string Order() const
    {
        std::u16string out;
        int expected = 0;
        // Besides joining the characters, this checks the numbering: ids must run 0, 1, 2 without
        // gaps in map order, and each text must carry the id it is filed under.
        for (const auto& [id, t] : page.texts) {
            EXPECT_EQ(id, expected++);
            EXPECT_EQ(t->id, id);
            out += std::u16string(t->Chars().getBuffer(), static_cast<size_t>(t->Chars().length()));
        }
        return out;
    }

    CKOLT_Page page;
    int serial = 0;
};

} // namespace

TEST_F(TesselinTextPasses, ReadingOrderGroupsNearBaselinesIntoLines)
{
    struct Case {
        double y1, y2;
        bool secondPass;
        double size;
        std::u16string expected;
    } cases[] = {
        {100.2, 100.4, false, 12, u"AB"},   // both round to line 100: by x
        {100.4, 100.6, false, 12, u"AB"},   // lines 100 and 101, within a third of 12 pt
        {100.0, 100.3, false, 2, u"AB"},    // small print in the first pass still rounds
        {100.0, 100.3, true, 2, u"BA"},     // small print in the second pass keeps its baseline
        {100.0, 110.0, false, 12, u"BA"},   // separate lines: top first
    };
    for (const auto& c : cases) {
        page.Clear();
        page.singleCharRuns = false;
        Add(u"B", 200, c.y1, c.size);
        Add(u"A", 100, c.y2, c.size);
        page.OrderTexts(c.secondPass);
        EXPECT_EQ(Order(), c.expected) << c.y1 << " " << c.y2 << " " << c.secondPass;
        EXPECT_TRUE(page.textPositions.empty());
    }
}

TEST_F(TesselinTextPasses, ReadingOrderOfSingleGlyphRunsUsesNarrowLines)
{
    // The baselines 100.4 and 100.6 are those of the second case above, which gives "AB". With
    // single-glyph runs they stay two lines, so the upper text "B" comes first.
    page.singleCharRuns = true;
    Add(u"B", 200, 100.4);
    Add(u"A", 100, 100.6);
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"BA");
}

TEST_F(TesselinTextPasses, VerticalPagesReadColumnsRightToLeft)
{
    // The column at x 300 comes before the one at x 100, and within it y 100 comes before y 130,
    // hence a, b, c.
    Add(u"c", 100, 100, 12, true);
    Add(u"b", 300, 130, 12, true);
    Add(u"a", 300, 100, 12, true);
    ASSERT_TRUE(page.IsVertical());
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"abc");
}

TEST_F(TesselinTextPasses, ReadingOrderDropsTakenAndEmptyTextsFromEveryIndex)
{
    // A taken text is dropped unless it also has KOLT_TEXT_KEEP, and a text without characters is
    // dropped too. B and D remain as ids 0 and 1, and B's flags end up cleared.
    Add(u"A", 100, 100).flags |= KOLT_FLAG_TAKEN;
    CKOLT_Text& kept = Add(u"B", 150, 100);
    kept.flags |= KOLT_FLAG_TAKEN | KOLT_TEXT_KEEP;
    CKOLT_Text& empty = Add(u"C", 200, 100);
    empty.charCount = 0;
    Add(u"D", 250, 100);
    // The page must not keep pointing at a text the pass deletes, so this pointer has to come back
    // null.
    page.previousText = &empty;
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"BD");
    EXPECT_EQ(page.texts.at(0)->flags, 0u);
    EXPECT_EQ(page.serialIndex.size(), 2u);
    for (const auto& [serialNo, obj] : page.serialIndex)
        EXPECT_TRUE(obj == page.texts.at(0).get() || obj == page.texts.at(1).get());
    EXPECT_EQ(page.previousText, nullptr);
}

TEST_F(TesselinTextPasses, BandsSortOnlyWithinLinesOfDrawingOrder)
{
    // The texts count as 8 pt although they are 5 pt: 0.55 x 5 = 2.75 pt would put both gaps
    // outside the band.
    struct Case {
        double gap;
        std::u16string expected;
    } cases[] = {
        {4.3, u"AB"}, // 5 pt texts: the band reaches 0.55 x 8 = 4.4 pt
        {4.5, u"BA"},
    };
    for (const auto& c : cases) {
        page.Clear();
        Add(u"B", 200, 100, 5);
        Add(u"A", 100, 100 + c.gap, 5);
        page.OrderTextsByBands();
        EXPECT_EQ(Order(), c.expected) << c.gap;
    }
}

TEST_F(TesselinTextPasses, BandToleranceFollowsTheLargestTextSoFar)
{
    // The first band d, c, b is sorted by x into b, c, d. The texts a, e and f share baseline 107
    // and form the second band, so a follows d although its x is the smallest of all.
    Add(u"d", 400, 100, 10);
    Add(u"c", 300, 110, 40); // tolerance becomes 22 pt
    Add(u"b", 200, 120, 10); // still in the band
    Add(u"a", 100, 107, 12); // 12 pt: tolerance 6.6 pt, 7 pt away: a new band
    Add(u"e", 300.7, 107, 12);
    Add(u"f", 300.2, 107, 12); // truncates to the same key as "e": drawing order kept
    page.OrderTextsByBands();
    EXPECT_EQ(Order(), u"bcdaef");
}

TEST_F(TesselinTextPasses, BandsRenumberThePositionSet)
{
    Add(u"B", 200, 100);
    CKOLT_Text& gone = Add(u"X", 300, 100);
    // Dropping X closes the gap in the ids, so each entry of the position set must name a new id
    // and hold that text's own x.
    gone.charCount = 0;
    Add(u"A", 100, 100);
    page.OrderTextsByBands();
    EXPECT_EQ(Order(), u"AB");
    ASSERT_EQ(page.textPositions.size(), 2u);
    for (const auto& p : page.textPositions) {
        ASSERT_TRUE(page.texts.count(p.id));
        EXPECT_DOUBLE_EQ(page.texts.at(p.id)->RefX(), p.second);
    }
}

TEST_F(TesselinTextPasses, OverprintedCopiesBecomeOneBoldText)
{
    // The copy drawn later survives and becomes bold; the earlier one is only marked.
    CKOLT_Text& first = Add(u"Bold", 100, 100, 12);
    CKOLT_Text& copy = Add(u"Bold", 100.3, 100, 12);
    EXPECT_TRUE(page.MarkOverprintedTexts());
    EXPECT_TRUE(first.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(copy.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_TRUE(copy.run.boldByRendering);
    // The marked text leaves the page here; until then both copies are still in it.
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"Bold");
}

TEST_F(TesselinTextPasses, LargeHeadingsLookPastFarTextsForTheirCopies)
{
    struct Case {
        double size, copyDy;
        bool found;
    } cases[] = {
        {70, 4, true},  // above 60 pt the search goes on past texts far in both directions
        {20, 3, false}, // smaller text: the far text ends the search
    };
    for (const auto& c : cases) {
        page.Clear();
        CKOLT_Text& heading = Add(u"Head", 100, 100, c.size);
        // This dot is drawn between the heading and its copy, so the search meets it first.
        Add(u".", 400, 101, 2);
        Add(u"Head", 100, 100 + c.copyDy, c.size);
        page.MarkOverprintedTexts();
        EXPECT_EQ(heading.HasFlag(KOLT_FLAG_TAKEN), c.found) << c.size;
    }
}
