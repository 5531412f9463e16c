// List labels at the start of a line and sentence or contents-entry ends at its end.
#include <gtest/gtest.h>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

class TesselinListLabels : public ::testing::Test {
protected:
    void SetUp() override { SetUpPage(page); }

    // A line of one text whose reference point is y (halfway down the page by default).
    CKOLT_TextLine& Line(const std::u16string& s, double y = 421, const std::u16string& font = u"Helvetica",
                         const CKOLT_TextLine* previous = nullptr) {
        CKOLT_Text& t = AddRunText(page, MakeRun(s, 72, y - 2.5, 10, font));
        const int id = static_cast<int>(lines.size());
        auto line = MakeLine(id, LineDraft{.across = t.RefY(), .start = t.x0, .end = t.x1, .height = 10, .chars = t.charCount, .text = s});
        line->textIds = {t.id};
        line->DetectListLabel(page, previous, false);
        lines.push_back(std::move(line));
        return *lines.back();
    }

    CKOLT_Page page;
    std::vector<std::unique_ptr<CKOLT_TextLine>> lines;
};

struct LabelCase {
    std::u16string text;
    bool item;
    int length;
};

} // namespace

TEST_F(TesselinListLabels, BulletsNumbersLettersAndJapaneseNumbering) {
    const LabelCase cases[] = {
        // bullets and marks followed by something else
        {u"・項目の説明", true, 1},
        {u"・・・", false, 0}, // the second character is in the bullet's own row
        {u"• point", true, 1},
        {u"※注意事項", true, 1},
        {u"◆概要", true, 1},
        {u"◆◆◆", false, 0},
        {u"★☆", false, 0}, // one row holds both stars
        {u"①概要", true, 1},
        {u"⑴項目", true, 1},
        {u"㈠総則", true, 1},
        {u"ア．概要", true, 2},
        {u"イ　説明", true, 1},
        {u"一、総則", true, 1},
        {u"十．附則", true, 2},
        // numbers ended by a space or a terminator
        {u"1. First item", true, 2},
        {u"12 Twelve items", true, 3},
        {u"１．はじめに", true, 2},
        {u"(1) 概要", true, 3},
        {u"（２）目的と範囲", true, 3},
        {u"（２）目的", false, 0}, // too short for a parenthesised label
        {u"2) Second", true, 2},
        // letters: one letter or Roman numerals
        {u"a) alpha", true, 2},
        {u"(iv) word", true, 4},
        {u"ab) word", false, 0},
        // dates and quantities are no labels
        {u"12 月の予定", false, 0},
        {u"3 年目", false, 0},
        {u"2024年の計画", false, 0},
        {u"30% off", false, 0},
        // plain text
        {u"Plain text line", false, 0},
        {u"第一章", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(icu::UnicodeString(c.text.data(), static_cast<int32_t>(c.text.size()))));
        const CKOLT_TextLine& line = Line(c.text);
        EXPECT_EQ((line.lineFlags & KOLT_LINE_LIST_ITEM) != 0, c.item);
        EXPECT_EQ(line.listLabelLength, c.length);
        EXPECT_EQ(line.listId, c.length > 0 ? 1 : 0);
    }
}

TEST_F(TesselinListLabels, LabelsNearThePageEdgeKeepTheFlagButGetNoLength) {
    const CKOLT_TextLine& top = Line(u"1. First item", 20);
    EXPECT_TRUE(top.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(top.listLabelLength, 0);
    const CKOLT_TextLine& bottom = Line(u"・項目", 800);
    EXPECT_TRUE(bottom.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(bottom.listLabelLength, 0);
}

TEST_F(TesselinListLabels, SymbolFontBulletGlyphs) {
    const CKOLT_TextLine& line = Line(u"\uF06C", 421, u"Symbol");
    EXPECT_TRUE(line.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(line.listLabelLength, 1);
    EXPECT_EQ(page.texts.at(line.textIds.front())->run.fontKey, 2);

    const CKOLT_TextLine& dingbat = Line(u"a", 421, u"ZapfDingbats");
    EXPECT_TRUE(dingbat.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(page.texts.at(dingbat.textIds.front())->run.Font().fontName, u"Symbol");

    const CKOLT_TextLine& high = Line(u"\uF06C", 30, u"Wingdings");
    EXPECT_TRUE(high.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(high.listLabelLength, 0);
}

TEST_F(TesselinListLabels, ALabelLikeStartInsideAParagraphIsNoLabel) {
    // A line of the same block that happens to start like a label: same start, near, same end.
    const CKOLT_TextLine& before = Line(u"The results of the first part", 409);
    const CKOLT_TextLine& line = Line(u"a) more words of the same one", 421, u"Helvetica", &before);
    EXPECT_FALSE(line.lineFlags & KOLT_LINE_LIST_ITEM);
    // The same start after a line that ends far earlier: a list item.
    const CKOLT_TextLine& shortBefore = Line(u"Results:", 433);
    const CKOLT_TextLine& item = Line(u"a) more words of the same one", 445, u"Helvetica", &shortBefore);
    EXPECT_TRUE(item.lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(item.listLabelLength, 2);
}

TEST_F(TesselinListLabels, LineEndsOfSentencesAndContentsEntries) {
    struct Case {
        std::u16string text;
        double perChar; // width of a character in line heights
        bool end;
    } cases[] = {
        {u"This sentence ends.", 0.45, true},
        {u"続きます。", 1, true},
        {u"Introduction ........ 12", 0.45, true},
        {u"第一章　概要　　　５", 1, true},
        {u"Page 7", 0.45, true},
        {u"The line goes on", 0.45, false},
        {u"Chapter iv", 0.45, false}, // in narrow Latin text a letter after a letter is no numeral
        {u"Chapter iv", 0.6, true},
        {u"　　", 1, false},
    };
    CKOLT_Text& t = AddRunText(page, MakeRun(u"x", 72, 418.5));
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(icu::UnicodeString(c.text.data(), static_cast<int32_t>(c.text.size()))));
        const int n = static_cast<int>(c.text.size());
        auto line = MakeLine(0, LineDraft{.start = 72, .end = 72 + 10 * c.perChar * n, .height = 10, .chars = n, .text = c.text});
        line->textIds = {t.id};
        line->CheckLineEnd(page);
        EXPECT_EQ((line->lineFlags & KOLT_LINE_END) != 0, c.end);
    }
}

TEST_F(TesselinListLabels, SentenceEndDropsTheTrailingSpaceOfTheLastText) {
    CKOLT_Text& t = AddRunText(page, MakeRun(u"Done. ", 72, 418.5));
    auto line = MakeLine(0, LineDraft{.across = t.RefY(), .chars = 6, .text = u"Done. "});
    line->textIds = {t.id};
    line->CheckLineEnd(page);
    EXPECT_TRUE(line->lineFlags & KOLT_LINE_END);
    EXPECT_EQ(U8(t.Chars()), "Done.");
}

TEST_F(TesselinListLabels, LinesWithoutTextsOrWithMissingTextsGetNoLabel) {
    auto empty = MakeLine(0, LineDraft{.text = u"1. item"});
    empty->DetectListLabel(page, nullptr, false);
    EXPECT_EQ(empty->lineFlags, 0);
    auto missing = MakeLine(1, LineDraft{.text = u"1. item"});
    missing->textIds = {42};
    missing->DetectListLabel(page, nullptr, false);
    EXPECT_FALSE(missing->lineFlags & KOLT_LINE_LIST_ITEM);
    EXPECT_EQ(missing->listLabelLength, 0);
}
