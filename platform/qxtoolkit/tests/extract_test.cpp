// Text inside rectangles: selection, reading order, spaces, quadrilaterals, rotated pages and
// vertical writing, character filters, repeats, clipping and transparency.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "qxpdf/QXPDFLib.h"
#include "qxtoolkit/KeldTool_ExtractText.h"
#include "testsupport/PdfBuilder.h"

using namespace QXToolkitNS;
namespace ts = testsupport;
using QXCommonNS::QXPtr;
using Rect = KeldTool_ExtractText::Rect;

namespace {

struct Result {
    std::u16string text;
    std::vector<KeldTool_ExtractedText> runs;
};

Result extract(const std::string& pdf, const std::function<void(KeldTool_ExtractText&)>& configure = {}) {
    QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    EXPECT_EQ(doc->beginMemory(pdf.data(), pdf.size()), 0);
    QXPtr<QXPDFNS::QXPDFPage> page = doc->getPage(1);
    Result r;
    if (!page) return r;
    KeldTool_ExtractText x(*doc, *page);
    if (configure) configure(x);
    EXPECT_TRUE(x.extract(r.text));
    r.runs = x.getExtrctTexts();
    return r;
}

ts::PdfBuilder helvetica() {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    return b;
}

std::string onePage(const std::string& content, ts::Page page = {}) {
    ts::PdfBuilder b = helvetica();
    page.contents = {content};
    if (!page.mediaBox) page.mediaBox = ts::Rect{0, 0, 600, 800};
    b.addPage(page);
    return b.bytes();
}

std::string utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out += char(c);
        else out += "\\u" + std::to_string(int(c));
    }
    return out;
}

} // namespace

TEST(KeldTool_ExtractText, RegionsSelectLinesAndQuadsFollowTheGlyphs) {
    // Helvetica: H 722, i 222 (thousandths).
    const std::string pdf = onePage("BT /F1 10 Tf 100 700 Td (Hi) Tj 0 -100 Td (Lo) Tj ET");
    Result all = extract(pdf);
    EXPECT_EQ(all.text, u"HiLo");
    ASSERT_EQ(all.runs.size(), 2u);
    const QXQuad& q = all.runs[0].getQuad();
    EXPECT_NEAR(q.pt[0].x, 100, 1e-4);
    EXPECT_NEAR(q.pt[0].y, 708, 1e-4); // 0.8 em above the baseline
    EXPECT_NEAR(q.pt[3].x, 100 + 9.44, 1e-3);
    EXPECT_NEAR(q.pt[3].y, 698, 1e-4); // 0.2 em below
    ASSERT_EQ(all.runs[0].getCharQuads().size(), 2u);
    EXPECT_NEAR(all.runs[0].getCharQuads()[1].pt[0].x, 107.22, 1e-3);

    Result lower = extract(pdf, [](KeldTool_ExtractText& x) { x.setViewRectExtract({Rect{90, 590, 200, 620}}); });
    EXPECT_EQ(lower.text, u"Lo");

    // Half of each glyph inside: in with a ratio below one half, out above it.
    const Rect half{0, 603, 600, 700};
    EXPECT_EQ(extract(pdf, [&](KeldTool_ExtractText& x) { x.setViewRectExtract({half}); x.setTextOverlapRatio(0.45); }).text, u"Lo");
    EXPECT_EQ(extract(pdf, [&](KeldTool_ExtractText& x) { x.setViewRectExtract({half}); x.setTextOverlapRatio(0.55); }).text, u"");
}

TEST(KeldTool_ExtractText, ACachedPageGivesEveryRegionTheTextAFullReadingGives) {
    // Through a cache only the glyphs near a region are looked at: lines of small text, one
    // letter over most of the page, and regions of every kind must find what a reading of the
    // whole page finds.
    std::string content = "BT /F1 600 Tf 300 100 Td (I) Tj ET";
    for (int line = 0; line < 60; ++line)
        content += "BT /F1 " + std::to_string(6 + line % 5) + " Tf " + std::to_string(20 + line % 7 * 11) + " " +
                   std::to_string(780 - line * 12.5) + " Td (line" + std::to_string(line) + " ab) Tj ET ";
    const std::string pdf = onePage(content);
    const std::vector<std::vector<Rect>> cases = {
        {Rect{0, 0, 600, 800}},                         // the page
        {Rect{10, 100, 200, 112}},                      // one line
        {Rect{10, 100, 200, 100}},                      // no height
        {Rect{200, 300, 10, 250}},                      // corners given the other way round
        {Rect{0, 30, 600, 60}, Rect{0, 700, 600, 760}}, // two bands apart
        {Rect{280, 0, 600, 800}},                       // the tall letter and the ends of lines
        {Rect{0, -500, 600, -10}},                      // above the page
        {Rect{0, 790, 600, 5000}},                      // below it
    };
    auto cache = std::make_shared<KeldTool_TextCache>();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const auto region = [&](KeldTool_ExtractText& x) {
            x.setViewRectExtract(cases[i]);
            x.setTextOverlapRatio(0.3);
        };
        const Result whole = extract(pdf, region);
        const Result cached = extract(pdf, [&](KeldTool_ExtractText& x) {
            region(x);
            x.setTextCache(cache);
        });
        EXPECT_EQ(utf8(cached.text), utf8(whole.text));
    }
    EXPECT_NE(extract(pdf, [&](KeldTool_ExtractText& x) { x.setViewRectExtract(cases[1]); }).text, u"");
}

TEST(KeldTool_ExtractText, LinesComeInReadingOrder) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;
        int textType;
    };
    const Case cases[] = {
        {"bottom line drawn first",
         "BT /F1 10 Tf 100 600 Td (second) Tj ET BT /F1 10 Tf 100 700 Td (first) Tj ET", u"firstsecond", 2},
        {"content order kept with type 0",
         "BT /F1 10 Tf 100 600 Td (second) Tj ET BT /F1 10 Tf 100 700 Td (first) Tj ET", u"secondfirst", 0},
        {"two columns drawn row by row",
         "BT /F1 10 Tf 50 700 Td (A1) Tj 250 0 Td (B1) Tj -250 -14 Td (A2) Tj 250 0 Td (B2) Tj ET", u"A1A2B1B2", 2},
        {"heading over two columns",
         "BT /F1 10 Tf 50 730 Td (Heading over everything) Tj ET "
         "BT /F1 10 Tf 300 700 Td (B1) Tj 0 -14 Td (B2) Tj ET BT /F1 10 Tf 50 700 Td (A1) Tj 0 -14 Td (A2) Tj ET",
         u"Heading over everythingA1A2B1B2", 2},
        {"one line in pieces", "BT /F1 10 Tf 130 700 Td (world) Tj -30 0 Td (hello) Tj ET", u"helloworld", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = extract(onePage(c.content), [&](KeldTool_ExtractText& x) { x.setTextType(c.textType); });
        EXPECT_EQ(utf8(r.text), utf8(c.expected));
    }
}

TEST(KeldTool_ExtractText, SpacesStandBetweenWordsApart) {
    // "AB" then "CD" 20 pt further: a space with its own quad; explicit spaces are not doubled;
    // the first line ends in a space before the next.
    const std::string pdf = onePage("BT /F1 10 Tf 100 700 Td (AB) Tj 40 0 Td (CD) Tj 0 -20 Td (E F) Tj ET");
    Result r = extract(pdf, [](KeldTool_ExtractText& x) { x.needSpace(true); });
    EXPECT_EQ(r.text, u"AB CD E F");
    ASSERT_EQ(r.runs.size(), 2u);
    ASSERT_EQ(r.runs[0].getCharQuads().size(), 6u);
    const QXQuad& space = r.runs[0].getCharQuads()[2];
    EXPECT_NEAR(space.pt[0].x, 100 + 13.34, 1e-3); // end of "AB" (A 667, B 667)
    EXPECT_NEAR(space.pt[1].x, 140, 1e-3);
    EXPECT_EQ(extract(pdf).text, u"ABCDE F");
}

TEST(KeldTool_ExtractText, WordSpacesFollowTheGapsBeyondTheCharacterSpacing) {
    // 10 pt Helvetica: a TJ adjustment of -100 moves the next glyph 0.1 em on.
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;
    };
    const Case cases[] = {
        {"narrow space after a comma in justified text", "[(people,)-150(literacy)] TJ", u"people, literacy"},
        {"justified words set tight", "[(word,)-120(so,)-120(too)] TJ", u"word, so, too"},
        {"kerning is no space", "[(A)80(V)-40(A)-60(y)] TJ", u"AVAy"},
        {"letter spacing is no space", "3 Tc (SPACED) Tj", u"SPACED"},
        {"letter spaced words", "3 Tc [(TWO)-250(WORDS)] TJ", u"TWO WORDS"},
        {"kerning in letter spacing", "3 Tc [(A)80(V)(A)] TJ", u"AVA"},
        {"kerning in wide letter spacing", "6 Tc [(W)100(A)(V)100(E)] TJ", u"WAVE"},
        {"strong kerning in narrow letter spacing", "3 Tc [(A)250(V)(A)] TJ", u"AVA"},
        // A table row drawn as one string: the spacing sets the values apart, the adjustments
        // close each one up again.
        {"values set apart by spacing taken back", "8 Tc [(1)800(2)800(3)(4)800(5)] TJ", u"123 45"},
        {"digits set an em and more apart", "12 Tc (000) Tj", u"0 0 0"},
        {"explicit spaces are kept, not doubled", "[(one )-300(two)] TJ", u"one two"},
        {"a small gap within a word", "[(gap)-50(less)] TJ", u"gapless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = extract(onePage("BT /F1 10 Tf 100 700 Td " + c.content + " ET"),
                           [](KeldTool_ExtractText& x) { x.needSpace(true); });
        EXPECT_EQ(utf8(r.text), utf8(c.expected));
        for (const KeldTool_ExtractedText& run : r.runs) EXPECT_EQ(run.getCharQuads().size(), run.getText().size());
    }
}

TEST(KeldTool_ExtractText, LinesOfAParagraphAreJoinedBySpaces) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        std::u16string expected;
    };
    const Case cases[] = {
        {"two lines", "(ends the line) Tj", "(starts the next)", u"ends the line starts the next"},
        // A hyphen between two lower-case letters breaks a word and goes, unless the text
        // writes the word with it elsewhere; before a capital or a digit it stays.
        {"a hyphen breaking a word", "(consectetuer adip-) Tj", "(iscing elit)", u"consectetuer adipiscing elit"},
        {"a word broken by a soft hyphen", "(acknowl\\255) Tj", "(edged here)", u"acknowledged here"},
        {"a hyphen before a capital", "(the anti-) Tj", "(American view)", u"the anti-American view"},
        {"a capital before the hyphen", "(an X-) Tj", "(ray of light)", u"an X-ray of light"},
        {"a dash standing alone", "(before -) Tj", "(after)", u"before - after"},
        {"a hyphen before a number", "(pages 10-) Tj", "(12 read)", u"pages 10-12 read"},
        {"a line ending in a space", "(spaced ) Tj", "(out)", u"spaced out"},
        {"a broken word whose line ends in a space", "(dan- ) Tj", "(gerous use)", u"dangerous use"},
        {"a broken word written whole elsewhere", "(adipiscing or adip-) Tj", "(iscing)", u"adipiscing or adipiscing"},
        {"in another case", "(Adipiscing, adip-) Tj", "(iscing elit)", u"Adipiscing, adipiscing elit"},
        {"with a space after the hyphen", "(dangerous, dan- ) Tj", "(gerous)", u"dangerous, dangerous"},
        {"a compound the text writes with its hyphen", "(a well-known, well-) Tj", "(known case)",
         u"a well-known, well-known case"},
        {"written whole and with the hyphen", "(wellknown, well-known, well-) Tj", "(known)",
         u"wellknown, well-known, well-known"},
        {"only a part written elsewhere", "(known as well-) Tj", "(known)", u"known as wellknown"},
        {"words set apart by gaps", "[(Adipiscing)-300(adip-)] TJ", "(iscing)", u"Adipiscing adipiscing"},
        {"a range of numbers", "(pages 1012 and 10-) Tj", "(12)", u"pages 1012 and 10-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content =
            std::string("BT /F1 10 Tf 100 700 Td ") + c.first + " 0 -14 Td " + c.second + " Tj ET";
        Result r = extract(onePage(content), [](KeldTool_ExtractText& x) { x.needSpace(true); });
        EXPECT_EQ(utf8(r.text), utf8(c.expected));
        ASSERT_EQ(r.runs.size(), 2u);
        EXPECT_EQ(r.runs[0].getCharQuads().size(), r.runs[0].getText().size());
    }
    // The space at a line end stands a quarter em after the line's last glyph.
    Result r = extract(onePage("BT /F1 10 Tf 100 700 Td (A) Tj 0 -14 Td (B) Tj ET"),
                       [](KeldTool_ExtractText& x) { x.needSpace(true); });
    ASSERT_EQ(r.text, u"A B");
    const QXQuad& space = r.runs[0].getCharQuads()[1];
    EXPECT_NEAR(space.pt[0].x, 106.67, 1e-2); // A: 667 thousandths
    EXPECT_NEAR(space.pt[1].x, 109.17, 1e-2);
    EXPECT_NEAR(space.pt[0].y, 708, 1e-4);
    // Without spaces asked for, lines run on.
    EXPECT_EQ(extract(onePage("BT /F1 10 Tf 100 700 Td (A) Tj 0 -14 Td (B) Tj ET")).text, u"AB");
}

TEST(KeldTool_ExtractText, RaisedAndLoweredRunsKeepTheirPlaceInTheLine) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a note mark after a word", "(large differences) Tj /F1 6 Tf 4 Ts (35) Tj /F1 10 Tf 0 Ts ( in the group) Tj",
         u"large differences 35 in the group"},
        {"a note mark after a full stop", "(of the child.) Tj /F1 6 Tf 4 Ts (36) Tj /F1 10 Tf 0 Ts ( The court) Tj",
         u"of the child. 36 The court"},
        {"a note mark starting the line", "/F1 6 Tf 4 Ts (e) Tj /F1 10 Tf 0 Ts (Estimated.) Tj", u"e Estimated."},
        {"an exponent", "(an area of 3 km) Tj /F1 6 Tf 4 Ts (2) Tj /F1 10 Tf 0 Ts ( here) Tj", u"an area of 3 km2 here"},
        {"a raised letter", "(UF) Tj /F1 6 Tf 4 Ts (A) Tj /F1 10 Tf 0 Ts ( factor) Tj", u"UFA factor"},
        {"subscripts", "(Water is H) Tj /F1 6 Tf -4 Ts (2) Tj /F1 10 Tf 0 Ts (O and BAF) Tj /F1 6 Tf -4 Ts (3) Tj "
                       "/F1 10 Tf 0 Ts ( is small) Tj",
         u"Water is H2O and BAF3 is small"},
        // The index is drawn after its line, in the gap left for it.
        {"a subscript drawn after the line", "[(Either BAF) -350 ( or FD will)] TJ ET BT /F1 6 Tf 148.6 697 Td (3) Tj",
         u"Either BAF3 or FD will"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = "BT /F1 10 Tf 100 700 Td " + c.content + " ET BT /F1 10 Tf 100 680 Td (next line) Tj ET";
        Result r = extract(onePage(content), [](KeldTool_ExtractText& x) { x.needSpace(true); });
        EXPECT_EQ(utf8(r.text), utf8(c.expected + u" next line"));
        ASSERT_EQ(r.runs.size(), 2u);
    }
}

TEST(KeldTool_ExtractText, AWordBrokenInARegionIsLookedForOnTheWholePage) {
    // The region holds the two lines of the broken word; the page writes it whole further down,
    // and another word with its hyphen.
    const std::string pdf = onePage("BT /F1 10 Tf 100 700 Td (vulpu-) Tj 0 -14 Td (tate, well-) Tj 0 -14 Td (known) Tj "
                                    "0 -300 Td (vulputate, wellknown and well-known) Tj ET");
    const auto region = [](KeldTool_ExtractText& x) {
        x.needSpace(true);
        x.setViewRectExtract({Rect{90, 660, 300, 712}});
    };
    EXPECT_EQ(utf8(extract(pdf, region).text), "vulputate, well-known");
    // Read through a cache, whose words serve every region of the page.
    auto cache = std::make_shared<KeldTool_TextCache>();
    for (int i = 0; i < 2; ++i) {
        Result r = extract(pdf, [&](KeldTool_ExtractText& x) { region(x); x.setTextCache(cache); });
        EXPECT_EQ(utf8(r.text), "vulputate, well-known");
        for (const KeldTool_ExtractedText& run : r.runs) EXPECT_EQ(run.getCharQuads().size(), run.getText().size());
    }
    // Without the word anywhere the hyphen between two lower-case letters goes; with the word
    // written with its hyphen only on the page, it stays.
    EXPECT_EQ(utf8(extract(onePage("BT /F1 10 Tf 100 700 Td (vulpu-) Tj 0 -14 Td (tate) Tj ET"), region).text),
              "vulputate");
    EXPECT_EQ(utf8(extract(onePage("BT /F1 10 Tf 100 700 Td (long-) Tj 0 -14 Td (term) Tj 0 -300 Td (a long-term view) Tj ET"),
                           region)
                       .text),
              "long-term");
}

TEST(KeldTool_ExtractText, JapaneseGetsNoSpacesBetweenLinesOrBesideLatin) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText text = ts::encodeIdentity(font, "日本語の文章ですPDFとQ");
    ts::PdfBuilder b;
    b.addFont("J", ts::CidFont{.file = font, .widths = text.widths, .toUnicode = text.toUnicode});
    const auto part = [&](size_t from, size_t count) { return ts::pdfHex(text.bytes.substr(from * 2, count * 2)); };
    // Two lines of Japanese, the second with a Latin word set a quarter em apart.
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800},
               .contents = {"BT /J 20 Tf 100 700 Td " + part(0, 4) + " Tj 0 -28 Td [" + part(4, 4) + " -250 " +
                            part(8, 3) + " -250 " + part(11, 2) + "] TJ ET"}});
    Result r = extract(b.bytes(), [](KeldTool_ExtractText& x) { x.needSpace(true); });
    EXPECT_EQ(r.text, u"日本語の文章ですPDFとQ");
}

TEST(KeldTool_ExtractText, ActualTextReplacesTheTextOfItsSpan) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;
        size_t runs;
    };
    const Case cases[] = {
        {"one character to a glyph", "/Span <</ActualText (OR)>> BDC (or) Tj EMC (ange) Tj", u"ORange", 1},
        {"a word broken over two lines", "/Span <</ActualText (adipiscing)>> BDC (adip-) Tj 0 -14 Td (iscing) Tj EMC "
                                         "( elit) Tj",
         u"adipiscing elit", 2},
        {"named properties", "/Span /P1 BDC (x) Tj EMC", u"y", 1},
        {"an empty text hides its glyphs", "(a) Tj /Artifact <</ActualText ()>> BDC (b) Tj EMC (c) Tj", u"ac", 1},
        {"the outer span wins", "/Span <</ActualText (XY)>> BDC (a) Tj /Span <</ActualText (Z)>> BDC (b) Tj EMC EMC",
         u"XY", 1},
        {"marked content without text", "/P <</MCID 0>> BDC (plain) Tj EMC /Tag BMC (text) Tj EMC", u"plaintext", 1},
        {"an end too many, a begin never ended", "EMC (one) Tj /Span <</ActualText (TWO)>> BDC (two) Tj", u"oneTWO", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder b = helvetica();
        b.resources().properties("P1", "<< /ActualText (y) >>");
        b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {"BT /F1 10 Tf 100 700 Td " + c.content + " ET"}});
        Result r = extract(b.bytes());
        EXPECT_EQ(utf8(r.text), utf8(c.expected));
        EXPECT_EQ(r.runs.size(), c.runs);
        for (const KeldTool_ExtractedText& run : r.runs) EXPECT_EQ(run.getCharQuads().size(), run.getText().size());
    }
    // One to a glyph, each character keeps its glyph's place; a word broken over lines takes the
    // place of its glyphs on the first line.
    ts::PdfBuilder b = helvetica();
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800},
               .contents = {"BT /F1 10 Tf 100 700 Td /Span <</ActualText (OR)>> BDC (or) Tj EMC "
                            "0 -14 Td /Span <</ActualText (ab)>> BDC (a-) Tj 0 -14 Td (b) Tj EMC ET"}});
    Result r = extract(b.bytes());
    ASSERT_EQ(r.text, u"ORab");
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_NEAR(r.runs[0].getCharQuads()[1].pt[0].x, 105.56, 1e-2); // o: 556
    EXPECT_NEAR(r.runs[1].getCharQuads()[1].pt[1].x, 108.89, 1e-2); // a 556, hyphen 333
}

TEST(KeldTool_ExtractText, WhiteSpaceAndMarksDrawnUnderTextHideNothing) {
    // A space, or a combining mark (code m), shown where a letter is drawn next, with other text
    // drawn over omitted.
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica", .toUnicode = {{'m', "\xCC\x81"}}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800},
               .contents = {"BT /F1 10 Tf 100 700 Td ( ) Tj ET BT /F1 10 Tf 100 700 Td (Note) Tj ET "
                            "BT /F1 10 Tf 100 600 Td (m) Tj ET BT /F1 10 Tf 100 600 Td (e) Tj ET"}});
    EXPECT_EQ(extract(b.bytes(), [](KeldTool_ExtractText& x) { x.setDifferentTextOmitRatio(0.7, true); }).text,
              u" Note\u0301e");
}

TEST(KeldTool_ExtractText, AccentsDrawnOverALetterJoinIt) {
    // TeX sets an accented letter as a spacing accent and the letter drawn on one place, the
    // accent first (the cedilla after). Codes of the letter's width show the accents, so that the
    // two glyphs have the same box; other text drawn over text is left out, as for export.
    const ts::ToUnicodeMap codes = {{'d', "\xC2\xA8"},      // diaeresis, a modifier symbol
                                    {'b', "\xCB\x9C"},      // small tilde, the same
                                    {'q', "\xCB\x86"},      // circumflex, a modifier letter
                                    {'h', "\xCB\x87"},      // caron
                                    {'k', "\xC2\xB8"},      // cedilla
                                    {'g', "\xC4\xB1"},      // dotless i
                                    {'m', "\xE3\x82\xAB"},  // katakana ka
                                    {'x', "\xE3\x82\x9B"},  // voiced sound mark, spacing
                                    {'p', "\xE3\x83\xBC"}}; // prolonged sound mark: a letter, no accent
    const struct {
        std::string first, second; // (code) x
        std::u16string text;
    } cases[] = {
        {"(d) 100", "(o) 100", u"\u00F6"},
        {"(b) 100", "(n) 100", u"\u00F1"},
        {"(q) 100", "(a) 100", u"\u00E2"},
        {"(c) 100", "(k) 100", u"\u00E7"},
        {"(g) 100", "(d) 100", u"\u00EF"},       // over the dotless i TeX accents: an i
        {"(h) 100", "(w) 100", u"w\u030C"},      // no such letter: the combining caron
        {"(o) 100", "(d) 105.56", u"o\u00A8"},   // beside the o, not over it
        {"(d) 102.6", "(o) 100", u"\u00F6"},     // over the o, right of its middle (math italic)
        {"(p) 100", "(e) 100", u"\u30FC"},       // not an accent: the later letter goes
        {"(d) 100", "(b) 100", u"\u00A8\u02DC"}, // two accents, no letter
        {"(m) 100", "(x) 100", u"\u30AC"},       // a kana and its voiced mark drawn over it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        ts::PdfBuilder b;
        b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica", .toUnicode = codes});
        const auto show = [](const std::string& glyph) {
            const size_t space = glyph.find(' ');
            return "BT /F1 10 Tf " + glyph.substr(space + 1) + " 700 Td " + glyph.substr(0, space) + " Tj ET ";
        };
        b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {show(c.first) + show(c.second)}});
        EXPECT_EQ(utf8(extract(b.bytes(), [](KeldTool_ExtractText& x) { x.setDifferentTextOmitRatio(0.7, true); }).text),
                  utf8(c.text));
    }
}

TEST(KeldTool_ExtractText, RightToLeftLinesComeInReadingOrder) {
    // Codes Q V X Z show the Hebrew letters of "shalom" as they stand from left to right.
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica",
                                     .toUnicode = {{'Q', "\xD7\x9D"}, {'V', "\xD7\x95"}, {'X', "\xD7\x9C"}, {'Z', "\xD7\xA9"}}});
    struct Case {
        const char* name;
        std::string shown;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a word", "(QVXZ)", u"\u05E9\u05DC\u05D5\u05DD"},
        {"a number after it", "(12 QVXZ)", u"\u05E9\u05DC\u05D5\u05DD 12"},
        {"brackets around it", "(\\(QVXZ\\))", u"(\u05E9\u05DC\u05D5\u05DD)"},
        {"a Latin word in it", "(QVXZ xyz QVXZ)", u"\u05E9\u05DC\u05D5\u05DD xyz \u05E9\u05DC\u05D5\u05DD"},
        {"mostly Latin", "(Hello QVXZ world)", u"Hello \u05E9\u05DC\u05D5\u05DD world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts::PdfBuilder page = b;
        page.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {"BT /F1 10 Tf 100 700 Td " + c.shown + " Tj ET"}});
        Result r = extract(page.bytes(), [](KeldTool_ExtractText& x) { x.needSpace(true); });
        EXPECT_EQ(utf8(r.text), utf8(c.expected));
        ASSERT_EQ(r.runs.size(), 1u);
        ASSERT_EQ(r.runs[0].getCharQuads().size(), r.text.size());
    }
    // Each letter keeps its place: the first one read stands rightmost.
    ts::PdfBuilder page = b;
    page.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {"BT /F1 10 Tf 100 700 Td (QVXZ) Tj ET"}});
    Result r = extract(page.bytes());
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_GT(r.runs[0].getCharQuads()[0].pt[0].x, r.runs[0].getCharQuads()[3].pt[0].x);
}

TEST(KeldTool_ExtractText, LatinLigaturesAreSpelledOut) {
    ts::PdfBuilder b;
    // Codes 1 to 3 stand for the ligatures fi, ffl and st; each glyph is as wide as an em.
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica",
                                     .firstChar = 1,
                                     .widths = {1000, 1000, 1000},
                                     .toUnicode = {{1, "\xEF\xAC\x81"}, {2, "\xEF\xAC\x84"}, {3, "\xEF\xAC\x86"}}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {"BT /F1 12 Tf 100 700 Td <010203> Tj ET"}});
    Result spelled = extract(b.bytes());
    EXPECT_EQ(spelled.text, u"fifflst");
    ASSERT_EQ(spelled.runs.size(), 1u);
    const std::vector<QXQuad>& quads = spelled.runs[0].getCharQuads();
    ASSERT_EQ(quads.size(), 7u);
    // The first glyph's 12 pt are shared by f and i, the second's by f, f and l.
    EXPECT_NEAR(quads[0].pt[0].x, 100, 1e-4);
    EXPECT_NEAR(quads[1].pt[0].x, 106, 1e-4);
    EXPECT_NEAR(quads[2].pt[0].x, 112, 1e-4);
    EXPECT_NEAR(quads[3].pt[0].x, 116, 1e-4);
    EXPECT_NEAR(quads[4].pt[1].x, 124, 1e-4);
    // Text type 1 gives the text as the PDF maps it.
    EXPECT_EQ(extract(b.bytes(), [](KeldTool_ExtractText& x) { x.setTextType(1); }).text, u"\uFB01\uFB04\uFB06");
}

TEST(KeldTool_ExtractText, LetterSpacedJapaneseKeepsItsCharactersTogether) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText heading = ts::encodeIdentity(font, "見出し");
    ts::PdfBuilder b;
    b.addFont("J", ts::CidFont{.file = font, .toUnicode = heading.toUnicode});
    // Half an em between the characters, then two ems before a last one.
    const std::string spaced = "BT /J 20 Tf 10 Tc 100 700 Td " + heading.pdf() + " Tj 0 Tc 150 0 Td " +
                               ts::encodeIdentity(font, "見").pdf() + " Tj ET";
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {spaced}});
    Result r = extract(b.bytes(), [](KeldTool_ExtractText& x) { x.needSpace(true); });
    EXPECT_EQ(r.text, u"見出し 見");

    // Spread an em and a half apart, as a label set across its box.
    ts::PdfBuilder wide;
    wide.addFont("J", ts::CidFont{.file = font, .toUnicode = heading.toUnicode});
    wide.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {"BT /J 20 Tf 30 Tc 100 700 Td " + heading.pdf() + " Tj ET"}});
    EXPECT_EQ(extract(wide.bytes(), [](KeldTool_ExtractText& x) { x.needSpace(true); }).text, u"見出し");
}

TEST(KeldTool_ExtractText, RotatedPageTakesRegionsInViewSpace) {
    // A page shown turned a quarter clockwise: user (x, y) appears at (y, 600 - x).
    const std::string pdf = onePage("BT /F1 10 Tf 100 100 Td (Up) Tj ET", {.rotate = 90});
    Result r = extract(pdf, [](KeldTool_ExtractText& x) { x.setViewRectExtract({Rect{95, 480, 115, 505}}); });
    EXPECT_EQ(r.text, u"Up");
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_NEAR(r.runs[0].getQuad().pt[0].x, 100, 1e-4); // quads stay in user space
    EXPECT_NEAR(r.runs[0].getQuad().pt[0].y, 108, 1e-4);
    EXPECT_EQ(extract(pdf, [](KeldTool_ExtractText& x) { x.setViewRectExtract({Rect{95, 95, 115, 120}}); }).text, u"");
}

TEST(KeldTool_ExtractText, VerticalJapaneseReadsColumnsRightToLeft) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText left = ts::encodeIdentity(font, "左列");
    const ts::EncodedText right = ts::encodeIdentity(font, "右列");
    ts::PdfBuilder b;
    ts::CidFont cid{.file = font, .encoding = "Identity-V"};
    cid.widths = left.widths;
    cid.widths.insert(right.widths.begin(), right.widths.end());
    cid.toUnicode = left.toUnicode;
    cid.toUnicode.insert(right.toUnicode.begin(), right.toUnicode.end());
    b.addFont("J", cid);
    // The left column is drawn first; a column reads downwards.
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800},
               .contents = {"BT /J 20 Tf 100 700 Td " + left.pdf() + " Tj 40 0 Td " + right.pdf() + " Tj ET"}});
    Result r = extract(b.bytes());
    EXPECT_EQ(r.text, u"右列左列");
    ASSERT_EQ(r.runs.size(), 2u);
    const auto& chars = r.runs[0].getCharQuads();
    ASSERT_EQ(chars.size(), 2u);
    // The second character sits one em below the first, in the same column.
    const double top0 = std::max(chars[0].pt[0].y, chars[0].pt[2].y);
    const double top1 = std::max(chars[1].pt[0].y, chars[1].pt[2].y);
    EXPECT_NEAR(top0, 700, 1e-3);
    EXPECT_NEAR(top0 - top1, 20, 1e-3);
    EXPECT_NEAR(std::min(chars[0].pt[2].x, chars[0].pt[0].x), 130, 1.0); // 140 - half an em
}

TEST(KeldTool_ExtractText, UprightCharactersDrawnOneBelowAnotherReadDownTheirColumns) {
    const auto font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText all = ts::encodeIdentity(font, "右列左中");
    ts::PdfBuilder b;
    b.addFont("J", ts::CidFont{.file = font, .widths = all.widths, .toUnicode = all.toUnicode});
    // Two columns of a horizontal font, each character in a text object of its own one em below
    // the one before; the columns stand 4 points apart, the left one drawn first.
    const auto at = [&](double x, double y, size_t i) {
        return "BT /J 20 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " +
               ts::pdfHex(all.bytes.substr(i * 2, 2)) + " Tj ET ";
    };
    const std::string columns = at(100, 700, 2) + at(100, 680, 1) + at(100, 660, 3) + at(124, 700, 0) + at(124, 680, 1);
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {columns}});
    EXPECT_EQ(extract(b.bytes()).text, u"右列左列中");
    // Characters drawn one after another along a row stay a row.
    ts::PdfBuilder row;
    row.addFont("J", ts::CidFont{.file = font, .widths = all.widths, .toUnicode = all.toUnicode});
    row.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .contents = {at(100, 700, 2) + at(120, 700, 1) + at(100, 676, 0)}});
    EXPECT_EQ(extract(row.bytes()).text, u"左列右");
}

TEST(KeldTool_ExtractText, CharactersAreRemovedOrTurnedIntoSpaces) {
    ts::PdfBuilder b;
    b.addFont("F1", ts::StandardFont{.baseFont = "Helvetica",
                                     .toUnicode = {{'a', "\t"}, {'b', "\x01"}, {'c', "\xEE\x80\x80"}, {'d', "x"}}});
    b.addPage({.contents = {"BT /F1 10 Tf 100 700 Td (abcd) Tj ET"}});
    Result plain = extract(b.bytes());
    EXPECT_EQ(plain.text, std::u16string(u"\t\x01\xE000x"));
    Result filtered = extract(b.bytes(), [](KeldTool_ExtractText& x) {
        x.setUnicodeToRemove(244);
        for (char16_t c = 0; c < 0x20; ++c)
            if (c != u'\t') x.setUnicodeToRemove(c);
        x.setUnicodeToSpace(u'\t');
    });
    EXPECT_EQ(filtered.text, u" x");
}

TEST(KeldTool_ExtractText, RepeatsDrawnOverTheirOriginalAreDropped) {
    // Faked bold: the word drawn again 0.3 pt to the right.
    const std::string bold = onePage("BT /F1 10 Tf 100 700 Td (Bold) Tj 0.3 0 Td (Bold) Tj ET");
    EXPECT_EQ(extract(bold).text, u"Bold");
    EXPECT_EQ(extract(bold, [](KeldTool_ExtractText& x) { x.setSameTextOmitRatio(0); }).text, u"BoldBold");
    // Other text drawn over it stays unless asked; then the later of two glyphs on one place
    // goes, unless one is small text set inside the other, at least twice its size (a limit
    // under a large operator drawn after it).
    struct Case {
        const char* content;
        std::u16string all, omitted;
    } cases[] = {
        {"BT /F1 10 Tf 100 700 Td (X) Tj ET BT /F1 10 Tf 100.2 700 Td (Y) Tj ET", u"XY", u"X"},
        {"BT /F1 40 Tf 100 700 Td (W) Tj ET BT /F1 10 Tf 105 705 Td (s) Tj ET", u"Ws", u"Ws"},
        {"BT /F1 10 Tf 105 705 Td (s) Tj ET BT /F1 40 Tf 100 700 Td (W) Tj ET", u"sW", u"sW"},
        {"BT /F1 10 Tf 100 700 Td (X) Tj ET BT /F1 8 Tf 100.2 701 Td (Y) Tj ET", u"XY", u"X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string over = onePage(c.content);
        EXPECT_EQ(extract(over).text, c.all);
        EXPECT_EQ(extract(over, [](KeldTool_ExtractText& x) { x.setDifferentTextOmitRatio(0.7, true); }).text, c.omitted);
    }
    // Inside a region the repeats go too, whatever the sizes of the text elsewhere on the page:
    // small text beside a glyph of 300 pt, each drawn twice.
    const std::string mixed = onePage("BT /F1 10 Tf 100 700 Td (Bold) Tj 0.3 0 Td (Bold) Tj ET "
                                      "BT /F1 300 Tf 50 100 Td (M) Tj 0.5 0 Td (M) Tj ET");
    const struct {
        Rect region;
        std::u16string text;
    } regions[] = {{Rect(90, 690, 200, 720), u"Bold"}, {Rect(40, 40, 400, 400), u"M"}};
    for (const auto& r : regions) {
        SCOPED_TRACE(utf8(r.text));
        EXPECT_EQ(extract(mixed, [&](KeldTool_ExtractText& x) { x.setViewRectExtract({r.region}); }).text, r.text);
    }
}

TEST(KeldTool_ExtractText, ClippedAndTransparentTextFollowTheSettings) {
    ts::PdfBuilder b = helvetica();
    b.resources().extGState("Clear", "<< /ca 0 /CA 0 >>");
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800},
               .contents = {"q 0 0 300 800 re W n BT /F1 10 Tf 100 700 Td (In) Tj 300 0 Td (Out) Tj ET Q "
                            "q /Clear gs BT /F1 10 Tf 100 600 Td (Ghost) Tj ET Q "
                            "BT 3 Tr /F1 10 Tf 100 500 Td (Layer) Tj ET "
                            "BT 7 Tr /F1 10 Tf 100 400 Td (Clip) Tj ET"}});
    const std::string pdf = b.bytes();
    EXPECT_EQ(extract(pdf).text, u"InGhostLayer");
    // "Out" stands far right of the rest: a column of its own, read after the first.
    EXPECT_EQ(extract(pdf, [](KeldTool_ExtractText& x) { x.setIgnoreClipping(true); }).text, u"InGhostLayerOut");
    EXPECT_EQ(extract(pdf, [](KeldTool_ExtractText& x) { x.setIgnoreTranceparentText(true); }).text, u"InLayer");
    EXPECT_EQ(extract(pdf, [](KeldTool_ExtractText& x) { x.setExtractTextClipping(true); }).text, u"InGhostLayerClip");
}

TEST(KeldTool_ExtractText, FormsAndTextOutsideTheCropBox) {
    ts::PdfBuilder b = helvetica();
    b.addForm("Fm1", {.content = "BT /F1 10 Tf 0 0 Td (Form) Tj ET", .bbox = {0, -5, 100, 20}, .matrix = std::array<double, 6>{1, 0, 0, 1, 200, 300}});
    b.addPage({.mediaBox = ts::Rect{0, 0, 600, 800}, .cropBox = ts::Rect{0, 0, 600, 400}, .contents = {"/Fm1 Do BT /F1 10 Tf 100 700 Td (Cropped) Tj ET"}});
    Result r = extract(b.bytes(), [](KeldTool_ExtractText& x) { x.needQuadPont(true, true); });
    EXPECT_EQ(r.text, u"Form");
    ASSERT_EQ(r.runs.size(), 4u); // one run per character
    EXPECT_NEAR(r.runs[0].getQuad().pt[2].x, 200, 1e-4);
    EXPECT_NEAR(r.runs[0].getQuad().pt[2].y, 298, 1e-4);
}

TEST(KeldTool_ExtractText, DamagedContentGivesWhatCanBeRead) {
    const std::string pdf = onePage("BT /F1 10 Tf 100 700 Td (Good) Tj ET ((( ] >> BT /Nope 12 Tf (x) Tj ET Tj Tj [ 1 2");
    Result r = extract(pdf);
    EXPECT_EQ(r.text.substr(0, 4), u"Good");
}
