/*
 * Checks the font dictionaries and embedded font programs that PdfBuilder writes, and the text
 * encoders that go with them. Each builder test makes a document, reopens it with QPDF and looks
 * the fonts up by resource name on the first page. FreeType then confirms that embedded programs
 * really hold outlines, and pdftotext confirms that text can be read back. Tests that need a font
 * or tool from the machine skip themselves when it is missing.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "TestTools.h"
#include "testsupport/PdfBuilder.h"

namespace ts = testsupport;

namespace {

// Looks only at the first page, so each test puts its fonts where that page can see them. The name
// includes the leading slash.
QPDFObjectHandle font(QPDF& pdf, const char* name) {
    return QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/Font").getKey(name);
}

std::string streamText(QPDFObjectHandle stream) {
    auto data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// FreeType can load the embedded program and finds the glyph for c.
bool embeddedFontHasGlyph(QPDFObjectHandle descriptor, char32_t c, unsigned expectedGlyph) {
    // FreeType does not copy the memory it is given, so this string has to outlive the face.
    std::string program = streamText(descriptor.getKey("/FontFile2"));
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.data()),
                                 static_cast<FT_Long>(program.size()), 0, &face) == 0;
    if (ok) {
        unsigned glyph = FT_Get_Char_Index(face, c);
        // Glyph 0 is the missing glyph and never counts as found. An expectedGlyph of 0 accepts
        // whatever other glyph the font's cmap gives. The outline must have points, because a
        // glyph dropped by subsetting keeps its id but is empty. Loading without scale means that
        // no size has to be set first.
        ok = glyph != 0 && (expectedGlyph == 0 || glyph == expectedGlyph) &&
             FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0 && face->glyph->outline.n_points > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

TEST(PdfBuilderFonts, SimpleFontsAndType3) {
    if (ts::latinFontPath().empty())
        GTEST_SKIP() << "no TrueType font on this machine";
    ts::PdfBuilder pdf;
    // Two widths from code 65 on cover the codes 65 and 66, which is where the expected /LastChar
    // of 66 comes from.
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Times-Roman",
                                       .encoding = ts::SimpleEncoding::MacRoman,
                                       .differences = "65 /Alpha /Beta",
                                       .firstChar = 65,
                                       .widths = {600, 610},
                                       .toUnicode = {{65, "Α"}, {66, "Β"}}});
    pdf.addFont("F2", ts::TrueTypeFont{.firstChar = 32, .lastChar = 126});
    pdf.addFont("F3", ts::NonEmbeddedFont{.baseFont = "Arial,Bold", .flags = 262176});
    // The codes 97 and 99 leave a gap at 98, and the first glyph has no procedure, so both the gap
    // and the default procedure are tested.
    pdf.addFont("F4", ts::Type3Font{.glyphs = {{.code = 'a', .name = "square", .width = 800},
                                               {.code = 'c', .name = "bar", .width = 300, .proc = "300 0 d0 0 0 100 700 re f"}}});
    pdf.addPage({.contents = {"BT /F2 12 Tf 72 700 Td (Hello) Tj ET"}});
    auto doc = openPdf(pdf.bytes());

    auto f1 = font(*doc, "/F1");
    EXPECT_EQ(f1.getKey("/BaseFont").getName(), "/Times-Roman");
    EXPECT_EQ(f1.getKey("/Encoding").getKey("/BaseEncoding").getName(), "/MacRomanEncoding");
    EXPECT_EQ(f1.getKey("/Encoding").getKey("/Differences").unparse(), "[ 65 /Alpha /Beta ]");
    EXPECT_EQ(f1.getKey("/LastChar").getIntValue(), 66);
    std::string cmap = streamText(f1.getKey("/ToUnicode"));
    // Code 65 is 0x41, and the mapped letter is the Greek capital alpha, U+0391, not the Latin A.
    EXPECT_NE(cmap.find("<41> <0391>"), std::string::npos) << cmap;
    // A simple font has one-byte codes, so its codespace range ends at FF and not at FFFF.
    EXPECT_NE(cmap.find("<00> <FF>"), std::string::npos);

    auto f2 = font(*doc, "/F2");
    EXPECT_EQ(f2.getKey("/Subtype").getName(), "/TrueType");
    EXPECT_EQ(f2.getKey("/Encoding").getName(), "/WinAnsiEncoding");
    // The codes 32 to 126 make 126 - 32 + 1 = 95 widths.
    ASSERT_EQ(f2.getKey("/Widths").getArrayNItems(), 95);
    // 'i' is narrower than 'W' in any Latin font.
    EXPECT_LT(f2.getKey("/Widths").getArrayItem('i' - 32).getNumericValue(),
              f2.getKey("/Widths").getArrayItem('W' - 32).getNumericValue());
    auto fd2 = f2.getKey("/FontDescriptor");
    EXPECT_TRUE(embeddedFontHasGlyph(fd2, U'W', 0));
    // /Length1 has to give the size of the font program after decoding, not the size of the stored
    // stream.
    EXPECT_EQ(fd2.getKey("/FontFile2").getDict().getKey("/Length1").getIntValue(),
              static_cast<long long>(streamText(fd2.getKey("/FontFile2")).size()));
    EXPECT_LT(streamText(fd2.getKey("/FontFile2")).size(),
              std::filesystem::file_size(ts::latinFontPath()) / 2)
        << "subset expected";

    auto f3 = font(*doc, "/F3");
    EXPECT_EQ(f3.getKey("/BaseFont").getName(), "/Arial,Bold");
    EXPECT_EQ(f3.getKey("/FontDescriptor").getKey("/Flags").getIntValue(), 262176);
    // Without embedding there is still a descriptor, but it carries no font program.
    EXPECT_FALSE(f3.getKey("/FontDescriptor").hasKey("/FontFile2"));

    auto f4 = font(*doc, "/F4");
    EXPECT_EQ(f4.getKey("/Subtype").getName(), "/Type3");
    // Differences restarts its numbering at 99 after the gap, while Widths has no such means and
    // fills the unused code 98 with 0.
    EXPECT_EQ(f4.getKey("/Encoding").getKey("/Differences").unparse(), "[ 97 /square 99 /bar ]");
    EXPECT_EQ(f4.getKey("/Widths").unparse(), "[ 800 0 300 ]");
    EXPECT_EQ(streamText(f4.getKey("/CharProcs").getKey("/bar")), "300 0 d0 0 0 100 700 re f");
    // The default procedure takes its advance from the glyph's width and draws a filled square of
    // 750 units.
    EXPECT_EQ(streamText(f4.getKey("/CharProcs").getKey("/square")), "800 0 0 0 750 750 d1 0 0 750 750 re f");
}

TEST(PdfBuilderFonts, JapaneseCidFonts) {
    const auto fontPath = ts::japaneseFontPath();
    if (fontPath.empty())
        GTEST_SKIP() << "no Japanese TrueType font on this machine";
    auto text = ts::encodeIdentity(fontPath, "日本語テキスト");
    // Seven characters give seven CIDs of two bytes each. CID 0 would mean that the font lacks the
    // character.
    ASSERT_EQ(text.cids.size(), 7u);
    ASSERT_EQ(text.bytes.size(), 14u);
    for (auto cid : text.cids)
        EXPECT_NE(cid, 0u);

    ts::PdfBuilder pdf;
    // The three fonts differ in one respect each: J1 is horizontal with a ToUnicode map, J2 is
    // vertical without one, and J3 is not embedded and uses a predefined CMap.
    pdf.addFont("J1", ts::CidFont{.widths = text.widths, .toUnicode = text.toUnicode});
    pdf.addFont("J2", ts::CidFont{.encoding = "Identity-V", .widths = text.widths});
    pdf.addFont("J3", ts::CidFont{.embed = false, .encoding = "UniJIS-UCS2-H", .baseFont = "MS-Gothic"});
    pdf.addPage({.contents = {"BT /J1 12 Tf 72 700 Td " + text.pdf() + " Tj ET"}});
    auto doc = openPdf(pdf.bytes());

    auto j1 = font(*doc, "/J1");
    EXPECT_EQ(j1.getKey("/Subtype").getName(), "/Type0");
    EXPECT_EQ(j1.getKey("/Encoding").getName(), "/Identity-H");
    auto cid = j1.getKey("/DescendantFonts").getArrayItem(0);
    EXPECT_EQ(cid.getKey("/Subtype").getName(), "/CIDFontType2");
    // The identity map makes CID and glyph id the same number, which holds only because subsetting
    // does not renumber glyphs.
    EXPECT_EQ(cid.getKey("/CIDToGIDMap").getName(), "/Identity");
    EXPECT_EQ(cid.getKey("/CIDSystemInfo").getKey("/Ordering").getStringValue(), "Identity");
    EXPECT_TRUE(cid.getKey("/W").isArray());
    // The third character has index 2, and its CID must be the very glyph that the font's own cmap
    // gives for it.
    EXPECT_TRUE(embeddedFontHasGlyph(cid.getKey("/FontDescriptor"), U'語', text.cids[2]));
    std::string cmap = streamText(j1.getKey("/ToUnicode"));
    char entry[32];
    // The CID depends on the font found on this machine, so the expected entry is put together at
    // run time. The right side is the character's fixed code point, U+65E5.
    std::snprintf(entry, sizeof entry, "<%04X> <65E5>", text.cids[0]); // 日
    EXPECT_NE(cmap.find(entry), std::string::npos) << cmap;

    auto j2 = font(*doc, "/J2");
    EXPECT_EQ(j2.getKey("/Encoding").getName(), "/Identity-V");
    EXPECT_FALSE(j2.hasKey("/ToUnicode"));

    auto j3 = font(*doc, "/J3");
    // For a font that is not embedded, the Type0 name is the base font and the CMap name joined by
    // a hyphen.
    EXPECT_EQ(j3.getKey("/BaseFont").getName(), "/MS-Gothic-UniJIS-UCS2-H");
    auto cid3 = j3.getKey("/DescendantFonts").getArrayItem(0);
    // A Unicode CMap for Japanese selects CIDs of the Japan1 collection, not glyph ids, so the
    // ordering changes and no CIDToGIDMap is written.
    EXPECT_EQ(cid3.getKey("/CIDSystemInfo").getKey("/Ordering").getStringValue(), "Japan1");
    EXPECT_FALSE(cid3.getKey("/FontDescriptor").hasKey("/FontFile2"));
    EXPECT_FALSE(cid3.hasKey("/CIDToGIDMap"));
}

// A reader gets back the text that was put in, through each kind of font and encoding.
TEST(PdfBuilderFonts, TextExtractsAsWritten) {
    if (!haveTool("/usr/bin/pdftotext") || ts::japaneseFontPath().empty() || ts::latinFontPath().empty())
        GTEST_SKIP() << "pdftotext or fonts missing";
    // Each text uses its own font and encoding and stands on its own line of the page, so a
    // failure points to one encoder.
    auto identity = ts::encodeIdentity(ts::japaneseFontPath(), "縦書き");
    auto ucs2 = ts::encodeUcs2("日本");
    auto sjis = ts::encodeShiftJis("かな");
    auto latin = ts::encodeWinAnsi("Café");
    ts::PdfBuilder pdf;
    pdf.addFont("J1", ts::CidFont{.widths = identity.widths, .toUnicode = identity.toUnicode});
    // J2 and J3 have no ToUnicode map, so the reader has to get the text from the predefined CMaps
    // alone.
    pdf.addFont("J2", ts::CidFont{.embed = false, .encoding = "UniJIS-UCS2-H"});
    pdf.addFont("J3", ts::CidFont{.embed = false, .encoding = "90ms-RKSJ-H"});
    pdf.addFont("T1", ts::TrueTypeFont{});
    pdf.addPage({.contents = {"BT /J1 20 Tf 50 700 Td " + identity.pdf() + " Tj ET\n"
                                                                           "BT /J2 20 Tf 50 600 Td " +
                              ucs2.pdf() + " Tj ET\n"
                                           "BT /J3 20 Tf 50 500 Td " +
                              sjis.pdf() + " Tj ET\n"
                                           "BT /T1 20 Tf 50 400 Td " +
                              ts::pdfLiteral(latin.bytes) + " Tj ET\n"}});
    // The trailing "-" makes pdftotext write to standard output, which runTool collects from a
    // file.
    auto result = runTool("/usr/bin/pdftotext", "-enc UTF-8 -layout", pdf.bytes(), "-");
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("縦書き"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("日本"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("かな"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Café"), std::string::npos) << result.output;
}

TEST(PdfBuilderFonts, EncodingHelpers) {
    EXPECT_EQ(ts::encodeShiftJis("aあ").bytes, "a\x82\xA0");
    // Codes keep their own lengths: the letter is the single byte 0x61, and the kana is the pair
    // 82 A0 joined to 0x82A0.
    EXPECT_EQ(ts::encodeShiftJis("aあ").codes, (std::vector<std::uint32_t>{0x61, 0x82A0}));
    // The length is given because the first byte is zero and would end a C string. The literal is
    // split since "A" would otherwise be read as part of the hex escape.
    EXPECT_EQ(ts::encodeUcs2("A日").bytes, std::string("\x00"
                                                       "A"
                                                       "\x65\xE5",
                                                       4));
    // The euro sign is 0x80 in WinAnsi, although its code point is U+20AC.
    EXPECT_EQ(ts::encodeWinAnsi("é€").bytes, "\xE9\x80");
    // Plain ASCII stays a literal string with its parentheses escaped. Anything beyond it, as in
    // the next check, turns into UTF-16BE hex with the byte order mark FEFF.
    EXPECT_EQ(ts::pdfTextString("Plain (text)"), "(Plain \\(text\\))");
    EXPECT_EQ(ts::pdfTextString("é"), "<FEFF00E9>");
    // U+1F600 lies above U+FFFF and needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, which
    // splits into D83D and DE00.
    EXPECT_EQ(ts::utf16be("😀"), std::string("\xD8\x3D\xDE\x00", 4));
    // 0xFF can't occur in UTF-8, so it becomes U+FFFD and decoding goes on with the next byte.
    EXPECT_EQ(ts::utf8ToUtf32("a\xFF"
                              "b"),
              U"a\uFFFDb");
    EXPECT_EQ(ts::utf32ToUtf8(U"日本"), "日本");
}
