// Text objects: construction from a run, byte ranges, splitting, clean-up, page numbers and
// the overprint test.
#include <gtest/gtest.h>

#include "ScriptedPageSource.h"
#include "kolt_page.h"
#include "kolt_text.h"

using namespace KOLT_ANALYZER;
using KOLT_TEST::MakeRun;

namespace {

// The constructor moves its cursor argument on, so each call starts a fresh one at 0. The last
// argument counts glyphs, hence charCounts and not the number of characters.
CKOLT_Text Whole(const CQXPW_Text& run, int id = 0) {
    int cursor = 0;
    return CKOLT_Text(id, 0, run, cursor, static_cast<int>(run.charCounts.size()));
}

std::u16string Chars(const CKOLT_Text& t) {
    return std::u16string(t.Chars().getBuffer(), static_cast<size_t>(t.Chars().length()));
}

} // namespace

// The width of 7 loses the spacing of 2 and becomes 5. The spacing in the text's own run is
// cleared as well, so later code does not take it off again.
TEST(TesselinTextConstruction, OneGlyphLosesItsCharacterSpacing) {
    CQXPW_Text r = MakeRun(u"A", 100, 200, 10);
    r.totalWidth = 7;
    r.textState.charSpacing = 2;
    int cursor = 0;
    CKOLT_Text t(0, 5, r, cursor, 1);
    EXPECT_DOUBLE_EQ(t.Width(), 5);
    EXPECT_EQ(t.run.textState.charSpacing, 0);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(t.serial, 5);
    EXPECT_EQ(t.kind, KOLT_KIND_TEXT);
}

// The two characters, 5 wide each at size 10, now run down the page from y 200 to 210. The turn of
// 270 is kept in sourceRotation only; rotation is 0 because vertical already expresses it.
TEST(TesselinTextConstruction, HorizontalFontAtRightAnglesTurnsVertical) {
    CQXPW_Text r = MakeRun(u"AB", 100, 200, 10);
    r.angle = 270;
    CKOLT_Text t = Whole(r);
    EXPECT_TRUE(t.vertical);
    EXPECT_TRUE(t.HasFlag(KOLT_TEXT_TURNED_VERTICAL));
    EXPECT_EQ(t.rotation, 0);
    EXPECT_EQ(t.sourceRotation, 270);
    // Across the line the box spans the font's descent to its ascent.
    EXPECT_DOUBLE_EQ(t.x0, 100 - 2.5);
    EXPECT_DOUBLE_EQ(t.x1, 100 + 7.5);
    EXPECT_DOUBLE_EQ(t.y0, 200);
    EXPECT_DOUBLE_EQ(t.y1, 210);
}

TEST(TesselinTextConstruction, ControlCharactersBecomeSpacesAndFontNamesSetMarks) {
    CQXPW_Text r = MakeRun(u"a\tb", 10, 10, 10, u"Ryumin-Bold-Kenten");
    CKOLT_Text t = Whole(r);
    EXPECT_EQ(Chars(t), u"a b");
    EXPECT_TRUE(t.HasFlag(KOLT_TEXT_SUBSTITUTED));
    EXPECT_EQ(t.spaceCount, 0); // a replaced control character is no space of the text
    EXPECT_TRUE(t.run.boldByRendering);
    EXPECT_TRUE(t.HasFlag(KOLT_TEXT_KENTEN | KOLT_FLAG_TAKEN));
}

TEST(TesselinGlyphBytes, ShiftJisLeadBytesStartTwoByteGlyphs) {
    CQXPW_Text r = MakeRun(u"あa", 0, 0);
    // In this encoding 0x82 opens a two-byte code, so 82 A0 is glyph 0 and 61 is glyph 1, starting
    // at byte 2.
    r.fontInfo.encoding = u"90ms-RKSJ-H";
    r.bytes = std::string("\x82\xA0\x61", 3);
    KOLT_GlyphBytes g0 = KOLT_GetGlyphByteRange(r, 0, 1);
    KOLT_GlyphBytes g1 = KOLT_GetGlyphByteRange(r, 1, 1);
    EXPECT_EQ(g0.byteStart, 0);
    EXPECT_EQ(g0.byteCount, 2);
    EXPECT_EQ(g1.byteStart, 2);
    EXPECT_EQ(g1.byteCount, 1);
    // A range beyond the bytes stays inside them.
    KOLT_GlyphBytes past = KOLT_GetGlyphByteRange(r, 5, 3);
    EXPECT_EQ(past.byteStart, 3);
    EXPECT_EQ(past.byteCount, 0);
    r.bytes = std::string("\x82", 1); // a lead byte without its trail byte
    EXPECT_EQ(KOLT_GetGlyphByteRange(r, 0, 1).byteCount, 1);
}

TEST(TesselinGlyphBytes, SurrogatePairIsOneGlyphOfTheUtf16CMaps) {
    // U+1F600 then 'A', one text per glyph: the pair maps to exactly its own two code units.
    CQXPW_Text r = MakeRun(u"\U0001F600A", 0, 100);
    r.fontInfo.encoding = u"UniJIS-UTF16-H";
    // The explicit length of 6 is needed because the codes hold zero bytes; a plain literal would
    // end after D8 3D DE.
    r.bytes = std::string("\xD8\x3D\xDE\x00\x00\x41", 6);
    // One entry per glyph, not per UTF-16 unit: three units make two entries here and in
    // glyphOffsets.
    r.charCounts = {2, 1};
    r.glyphOffsets = {0, 10};
    r.totalWidth = 15;
    int cursor = 0;
    CKOLT_Text first(0, 0, r, cursor, 1);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(Chars(first), u"\U0001F600");
    EXPECT_EQ(first.run.Bytes().size(), 4u);
    // This text begins where the first one left the cursor. Had the cursor counted UTF-16 units,
    // it would stand at 2 and miss the A.
    CKOLT_Text second(1, 1, r, cursor, 1);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(Chars(second), u"A");
    EXPECT_EQ(second.run.Bytes(), std::string_view("\x00\x41", 2));
}

TEST(TesselinTextCleanUp, CollapsesRunsOfTwoToFourSpaces) {
    struct Case {
        std::u16string in, out;
        // Characters lost: four spaces shrink to one and lose 3, while five are past the limit and
        // lose none.
        int removed;
    } cases[] = {
        {u"A  B", u"A B", 1},
        {u"A    B", u"A B", 3},
        {u"A     B", u"A     B", 0},
        {u"  A", u" A", 1},
        {u"A\u3000\u3000", u"A\u3000", 1},
    };
    for (const auto& c : cases) {
        CKOLT_Text t = Whole(MakeRun(c.in, 0, 100));
        const int chars = t.charCount, spaces = t.spaceCount;
        t.CollapseSpaces();
        EXPECT_EQ(Chars(t), c.out);
        EXPECT_EQ(t.charCount, chars - c.removed);
        // The floor of 0 covers a text whose spaceCount starts below the number of characters
        // removed.
        EXPECT_EQ(t.spaceCount, std::max(spaces - c.removed, 0));
    }
}

TEST(TesselinTextCleanUp, WideWordSpacingTrimsTheEndSpaces) {
    // A leading space goes; a trailing one after an ASCII letter stays.
    CQXPW_Text r = MakeRun(u" ab ", 100, 200, 10);
    r.textState.wordSpacing = 12;
    r.textState.charSpacing = 1;
    r.totalWidth = 40;
    CKOLT_Page page;
    CKOLT_Text t = Whole(r);
    const double x = t.RefX();
    t.AdjustWordSpacing(page);
    // The amount for one space: (40 - 12) / 4 is 7, capped at 5, and with 12 and 1 of spacing
    // makes 18. The width drops to 22 and the start moves right by the same 18, so the letters
    // stay in place.
    const double w = std::min(5.0, (40 - 12) / 4.0) + 12 + 1;
    EXPECT_EQ(Chars(t), u"ab ");
    EXPECT_DOUBLE_EQ(t.Width(), 40 - w);
    EXPECT_DOUBLE_EQ(t.RefX(), x + w);

    // Both spaces go around CJK characters, and the width shrinks twice.
    CQXPW_Text cjk = MakeRun(u" 漢字 ", 100, 200, 10);
    cjk.textState.wordSpacing = 12;
    cjk.totalWidth = 40;
    CKOLT_Text u = Whole(cjk);
    u.AdjustWordSpacing(page);
    const double wu = std::min(5.0, (40 - 12) / 4.0) + 12;
    EXPECT_EQ(Chars(u), u"漢字");
    // Each side takes off 5 + 12 = 17, which leaves 6. The second amount is not worked out from
    // the shrunken width: (23 - 12) / 4 would fall below the cap of 5.
    EXPECT_DOUBLE_EQ(u.Width(), 40 - 2 * wu);
}

TEST(TesselinTextSplits, WordSpacedRunSplitsAtSpaceBoundaries) {
    CKOLT_Page page;
    page.pageBox = page.contentBox = {0, 0, 595, 842};
    CQXPW_Text r = MakeRun(u"ab cd", 100, 200, 10);
    r.textState.wordSpacing = 8;
    auto t = std::make_unique<CKOLT_Text>(Whole(r, page.NextTextId()));
    // The pieces before the last go to the page, and t itself is cut down to the last one. At 5
    // per character that gives ab at 100, the space at 110 and cd at 115.
    t->SplitAtSpaces(page);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(Chars(*page.texts.at(0)), u"ab");
    EXPECT_DOUBLE_EQ(page.texts.at(0)->RefX(), 100);
    EXPECT_DOUBLE_EQ(page.texts.at(0)->Width(), 10);
    EXPECT_EQ(Chars(*page.texts.at(1)), u" ");
    EXPECT_EQ(page.texts.at(1)->spaceCount, 1);
    EXPECT_DOUBLE_EQ(page.texts.at(1)->RefX(), 110);
    EXPECT_EQ(Chars(*t), u"cd");
    EXPECT_EQ(t->id, 2);
    EXPECT_EQ(t->charCount, 2);
    EXPECT_EQ(t->spaceCount, 0);
    EXPECT_DOUBLE_EQ(t->RefX(), 115);
    EXPECT_DOUBLE_EQ(t->Width(), 10);
    EXPECT_EQ(t->run.textState.wordSpacing, 0);
    // Only the pieces handed to the page are entered; t is still held by the caller.
    EXPECT_EQ(page.textPositions.size(), 2u);
}

TEST(TesselinTextSplits, LetterSpacedRunSplitsIntoCharacters) {
    CKOLT_Page page;
    page.pageBox = {0, 0, 595, 842};
    CQXPW_Text r = MakeRun(u"abc", 100, 200, 10);
    r.textState.charSpacing = 8;
    r.totalWidth = 45;
    auto t = std::make_unique<CKOLT_Text>(Whole(r, page.NextTextId()));
    // The width of 45 is shared evenly, 15 to a character, which puts the starts at 100, 115 and
    // 130. Each piece then drops the spacing of 8 and is 7 wide.
    t->SplitIntoCharacters(page);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(Chars(*page.texts.at(0)), u"a");
    EXPECT_EQ(Chars(*page.texts.at(1)), u"b");
    EXPECT_DOUBLE_EQ(page.texts.at(0)->Width(), 15 - 8);
    EXPECT_DOUBLE_EQ(page.texts.at(1)->RefX(), 115);
    EXPECT_EQ(Chars(*t), u"c");
    EXPECT_EQ(t->charCount, 1);
    EXPECT_EQ(t->id, 2);
    EXPECT_DOUBLE_EQ(t->RefX(), 130);
    EXPECT_DOUBLE_EQ(t->Width(), 15 - 8);
    EXPECT_EQ(t->run.textState.charSpacing, 0);
}

TEST(TesselinPageNumbers, NumeralsWithWordsAndDecorations) {
    struct Case {
        std::u16string text;
        bool found;
        // Character indexes, with end inclusive. The range takes in decorations and the page word:
        // six characters give 0 to 5 in the first row. The word index is 3 there, where ページ
        // begins, but 2 in the fifth row, where the 4 stands.
        int start, end, word;
    } cases[] = {
        {u"12 ページ", true, 0, 5, 3},
        {u"(3)", true, 0, 2, 1},
        {u"p.12", false, -1, -1, 0},
        {u"12", true, 0, 1, 0},
        {u"- 4 -", true, 0, 4, 2},
        {u"abc", false, -1, -1, 0},
    };
    for (const auto& c : cases) {
        CKOLT_Text t = Whole(MakeRun(c.text, 0, 100));
        EXPECT_EQ(t.FindPageNumber(), c.found) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(t.HasFlag(KOLT_TEXT_PAGE_NUMBER), c.found);
        if (c.found) {
            EXPECT_EQ(t.pageNoStart, c.start);
            EXPECT_EQ(t.pageNoEnd, c.end);
            EXPECT_EQ(t.pageNoWord, c.word);
        }
    }
}

TEST(TesselinOverprint, CopyDrawnHalfAPointAwayIsTakenUp) {
    CKOLT_Text earlier = Whole(MakeRun(u"Title", 100, 200, 20));
    CKOLT_Text later = Whole(MakeRun(u"Title", 100.5, 200, 20));
    // The call changes its argument: the earlier copy is marked as taken, the later one is not.
    EXPECT_TRUE(later.IsOverprintOf(earlier));
    EXPECT_TRUE(earlier.HasFlag(KOLT_FLAG_TAKEN));
    EXPECT_FALSE(later.HasFlag(KOLT_FLAG_TAKEN));

    // Different words side by side are no copies.
    CKOLT_Text a = Whole(MakeRun(u"Title", 100, 200, 20));
    // Five characters of 10 end the first word at 150, so this one starts 10 clear of it. A false
    // answer must leave the argument unmarked.
    CKOLT_Text b = Whole(MakeRun(u"Other", 160, 200, 20));
    EXPECT_FALSE(b.IsOverprintOf(a));
    EXPECT_FALSE(a.HasFlag(KOLT_FLAG_TAKEN));
}

TEST(TesselinTextEnds, AppendSpaceAndTrims) {
    CKOLT_Page page;
    page.pageBox = {0, 0, 595, 842};
    CKOLT_Text t = Whole(MakeRun(u"ab", 100, 200, 12));
    t.AppendSpace(page);
    EXPECT_EQ(Chars(t), u"ab ");
    EXPECT_EQ(t.charCount, 3);
    EXPECT_EQ(t.spaceCount, 1);
    EXPECT_DOUBLE_EQ(t.Width(), 12 + 4);
    EXPECT_TRUE(t.HasFlag(KOLT_TEXT_SPACE_APPENDED));
    t.AppendSpace(page); // already ends with a space
    EXPECT_EQ(t.charCount, 3);
    EXPECT_TRUE(t.TrimTrailingSpace());
    EXPECT_EQ(Chars(t), u"ab");

    CKOLT_Text u = Whole(MakeRun(u" x", 0, 100));
    // The result tells whether a space was removed, so the second call returns false once the x
    // comes first.
    EXPECT_TRUE(u.TrimLeadingSpace());
    EXPECT_EQ(u.leadingSpacesRemoved, 1);
    EXPECT_FALSE(u.TrimLeadingSpace());
}
