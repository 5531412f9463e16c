// Text passes run right after loading: overprinted bold and the two reading orders.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "ScriptedPageSource.h"
#include "kolt_page.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::MakeRun;

namespace {

// Adds a text whose reference point is (x, y) to the page.
CKOLT_Text& AddText(CKOLT_Page& page, int serial, const std::u16string& s, double x, double y, double size,
                    bool vertical) {
    CQXPW_Text run = MakeRun(s, x, y, size);
    run.fontInfo.vertical = vertical;
    int cursor = 0;
    auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), serial, run, cursor,
                                          static_cast<int>(run.charCounts.size()));
    t->run.originX = x;
    t->run.originY = y;
    t->UpdateBox();
    CKOLT_Text& ref = *t;
    page.RegisterText(std::move(t), ref.GetBox());
    return ref;
}

class TesselinTextPasses : public ::testing::Test {
protected:
    void SetUp() override {
        page.width = 595;
        page.height = 842;
        page.pageBox = {0, 0, 595, 842};
        page.singleCharRuns = false;
    }
    // Adds a text whose reference point is (x, y).
    CKOLT_Text& Add(const std::u16string& s, double x, double y, double size = 12, bool vertical = false) {
        CKOLT_Text& t = AddText(page, serial++, s, x, y, size, vertical);
        page.directionTally += vertical ? -t.charCount : t.charCount;
        return t;
    }
    std::u16string Order() const {
        std::u16string out;
        int expected = 0;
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

TEST_F(TesselinTextPasses, ReadingOrderGroupsNearBaselinesIntoLines) {
    struct Case {
        double y1, y2;
        bool secondPass;
        double size;
        std::u16string expected;
    } cases[] = {
        {100.2, 100.4, false, 12, u"AB"}, // both round to line 100: by x
        {100.4, 100.6, false, 12, u"AB"}, // lines 100 and 101, within a third of 12 pt
        {100.0, 100.3, false, 2, u"AB"},  // small print in the first pass still rounds
        {100.0, 100.3, true, 2, u"BA"},   // small print in the second pass keeps its baseline
        {100.0, 110.0, false, 12, u"BA"}, // separate lines: top first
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

TEST_F(TesselinTextPasses, ReadingOrderOfSingleGlyphRunsUsesNarrowLines) {
    page.singleCharRuns = true;
    Add(u"B", 200, 100.4);
    Add(u"A", 100, 100.6);
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"BA");
}

TEST_F(TesselinTextPasses, VerticalPagesReadColumnsRightToLeft) {
    Add(u"c", 100, 100, 12, true);
    Add(u"b", 300, 130, 12, true);
    Add(u"a", 300, 100, 12, true);
    ASSERT_TRUE(page.IsVertical());
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"abc");
}

TEST_F(TesselinTextPasses, ReadingOrderDropsTakenAndEmptyTextsFromEveryIndex) {
    Add(u"A", 100, 100).flags |= KOLT_FLAG_TAKEN;
    CKOLT_Text& kept = Add(u"B", 150, 100);
    kept.flags |= KOLT_FLAG_TAKEN | KOLT_TEXT_KEEP;
    CKOLT_Text& empty = Add(u"C", 200, 100);
    empty.charCount = 0;
    Add(u"D", 250, 100);
    page.previousText = &empty;
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"BD");
    EXPECT_EQ(page.texts.at(0)->flags, 0u);
    EXPECT_EQ(page.serialIndex.size(), 2u);
    for (const auto& [serialNo, obj] : page.serialIndex)
        EXPECT_TRUE(obj == page.texts.at(0).get() || obj == page.texts.at(1).get());
    EXPECT_EQ(page.previousText, nullptr);
}

TEST_F(TesselinTextPasses, BandsSortOnlyWithinLinesOfDrawingOrder) {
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

TEST_F(TesselinTextPasses, BandToleranceFollowsTheLargestTextSoFar) {
    Add(u"d", 400, 100, 10);
    Add(u"c", 300, 110, 40); // tolerance becomes 22 pt
    Add(u"b", 200, 120, 10); // still in the band
    Add(u"a", 100, 107, 12); // 12 pt: tolerance 6.6 pt, 7 pt away: a new band
    Add(u"e", 300.7, 107, 12);
    Add(u"f", 300.2, 107, 12); // truncates to the same key as "e": drawing order kept
    page.OrderTextsByBands();
    EXPECT_EQ(Order(), u"bcdaef");
}

TEST_F(TesselinTextPasses, BandsRenumberThePositionSet) {
    Add(u"B", 200, 100);
    CKOLT_Text& gone = Add(u"X", 300, 100);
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

TEST_F(TesselinTextPasses, OverprintedCopiesBecomeOneBoldText) {
    CKOLT_Text& first = Add(u"Bold", 100, 100, 12);
    CKOLT_Text& copy = Add(u"Bold", 100.3, 100, 12);
    EXPECT_TRUE(page.MarkOverprintedTexts());
    EXPECT_TRUE(first.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(copy.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_TRUE(copy.run.boldByRendering);
    page.OrderTexts(false);
    EXPECT_EQ(Order(), u"Bold");
}

TEST_F(TesselinTextPasses, LargeHeadingsLookPastFarTextsForTheirCopies) {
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
        Add(u".", 400, 101, 2);
        Add(u"Head", 100, 100 + c.copyDy, c.size);
        page.MarkOverprintedTexts();
        EXPECT_EQ(heading.HasFlag(KOLT_FLAG_TAKEN), c.found) << c.size;
    }
}

namespace {

// The overprint walk as a plain scan of the position set, every text looked up at every step:
// what the pass must keep doing, however it skips its work.
bool ReferenceOverprintWalk(CKOLT_Page& page) {
    for (auto p = page.textPositions.begin(); p != page.textPositions.end(); ++p) {
        auto found = page.texts.find(p->id);
        if (found == page.texts.end())
            return false;
        CKOLT_Text& P = *found->second;
        if (P.HasFlag(KOLT_TEXT_INLINE_AREA | KOLT_FLAG_TAKEN))
            continue;
        for (auto e = std::next(p); e != page.textPositions.end(); ++e) {
            auto other = page.texts.find(e->id);
            if (other == page.texts.end())
                break;
            CKOLT_Text& E = *other->second;
            if (E.HasFlag(KOLT_FLAG_TAKEN))
                continue;
            const double d = E.FontSize() / 3;
            if (std::fabs(E.RefX() - P.RefX()) > d && std::fabs(E.RefY() - P.RefY()) > d) {
                if (P.FontSize() > 60)
                    continue;
                break;
            }
            if (&E != &P && E.IsOverprintOf(P)) {
                if (P.HasFlag(KOLT_FLAG_TAKEN))
                    E.run.boldByRendering = true;
                else
                    P.run.boldByRendering = true;
            }
        }
    }
    return true;
}

// A page of one-glyph and two-glyph texts on a few lines, with copies drawn again a little
// off, glyphs that overlap their neighbour, vertical texts and odd sizes.
void AddGlyphPage(CKOLT_Page& page, unsigned seed, bool dropOne) {
    page.width = 595;
    page.height = 842;
    page.pageBox = {0, 0, 595, 842};
    page.singleCharRuns = false;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::u16string glyphs[] = {u"a", u"b", u"ab", u"ba", u"I", u".", u"ff", u"fi", u"i"};
    const double sizes[] = {0, 2, 9, 12, 12, 12, 70};
    int serial = 0;
    std::vector<std::pair<std::u16string, std::array<double, 3>>> drawn;
    for (int n = 0; n < 160; ++n) {
        std::u16string s = glyphs[pick(9)];
        double size = sizes[pick(7)];
        double x = 50 + pick(60) * 6.0 + pick(5) * 0.4;
        double y = 100 + pick(4) * 14.0 + pick(3) * 0.3;
        if (!drawn.empty() && pick(4) == 0) {
            // The one before drawn again, or the next glyph starting inside it.
            const auto& [ps, pos] = drawn[size_t(pick(int(drawn.size())))];
            s = pick(2) ? ps : ps.substr(ps.size() - 1);
            size = pos[2];
            const double dx[] = {0, 0.1, 0.2, -0.3 * size, -0.5 * size};
            const double dy[] = {0, 0.05, 0.9};
            x = pos[0] + dx[pick(5)];
            y = pos[1] + dy[pick(3)];
        }
        drawn.push_back({s, {x, y, size}});
        CKOLT_Text& t = AddText(page, serial++, s, x, y, size, pick(10) == 0);
        if (pick(12) == 0)
            t.flags |= KOLT_FLAG_TAKEN;
    }
    if (dropOne)
        page.texts.erase(std::next(page.texts.begin(), 120));
}

} // namespace

TEST(TesselinOverprintWalk, GlyphPagesComeOutAsTheTextByTextWalkLeavesThem) {
    int bold = 0, cut = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const bool dropOne = seed % 5 == 0;
        CKOLT_Page walked, reference;
        AddGlyphPage(walked, seed, dropOne);
        AddGlyphPage(reference, seed, dropOne);
        std::map<int, int> lengths;
        for (const auto& [id, t] : walked.texts)
            lengths[id] = t->Chars().length();
        EXPECT_EQ(walked.MarkOverprintedTexts(), ReferenceOverprintWalk(reference)) << seed;
        ASSERT_EQ(walked.texts.size(), reference.texts.size());
        for (auto a = walked.texts.begin(), b = reference.texts.begin(); a != walked.texts.end(); ++a, ++b) {
            const CKOLT_Text& A = *a->second;
            const CKOLT_Text& B = *b->second;
            EXPECT_EQ(A.flags, B.flags) << seed << " text " << a->first;
            EXPECT_EQ(A.run.boldByRendering, B.run.boldByRendering) << seed << " text " << a->first;
            EXPECT_TRUE(A.Chars() == B.Chars()) << seed << " text " << a->first;
            EXPECT_EQ(A.charCount, B.charCount) << seed << " text " << a->first;
            EXPECT_EQ(A.Width(), B.Width()) << seed << " text " << a->first;
            bold += A.run.boldByRendering;
            cut += A.Chars().length() < lengths[a->first];
        }
    }
    // Both kinds of match were met: copies made bold, and a glyph cut where the next overlaps it.
    EXPECT_GT(bold, 40);
    EXPECT_GT(cut, 0);
}
