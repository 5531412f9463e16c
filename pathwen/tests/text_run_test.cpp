// Text runs: origin, direction, sizes, spacing, font description and text.
#include "WalkerFixture.h"

#include <cmath>

using namespace PathwenTest;
using testsupport::PdfBuilder;

namespace {

// Walks page 1 and hands back its single run. The count is checked with EXPECT because ASSERT
// needs a function that returns void. With no run the caller gets a default CQXPW_Text, so the
// failure is recorded here before the caller's own checks.
CQXPW_Text onlyRun(const PdfBuilder& pdf, unsigned mask = QXPDFExplorer::DefaultContentMask) {
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk(1, mask);
    EXPECT_EQ(w.texts.size(), 1u);
    return w.texts.empty() ? CQXPW_Text{} : w.texts[0];
}

TEST(PathwenText, PlainRunOnAnUnrotatedPage) {
    const CQXPW_Text r = onlyRun(onePage("BT /F1 12 Tf 100 700 Td (Hello) Tj ET"));
    EXPECT_NEAR(r.originX, 100, 1e-3);
    // PDF counts y up from the bottom, the walker down from the top: 842 - 700 = 142 on this
    // 842-point page.
    EXPECT_NEAR(r.originY, 142, 1e-3);
    EXPECT_EQ(r.angle, 0);
    EXPECT_NEAR(r.fontSize, 12, 1e-6);
    EXPECT_NEAR(r.textState.fontWidthSize, 12, 1e-6);
    ASSERT_EQ(r.glyphOffsets.size(), 5u);
    // Offsets are measured from the run's own origin, so the first glyph sits at 0 whatever Td
    // says.
    EXPECT_EQ(r.glyphOffsets[0], 0);
    // Helvetica: H 722, e 556, l 222.
    EXPECT_NEAR(r.glyphOffsets[1], 12 * 0.722, 1e-3);
    // Each offset is the sum of the advances before it: 12 * 1.278 = 15.336 for the third glyph.
    EXPECT_NEAR(r.glyphOffsets[2], 12 * (0.722 + 0.556), 1e-3);
    // The width includes the advance of the last glyph, so it is one step past the last offset: 12
    // * 2.278 = 27.336.
    EXPECT_NEAR(r.totalWidth, 12 * (0.722 + 0.556 + 0.222 + 0.222 + 0.556), 1e-3);
    EXPECT_EQ(utf8(r.text), "Hello");
    EXPECT_EQ(r.bytes, "Hello");
    EXPECT_EQ(r.charCounts, (std::vector<uint8_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(utf8(r.textState.fontResourceName), "F1");
    EXPECT_EQ(utf8(r.fontInfo.familyName), "Helvetica");
    EXPECT_FALSE(r.shownByTJ);
    EXPECT_EQ(r.pageNo, 1);
    EXPECT_EQ(r.formObjNo, -1);
    // Operators count from 1: BT, Tf, Td, then Tj as the fourth.
    EXPECT_EQ(r.opeNo, 4);
    EXPECT_EQ(r.fontKey, -1);
}

TEST(PathwenText, SpacingScalesAndRise) {
    // The matrix scales x by 2 and y by 3, with different factors so that a value scaled along the
    // wrong axis shows up.
    const CQXPW_Text r = onlyRun(onePage("2 0 0 3 0 0 cm BT /F1 10 Tf 1 Tc 2 Tw 50 Tz 4 TL 1.5 Ts 10 10 Td (ab) Tj ET"));
    // Spacings follow the x scale: 1 * 2 here and 2 * 2 for words. The 50 percent of Tz does not
    // enter either of them.
    EXPECT_NEAR(r.textState.charSpacing, 2, 1e-4);
    EXPECT_NEAR(r.textState.wordSpacing, 4, 1e-4);
    EXPECT_NEAR(r.textState.fontWidthSize, 0.5 * 10 * 2, 1e-4);
    EXPECT_NEAR(r.textState.leading, 12, 1e-4);
    // The size takes the y scale but also the Tz factor: 0.5 * 10 * 3 = 15, not 30. Its
    // counterpart across, fontWidthSize, is 10.
    EXPECT_NEAR(r.fontSize, 0.5 * 10 * 3, 1e-4);
    EXPECT_NEAR(r.rise, 4.5, 1e-4);
    EXPECT_NEAR(r.originX, 20, 1e-3);
    // The origin includes the rise. Td puts the baseline at 10 * 3 = 30 and Ts lifts it by 1.5 * 3
    // = 4.5, which gives 807.5 from the top.
    EXPECT_NEAR(r.originY, 842 - (30 + 4.5), 1e-3);
}

TEST(PathwenText, TJAdjustmentsMoveTheOffsets) {
    // TJ numbers are thousandths of the font size and are subtracted, so -1000 moves B on by a
    // full 10 points, to 16.67.
    const CQXPW_Text r = onlyRun(onePage("BT /F1 10 Tf 0 0 Td [(A) -1000 (B)] TJ ET"));
    ASSERT_EQ(r.glyphOffsets.size(), 2u);
    EXPECT_NEAR(r.glyphOffsets[1], 10 * (0.667 + 1.0), 1e-3);
    EXPECT_TRUE(r.shownByTJ);
}

// TeX and other typesetters set word gaps as TJ adjustments, not as space characters.
TEST(PathwenText, WordGapsOfATJArrayBecomeSpaces) {
    // At 10 points -333 opens a gap of 3.33 and yields a space, while -199 opens 1.99 and does
    // not. The two Tc cases show that the gap is judged by the adjustment itself: 30 points of
    // character spacing with an adjustment of -100 still give no space.
    struct Case {
        const char* content;
        const char* text;
    } cases[] = {
        {"BT /F1 10 Tf [(Hello) -333 (world) -50 (s)] TJ ET", "Hello worlds"}, // kerning stays joined
        {"BT /F1 10 Tf [(Hello) -199 (world)] TJ ET", "Helloworld"},           // below a word's gap
        {"BT /F1 10 Tf [(Hello ) -400 (world)] TJ ET", "Hello world"},         // a space is there already
        {"BT /F1 10 Tf 3 Tc [(ab) -333 (c)] TJ ET", "ab c"},                   // character spacing aside
        {"BT /F1 10 Tf 30 Tc [(ab) -100 (c)] TJ ET", "abc"},                   // wide spacing is no gap
        {"BT /F1 10 Tf [(Hello) 400 (world)] TJ ET", "Helloworld"},            // moved back, not on
        {"BT /F1 10 Tf (Hello) Tj ET", "Hello"},
    };
    for (const Case& c : cases) {
        const CQXPW_Text r = onlyRun(onePage(c.content));
        std::string text;
        r.text.toUTF8String(text);
        EXPECT_EQ(text, c.text) << c.content;
        // Every unit of the text still belongs to one glyph.
        int units = 0;
        // An added space has no glyph of its own, so it has to be counted with a neighbouring
        // glyph. "Hello worlds" has 12 units but 11 glyphs, and one entry of charCounts must be 2
        // for the sum to match.
        for (uint8_t n : r.charCounts) units += n;
        EXPECT_EQ(units, r.text.length()) << c.content;
        EXPECT_EQ(r.charCounts.size(), r.glyphOffsets.size()) << c.content;
    }
}

TEST(PathwenText, LeadingTJAdjustmentMovesTheOrigin) {
    // The first number stands before any glyph, so it shifts where the run begins and is not part
    // of its width: 100 + 2 * 10 = 120.
    OpenPdf doc(onePage("BT /F1 10 Tf 2 0 0 2 100 100 Tm [-1000 (A) -500 (B)] TJ (C) Tj ET"));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 2u);
    EXPECT_NEAR(w.texts[0].originX, 120, 1e-3);
    // Only the -500 between A and B counts: 2 * (6.67 + 5 + 6.67) = 36.68.
    EXPECT_NEAR(w.texts[0].totalWidth, 2 * (6.67 + 5 + 6.67), 1e-3);
    // The next Tj starts where the TJ ended, at 156.68, as no adjustment follows B.
    EXPECT_NEAR(w.texts[1].originX, w.texts[0].originX + w.texts[0].totalWidth, 1e-3);
}

TEST(PathwenText, TheWidthEndsAtTheLastGlyphOfATJ) {
    // Helvetica A 667, B 667, C 722; 10 pt, doubled. An adjustment after the last string moves
    // the text position only: the width (and so the text's box) still covers the last glyph.
    struct Case {
        // An adjustment between two strings does change the width. In the third case 500 pulls B
        // back by 5, so the run measures 2 * 8.34 = 16.68.
        const char* content;
        double width;
    } cases[] = {
        {"[(AB) 667] TJ", 2 * (6.67 + 6.67)},
        {"[(AB) -2000 5] TJ", 2 * (6.67 + 6.67)},
        {"[(A) 500 (B) 667] TJ", 2 * (6.67 - 5 + 6.67)},
        {"[(A) -500 (B)] TJ", 2 * (6.67 + 5 + 6.67)},
        {"[-1000 (C) 722] TJ", 2 * 7.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const CQXPW_Text r = onlyRun(onePage(std::string("BT /F1 10 Tf 2 0 0 2 100 100 Tm ") + c.content + " ET"));
        EXPECT_NEAR(r.totalWidth, c.width, 1e-3);
    }
    // Turned a quarter: the run reads up the page, its width the same.
    const CQXPW_Text up = onlyRun(onePage("BT /F1 10 Tf 0 2 -2 0 100 100 Tm [(AB) 667] TJ ET"));
    EXPECT_NEAR(up.totalWidth, 2 * (6.67 + 6.67), 1e-3);
}

TEST(PathwenText, RotationsKeepWidthsAndSizes) {
    // The same run turned by several angles has the same width and size every time.
    for (int degrees : {0, 30, 45, 90, 135, 180, 270, 300}) {
        const double t = degrees * 3.141592653589793 / 180;
        const double c = std::cos(t), s = std::sin(t);
        char tm[128];
        // Six decimals round the sines and cosines, hence the wider tolerance on the width below.
        std::snprintf(tm, sizeof tm, "%.6f %.6f %.6f %.6f 300 400 Tm", c, s, -s, c);
        const CQXPW_Text r = onlyRun(onePage(std::string("BT /F1 12 Tf ") + tm + " (Hello) Tj ET"));
        SCOPED_TRACE(degrees);
        EXPECT_NEAR(r.totalWidth, 12 * 2.278, 1e-2);
        EXPECT_NEAR(r.fontSize, 12, 1e-3);
        EXPECT_NEAR(r.glyphOffsets[1], 12 * 0.722, 1e-2);
        // Angles above 180 are reported as negative ones: 270 becomes -90 and 300 becomes -60,
        // while 180 stays. The comparison is exact although the matrix is rounded, so the angle
        // has to come out in whole degrees.
        EXPECT_EQ(r.angle, degrees > 180 ? degrees - 360 : degrees);
        EXPECT_FALSE(r.oblique);
    }
}

TEST(PathwenText, ShearedMatrixIsOblique) {
    // The y axis leans by 0.3 against an upright x axis, so the two are no longer at right angles.
    // A plain turn, as in the second run, keeps them so and must not count as oblique.
    EXPECT_TRUE(onlyRun(onePage("BT /F1 12 Tf 1 0 0.3 1 0 0 Tm (a) Tj ET")).oblique);
    const CQXPW_Text turned = onlyRun(onePage("BT /F1 12 Tf 0 1 -1 0 100 100 Tm (a) Tj ET"));
    EXPECT_FALSE(turned.oblique);
    EXPECT_EQ(turned.angle, 90);
}

TEST(PathwenText, AFontSizePastAnyGlyphGivesAnUnturnedRun) {
    // A font whose dictionary is empty, at a size past any glyph's measure: the run's matrix
    // holds no number.
    testsupport::Page page;
    page.resources = testsupport::Resources().font("F9", "<< >>");
    const CQXPW_Text r = onlyRun(onePage("BT /F9 2222222222222222222222222222222222222228 Tf (d) Tj ET", page));
    // This also catches an angle that is not a number, since such a value compares unequal to
    // everything, 0 included.
    EXPECT_EQ(r.angle, 0);
}

TEST(PathwenText, RenderModes) {
    struct Case {
        int mode;
        bool bold;
    };
    // The modes that stroke the outline, 1 and 2, count as bold, and so does 7, which only adds
    // the text to the clip. Filled and invisible text do not. Modes 4 to 6 have no case here.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}, Case{7, true}}) {
        const CQXPW_Text r =
            onlyRun(onePage("BT /F1 12 Tf " + std::to_string(c.mode) + " Tr (a) Tj ET"));
        EXPECT_EQ(r.renderMode, c.mode);
        EXPECT_EQ(r.boldByRendering, c.bold) << c.mode;
    }
}

TEST(PathwenText, AtNameMakesTheFontVerticalAndNegatesCharSpacing) {
    PdfBuilder pdf;
    // Nothing else here asks for vertical writing, so the flag must come from the @ at the start
    // of the name.
    pdf.addFont("F1", testsupport::NonEmbeddedFont{.baseFont = "@MSGothic"});
    pdf.addPage({.contents = {"BT /F1 10 Tf 1 Tc (ab) Tj ET"}});
    const CQXPW_Text r = onlyRun(pdf);
    EXPECT_TRUE(r.fontInfo.vertical);
    // The page has no scaling, so 1 Tc comes back with the same size and the opposite sign.
    EXPECT_NEAR(r.textState.charSpacing, -1, 1e-6);
}

TEST(PathwenText, SubsetPrefixIsRemoved) {
    struct Case {
        const char* baseFont;
        const char* expected;
    };
    // The prefix goes only when a name is left behind it: "ABCDEF+" alone stays whole, as it would
    // otherwise become empty.
    for (Case c : {Case{"ABCDEF+Gadget", "Gadget"}, Case{"ABCDEF+", "ABCDEF+"}, Case{"Gadget", "Gadget"}}) {
        PdfBuilder pdf;
        pdf.addFont("F1", testsupport::NonEmbeddedFont{
                              .baseFont = c.baseFont,
                              .extra = std::string("<< /FontDescriptor << /Type /FontDescriptor /FontName /") +
                                       c.baseFont + " /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                                                    "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>"});
        pdf.addPage({.contents = {"BT /F1 10 Tf (ab) Tj ET"}});
        const CQXPW_Text r = onlyRun(pdf);
        EXPECT_EQ(utf8(r.fontInfo.fontName), c.expected);
        // Descriptor values are kept in glyph units and are not scaled by the 10-point size.
        EXPECT_EQ(r.fontInfo.ascent, 800);
        EXPECT_EQ(r.fontInfo.descent, -200);
        EXPECT_EQ(r.fontInfo.flags, 32u);
    }
}

TEST(PathwenText, DescentWrittenPositiveLiesBelowTheBaseline) {
    PdfBuilder pdf;
    pdf.addFont("F1", testsupport::NonEmbeddedFont{
                          .baseFont = "Gadget",
                          .extra = "<< /FontDescriptor << /Type /FontDescriptor /FontName /Gadget /Flags 32 "
                                   "/FontBBox [0 -440 1000 1060] /ItalicAngle 0 /Ascent 1060 /Descent 440 "
                                   "/CapHeight 700 /StemV 80 >> >>"});
    pdf.addPage({.contents = {"BT /F1 10 Tf (ab) Tj ET"}});
    const CQXPW_Text r = onlyRun(pdf);
    EXPECT_EQ(r.fontInfo.ascent, 1060);
    // The sign is turned for a positive descent only. The -200 of the test above stays as it is.
    EXPECT_EQ(r.fontInfo.descent, -440);
}

TEST(PathwenText, FontWithoutDescriptorKeepsDefaultsAfterOneWithIt) {
    PdfBuilder pdf;
    pdf.addFont("F1", testsupport::NonEmbeddedFont{.baseFont = "Gadget"});
    pdf.addFont("F2", testsupport::Type3Font{});
    // Both fonts are used in one walk, F1 first, so any metrics carried over from the earlier font
    // would show in the second run.
    pdf.addPage({.contents = {"BT /F1 10 Tf (A) Tj /F2 10 Tf (A) Tj ET"}});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 2u);
    const CQXPW_FontInfo& f = w.texts[1].fontInfo;
    // An ascent of 1000 is the default for a font that gives none, while the other values start at
    // zero.
    EXPECT_EQ(f.ascent, 1000.0);
    EXPECT_EQ(f.descent, 0);
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.bboxX1, 0);
}

TEST(PathwenText, CidCollectionOnlyForType0Fonts) {
    if (testsupport::japaneseFontPath().empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const testsupport::EncodedText jp = testsupport::encodeIdentity(testsupport::japaneseFontPath(), "日本");
    PdfBuilder pdf;
    pdf.addFont("F1", testsupport::CidFont{.widths = jp.widths, .toUnicode = jp.toUnicode});
    pdf.addFont("F2", testsupport::StandardFont{});
    // The composite font comes first, so a collection left over from it would turn up in the
    // simple font's run.
    pdf.addPage({.contents = {"BT /F1 10 Tf " + jp.pdf() + " Tj /F2 10 Tf (x) Tj ET"}});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 2u);
    EXPECT_EQ(utf8(w.texts[0].text), "日本");
    EXPECT_EQ(utf8(w.texts[0].fontInfo.cidOrdering), "Identity");
    EXPECT_FALSE(w.texts[0].fontInfo.cidRegistry.isEmpty());
    EXPECT_TRUE(w.texts[1].fontInfo.cidRegistry.isEmpty());
    EXPECT_TRUE(w.texts[1].fontInfo.cidOrdering.isEmpty());
}

TEST(PathwenText, VerticalRunsAdvanceDownTheirYAxis) {
    if (testsupport::japaneseFontPath().empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const testsupport::EncodedText jp = testsupport::encodeIdentity(testsupport::japaneseFontPath(), "縦書き");
    PdfBuilder pdf;
    // Identity-V makes the font vertical by its encoding, without an @ in its name.
    pdf.addFont("F1", testsupport::CidFont{.encoding = "Identity-V", .widths = jp.widths, .toUnicode = jp.toUnicode});
    // Stretched across (x) and along (y): the advance follows the y axis only.
    pdf.addPage({.contents = {"BT /F1 10 Tf 3 0 0 2 300 700 Tm " + jp.pdf() + " Tj ET"}});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 1u);
    const CQXPW_Text& r = w.texts[0];
    EXPECT_EQ(utf8(r.text), "縦書き");
    EXPECT_TRUE(r.fontInfo.vertical);
    EXPECT_EQ(r.angle, 0);
    ASSERT_EQ(r.glyphOffsets.size(), 3u);
    // A glyph without vertical metrics advances by one em down, so each step is 10 * 2 = 20. A
    // step of 30 would mean that the x scale had been used.
    EXPECT_NEAR(r.glyphOffsets[1], 20, 1e-3);
    EXPECT_NEAR(r.glyphOffsets[2], 40, 1e-3);
    EXPECT_NEAR(r.totalWidth, 60, 1e-3);
    EXPECT_NEAR(r.fontSize, 20, 1e-3);
}

TEST(PathwenText, ActualTextReplacesTheMappedText) {
    // The first TJ has two glyphs and takes both characters of "fi", which leaves nothing for the
    // x.
    const std::string content = "BT /F1 10 Tf /Span << /ActualText (fi) >> BDC [(f) -10 (i)] TJ [(x)] TJ EMC "
                                "/Span << /ActualText (AB) >> BDC (1) Tj (2) Tj EMC (z) Tj ET";
    OpenPdf doc(onePage(content));
    PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 5u);
    EXPECT_EQ(utf8(w.texts[0].text), "fi");
    // A TJ run in a span whose text is used up gets a single space, not its own "x" and not an
    // empty string.
    EXPECT_EQ(utf8(w.texts[1].text), " ");
    // Runs shown by Tj do not share the text out as those of TJ do: each of the two gets the whole
    // "AB".
    EXPECT_EQ(utf8(w.texts[2].text), "AB");
    EXPECT_EQ(utf8(w.texts[3].text), "AB");
    EXPECT_EQ(utf8(w.texts[4].text), "z");
    // Without marked content in the mask, the runs keep their own text.
    w = doc.walk(1, 0xD11A);
    ASSERT_EQ(w.texts.size(), 5u);
    EXPECT_EQ(utf8(w.texts[2].text), "1");
    EXPECT_EQ(utf8(w.texts[3].text), "2");
}

TEST(PathwenText, ActualTextOfAnOuterSequenceOutlivesInnerOnes) {
    // The outer text is dealt out by glyph across the inner span: one for "a", two for "bc". The
    // inner Q appears nowhere, and the inner EMC must not end the outer span.
    const std::string content = "BT /F1 10 Tf /Span << /ActualText (XYZ) >> BDC /Span << /ActualText (Q) >> BDC "
                                "[(a)] TJ EMC [(bc)] TJ EMC (d) Tj ET";
    OpenPdf doc(onePage(content));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 3u);
    EXPECT_EQ(utf8(w.texts[0].text), "X");
    EXPECT_EQ(utf8(w.texts[1].text), "YZ");
    EXPECT_EQ(utf8(w.texts[2].text), "d");
}

// The last run of a span takes all of the ActualText that is left, so none of it is lost.
TEST(PathwenText, LastRunOfASpanTakesTheRestOfTheActualText) {
    // In the second span "ab" takes two characters for its two glyphs, and "cd", as the last run,
    // takes the remaining four. The colour change between them must not hide that another run
    // follows.
    const std::string content = "BT /F1 10 Tf /Span << /ActualText (a . b . c) >> BDC [(x)] TJ EMC "
                                "/Span << /ActualText (LONGER) >> BDC [(ab)] TJ 1 0 0 rg [(cd)] TJ EMC (z) Tj ET";
    OpenPdf doc(onePage(content));
    const PageWalk w = doc.walk();
    ASSERT_EQ(w.texts.size(), 4u);
    EXPECT_EQ(utf8(w.texts[0].text), "a . b . c");
    EXPECT_EQ(utf8(w.texts[1].text), "LO");
    EXPECT_EQ(utf8(w.texts[2].text), "NGER");
    EXPECT_EQ(utf8(w.texts[3].text), "z");
}

// Operators read ahead to find the end of a span are walked afterwards as they were.
TEST(PathwenText, ReadingAheadKeepsWhatFollows) {
    PdfBuilder pdf = onePage("0 0 100 100 re W n BT /F1 10 Tf /Span << /ActualText (LONG) >> BDC 1 0 0 rg [(a)] TJ "
                             "0 0 1 rg 5 5 m 6 6 l S q 2 0 0 2 0 0 cm /Fm0 Do Q EMC (z) Tj ET 0 0 7 7 re f");
    pdf.addForm("Fm0", testsupport::Form{.content = "0 0 3 3 re f"});
    OpenPdf doc(pdf);
    const PageWalk w = doc.walk();
    // In content order: run a, the stroked line, 100 on reaching the form, the form's rectangle,
    // run z, the last rectangle, and 0 at the end.
    EXPECT_EQ(w.results, (std::vector<int>{1, 2, 100, 2, 1, 2, 0}));
    ASSERT_EQ(w.texts.size(), 2u);
    EXPECT_EQ(utf8(w.texts[0].text), "L"); // a form may hold more runs: the span is not known to end
    // The run keeps the red set before it. Blue comes later in the span and must not take effect
    // while the walker is only looking ahead.
    EXPECT_EQ(w.texts[0].state.fillColor.rgb, 0xFF0000u);
    ASSERT_EQ(w.graphics.size(), 3u);
    EXPECT_EQ(w.graphics[0].state.fillColor.rgb, 0x0000FFu);
    EXPECT_EQ(w.graphics[0].path.size(), 2u);
    // The clip was set before the text began and still has to hold for the line that was read
    // ahead.
    EXPECT_EQ(w.graphics[0].clips.size(), 1u);
    EXPECT_DOUBLE_EQ(w.graphics[1].x1, 6); // drawn in the form at twice the size
    // Q has undone the doubling, so the last rectangle is at its plain size.
    EXPECT_DOUBLE_EQ(w.graphics[2].x1, 7);
    EXPECT_EQ(utf8(w.texts[1].text), "z");
}

// Codes without a Unicode value become question marks, counted apart from a real one; a run
// whose ActualText gives its text has none.
TEST(PathwenText, UnmappedCodesBecomeQuestionMarksAndAreCounted) {
    struct Case {
        const char* content;
        const char* text;
        int without;
    } cases[] = {
        {"BT /F1 10 Tf (AB?) Tj ET", "?B?", 1},
        {"BT /F1 10 Tf (AAA) Tj ET", "???", 3},
        {"BT /F1 10 Tf /Span << /ActualText (xy) >> BDC (AA) Tj EMC ET", "xy", 0},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        // The font maps A to U+FFFF, which is not a character, so A counts as having no Unicode
        // value. In the first case the real question mark is left out of the count, which is 1.
        pdf.addFont("F1", testsupport::StandardFont{.toUnicode = {{'A', "\xEF\xBF\xBF"}}});
        pdf.addPage({.contents = {c.content}});
        const CQXPW_Text run = onlyRun(pdf);
        EXPECT_EQ(utf8(run.text), c.text) << c.content;
        EXPECT_EQ(run.codesWithoutUnicode, c.without) << c.content;
    }
}

TEST(PathwenText, FullwidthParenthesisMovesTheOrigin) {
    PdfBuilder pdf;
    // Code 28 in hex is the ASCII parenthesis, mapped here to the fullwidth one, U+FF08.
    pdf.addFont("F1", testsupport::StandardFont{.toUnicode = {{'(', "\xEF\xBC\x88"}}});
    pdf.addPage({.contents = {"BT /F1 10 Tf 100 100 Td <28> Tj ET"}});
    const CQXPW_Text r = onlyRun(pdf);
    EXPECT_EQ(utf8(r.text), "\xEF\xBC\x88");
    // Td puts the run at 100, and the other 0.25 comes from the shift made for this character at
    // 10 points.
    EXPECT_NEAR(r.originX, 100.25, 1e-6);
}

TEST(PathwenText, ClippingPathsOnlyInClippingTextMode) {
    OpenPdf doc(onePage("0 0 100 100 re W n BT /F1 10 Tf (a) Tj ET"));
    EXPECT_TRUE(doc.walk().texts.at(0).clips.empty());
    // The clip is on the page in both walks. Only this setting decides whether a text run carries
    // it.
    doc.x.setIsClippingText(true);
    EXPECT_EQ(doc.walk().texts.at(0).clips.size(), 1u);
}

TEST(PathwenText, RunsOnARotatedPage) {
    const CQXPW_Text r = onlyRun(onePage("BT /F1 10 Tf 100 200 Td (a) Tj ET", {.rotate = 90}));
    // (x, y) lands at (y, x) on a page turned a quarter clockwise.
    EXPECT_NEAR(r.originX, 200, 1e-3);
    EXPECT_NEAR(r.originY, 100, 1e-3);
    // Text turned counterclockwise by its matrix has a positive angle, so a page turned clockwise
    // gives a negative one.
    EXPECT_EQ(r.angle, -90);
    EXPECT_NEAR(r.fontSize, 10, 1e-6);
}

} // namespace
