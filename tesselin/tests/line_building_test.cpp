// The page's line pass: where a line breaks, word spaces put back, line ends, the joining of
// line pieces and the column order of lines between dividing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "lines_fixture.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A run of a vertical font whose glyphs advance one em down the page.
CQXPW_Text VerticalRun(const std::u16string& s, double x, double y, double size = 12) {
    CQXPW_Text r = MakeRun(s, x, y, size, u"MS-Mincho");
    r.fontInfo.vertical = true;
    r.fontInfo.encoding = u"UniJIS-UCS2-V";
    r.fontInfo.bboxX0 = -500;
    r.fontInfo.bboxX1 = 500;
    r.glyphOffsets.clear();
    for (size_t i = 0; i < s.size(); ++i)
        r.glyphOffsets.push_back(size * static_cast<double>(i));
    r.totalWidth = size * static_cast<double>(s.size());
    return r;
}

std::vector<std::string> TextsOf(const CKOLT_Page& page, const CKOLT_TextLine& line) {
    std::vector<std::string> out;
    for (int id : line.textIds)
        out.push_back(U8(page.texts.at(id)->Chars()));
    return out;
}

} // namespace

TEST(TesselinLineBuilding, HorizontalLinesGetTheirWordSpacesBack) {
    PlayPage({MakeRun(u"Hello", 72, 100), MakeRun(u"world", 100, 100), MakeRun(u"Second line", 72, 114)},
             [](CKOLT_Page& page) {
                 EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"Hello world", "Second line"}));
                 ASSERT_EQ(page.lines.size(), 2u);
                 const CKOLT_TextLine& first = *page.lines.at(0);
                 EXPECT_EQ(first.vertical, 0);
                 EXPECT_EQ(first.charCount, 11);
                 // A line that ends in a letter gets a word space on its last text.
                 EXPECT_EQ(TextsOf(page, first), (std::vector<std::string>{"Hello ", "world "}));
                 EXPECT_GT(page.directionTally, 0);
                 EXPECT_EQ(ParagraphTexts(page), (std::vector<std::string>{"Hello world|Second line"}));
             });
}

TEST(TesselinLineBuilding, ColumnGapsKeepLinesApartAndSizeChangesAreJoinedBack) {
    PlayPage({MakeRun(u"Left column", 72, 100), MakeRun(u"Right column", 300, 100)}, [](CKOLT_Page& page) {
        EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"Left column", "Right column"}));
    });
    // A larger run right after a smaller one breaks the walk; the pieces lie on one baseline
    // and touch, so they are joined again.
    PlayPage({MakeRun(u"Note", 72, 100), MakeRun(u"BIG", 94, 100, 20)}, [](CKOLT_Page& page) {
        EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"NoteBIG"}));
        ASSERT_EQ(page.lines.size(), 1u);
        EXPECT_EQ(page.lines.at(0)->textIds.size(), 2u);
    });
}

TEST(TesselinLineBuilding, LatinLineEndsLoseHyphensAndGainSpaces) {
    PlayPage({MakeRun(u"exam-", 72, 100), MakeRun(u"ple text", 72, 114), MakeRun(u"page 10-", 72, 200),
              MakeRun(u"more", 72, 214)},
             [](CKOLT_Page& page) {
                 EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"exam", "ple text", "page 10-", "more"}));
                 EXPECT_EQ(TextsOf(page, *page.lines.at(0)), (std::vector<std::string>{"exam"}));
                 EXPECT_EQ(TextsOf(page, *page.lines.at(1)), (std::vector<std::string>{"ple text "}));
                 EXPECT_EQ(TextsOf(page, *page.lines.at(2)), (std::vector<std::string>{"page 10-"}));
                 for (const auto& [key, line] : page.lines)
                     EXPECT_TRUE(page.texts.at(line->textIds.back())->HasFlag(KOLT_TEXT_LATIN_LINE_END));
             });
}

TEST(TesselinLineBuilding, VerticalColumnsAreLinesReadRightToLeft) {
    PlayPage({VerticalRun(u"縦書きの", 500, 100), VerticalRun(u"文章が続く", 476, 100)}, [](CKOLT_Page& page) {
        EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"縦書きの", "文章が続く"}));
        for (const auto& [key, line] : page.lines)
            EXPECT_EQ(line->vertical, 1);
        EXPECT_LT(page.directionTally, 0);
        ASSERT_EQ(page.lines.size(), 2u);
        EXPECT_EQ(page.lines.at(0)->GetBox(), (KOLT_Box{494, 100, 506, 148}));
        EXPECT_EQ(ParagraphTexts(page), (std::vector<std::string>{"縦書きの|文章が続く"}));
    });
}

TEST(TesselinLineBuilding, UprightDigitsStayInsideAVerticalLine) {
    PlayPage({VerticalRun(u"平成", 500, 100), MakeRun(u"12", 494, 133, 12), VerticalRun(u"年です", 500, 136)},
             [](CKOLT_Page& page) {
                 EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"平成12年です"}));
                 ASSERT_EQ(page.lines.size(), 1u);
                 EXPECT_EQ(page.lines.at(0)->vertical, 1);
                 EXPECT_DOUBLE_EQ(page.lines.at(0)->across, 494);
             });
}

TEST(TesselinLineBuilding, StackedSingleGlyphsBecomeAVerticalRun) {
    CKOLT_Page page;
    SetUpPage(page);
    auto glyph = [&](const char16_t* c, double y) -> CKOLT_Text& {
        CQXPW_Text run = MakeRun(c, 100, y, 12, u"MS-Mincho");
        run.fontInfo.encoding = u"UniJIS-UCS2-H";
        run.totalWidth = 12; // one em
        return AddRunText(page, run);
    };
    // The second glyph's reference point lies straight below the first one's.
    CKOLT_Text& a = glyph(u"縦", 100);
    CKOLT_Text& b = glyph(u"書", 112);
    ASSERT_TRUE(page.BuildTextLines());
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines.at(0)->vertical, 1);
    EXPECT_EQ(page.lines.at(0)->text, u"縦書");
    for (const CKOLT_Text* t : {&a, &b}) {
        EXPECT_TRUE(t->vertical);
        EXPECT_TRUE(t->HasFlag(KOLT_TEXT_TURNED_VERTICAL));
    }
}

namespace {

// A page with a line in hand whose last text is P.
class TesselinLineBreaks : public ::testing::Test {
protected:
    void SetUp() override { SetUpPage(page); }
    CKOLT_Text& Start(const CQXPW_Text& run) {
        CKOLT_Text& P = AddRunText(page, run);
        P.lineMark = true;
        page.previousText = &P;
        page.lineState.across = P.y1;
        page.lineState.height = P.FontSize();
        page.lineState.start = P.x0;
        page.lineState.end = P.x1;
        page.lineState.firstTextId = P.id;
        return P;
    }
    CKOLT_Page page;
};

} // namespace

TEST_F(TesselinLineBreaks, WhereAHorizontalLineBreaks) {
    struct Case {
        const char* name;
        CQXPW_Text next;
        int formNo;
        bool breaks;
    } cases[] = {
        {"the next word", MakeRun(u"word", 100, 100), -1, false},
        {"another form XObject", MakeRun(u"word", 100, 100), 7, true},
        {"9 pt lower", MakeRun(u"word", 100, 109), -1, true},
        {"8 pt lower", MakeRun(u"word", 100, 108), -1, false},
        {"9 pt higher", MakeRun(u"word", 100, 91), -1, true},
        {"more than 4.5 heights on", MakeRun(u"word", 100 + 46, 100), -1, true},
        {"a much larger size", MakeRun(u"word", 100, 100, 17), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpPage(page);
        Start(MakeRun(u"Some", 72, 100));
        CQXPW_Text run = c.next;
        run.formObjNo = c.formNo;
        CKOLT_Text& T = AddRunText(page, run);
        EXPECT_EQ(page.StartsNewLine(T), c.breaks);
    }
}

TEST_F(TesselinLineBreaks, ATallSingleCharacterFarIntoTheLineBreaksIt) {
    for (int before : {3, 4}) {
        SetUpPage(page);
        CKOLT_Text& P = Start(MakeRun(u"a", 72, 100));
        for (int i = 0; i < before; ++i)
            page.previousText = &AddRunText(page, MakeRun(u"b", 77 + 5 * i, 100));
        page.previousText->lineMark = false;
        (void)P;
        // 12 pt taller than the line; a space before it keeps the junction test quiet.
        CQXPW_Text run = MakeRun(u"X", 77 + 5.0 * before, 100, 22);
        CKOLT_Text& T = AddRunText(page, run);
        page.previousText->run.parts.SetText(std::u16string_view(u"b "));
        EXPECT_EQ(page.StartsNewLine(T), before + 1 >= 5) << before;
    }
}

TEST_F(TesselinLineBreaks, GapSpacesFollowTheGapWidth) {
    struct Case {
        double gap;
        double size;
        bool appended;
    } cases[] = {
        {3, 10, true},  // 3 / 5 truncates to 0, but 3 > 1.5
        {1, 10, false}, // too small for a space
        {6, 10, true},  // a whole space
        {3, 0, true},   // a zero-size font: no division by zero, no overflowing count
    };
    for (const auto& c : cases) {
        SetUpPage(page);
        CQXPW_Text first = MakeRun(u"abc", 72, 100, c.size);
        first.totalWidth = 15;
        first.glyphOffsets = {0, 5, 10};
        CKOLT_Text& P = Start(first);
        CKOLT_Text& T = AddRunText(page, MakeRun(u"def", 87 + c.gap, 100, c.size));
        page.InsertGapSpace(T);
        EXPECT_EQ(U8(P.Chars()) == "abc ", c.appended) << c.gap << " " << c.size;
    }
}

TEST_F(TesselinLineBreaks, ASpaceInsideTheCoveredSpanIsNotTaken) {
    std::vector<ScriptedItem> items{MakeRun(u"Words", 72, 100), MakeRun(u" ", 80, 100), MakeRun(u"more", 100, 100)};
    PlayPage(items, [](CKOLT_Page& page) {
        ASSERT_EQ(page.lines.size(), 1u);
        EXPECT_EQ(page.lines.at(0)->textIds.size(), 2u);
    });
}

TEST_F(TesselinLineBreaks, TextsInCellsAndTakenTextsStayOutOfPageLines) {
    CKOLT_Text& a = AddRunText(page, MakeRun(u"Before", 72, 100));
    CKOLT_Text& cell = AddRunText(page, MakeRun(u"cell", 110, 100));
    CKOLT_Text& taken = AddRunText(page, MakeRun(u"taken", 72, 130));
    CKOLT_Text& b = AddRunText(page, MakeRun(u"After", 140, 100));
    cell.flags |= KOLT_TEXT_IN_CELL;
    taken.flags |= KOLT_FLAG_TAKEN;
    ASSERT_TRUE(page.BuildTextLines());
    // The cell text ends the line in hand; the pieces on both sides stay apart here (ids
    // three apart, the gap is too wide to join).
    std::vector<int> all;
    for (const auto& [key, line] : page.lines)
        all.insert(all.end(), line->textIds.begin(), line->textIds.end());
    EXPECT_EQ(all, (std::vector<int>{a.id, b.id}));
}

TEST_F(TesselinLineBreaks, ANullTextEndsThePass) {
    AddRunText(page, MakeRun(u"text", 72, 100));
    page.texts[5] = nullptr;
    EXPECT_FALSE(page.BuildTextLines());
    page.texts.erase(5);
}

TEST_F(TesselinLineBreaks, LinesWithoutCharactersAreNotMade) {
    CKOLT_Text& t = AddRunText(page, MakeRun(u"x", 72, 100));
    t.charCount = 0;
    ASSERT_TRUE(page.BuildTextLines());
    EXPECT_TRUE(page.lines.empty());
}

namespace {

std::unique_ptr<CKOLT_TextLine> Piece(int id, double start, double end, double height, double across = 100,
                                      bool vertical = false) {
    return MakeLine(id, LineDraft{.across = across, .start = start, .end = end, .height = height, .chars = 5, .text = u"piece", .vertical = vertical});
}

} // namespace

TEST_F(TesselinLineBreaks, PiecesOfOneLineAreJoinedAcrossSmallGaps) {
    struct Case {
        const char* name;
        int secondId;
        double gap;
        bool joined;
    } cases[] = {
        {"consecutive, 10 pt apart", 1, 10, true}, // 10 < 1.5 x 12
        {"consecutive, 19 pt apart", 1, 19, false},
        {"two apart, 5 pt apart", 2, 5, true}, // 5 < 0.5 x 12
        {"two apart, 7 pt apart", 2, 7, false},
        {"two apart, overlapping", 2, -2, false}, // must begin right of the first's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpPage(page);
        page.lines[0] = Piece(0, 72, 200, 12);
        page.lines[1] = Piece(c.secondId, 200 + c.gap, 300, 12);
        page.MergeTextLines();
        EXPECT_EQ(page.lines.size(), c.joined ? 1u : 2u);
        if (c.joined) {
            EXPECT_DOUBLE_EQ(page.lines.at(0)->end, 300);
        }
    }
}

// Joining pieces compares each piece with the pieces near it only; the result is the one of
// comparing every pair in order, as the pass always did (written out here as the reference), on
// rows of pieces that overlap, nest, touch, lie apart, on near baselines and of mixed heights.
TEST_F(TesselinLineBreaks, PiecesNearEachOtherJoinAsComparingEveryPairWould) {
    const auto reference = [](CKOLT_Page& p) {
        std::vector<std::pair<int, CKOLT_TextLine*>> copy;
        for (auto& [key, line] : p.lines)
            copy.emplace_back(key, line.get());
        std::vector<char> merged(copy.size(), 0);
        std::vector<int> kept;
        for (size_t ei = 0; ei < copy.size(); ++ei) {
            if (merged[ei])
                continue;
            CKOLT_TextLine& E = *copy[ei].second;
            bool away = false;
            for (size_t ui = ei + 1; ui < copy.size() && !away; ++ui) {
                if (merged[ui])
                    continue;
                CKOLT_TextLine& U = *copy[ui].second;
                if (KOLT_BoxWithin(U.GetBox(), E.GetBox(), 1.8)) {
                    p.MergeLineInto(U, E);
                    merged[ui] = 1;
                } else if (KOLT_BoxWithin(E.GetBox(), U.GetBox(), 1.8)) {
                    p.MergeLineInto(E, U);
                    merged[ei] = 1;
                    away = true;
                } else if (std::fabs(E.across - U.across) < 3.6 && p.CanJoinLines(U, E)) {
                    p.MergeLineInto(U, E);
                    E.end = U.end;
                    merged[ui] = 1;
                }
            }
            if (!away)
                kept.push_back(copy[ei].first);
        }
        KOLT_LineMap renumbered;
        int i = 0;
        for (int key : kept)
            renumbered[i++] = std::move(p.lines[key]);
        p.lines = std::move(renumbered);
    };
    const auto describe = [](const CKOLT_Page& p) {
        std::vector<std::string> out;
        for (const auto& [key, line] : p.lines) {
            const KOLT_Box b = line->GetBox();
            out.push_back(std::to_string(key) + " " + std::to_string(line->id) + " " + QXCommonNS::toUTF8(line->text) +
                          " " + std::to_string(line->charCount) + " " + std::to_string(b.x0) + "," + std::to_string(b.y0) +
                          "," + std::to_string(b.x1) + "," + std::to_string(b.y1) + " " + std::to_string(line->across) +
                          " " + std::to_string(line->start) + "-" + std::to_string(line->end));
            for (int id : line->textIds)
                out.back() += " " + std::to_string(id);
        }
        return out;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        CKOLT_Page byPairs, near;
        SetUpPage(byPairs);
        SetUpPage(near);
        for (int i = 0; i < 700; ++i) {
            const double across = 40 + 12 * double(random() % 60) + (random() % 3 ? 0 : uniform(-4, 4));
            const double start = uniform(40, 520), length = random() % 6 ? uniform(3, 60) : uniform(100, 400);
            const double height = random() % 4 ? 10 : uniform(3, 20);
            const int id = random() % 10 ? i : i + 3; // some neighbours by key are far apart by id
            const std::u16string text(1, char16_t(u'a' + i % 26));
            for (CKOLT_Page* p : {&byPairs, &near})
                p->lines[i] = MakeLine(id, LineDraft{.across = across, .start = start, .end = start + length, .height = height, .chars = 1, .text = text});
        }
        reference(byPairs);
        near.MergeTextLines();
        EXPECT_EQ(describe(near), describe(byPairs)) << seed;
        EXPECT_LT(near.lines.size(), 600u);
    }

    // Dense rows of one-character pieces, each with its text, 1.8 pt apart (so a row's box
    // meets its neighbours'): every row grows a piece at a time, its texts put in order as it
    // does, the pieces in various orders and close enough for texts to share a place.
    struct Dense {
        const char* name;
        double step;      // along the row
        bool interleaved; // the pieces of two rows alternate
        bool backwards;   // each row's pieces right to left
    } layouts[] = {
        {"in drawing order", 1.3375, false, false},
        {"sharing places", 0.66875, false, false},
        {"two rows interleaved", 1.3375, true, false},
        {"right to left", 0.66875, false, true},
    };
    for (const Dense& d : layouts) {
        SCOPED_TRACE(d.name);
        constexpr int rows = 8, perRow = 40;
        CKOLT_Page byPairs, near;
        SetUpPage(byPairs);
        SetUpPage(near);
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < perRow; ++i) {
                const int row = d.interleaved ? (r / 2) * 2 + i % 2 : r;
                const int at = d.interleaved ? (r % 2) * (perRow / 2) + i / 2 : i;
                const double across = 100 + 1.8 * row;
                const double start = 40 + d.step * (d.backwards ? perRow - 1 - at : at);
                for (CKOLT_Page* p : {&byPairs, &near}) {
                    const CKOLT_Text& t = AddRunText(*p, MakeRun(u"a", start, across, 3));
                    auto& line = p->lines[r * perRow + i] =
                        MakeLine(r * perRow + i, LineDraft{.across = across, .start = start, .end = start + 3, .height = 3, .chars = 1, .text = u"a"});
                    line->textIds = {t.id};
                }
            }
        reference(byPairs);
        near.MergeTextLines();
        EXPECT_EQ(describe(near), describe(byPairs));
        EXPECT_LT(near.lines.size(), size_t{rows * perRow / 4});
    }
}

TEST_F(TesselinLineBreaks, MergedLinesKeepTheirTextsInReadingOrder) {
    // Texts by their place along the line (whole points are one place): the target's, then the
    // source's; the result reads the two in order, the source's first where both have a text
    // at the same place, and leaves out a text the page does not have.
    struct Case {
        const char* name;
        std::vector<double> target, source;
        const char* expected;
    } cases[] = {
        {"after the target's end", {72, 80}, {90, 95}, "abcd"},
        {"at the place of the target's last", {72, 80.2}, {80.7, 90}, "acbd"},
        {"before the target", {100, 110}, {72, 80}, "cdab"},
        {"inside the target", {72, 100}, {85}, "acb"},
        {"the source out of order", {72, 100}, {120, 110}, "abdc"},
        {"the target out of order", {100, 72}, {85}, "bca"},
        {"an empty target", {}, {72, 80}, "ab"},
        {"an empty source", {72, 80}, {}, "ab"},
        {"a text the page lost", {72, 80}, {-1, 90}, "abd"},
    };
    for (const Case& c : cases) {
        for (bool targetInOrder : {false, true}) {
            if (targetInOrder && !std::is_sorted(c.target.begin(), c.target.end()))
                continue; // only a target known to be in order is said to be
            SCOPED_TRACE(std::string(c.name) + (targetInOrder ? ", the target in order" : ""));
            SetUpPage(page);
            std::map<int, char> letters;
            char next = 'a';
            auto texts = [&](const std::vector<double>& places) {
                std::vector<int> ids;
                for (double x : places) {
                    const char16_t letter[] = {char16_t(next), 0};
                    const int id = x < 0 ? 9999 : AddRunText(page, MakeRun(letter, x, 100)).id;
                    letters[id] = next++;
                    ids.push_back(id);
                }
                return ids;
            };
            auto target = Piece(0, 72, 200, 12);
            auto source = Piece(1, 72, 200, 12);
            target->textIds = texts(c.target);
            source->textIds = texts(c.source);
            page.MergeLineInto(*source, *target, targetInOrder);
            std::string got;
            for (int id : target->textIds)
                got += letters[id];
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST_F(TesselinLineBreaks, ALineInsideAnotherIsMergedAndItsTextsResorted) {
    CKOLT_Text& left = AddRunText(page, MakeRun(u"left", 72, 100));
    CKOLT_Text& right = AddRunText(page, MakeRun(u"right", 200, 100));
    CKOLT_Text& mid = AddRunText(page, MakeRun(u"mid", 120, 100));
    page.lines[0] = Piece(0, 72, 300, 12);
    page.lines[0]->textIds = {left.id, right.id};
    page.lines[1] = Piece(1, 120, 140, 10);
    page.lines[1]->textIds = {mid.id};
    page.lines[2] = Piece(2, 72, 300, 12, 130);
    page.MergeTextLines();
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines.at(0)->textIds, (std::vector<int>{left.id, mid.id, right.id}));
    EXPECT_EQ(page.lines.at(0)->charCount, 10);
    EXPECT_EQ(page.lines.at(1)->id, 2); // lines keep their ids, only the keys are renumbered
}

TEST_F(TesselinLineBreaks, VerticalPiecesAndUprightDigitsBetweenThem) {
    page.directionTally = -10;
    CKOLT_Text& digits = AddRunText(page, MakeRun(u"12", 494, 133, 12));
    page.lines[0] = Piece(0, 100, 124, 12, 494, true);
    page.lines[1] = MakeLine(1, LineDraft{.across = 136, .start = 494, .end = 506, .height = 12, .chars = 2, .text = u"12"});
    page.lines[1]->textIds = {digits.id};
    page.lines[2] = Piece(2, 136, 160, 12, 494, true);
    page.MergeTextLines();
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines.at(0)->text, u"piece12piece");
    EXPECT_TRUE(digits.HasFlag(KOLT_TEXT_TURNED_VERTICAL));

    // Two vertical pieces of one column, the later starting 10 pt below the earlier's end.
    SetUpPage(page);
    page.lines[0] = Piece(0, 100, 200, 12, 494, true);
    page.lines[1] = Piece(1, 210, 300, 12, 494, true);
    page.MergeTextLines();
    EXPECT_EQ(page.lines.size(), 1u);
}

TEST_F(TesselinLineBreaks, DividingRulesKeepPiecesApartAndOrderLinesByColumns) {
    page.layoutMode = 2;
    page.contentBox = {72, 80, 523, 700};
    page.dividingRules = {KOLT_Box{297, 100, 298, 700}};
    // Two pieces of one baseline on both sides of the rule.
    page.lines[0] = Piece(0, 72, 290, 12);
    page.lines[1] = Piece(1, 305, 520, 12);
    page.MergeTextLines();
    ASSERT_EQ(page.lines.size(), 2u);

    // Lines in reading order across the columns, and a title above the rules.
    SetUpPage(page);
    page.layoutMode = 2;
    page.contentBox = {72, 80, 523, 700};
    page.dividingRules = {KOLT_Box{297, 100, 298, 700}};
    auto add = [&](int key, double across, double start, double end, const char16_t* text) {
        page.lines[key] = MakeLine(key, LineDraft{.across = across, .start = start, .end = end, .height = 10, .chars = 4, .text = text});
    };
    add(0, 90, 72, 523, u"title");
    add(1, 120, 72, 290, u"L1");
    add(2, 120, 305, 520, u"R1");
    add(3, 134, 72, 290, u"L2");
    add(4, 134, 305, 520, u"R2");
    add(5, 720, 72, 523, u"foot");
    page.OrderLinesByColumns();
    EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"title", "L1", "L2", "R1", "R2", "foot"}));

    // Without dividing rules the order is left alone.
    page.layoutMode = 0;
    page.OrderLinesByColumns();
    EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"title", "L1", "L2", "R1", "R2", "foot"}));
}

TEST_F(TesselinLineBreaks, LinesOfEquivalentPositionsInABandAreAllKept) {
    page.layoutMode = 2;
    page.contentBox = {72, 80, 523, 700};
    page.dividingRules = {KOLT_Box{297, 100, 298, 700}};
    for (int key = 0; key < 3; ++key)
        page.lines[key] = MakeLine(key, LineDraft{.across = 120, .start = 72, .end = 290, .height = 10, .chars = 4, .text = key == 0 ? u"a" : key == 1 ? u"b"
                                                                                                                                                       : u"c"});
    page.OrderLinesByColumns();
    EXPECT_EQ(LineTexts(page), (std::vector<std::string>{"a", "b", "c"}));
}
