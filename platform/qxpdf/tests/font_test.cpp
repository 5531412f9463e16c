// Fonts: text of shown bytes through every mapping path, code splitting, widths, descriptors.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include <qpdf/QPDF.hh>

#include "TestUtil.h"
#include "qxpdf/QXPDFFontShare.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"

using namespace qxpdftest;
using testsupport::CidFont;
using testsupport::PdfBuilder;
using testsupport::SimpleEncoding;
using testsupport::StandardFont;

namespace {

// The font of resource F1 on a one-page document.
struct FontFixture {
    // Held next to the font so that a test can close the document while it still has the font in
    // hand. Both members stay null when the built file does not open.
    QXPtr<QXPDF> pdf;
    QXPtr<QXPDFFont> font;
};

// Adds a page that uses F1, builds the file and fetches the font from page 1. F1 must already be
// in the builder's resources. It may be called again on the same builder: that appends one more
// page, but the lookup still goes to page 1. A failed open returns a null font, which callers
// check before use.
FontFixture loadFont(PdfBuilder& b) {
    FontFixture f;
    b.addPage({.contents = {"BT /F1 10 Tf (x) Tj ET"}});
    f.pdf = openBuilt(b);
    if (!f.pdf) return f;
    auto c = f.pdf->getPage(1)->beginContent();
    // The font is looked up by resource name, before an operator of the page content has been
    // read, so the text state plays no part here.
    f.font = c->lookupFont(QXPDFName(std::string_view("F1")));
    return f;
}

// Returns the text of the bytes as UTF-8. When given, counts receives one number per character
// code: how many UTF-16 units of the result came from that code.
std::string text(const QXPDFFont& font, std::string_view bytes, std::vector<int>* counts = nullptr) {
    icu::UnicodeString out;
    font.getUnicodeString(bytes, out, counts);
    return utf8(out);
}

} // namespace

TEST(QXPDFFont, StandardFontsMapThroughTheirEncodingsAndKnowTheirWidths) {
    struct Case {
        std::string baseFont;
        SimpleEncoding encoding;
        std::string bytes;
        std::string text;
        // Expected width of the first byte's glyph in thousandths of the font size, for example
        // 722 for the C of Helvetica.
        float widthOfFirst;
    };
    // The non-ASCII bytes are chosen because their meaning depends on the encoding: 0x8E is é in
    // MacRoman, 0x80 is the euro sign in WinAnsi, and in the Standard encoding the plain ` and '
    // stand for curly quotes. The last two fonts name no encoding, so their own built-in one has
    // to supply the text.
    const Case cases[] = {
        {"Helvetica", SimpleEncoding::WinAnsi, "Caf\xE9 \x80", "Café €", 722},
        {"Times-Roman", SimpleEncoding::MacRoman, "\x8E\xD2", "é“", 444},
        {"Courier", SimpleEncoding::Standard, "`'\xAE", "‘’ﬁ", 600},
        {"Arial,Bold", SimpleEncoding::WinAnsi, "A", "A", 722}, // alias of Helvetica-Bold
        {"Symbol", SimpleEncoding::None, "abp", "αβπ", 631},    // built-in encoding
        {"ZapfDingbats", SimpleEncoding::None, "!4", "✁✔", 974},
    };
    for (const auto& k : cases) {
        PdfBuilder b;
        b.addFont("F1", StandardFont{.baseFont = k.baseFont, .encoding = k.encoding});
        auto f = loadFont(b);
        ASSERT_TRUE(f.font) << k.baseFont;
        EXPECT_EQ(text(*f.font, k.bytes), k.text) << k.baseFont;
        // The cast matters where char is signed: byte 0x8E would otherwise be negative and turn
        // into a huge code instead of 142.
        EXPECT_FLOAT_EQ(f.font->getGlyphWidth(static_cast<unsigned char>(k.bytes[0])), k.widthOfFirst) << k.baseFont;
        EXPECT_FALSE(f.font->getStandard14Name().isEmpty()) << k.baseFont;
        auto d = f.font->getDescriptor();
        ASSERT_TRUE(d) << k.baseFont;
        EXPECT_GT(d->getAscent(), 0) << k.baseFont;
    }
}

TEST(QXPDFFont, DifferencesUseTheGlyphListAndUniNames) {
    PdfBuilder b;
    // The list starts at code 65 and counts up, so A to G take the seven names in order. f_i
    // splits at the underscore into two letters, a.sc loses its suffix, uni0041030A holds two
    // UTF-16 units, and g123 is known to no list. Code 97 is outside the list and keeps its
    // WinAnsi meaning.
    b.addFont("F1", StandardFont{.baseFont = "Helvetica", .encoding = SimpleEncoding::WinAnsi, .differences = "65 /Alpha /uni263A /u1F600 /f_i /a.sc /g123 /uni0041030A"});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    std::vector<int> counts;
    // The literal is cut into pieces because a \x escape swallows all hex digits that follow it:
    // \xBF directly before A would be read as \xBFA. The bytes EF BF BF are U+FFFF, which marks a
    // code without text.
    EXPECT_EQ(text(*f.font, "ABCDEFGa", &counts), "Α☺😀fia\xEF\xBF\xBF"
                                                  "A\xCC\x8A"
                                                  "a");
    // The units are UTF-16, not characters: the emoji of C takes a surrogate pair and so counts 2,
    // as do the two letters of f_i and the A with its combining ring. The unmapped F still counts
    // 1 for its U+FFFF.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 1}));
    EXPECT_EQ(QXPtr<QXPDFSimpleFont>(f.font)->getDifferenceName('B'), "uni263A");
    EXPECT_EQ(utf8(f.font->getEncodingName()), "WinAnsiEncoding");
}

TEST(QXPDFFont, ToUnicodeComesFirst) {
    PdfBuilder b;
    // A has a WinAnsi meaning too, yet the map must win. B shows one code giving three characters,
    // and C, which the map lacks, must fall back to the encoding instead of becoming unmapped.
    b.addFont("F1", StandardFont{.baseFont = "Helvetica", .toUnicode = {{'A', "Ω"}, {'B', "ffi"}}});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    EXPECT_EQ(text(*f.font, "ABC"), "ΩffiC");
}

TEST(QXPDFFont, ToUnicodeCMapRangesArraysAndCodespace) {
    PdfBuilder b;
    // One range counts up from its start, so 41, 42 and 43 become a, b and c. The other takes its
    // targets from an array: 61 becomes X and 62 becomes the two letters YY. The single entry
    // turns a space into U+3000, the ideographic space.
    auto cmap = b.stream("<< >>",
                         "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "1 begincodespacerange <00> <FF> endcodespacerange\n"
                         "2 beginbfrange <41> <43> <0061> <61> <62> [<0058> <00590059>] endbfrange\n"
                         "1 beginbfchar <20> <3000> endbfchar\n"
                         "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // The stream is attached by reference through the extra dictionary, since the toUnicode field
    // used in the test above pairs single codes with text and could not express ranges or arrays.
    b.addFont("F1", StandardFont{.baseFont = "Helvetica",
                                 .extra = "<< /ToUnicode " + testsupport::objRef(cmap) + " >>"});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    EXPECT_EQ(text(*f.font, "ABCab "), "abcXYY\xE3\x80\x80");
}

TEST(QXPDFFont, JapaneseCIDFontWithAndWithoutToUnicode) {
    auto path = testsupport::japaneseFontPath();
    if (path.empty()) GTEST_SKIP() << "no Japanese font";
    const std::string sample = "日本語のテキスト";
    auto enc = testsupport::encodeIdentity(path, sample);
    // The second round leaves the ToUnicode map out, and the same sample has to come back without
    // its help.
    for (bool withToUnicode : {true, false}) {
        PdfBuilder b;
        CidFont request{.file = path, .widths = enc.widths};
        if (withToUnicode) request.toUnicode = enc.toUnicode;
        b.addFont("F1", request);
        auto f = loadFont(b);
        ASSERT_TRUE(f.font);
        EXPECT_TRUE(f.font->isMultiByte());
        EXPECT_EQ(text(*f.font, enc.bytes), sample) << withToUnicode;
        std::vector<QXPDFCharCode> codes;
        f.font->splitCodes(enc.bytes, codes);
        ASSERT_EQ(codes.size(), enc.codes.size());
        EXPECT_EQ(codes[0].byteCount, 2);
        EXPECT_EQ(codes[0].code, enc.codes[0]);
        // The width is asked for by character code, while the expected table is keyed by CID. Both
        // views must agree for the first glyph.
        EXPECT_FLOAT_EQ(f.font->getGlyphWidth(enc.codes[0]), float(enc.widths.at(enc.cids[0])));
        auto t0 = QXPtr<QXPDFFontType0>(f.font);
        ASSERT_TRUE(t0);
        EXPECT_TRUE(t0->getDescendantFont());
        EXPECT_EQ(utf8(t0->getCMapName()), "Identity-H");
    }
}

TEST(QXPDFFont, PredefinedJapaneseCMapsWithoutEmbedding) {
    struct Case {
        std::string cmap;
        testsupport::EncodedText enc;
        bool vertical;
    };
    // Mixes one ASCII letter with kanji, kana and punctuation. In Shift_JIS that is 1 + 6 × 2 = 13
    // bytes, in UCS-2 14 bytes, and both must split into seven codes. The two punctuation marks
    // matter for the V CMaps, which select vertical glyph forms for them that must still read back
    // as the same characters.
    const std::string sample = "A漢字かな、。";
    // The UTF-16 row can reuse the UCS-2 encoder because the sample has no character beyond
    // U+FFFF, where the two encodings start to differ.
    const Case cases[] = {
        {"90ms-RKSJ-H", testsupport::encodeShiftJis(sample), false},
        {"90ms-RKSJ-V", testsupport::encodeShiftJis(sample), true},
        {"UniJIS-UCS2-H", testsupport::encodeUcs2(sample), false},
        {"UniJIS-UCS2-V", testsupport::encodeUcs2(sample), true},
        {"UniJIS-UTF16-H", testsupport::encodeUcs2(sample), false},
    };
    for (const auto& k : cases) {
        PdfBuilder b;
        b.addFont("F1", CidFont{.embed = false, .encoding = k.cmap});
        auto f = loadFont(b);
        ASSERT_TRUE(f.font) << k.cmap;
        EXPECT_EQ(text(*f.font, k.enc.bytes), sample) << k.cmap;
        EXPECT_EQ(f.font->isVertical(), k.vertical) << k.cmap;
        std::vector<QXPDFCharCode> codes;
        f.font->splitCodes(k.enc.bytes, codes);
        EXPECT_EQ(codes.size(), k.enc.codes.size()) << k.cmap;
        icu::UnicodeString reg, ord;
        int sup = 0;
        ASSERT_TRUE(f.font->getCIDSystemInfo(reg, ord, sup)) << k.cmap;
        EXPECT_EQ(utf8(ord), "Japan1") << k.cmap;
    }
    // Shift_JIS: the ASCII letter is one byte, the kanji two.
    PdfBuilder b;
    b.addFont("F1", CidFont{.embed = false, .encoding = "90ms-RKSJ-H"});
    auto f = loadFont(b);
    std::vector<QXPDFCharCode> codes;
    f.font->splitCodes(testsupport::encodeShiftJis("A漢").bytes, codes);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].byteCount, 1);
    EXPECT_EQ(codes[1].byteCount, 2);
    // A multi-byte code is its bytes joined with the first one highest: 8A and BF give 0x8ABF.
    EXPECT_EQ(codes[1].code, 0x8ABFu);
    EXPECT_EQ(f.font->getCID(0x8ABF), 1533u); // 漢 in Adobe-Japan1
}

TEST(QXPDFFont, EmbeddedEncodingCMapUsingAPredefinedOne) {
    struct Case {
        std::string cmap;
        uint32_t code;
        int bytes;
        uint32_t cid;
    };
    PdfBuilder b;
    // This CMap declares no codespace and maps a single code. Splitting the two-byte kanji and
    // finding its CID therefore depend on what usecmap brings in.
    auto cmap = b.stream("<< /Type /CMap /CMapName /Custom >>",
                         "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/90ms-RKSJ-H usecmap\n"
                         "1 begincidchar <41> 9999 endcidchar\n"
                         "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // The Encoding entry in extra takes the place of the Identity-H named beside it. With
    // Identity-H in force, the three bytes tested below would not split into one byte plus two.
    b.addFont("F1", CidFont{.embed = false, .encoding = "Identity-H", .extra = "<< /Encoding " + testsupport::objRef(cmap) + " >>"});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    std::vector<QXPDFCharCode> codes;
    f.font->splitCodes("A\x8A\xBF", codes); // the codespace comes from the used CMap
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(f.font->getCID(0x41), 9999u);   // its own mapping wins
    EXPECT_EQ(f.font->getCID(0x8ABF), 1533u); // the rest comes from 90ms-RKSJ-H
    EXPECT_EQ(text(*f.font, "\x8A\xBF"), "漢");

    // A CMap that uses itself, or a name that is no CMap, maps nothing more and ends.
    for (std::string use : {"/Custom2", "/..#2F..#2Fetc#2Fpasswd", "/Identity-H"}) {
        // In a PDF name #2F stands for a slash, so the second name decodes to something shaped
        // like a file path and has to count as an unknown CMap. Custom2 is the name that the
        // stream body gives itself.
        PdfBuilder c;
        auto self = c.stream("<< /Type /CMap >>", "/CMapName /Custom2 def " + use + " usecmap "
                                                                                    "1 begincodespacerange <00> <FF> endcodespacerange");
        c.addFont("F1", CidFont{.embed = false, .extra = "<< /Encoding " + testsupport::objRef(self) + " >>"});
        auto g = loadFont(c);
        ASSERT_TRUE(g.font) << use;
        codes.clear();
        g.font->splitCodes("ab", codes);
        // Two codes for two bytes means that the CMap's own one-byte codespace decides. Under the
        // two-byte codespace of Identity-H, the last name tried, "ab" would be a single code.
        EXPECT_EQ(codes.size(), 2u) << use;
    }
}

TEST(QXPDFFont, CIDWidthsAndVerticalMetrics) {
    PdfBuilder b;
    // W gives CIDs 1 and 2 the widths 500 and 600, and CIDs 10 to 20 the width 700; others fall to
    // the default of 800. W2 works the same way with triples of vertical advance, origin x and
    // origin y. DW2 holds the defaults, origin y 860 first and advance -1020 second.
    b.addFont("F1", CidFont{.embed = false, .encoding = "Identity-V", .defaultWidth = 800, .rawW = "[1 [500 600] 10 20 700]", .rawW2 = "[1 [-900 250 880] 10 20 -1100 350 870]", .descendantExtra = "<< /DW2 [860 -1020] >>"});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    struct Case {
        uint32_t cid;
        float w0, w1, vx, vy;
    };
    // CID 2 has a W entry but no W2 entry. Its advance and origin y come from DW2, and its origin
    // x is half its own width: 600 / 2 = 300. CID 30 is in neither list, so the same rule works on
    // the default width: 800 / 2 = 400.
    const Case cases[] = {{1, 500, -900, 250, 880}, {2, 600, -1020, 300, 860}, {15, 700, -1100, 350, 870}, {30, 800, -1020, 400, 860}};
    for (const auto& k : cases) {
        EXPECT_FLOAT_EQ(f.font->getGlyphWidth(k.cid), k.w0) << k.cid;
        float w1, vx, vy;
        f.font->getVerticalMetrics(k.cid, w1, vx, vy);
        EXPECT_FLOAT_EQ(w1, k.w1) << k.cid;
        EXPECT_FLOAT_EQ(vx, k.vx) << k.cid;
        EXPECT_FLOAT_EQ(vy, k.vy) << k.cid;
    }
    // Vertical glyph records run downwards by -w1.
    std::vector<QXPDFGlyphPosition> g;
    // The length is passed explicitly because the string starts with a zero byte, at which a plain
    // literal would end. The four bytes are the codes 1 and 2, and the advances stay in
    // thousandths, not multiplied by the font size of 10.
    f.font->makeGlyphPosition(std::string("\x00\x01\x00\x02", 4), 10, 0, 0, g);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].advance, 900);
    EXPECT_FLOAT_EQ(g[1].advance, 1020);
}

TEST(QXPDFFont, Type3FontsUseDifferencesAndTheFontMatrix) {
    PdfBuilder b;
    testsupport::Type3Font request;
    request.glyphs = {{.code = 'a', .name = "eacute", .width = 50}, {.code = 'b', .name = "g7", .width = 100}};
    // Type 3 widths are in glyph space, and this matrix makes a unit one hundredth of the font
    // size. The font reports thousandths, so 50 becomes 50 × 0.01 × 1000 = 500 and 100 becomes
    // 1000.
    request.fontMatrix = {0.01, 0, 0, 0.01, 0, 0};
    b.addFont("F1", request);
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    EXPECT_EQ(f.font->getType(), QXPDFFontType::Type3);
    // eacute is a known glyph name. g7 is not, and its number 7 differs from its code 98, so the
    // name cannot stand for the code either and the result is U+FFFF.
    EXPECT_EQ(text(*f.font, "ab"), "é\xEF\xBF\xBF");
    EXPECT_FLOAT_EQ(f.font->getGlyphWidth('a'), 500);
    EXPECT_FLOAT_EQ(f.font->getGlyphWidth('b'), 1000);
    EXPECT_FLOAT_EQ(f.font->getFontMatrix().a, 0.01f);
    EXPECT_TRUE(QXPtr<QXPDFFontType3>(f.font)->getCharProc('a'));
}

// Glyphs named after their own codes ("a16" at code 16), as dvips and other generators name
// them, read as those codes, only where the whole font is named so and no list knows the names.
TEST(QXPDFFont, NamesThatCarryTheirOwnCodeReadAsThoseCodes) {
    using testsupport::NonEmbeddedFont;
    using testsupport::Type3Font;
    using testsupport::Type3Glyph;
    using Font = std::variant<Type3Font, NonEmbeddedFont, StandardFont>;
    // Builds a Type 3 font from pairs of code and glyph name. The glyph list is cleared first so
    // that the font holds just the named glyphs: a single extra name that breaks the pattern would
    // change the verdict for the whole font.
    const auto type3 = [](std::vector<std::pair<int, std::string>> named, testsupport::ToUnicodeMap toUnicode = {}) {
        Type3Font font;
        font.glyphs.clear();
        for (auto& [code, name] : named) font.glyphs.push_back(Type3Glyph{.code = std::uint8_t(code), .name = name});
        font.toUnicode = std::move(toUnicode);
        return font;
    };
    // U+FFFF in UTF-8, the result for a code without text.
    const std::string unmapped = "\xEF\xBF\xBF";
    struct Case {
        const char* what;
        Font font;
        std::string bytes;
        std::string text;
        bool guessed = false; // the first code read from its name alone (a PDF/A check wants more)
    };
    // The rule is decided per font: one name off the pattern, such as a100 at code 105, also costs
    // a72 at 72 its reading. Names the glyph list knows, such as space, do no harm. An accepted
    // number is read through the encoding, so 147 becomes a curly quote, while code 16 stays
    // without text as a control code. In ZapfDingbats itself a72 is a real glyph name and gives
    // its symbol, not H.
    const Case cases[] = {
        {"decimal after one letter; a control code is no text",
         type3({{16, "a16"}, {33, "a33"}, {72, "a72"}, {105, "a105"}}), "Hi!\x10", "Hi!" + unmapped, true},
        {"beside names the glyph list knows", type3({{32, "space"}, {65, "g65"}, {66, "g66"}}), "A B", "A B", true},
        {"cid and a number", type3({{72, "cid72"}, {105, "cid105"}}), "Hi", "Hi", true},
        {"a letter and two hex digits", type3({{0x3A, "G3A"}, {0x48, "G48"}, {0x69, "G69"}}), "Hi:", "Hi:", true},
        {"four hex digits, lower case", type3({{0x48, "g0048"}, {0xE9, "g00e9"}}), "H\xE9", "Hé", true},
        {"through the base encoding",
         NonEmbeddedFont{.subtype = "Type1", .baseFont = "CMR10", .differences = "72 /a72 /a73 147 /a147"}, "HI\x93",
         "HI“", true},
        {"ToUnicode comes first", type3({{72, "a72"}, {73, "a73"}}, {{72, "X"}}), "HI", "XI"},
        // Numbers that are not the codes they stand at: glyph ids and the like.
        {"glyph ids beyond a byte", type3({{18, "g258"}, {25, "g437"}}), "\x12\x19", unmapped + unmapped},
        {"small glyph ids", type3({{65, "g36"}, {66, "g37"}}), "AB", unmapped + unmapped},
        {"one number off", type3({{72, "a72"}, {105, "a100"}}), "Hi", unmapped + unmapped},
        {"two forms", type3({{72, "a72"}, {105, "g105"}}), "Hi", unmapped + unmapped},
        {"a name of no form", type3({{72, "a72"}, {105, "glyph"}}), "Hi", unmapped + unmapped},
        {"hex digits of two lengths", type3({{0x48, "G48"}, {0x69, "G0069"}}), "Hi", unmapped + unmapped},
        {"ZapfDingbats names in another font",
         NonEmbeddedFont{.subtype = "Type1", .baseFont = "Dingbats", .differences = "33 /a1 /a2 /a202 /a3", .flags = 4},
         "!\"#$", unmapped + unmapped + unmapped + unmapped},
        {"ZapfDingbats names in ZapfDingbats",
         StandardFont{.baseFont = "ZapfDingbats", .encoding = SimpleEncoding::None, .differences = "72 /a72"}, "H", "❍"},
    };
    for (const auto& k : cases) {
        PdfBuilder b;
        // The generic lambda is compiled for each of the three request types, so the addFont
        // overload matching the held one is called.
        std::visit([&](const auto& font) { b.addFont("F1", font); }, k.font);
        auto f = loadFont(b);
        ASSERT_TRUE(f.font) << k.what;
        EXPECT_EQ(text(*f.font, k.bytes), k.text) << k.what;
        EXPECT_EQ(f.font->isUnicodeGuessed(static_cast<unsigned char>(k.bytes[0])), k.guessed) << k.what;
    }
}

TEST(QXPDFFont, SymbolicEmbeddedFontWithoutEncodingUsesTheProgram) {
    auto path = testsupport::latinFontPath();
    if (path.empty()) GTEST_SKIP() << "no Latin font";
    PdfBuilder b;
    b.addFont("F1", testsupport::TrueTypeFont{.file = path, .encoding = SimpleEncoding::None, .subset = false});
    // Registered before loadFont, because that is where the file gets built. The value 4 sets the
    // symbolic flag and replaces the other flags.
    b.onBuild([](QPDF& q) {
        // Mark the font symbolic: its codes now go through the program's own cmap.
        for (auto& o : q.getAllObjects())
            if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/FontDescriptor"))
                o.replaceKey("/Flags", QPDFObjectHandle::newInteger(4));
    });
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst);
        // Loaded anew in each round. The close below must come before the first text call on this
        // font, or the program would already be open and the second round would prove nothing.
        auto f = loadFont(b);
        ASSERT_TRUE(f.font);
        EXPECT_TRUE(f.font->isSymbolic());
        EXPECT_TRUE(f.font->isEmbedded());
        // The program is opened when a code first needs it; a font kept after its document
        // closed maps the same.
        if (closeFirst) f.pdf->close();
        EXPECT_EQ(text(*f.font, "Hi!"), "Hi!");
        EXPECT_EQ(text(*f.font, "\x8E"), "é"); // the program's Macintosh cmap
        std::string bytes;
        EXPECT_TRUE(f.font->makeObjectString(icu::UnicodeString::fromUTF8("iH"), bytes));
        EXPECT_EQ(bytes, "iH");
    }
}

TEST(QXPDFFont, EmbeddedTrueTypeWidthsAndDescriptor) {
    PdfBuilder b;
    // The widths belong to codes 32 and 33. Flags 32 and 64 add up to the 96 in the descriptor:
    // nonsymbolic and italic. The descriptor names no font file, which is why the font must report
    // itself as not embedded.
    b.addFont("F1", testsupport::NonEmbeddedFont{.baseFont = "ABCDEF+MyFont", .widths = {250, 300}, .flags = 32 | 64, .extra = "<< /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+MyFont "
                                                                                                                               "/Flags 96 /ItalicAngle -12 /Ascent 900 /Descent -200 /FontWeight 700 "
                                                                                                                               "/FontBBox [-10 -200 1000 900] /MissingWidth 111 >> >>"});
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    // The six letters and the plus sign are a subset tag. The font name drops them, while the base
    // font keeps the name as written.
    EXPECT_EQ(utf8(f.font->getFontName()), "MyFont");
    EXPECT_EQ(utf8(f.font->getBaseFont()), "ABCDEF+MyFont");
    EXPECT_FLOAT_EQ(f.font->getGlyphWidth(' '), 250);
    EXPECT_FLOAT_EQ(f.font->getGlyphWidth('!'), 300);
    EXPECT_FLOAT_EQ(f.font->getGlyphWidth('#'), 111); // beyond /Widths: MissingWidth
    auto d = f.font->getDescriptor();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getFlags(), 96u);
    EXPECT_TRUE(d->isItalic());
    EXPECT_FLOAT_EQ(d->getItalicAngle(), -12);
    EXPECT_FLOAT_EQ(d->getAscent(), 900);
    EXPECT_FLOAT_EQ(d->getDescent(), -200);
    EXPECT_EQ(d->getFontWeight(), 700);
    EXPECT_EQ(d->getFontBBox(), QXPDFRect(-10, -200, 1000, 900));
    EXPECT_FALSE(f.font->isEmbedded());
}

TEST(QXPDFFont, TextEncodesBackIntoCodes) {
    PdfBuilder b;
    b.addFont("F1", StandardFont{.baseFont = "Helvetica"});
    auto f = loadFont(b);
    std::string bytes;
    EXPECT_TRUE(f.font->makeObjectString(icu::UnicodeString::fromUTF8("Café €"), bytes));
    EXPECT_EQ(bytes, "Caf\xE9 \x80");
    // 漢 has no code in this font, so the call reports false. The output then holds what could be
    // encoded before it, and the bytes of the previous call are gone.
    EXPECT_FALSE(f.font->makeObjectString(icu::UnicodeString::fromUTF8("A漢"), bytes));
    EXPECT_EQ(bytes, "A");

    PdfBuilder j;
    j.addFont("F1", CidFont{.embed = false, .encoding = "UniJIS-UCS2-H"});
    auto g = loadFont(j);
    EXPECT_TRUE(g.font->makeObjectString(icu::UnicodeString::fromUTF8("漢A"), bytes));
    // UCS-2 puts the high byte first: U+6F22 gives 6F 22 and A gives 00 41. The explicit length
    // keeps the zero byte from ending the expected string.
    EXPECT_EQ(bytes, std::string("\x6F\x22\x00\x41", 4));
}

TEST(QXPDFFont, DamagedFontDictionariesGiveUsableFonts) {
    // The entries have wrong types, codes outside a byte (300 and -1), unknown CMap names, a width
    // list with a stray string, a width too large for 32 bits, a font matrix of zeros, or an
    // unknown subtype. A font object is still expected from each of them.
    const std::string cases[] = {
        "<< /Type /Font /Subtype /Type1 >>",
        "<< /Type /Font /Subtype /TrueType /Widths 5 /FirstChar -300 /Encoding 7 >>",
        "<< /Type /Font /Subtype /Type1 /Encoding << /Differences [300 /A -1 /B (x) 65 /C] >> >>",
        "<< /Type /Font /Subtype /Type0 /Encoding /NoSuchCMap /DescendantFonts 3 >>",
        "<< /Type /Font /Subtype /Type0 /Encoding /..#2F..#2Fetc#2Fpasswd /DescendantFonts [<< /W [1 [2] (x) 3 4 5 6] /DW (y) >>] >>",
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0 0 0 0 0 0] /Widths [999999999999 -5] /FirstChar 97 >>",
        "<< /Type /Font /Subtype /Foo >>",
    };
    for (const auto& raw : cases) {
        PdfBuilder b;
        b.resources().font("F1", b.object(raw));
        auto f = loadFont(b);
        ASSERT_TRUE(f.font) << raw;
        std::vector<int> counts;
        // The text itself is not compared, since a damaged font may map to anything. What counts
        // is that codes are still split off, even from the bytes 00 and FF.
        text(*f.font, std::string("ab\x00\xff", 4), &counts);
        EXPECT_FALSE(counts.empty()) << raw;
        std::vector<QXPDFGlyphPosition> g;
        f.font->makeGlyphPosition("abc", 10, 1, 1, g);
        // Guards the arithmetic behind the positions: a zero matrix or an absurd width must not
        // surface as infinity or NaN, which would spread into later coordinates.
        for (const auto& p : g) EXPECT_TRUE(std::isfinite(p.advance) && std::isfinite(p.spacing)) << raw;
    }
}

TEST(QXPDFFontShare, OnlyValuesOfThisProcessAndOfALivingShareNameAFont) {
    auto share = QXPDFFontShare::create();
    const std::string good = share->entryValue(12, 3);
    uint64_t font = 0;
    ASSERT_EQ(QXPDFFontShare::find(good, font), share);
    // Both numbers are packed into one key, the first in the upper 32 bits and the second in the
    // lower: 12 and 3 give 51539607555.
    EXPECT_EQ(font, (uint64_t(12) << 32) | 3);

    // The value has four fields separated by colons. In a value like 7:1:12:3 the first field is
    // 7, the serial starts at index 2, the next colon is at 3, and the length 3 - 1 - 1 = 1 yields
    // "1".
    const std::string secret = good.substr(0, good.find(':'));
    const std::string serial = good.substr(secret.size() + 1, good.find(':', secret.size() + 1) - secret.size() - 1);
    // Keeps the rest of the value and swaps the first field, choosing 2 if the real one happens to
    // be 1, so that the result differs from the good value in every run.
    const std::string otherSecret = (secret == "1" ? "2" : "1") + good.substr(secret.size());
    // Besides the swapped first field, these have a field too many, trailing text, missing fields,
    // a serial not handed out here, a number beyond 32 bits and a negative one. The whole string
    // has to match the form, not just its beginning.
    const std::string forged[] = {
        "",
        "garbage",
        otherSecret,
        good + ":1",
        good + "x",
        secret + ":",
        secret + ":" + serial + ":12",
        secret + ":999999:12:3",
        secret + ":" + serial + ":99999999999:3",
        secret + ":" + serial + ":-1:3",
    };
    for (const std::string& value : forged) EXPECT_EQ(QXPDFFontShare::find(value, font), nullptr) << value;

    // A font of a document whose dictionary carries a forged value is read from the document.
    PdfBuilder b;
    b.resources().font("F1", b.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /QXSharedFont (" +
                                      otherSecret + ") >>"));
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    EXPECT_EQ(text(*f.font, "A"), "A");
    EXPECT_EQ(share->size(), 0u);

    // Drops the test's reference to the share. The value that was found above must now find
    // nothing, so the lookup may not keep a share alive by itself.
    share.reset();
    EXPECT_EQ(QXPDFFontShare::find(good, font), nullptr);
}

TEST(QXPDFFontShare, KeepsFontsByTheirSourceFontButNotType3) {
    auto share = QXPDFFontShare::create();
    PdfBuilder b;
    b.resources().font("F1", b.font(StandardFont{.baseFont = "Courier"}));
    auto f = loadFont(b);
    ASSERT_TRUE(f.font);
    int made = 0;
    // Counts its calls, so the test can tell a kept font from one that was made again. The second
    // request under key 1 must return the same font without calling it.
    auto make = [&] {
        ++made;
        return f.font;
    };
    EXPECT_EQ(share->font(1, make), f.font);
    EXPECT_EQ(share->font(1, make), f.font);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(share->size(), 1u);

    PdfBuilder t;
    t.resources().font("F1", t.font(testsupport::Type3Font{}));
    auto type3 = loadFont(t);
    ASSERT_TRUE(type3.font);
    ASSERT_EQ(type3.font->getType(), QXPDFFontType::Type3);
    // Asked for twice under a new key, to show that neither call stores the font. The size checked
    // below is still the 1 left by Courier.
    share->font(2, [&] { return type3.font; });
    share->font(2, [&] { return type3.font; });
    EXPECT_EQ(share->size(), 1u); // made per copy: its glyph procedures belong to its document
}
