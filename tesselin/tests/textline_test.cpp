// Text lines: their boxes, the test whether a line continues a paragraph, the line pitch of a
// paragraph and page numbers on short lines.
#include <gtest/gtest.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

TEST(TesselinTextLine, LineBoxAndObjectBoxFollowDirectionAndRotation) {
    // For a horizontal line across is the lower edge, so a height of 12 puts the top at 88. A
    // larger maxAcross moves only the lower edge.
    LineDraft h{.across = 100, .start = 72, .end = 300, .height = 12};
    auto line = MakeLine(0, h);
    line->maxAcross = 103;
    EXPECT_EQ(line->GetBox(), (KOLT_Box{72, 88, 300, 103}));

    LineDraft v{.across = 400, .start = 50, .end = 250, .height = 12, .vertical = true};
    auto vline = MakeLine(1, v);
    // For a vertical line across is the left edge: the thickness runs right from 400 to 412, and
    // start and end are y values.
    EXPECT_EQ(vline->GetBox(), (KOLT_Box{400, 50, 412, 250}));
    // The line's GetBox works from its current fields, while the base class keeps a stored box
    // that this call refreshes.
    vline->UpdateBox();
    EXPECT_EQ(vline->CKOLT_Obj::GetBox(), (KOLT_Box{400, 50, 412, 250}));

    // A rotated horizontal line stands upright; a negative start folds over.
    auto rotated = MakeLine(2, h);
    rotated->rotation = 90;
    EXPECT_EQ(rotated->GetBox(), (KOLT_Box{88, 72, 100, 300}));
    // The start of -20 is turned round: the box runs from 30 to 50, which is 30 + 20, and has no
    // negative coordinate.
    rotated->start = -20;
    rotated->end = 30;
    EXPECT_EQ(rotated->GetBox(), (KOLT_Box{88, 30, 100, 50}));

    // The object box of a horizontal line never reaches above the page.
    auto high = MakeLine(3, LineDraft{.across = 5, .start = 0, .end = 10, .height = 12});
    EXPECT_EQ(high->CKOLT_Obj::GetBox(), (KOLT_Box{0, 0, 10, 5}));
}

TEST(TesselinTextLine, NarrownessNeedsAThickness) {
    auto line = MakeLine(0, LineDraft{.start = 0, .end = 40, .height = 10, .chars = 10});
    EXPECT_TRUE(line->IsNarrow()); // 0.4 of the height per character
    line->end = 60;
    // Now the share is 60 / 10 / 10 = 0.6, so the limit lies between 0.4 and 0.6.
    EXPECT_FALSE(line->IsNarrow());
    line->height = 0; // a degenerate line: no division by zero, not narrow
    EXPECT_FALSE(line->IsNarrow());
    line->charCount = 0;
    // Without characters the line is narrow even at height 0, so the count is looked at before the
    // thickness.
    EXPECT_TRUE(line->IsNarrow());
}

namespace {

struct ContinuationCase {
    const char* name;
    LineDraft previous;
    LineDraft candidate;
    double reference; // the context's reference line, 0 for a paragraph's first lines
    bool withBody = false;
    bool expected;
    // Speaks of the previous line: 3 excluded, 4 header, 5 footer.
    int code1;
    // Speaks of the candidate: 0 goes on, 1 is a last line, 2 ends the paragraph. 3 comes with
    // true for a shared baseline and with false for an excluded line, so the code alone does not
    // give the result.
    int code2;
};

} // namespace

TEST(TesselinTextLine, ContinuationTestDecidesByPositionSizeAndFlags) {
    const LineDraft body{.across = 112, .start = 72, .end = 500, .height = 10, .chars = 80};
    // Lines are 10 high and start at 72 unless a row differs, so a start of 92 is an indent of two
    // heights, and an across of 125 lies exactly 2.5 heights below 100. The limit itself still
    // counts as inside.
    const ContinuationCase cases[] = {
        {"same baseline inside the previous line", {.across = 100}, {.across = 101, .start = 80, .end = 300}, 0, false, true, 0, 3},
        {"next line continues", {.across = 100}, body, 0, false, true, 0, 0},
        {"indented by two heights ends the paragraph", {.across = 100}, {.across = 112, .start = 92}, 0, false, false, 0, 2},
        {"indented within its height continues", {.across = 100}, {.across = 112, .start = 77}, 0, false, true, 0, 0},
        {"exactly 2.5 heights further still goes on", {.across = 100}, {.across = 125}, 0, false, true, 0, 0},
        {"just beyond 2.5 heights ends it", {.across = 100}, {.across = 125.1}, 0, false, false, 0, 2},
        {"a different size far away ends it", {.across = 100, .height = 18}, {.across = 120}, 0, false, false, 0, 2},
        {"a tall single character after a line end is excluded",
         {.across = 100, .flags = KOLT_LINE_END},
         {.across = 140, .start = 72, .end = 100, .height = 30, .chars = 1, .text = u"A"},
         0,
         false,
         false,
         0,
         3},
        {"a list item starts a paragraph", {.across = 100}, {.across = 112, .flags = KOLT_LINE_LIST_ITEM}, 0, false, false, 0, 2},
        {"a previous line above the body is a header", {.across = 40}, body, 0, true, false, 4, 2},
        {"a previous line below the body is a footer", {.across = 800}, {.across = 812}, 0, true, false, 5, 2},
        {"a previous line of the other direction is excluded", {.across = 100, .vertical = true}, body, 0, false, false, 3, 0},
        {"after the reference line a short last line belongs", {.across = 100}, {.across = 112, .end = 300}, 100, false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto B = MakeLine(0, c.previous);
        auto A = MakeLine(1, c.candidate);
        KOLT_ParaContext R;
        R.reference = c.reference;
        R.firstLineStart = c.previous.start;
        R.firstLineEnd = c.previous.end;
        int code1 = 0, code2 = 0;
        // The body reaches from y 90 to 752, so a previous line at 40 lies above it and one at 800
        // below it.
        const KOLT_Box bodyBox{72, 90, 523, 752};
        const bool result = A->ContinuesParagraph(false, *B, *A, R, code1, code2, false, c.withBody ? &bodyBox : nullptr,
                                                  false, false);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(code1, c.code1);
        EXPECT_EQ(code2, c.code2);
    }
}

TEST(TesselinTextLine, CandidateOfTheOtherDirectionIsExcluded) {
    auto B = MakeLine(0, LineDraft{.across = 100});
    auto A = MakeLine(1, LineDraft{.across = 112, .vertical = true});
    KOLT_ParaContext R;
    int code1 = 0, code2 = 0;
    // The third argument sways the result: with the horizontal B it is true although code2 marks
    // the vertical A as excluded, and with A itself it is false.
    EXPECT_TRUE(A->ContinuesParagraph(false, *B, *B, R, code1, code2, false, nullptr, false, false));
    EXPECT_EQ(code2, 3);
    EXPECT_FALSE(A->ContinuesParagraph(false, *B, *A, R, code1, code2, false, nullptr, false, false));
}

TEST(TesselinTextLine, ZeroHeightLinesNeverDivideByZero) {
    // A candidate without thickness above its much taller predecessor (a superscript-like
    // speck): the predecessor is excluded.
    auto B = MakeLine(0, LineDraft{.across = 200, .height = 30});
    // B covers 170 to 200, so the speck at 190 lies within its height, and a ratio taken against
    // A's own height would divide by 0.
    auto A = MakeLine(1, LineDraft{.across = 190, .height = 0});
    auto C = MakeLine(2, LineDraft{.across = 192});
    KOLT_ParaContext R;
    int code1 = 0, code2 = 0;
    EXPECT_FALSE(A->ContinuesParagraph(false, *B, *C, R, code1, code2, false, nullptr, false, false));
    EXPECT_EQ(code1, 3);
    EXPECT_EQ(code2, 2);
    EXPECT_FALSE(A->IsNarrow());
}

TEST(TesselinTextLine, LinePitchOfAParagraph) {
    struct Case {
        const char* name;
        std::vector<LineDraft> members;
        std::vector<LineDraft> others; // further lines of the page
        double pitch;
    } cases[] = {
        {"one line of height 9", {{.across = 100, .height = 9}}, {}, 9.9},
        {"the next line 15 further", {{.across = 100, .height = 9}}, {{.across = 115}}, 15},
        {"the next line too far", {{.across = 100, .height = 9}}, {{.across = 119}}, 9.9},
        {"height 10 does not look at the next line", {{.across = 100, .height = 10}}, {{.across = 112}}, 11},
        {"two lines 12 apart", {{.across = 100}, {.across = 112}}, {}, 12},
        {"a wide pitch shrinks", {{.across = 100, .height = 30}, {.across = 150, .height = 30}}, {}, 47.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KOLT_LineMap lines;
        CKOLT_Para para;
        int id = 0;
        for (const LineDraft& s : c.members) {
            para.AddMember(id, nullptr);
            lines[id] = MakeLine(id, s);
            ++id;
        }
        // These lines are on the page but not in the paragraph. Their ids carry on after those of
        // the members.
        for (const LineDraft& s : c.others) {
            lines[id] = MakeLine(id, s);
            ++id;
        }
        para.ComputeLinePitch(lines);
        EXPECT_NEAR(para.linePitch, c.pitch, 1e-9);
        // Measuring again gives the same: the counts and the pitch are not carried over.
        para.ComputeLinePitch(lines);
        EXPECT_NEAR(para.linePitch, c.pitch, 1e-9);
        // Only members count, 80 characters each, and after two measurements the sum is still that
        // of one.
        EXPECT_EQ(para.charCount, 80 * static_cast<int>(c.members.size()));
    }
}

TEST(TesselinTextLine, MembersSkipExcludedLines) {
    CKOLT_Para para;
    KOLT_ExcludedLineMap excluded{{1, KOLT_Box{}}};
    para.AddMember(0, &excluded);
    para.AddMember(1, &excluded);
    para.AddMember(1, nullptr);
    EXPECT_EQ(para.lineIds, (std::vector<int>{0, 1}));
}

TEST(TesselinTextLine, PageNumbersOfShortLines) {
    CKOLT_Page page;
    SetUpPage(page);
    CKOLT_Text& number = AddRunText(page, MakeRun(u"12", 290, 820));
    // The reference taken before this call is still used below, so adding a text must not move
    // those the page already holds.
    CKOLT_Text& word = AddRunText(page, MakeRun(u"p.3", 310, 820));
    auto line = MakeLine(0, LineDraft{.text = u"12 p.3"});
    line->textIds = {number.id, word.id};
    line->MarkPageNumberTexts(page);
    EXPECT_TRUE(number.HasFlag(KOLT_TEXT_PAGE_NUMBER));
    // A word stands before the second number: not a page number.
    EXPECT_FALSE(word.HasFlag(KOLT_TEXT_PAGE_NUMBER));
    EXPECT_EQ(word.pageNoStart, -1);
    EXPECT_EQ(word.pageNoEnd, -1);

    // Long lines are left alone.
    CKOLT_Text& other = AddRunText(page, MakeRun(u"7", 100, 700));
    // A lone 7 would pass as a number. The length that counts is that of the line's text: 13
    // characters here are too long, the 6 above were not.
    auto longLine = MakeLine(1, LineDraft{.text = u"Chapter seven"});
    longLine->textIds = {other.id};
    longLine->MarkPageNumberTexts(page);
    EXPECT_FALSE(other.HasFlag(KOLT_TEXT_PAGE_NUMBER));
}
