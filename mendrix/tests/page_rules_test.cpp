// The page-level rules: page boxes and entries, the content walk, graphics state, resources,
// fonts, transparency, special colour spaces and annotations, each on a generated page.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "MendrixFixture.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"

namespace {

using namespace mendrix_test;
using testsupport::PdfBuilder;
using testsupport::Resources;

// 9-bit LZW codes packed as /LZWDecode reads them.
std::string lzwCodes(const std::vector<unsigned>& codes) {
    // Codes go out most significant bit first, with no alignment between them. For 256, 65, 257
    // the 27 bits are 100000000 001000001 100000001, which come out as the bytes 80 10 60 20
    // (hex), the last one padded.
    std::string out;
    unsigned long long acc = 0;
    int bits = 0;
    for (unsigned code : codes) {
        // The accumulator is not masked. Bits already written shift out of the top of the unsigned
        // value, which is well defined, and at most 16 low bits (7 left over plus 9 new) are still
        // needed.
        acc = (acc << 9) | code;
        bits += 9;
        // A code adds 9 bits to at most 7 pending ones, so one pass emits one byte, or two when 16
        // bits have gathered. Fewer than 8 bits remain afterwards.
        while (bits >= 8) {
            out.push_back(char((acc >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    // The last partial byte is filled with zero bits on the right. Without it the tail of the
    // end-of-data code would be lost whenever the bit count is not a multiple of 8.
    if (bits > 0) out.push_back(char((acc << (8 - bits)) & 0xFF));
    return out;
}

// LZW data that holds the bytes as literal codes (a clear code every 200 codes keeps the code
// width at 9).
std::string lzwEncode(const std::string& bytes) {
    // 256 is the clear code, and the data opens with it so that the decoder starts from an empty
    // table.
    std::vector<unsigned> codes{256};
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A decoder adds about one table entry per literal, starting at 258, so 200 literals stay
        // below 460, well short of the 511 region where codes become 10 bits wide. Testing i first
        // avoids a second clear code right at the start.
        if (i && i % 200 == 0) codes.push_back(256);
        // The cast keeps bytes from 0x80 up as codes 128 to 255. A signed char would be
        // sign-extended, and 0xFF would turn into a huge number that spills over the neighbouring
        // codes.
        codes.push_back(static_cast<unsigned char>(bytes[i]));
    }
    // 257 marks the end of the data. Empty input therefore still gives a well-formed stream of two
    // codes, 256 and 257.
    codes.push_back(257);
    return lzwCodes(codes);
}

// The page takes the document resources (PdfBuilder::resources()) unless it is given its own.
// Streams are written as given: the writer would otherwise replace their LZW filters.
PdfBuilder page(const std::string& content, std::optional<Resources> resources = std::nullopt, int part = 2) {
    PdfBuilder pdf;
    pdf.compress(false);
    // With nullopt the page uses the document resources, which is why callers can add XObjects,
    // fonts and states to the builder after this function has returned, as long as they do so
    // before calling bytes().
    pdf.addPage({.contents = {content}, .resources = std::move(resources)});
    // The conformance letter is B whatever level a test runs with; the level under test is the one
    // passed to validate() or fix().
    pdf.xmpMetadata(xmpPacket({pdfaId(part, "B")}));
    return pdf;
}

// The two level 1 values give part 1 and the rest give 2, the level 3 values included. Builders
// use it to write the part into the XMP metadata.
int partOf(Level level) { return level == QXPDFFixUp::PDFA_1B || level == QXPDFFixUp::PDFA_1A ? 1 : 2; }

// The output of a fix run, opened with QPDF; the bytes live as long as the document.
struct OutputDocument : QPDF {
    std::string bytes;
};

std::unique_ptr<OutputDocument> openOutput(std::string bytes) {
    auto q = std::make_unique<OutputDocument>();
    // The bytes must be in their final place before the next line, because processMemoryFile works
    // on the caller's buffer without copying it. A pointer into the parameter would dangle once
    // this function returns.
    q->bytes = std::move(bytes);
    q->processMemoryFile("out", q->bytes.data(), q->bytes.size());
    return q;
}

// A document without pages makes at(0) throw, which fails the test. Calls of getKey() on the
// result read the page's own dictionary, not entries inherited from the page tree.
QPDFObjectHandle firstPage(QPDF& q) { return QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle(); }

std::string streamText(QPDFObjectHandle stream) {
    // The generalized level undoes Flate and LZW alike, so the text compares equal whichever of
    // the two filters a stream has. Tests that care about the filter must look at /Filter itself.
    // A stream that cannot be decoded makes this throw.
    auto buf = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

// The page's content, all of its streams.
std::string pageContent(QPDF& q) {
    // /Contents may be a single stream or an array of streams; the single one is wrapped in a
    // vector so that one loop serves both. A missing entry gives a null object, which isStream()
    // rejects, and the result is an empty string.
    QPDFObjectHandle contents = firstPage(q).getKey("/Contents");
    std::string s;
    for (QPDFObjectHandle c : contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents})
        if (c.isStream()) s += streamText(c);
    return s;
}

// ---- one rule per fixture: found in validate runs, and whether fix runs repair it ----

struct RuleCase {
    // Printed in failure messages only; the test name itself comes from the index in the table.
    const char* name;
    Level level;
    // Called with the case's level, so that the builder can write the matching part number into
    // the metadata and one builder can serve several levels.
    std::function<PdfBuilder(Level)> build;
    // The finding number that has() looks up in the codes of a run.
    int code;
    // True means that the repair run no longer reports the code and its output validates without
    // it. False means that the repair run must still report the code.
    bool repaired;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class PageRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PageRule, FoundAndRepaired) {
    const RuleCase& c = GetParam();
    // Built once, so that the validate run and the repair run see identical input. The bytes go in
    // as the builder wrote them, whereas most of the single tests further down pass theirs through
    // pdfaBytes() first.
    const std::string bytes = c.build(c.level).bytes();
    EXPECT_TRUE(has(validate(c.level, bytes), c.code)) << c.name;
    FixResult f = fix(c.level, bytes);
    // Holds for cases without repair too: a rule that cannot be repaired still has to leave an
    // output file. The assertion also stops the test before an empty string is validated.
    ASSERT_FALSE(f.output.empty());
    if (c.repaired) {
        // Two separate checks: the repair run must not report the code, and a fresh validate run
        // over the written file must not find it. The second catches a repair that was counted but
        // did not reach the output.
        EXPECT_FALSE(has(f.codes, c.code)) << c.name;
        EXPECT_FALSE(has(validate(c.level, f.output), c.code)) << c.name << ": the output still breaks the rule";
    } else {
        EXPECT_TRUE(has(f.codes, c.code)) << c.name << ": a rule without repair is still reported";
    }
}

PdfBuilder lzwImage(Level level) {
    PdfBuilder pdf = page("q 10 0 0 10 0 0 cm /Im1 Do Q", std::nullopt, partOf(level));
    // The length 4 is given because the data starts with a zero byte, at which a plain C string
    // would end. Two by two grey samples of 8 bits make the four bytes.
    testsupport::Ref mask = pdf.stream("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                                       "/BitsPerComponent 8 >>",
                                       std::string("\x00\x40\x80\xFF", 4));
    // The data is 2 x 2 pixels x 3 components = 12 bytes. The reversed /Decode and the /SMask are
    // there for LZWImageKeepsItsDictionaryAndSamples, which checks that both outlive the change of
    // filter.
    testsupport::Ref image = pdf.stream("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8 /Decode [1 0 1 0 1 0] /Filter /LZWDecode /SMask " +
                                            testsupport::objRef(mask) + " >>",
                                        lzwEncode(std::string(12, '\x7F')));
    pdf.resources().xobject("Im1", image);
    return pdf;
}

// /Foo is none of the rendering intents that PDF defines. The rectangle gives the page something
// painted under that intent.
PdfBuilder intentFoo(Level level) { return page("/Foo ri 0 0 10 10 re f", std::nullopt, partOf(level)); }

PdfBuilder inlineIntentFoo(Level level) {
    // One 8-bit grey pixel needs exactly one data byte, here 0x80. The space after it also ends
    // the C++ hex escape; written directly before EI, the E would be read as another hex digit.
    return page("q 10 0 0 10 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 /Intent /Foo ID \x80 EI Q", std::nullopt, partOf(level));
}

PdfBuilder postScript(Level level) {
    // The page may name /PS0 before it exists, since the entry is added to the document resources
    // on the next line.
    PdfBuilder pdf = page("0 0 10 10 re f /PS0 Do", std::nullopt, partOf(level));
    pdf.resources().xobject("PS0", pdf.stream("<< /Type /XObject /Subtype /PS >>", "0 0 moveto"));
    return pdf;
}

PdfBuilder unembeddedTrueType(Level level) {
    // The text is painted in the default rendering mode, which is what makes the missing font
    // program count. The same font with mode 3 is in the clean cases.
    PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td (Hi) Tj ET", std::nullopt, partOf(level));
    pdf.addFont("F1", testsupport::NonEmbeddedFont{.subtype = "TrueType", .baseFont = "Arial"});
    return pdf;
}

// The dictionary is raw PDF syntax and is written under /GS0. The page selects it and then fills a
// rectangle, so the state applies to something painted.
PdfBuilder extGState(Level level, const std::string& dict) {
    PdfBuilder pdf = page("/GS0 gs 0 0 10 10 re f", std::nullopt, partOf(level));
    pdf.resources().extGState("GS0", dict);
    return pdf;
}

// A Separation /Gold on each of two pages, with the given alternates and tint transforms.
PdfBuilder twoSeparations(Level level, const std::string& first, const std::string& second) {
    PdfBuilder pdf;
    for (const std::string& cs : {first, second}) {
        // Resources are made anew for each page, so the name /CS0 can stand for a different colour
        // space on each. Through the shared document resources the second definition would collide
        // with the first.
        Resources r;
        r.colorSpace("CS0", cs);
        pdf.addPage({.contents = {"/CS0 cs 1 sc 0 0 10 10 re f"}, .resources = r});
    }
    pdf.xmpMetadata(xmpPacket({pdfaId(partOf(level), "B")}));
    return pdf;
}

// With exponent 1 the tint runs linearly from /C0 to /C1, so full tint gives 0, 0.2, 1, 0 in CMYK.
const std::string kGoldCMYK = "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                              "/C1 [0 0.2 1 0] /N 1 >>]";
// The plain complement of the CMYK version: 1 - 0, 1 - 0.2 and 1 - 1 give 1, 0.8, 0. The two
// describe a similar gold, but their alternate spaces differ, and that is the conflict under test.
const std::string kGoldRGB = "[/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
                             "/C1 [1 0.8 0] /N 1 >>]";

// A form stream for appearances.
std::string appearanceStream(PdfBuilder& pdf) {
    // Adds a new form stream to the builder at each call and returns the reference as text, ready
    // to be put into a dictionary string.
    return testsupport::objRef(pdf.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 0 10 10 re S"));
}

// A page with one annotation: the dictionary body given, with a normal appearance when asked.
PdfBuilder annotation(Level level, const std::string& body, bool withAppearance = true) {
    PdfBuilder pdf;
    // The appearance is joined to the body as text, so a body that brings its own /AP must be used
    // with withAppearance false, or the key would stand twice in the dictionary.
    const std::string ap = withAppearance ? " /AP << /N " + appearanceStream(pdf) + " >>" : "";
    pdf.addPage({.contents = {""}, .annotations = {"<< /Type /Annot " + body + ap + " >>"}});
    pdf.xmpMetadata(xmpPacket({pdfaId(partOf(level), "B")}));
    return pdf;
}

PdfBuilder cidFontWithoutCIDSet(Level level) {
    const auto fontPath = testsupport::japaneseFontPath();
    // One encoding supplies the string shown, the widths and the ToUnicode map, so the three agree
    // with each other. CIDSetIsBuiltFromTheGlyphsOfTheFont encodes the same text again to learn
    // which CIDs to expect.
    testsupport::EncodedText text = testsupport::encodeIdentity(fontPath, "日本");
    PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td " + text.pdf() + " Tj ET", std::nullopt, partOf(level));
    pdf.addFont("F1", testsupport::CidFont{.subset = true, .widths = text.widths, .toUnicode = text.toUnicode});
    return pdf;
}

// Text in an embedded TrueType font whose ToUnicode maps the code shown to the given text.
PdfBuilder mappedText(Level level, const std::string& utf8) {
    PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td (H) Tj ET", std::nullopt, partOf(level));
    // The page shows the code for H whatever the mapping is; a caller varies just the Unicode text
    // that the code stands for.
    pdf.addFont("F1", testsupport::TrueTypeFont{.toUnicode = {{'H', utf8}}});
    return pdf;
}

// The cases try to break one rule at a time. The hidden annotation has /F 6, Hidden (2) plus Print
// (4), so it does not lack the Print flag as well; the text note has /F 28, Print (4) plus NoZoom
// (8) plus NoRotate (16). The bytes EF BF BE are U+FFFE in UTF-8. Lambdas are used where a builder
// needs more than the level.
const RuleCase kRuleCases[] = {
    {"LZW image XObject", QXPDFFixUp::PDFA_2B, lzwImage, 221, true},
    {"rendering intent /Foo in content", QXPDFFixUp::PDFA_2B, intentFoo, 208, true},
    {"rendering intent /Foo of an inline image", QXPDFFixUp::PDFA_1B, inlineIntentFoo, 208, true},
    {"PostScript XObject", QXPDFFixUp::PDFA_2B, postScript, 219, true},
    {"unembedded TrueType", QXPDFFixUp::PDFA_2B, unembeddedTrueType, 256, false},
    {"fill opacity 0.5 at level 1", QXPDFFixUp::PDFA_1B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /ca 0.5 >>"); }, 250, true},
    {"transparency without a group or an output intent", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /ca 0.5 >>"); }, 252, true},
    {"blend mode Saturation at level 2", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /BM /Saturation >>"); }, 254, true},
    {"blend mode Multiply at level 1", QXPDFFixUp::PDFA_1B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /BM [/Multiply /Normal] >>"); }, 254, true},
    {"transfer function", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /TR /Identity >>"); }, 203, true},
    {"halftone type 6", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /HT << /HalftoneType 6 >> >>"); }, 206, true},
    {"two Separations /Gold with different alternates", QXPDFFixUp::PDFA_2B,
     [](Level l) { return twoSeparations(l, kGoldCMYK, kGoldRGB); }, 215, true},
    {"annotation without the Print flag", QXPDFFixUp::PDFA_2B,
     [](Level l) { return annotation(l, "/Subtype /Square /Rect [0 0 10 10] /F 0"); }, 304, true},
    {"hidden annotation at level 1", QXPDFFixUp::PDFA_1B,
     [](Level l) { return annotation(l, "/Subtype /Square /Rect [0 0 10 10] /F 6"); }, 306, true},
    {"forbidden annotation subtype", QXPDFFixUp::PDFA_2B,
     [](Level l) { return annotation(l, "/Subtype /Sound /Rect [0 0 10 10] /F 4"); }, 300, true},
    {"text note without appearance", QXPDFFixUp::PDFA_2B,
     [](Level l) { return annotation(l, "/Subtype /Text /Rect [0 0 20 20] /F 28 /Name /Note", false); }, 314, true},
    {"subset CID font without CIDSet", QXPDFFixUp::PDFA_1B, cidFontWithoutCIDSet, 271, true},
    {"text mapped to U+FFFE at level 2u", QXPDFFixUp::PDFA_2U, [](Level l) { return mappedText(l, "\xEF\xBF\xBE"); }, 276,
     false},
    {"undefined operator between BX and EX", QXPDFFixUp::PDFA_2B,
     [](Level l) { return page("q BX 1 2 UnknownOperator EX Q", {}, partOf(l)); }, 200, true},
    {"undefined operator", QXPDFFixUp::PDFA_1B, [](Level l) { return page("q foo Q 0 0 1 1 re f", {}, partOf(l)); },
     200, true},
    {"media box narrower than 3 units", QXPDFFixUp::PDFA_2B,
     [](Level l) {
         PdfBuilder pdf;
         // The width of 2.5 is below the minimum of 3 while the height of 800 is well above it, so
         // one short side is enough for the finding. The clean cases hold the boundary, a box of 3
         // by 3.
         pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 2.5, 800}, .contents = {""}});
         pdf.xmpMetadata(xmpPacket({pdfaId(partOf(l), "B")}));
         return pdf;
     },
     146, false},
};

// GoogleTest allows no spaces or punctuation in a test name, so the index is used instead of the
// name field. Inserting a row in the middle renames the tests after it, which matters to anyone
// who filters by name.
INSTANTIATE_TEST_SUITE_P(Fixtures, PageRule, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return "case" + std::to_string(info.index); });

// ---- pages that meet the rule give no finding of it ----

struct CleanCase {
    // Has no counterpart to the repaired field, because these cases are validated and not
    // repaired.
    const char* name;
    Level level;
    std::function<PdfBuilder(Level)> build;
    int code;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class PageRuleClean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(PageRuleClean, NotFound) {
    const CleanCase& c = GetParam();
    // Just the one code has to be absent; other findings do not fail the case. A fixture therefore
    // need not be a fully conforming file.
    EXPECT_FALSE(has(validate(c.level, c.build(c.level).bytes()), c.code)) << c.name;
}

// Mostly near misses of the rules above. A row speaks for its own code alone: opacity 0.5 at level
// 2 gives no 250 here, while the rule table expects 252 for the same opacity at that level.
const CleanCase kCleanCases[] = {
    {"rendering intent Perceptual", QXPDFFixUp::PDFA_2B, [](Level l) { return page("/Perceptual ri 0 0 1 1 re f", {}, partOf(l)); },
     208},
    {"invisible text in an unembedded TrueType", QXPDFFixUp::PDFA_2B,
     [](Level l) {
         // Rendering mode 3 neither fills nor strokes, so no glyph of the font reaches the page.
         // Apart from that the page matches unembeddedTrueType.
         PdfBuilder pdf = page("BT 3 Tr /F1 12 Tf 10 10 Td (Hi) Tj ET", {}, partOf(l));
         pdf.addFont("F1", testsupport::NonEmbeddedFont{.subtype = "TrueType", .baseFont = "Arial"});
         return pdf;
     },
     256},
    {"blend mode Multiply at level 2", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /Type /ExtGState /BM /Multiply >>"); }, 254},
    {"fill opacity 0.5 at level 2", QXPDFFixUp::PDFA_2B, [](Level l) { return extGState(l, "<< /ca 0.5 >>"); }, 250},
    {"transfer function Default", QXPDFFixUp::PDFA_2B,
     [](Level l) { return extGState(l, "<< /TR2 /Default >>"); }, 205},
    {"one Separation /Gold twice", QXPDFFixUp::PDFA_2B, [](Level l) { return twoSeparations(l, kGoldCMYK, kGoldCMYK); },
     215},
    {"two Separations /Gold with equal alternates and tints", QXPDFFixUp::PDFA_2B,
     [](Level l) {
         // The second definition is written differently, with a /Range added, yet it yields the
         // same colours: the values run between 0 and 1, so clipping to 0..1 changes nothing.
         // Comparing the two as text would wrongly report a conflict.
         return twoSeparations(l, kGoldCMYK,
                               "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                               "/C1 [0 0.2 1 0] /N 1 /Range [0 1 0 1 0 1 0 1] >>]");
     },
     215},
    {"popup without flags at level 2", QXPDFFixUp::PDFA_2B,
     [](Level l) { return annotation(l, "/Subtype /Popup /Rect [0 0 10 10]", false); }, 303},
    {"text mapped to H at level 2u", QXPDFFixUp::PDFA_2U, [](Level l) { return mappedText(l, "H"); }, 276},
    {"media box of 3 by 3", QXPDFFixUp::PDFA_2B,
     [](Level l) {
         PdfBuilder pdf;
         // Exactly 3 units on both sides: the lower limit is inclusive, so a comparison changed
         // from "less than" to "less than or equal" would fail here.
         pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 3, 3}, .contents = {""}});
         pdf.xmpMetadata(xmpPacket({pdfaId(partOf(l), "B")}));
         return pdf;
     },
     146},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, PageRuleClean, ::testing::ValuesIn(kCleanCases),
                         [](const ::testing::TestParamInfo<CleanCase>& info) { return "case" + std::to_string(info.index); });

// ---- repairs that keep what they must ----

TEST(PageRepairs, LZWImageKeepsItsDictionaryAndSamples) {
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(lzwImage(QXPDFFixUp::PDFA_2B).bytes()));
    auto q = openOutput(f.output);
    // The image is looked up under its old name, so the test also needs the repair to keep the
    // resource name.
    QPDFObjectHandle image = firstPage(*q).getKey("/Resources").getKey("/XObject").getKey("/Im1");
    ASSERT_TRUE(image.isStream());
    QPDFObjectHandle dict = image.getDict();
    // unparse() gives a bare name for a single filter. A filter array, even with one entry, would
    // not match.
    EXPECT_EQ(dict.getKey("/Filter").unparse(), "/FlateDecode");
    EXPECT_TRUE(dict.getKey("/SMask").isStream());
    // qpdf writes arrays with a space inside each bracket, and the expected string has to follow
    // that form.
    EXPECT_EQ(dict.getKey("/Decode").unparse(), "[ 1 0 1 0 1 0 ]");
    // The samples must come back as stored. A repair that applied the reversed /Decode while
    // decoding would give 255 - 127 = 128, bytes of 0x80 in place of 0x7F.
    EXPECT_EQ(streamText(image), std::string(12, '\x7F'));
}

// An image without a usable size cannot be decoded to samples: it stays as it is, reported.
TEST(PageRepairs, UnreadableLZWImageIsReportedNotRepaired) {
    PdfBuilder pdf = page("q 10 0 0 10 0 0 cm /Im1 Do Q");
    // The LZW data is well formed and holds the bytes A and B; it is the width of 0 that leaves no
    // samples to rebuild.
    pdf.resources().xobject("Im1", pdf.stream("<< /Type /XObject /Subtype /Image /Width 0 /Height 40 /ColorSpace "
                                              "/DeviceRGB /BitsPerComponent 8 /Filter /LZWDecode >>",
                                              lzwEncode("AB")));
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(has(f.codes, 221));
}

TEST(PageRepairs, ThumbnailWithLZWIndexedLookupIsDecodedInPlace) {
    PdfBuilder pdf;
    // Needed here as in page(): this test builds its page directly, and the LZW filter of the
    // palette has to reach the file.
    pdf.compress(false);
    // The palette has two RGB entries, black and white, hence six bytes and a highest index of 1.
    // The explicit length keeps the leading zero bytes.
    testsupport::Ref lookup = pdf.stream("<< /Filter /LZWDecode >>", lzwEncode(std::string("\x00\x00\x00\xFF\xFF\xFF", 6)));
    // The thumbnail's own data has no filter. The LZW stream sits one level deeper, as the lookup
    // table of its colour space, so a check of the image dictionary's /Filter alone would miss it.
    testsupport::Ref thumb = pdf.stream("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 " +
                                            testsupport::objRef(lookup) + "] >>",
                                        std::string("\x00\x01", 2));
    pdf.addPage({.contents = {""}, .extra = "<< /Thumb " + testsupport::objRef(thumb) + " >>"});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    // Shows first that the input breaks the rule. Without this, the check after the repair would
    // also pass if thumbnails were not looked at.
    EXPECT_TRUE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 221));
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_FALSE(has(f.codes, 221));
    auto q = openOutput(f.output);
    QPDFObjectHandle space = firstPage(*q).getKey("/Thumb").getDict().getKey("/ColorSpace");
    ASSERT_TRUE(space.isArray());
    // An Indexed space is the array of its name, base space, highest index and lookup table, so
    // the table is item 3.
    QPDFObjectHandle table = space.getArrayItem(3);
    ASSERT_TRUE(table.isStream());
    EXPECT_EQ(streamText(table), std::string("\x00\x00\x00\xFF\xFF\xFF", 6));
    // The new filter is left open: no filter at all, which unparses as null, is as acceptable as
    // Flate.
    EXPECT_NE(table.getDict().getKey("/Filter").unparse(), "/LZWDecode");
}

TEST(PageRepairs, ExtGStateWithWrongTypeKeepsItsEntries) {
    // The dictionary calls itself a /Pattern but is used as a graphics state. The repair has to
    // correct the type in place, and the line width and stroke opacity show whether the rest was
    // kept or the dictionary was replaced by an empty one.
    PdfBuilder pdf = extGState(QXPDFFixUp::PDFA_2B, "<< /Type /Pattern /LW 3 /CA 0.5 >>");
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    auto q = openOutput(f.output);
    QPDFObjectHandle gs = firstPage(*q).getKey("/Resources").getKey("/ExtGState").getKey("/GS0");
    ASSERT_TRUE(gs.isDictionary());
    EXPECT_EQ(gs.getKey("/Type").unparse(), "/ExtGState");
    EXPECT_EQ(gs.getKey("/LW").getNumericValue(), 3.0);
    EXPECT_EQ(gs.getKey("/CA").getNumericValue(), 0.5);
}

TEST(PageRepairs, LevelOneOpacityIsSetOpaque) {
    // Fill and stroke opacity are judged separately, under codes 250 and 251, so the state sets
    // both, to different values.
    FixResult f = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(extGState(QXPDFFixUp::PDFA_1B, "<< /ca 0.5 /CA 0.25 >>").bytes()));
    EXPECT_FALSE(has(f.codes, 250));
    EXPECT_FALSE(has(f.codes, 251));
    auto codes = validate(QXPDFFixUp::PDFA_1B, f.output);
    EXPECT_FALSE(has(codes, 250));
    EXPECT_FALSE(has(codes, 251));
}

// A graphics state the repair changes, used by many elements: one entry is added, not one per
// element.
TEST(PageRepairs, ChangedGraphicsStateIsEnteredOnce) {
    // The same state is selected 300 times, so a repair that entered a new state per painted
    // element would leave hundreds of entries.
    std::string content;
    for (int i = 0; i < 300; ++i) content += "/GS0 gs 0 0 10 10 re f\n";
    PdfBuilder pdf = page(content, std::nullopt, 1);
    pdf.resources().extGState("GS0", "<< /ca 0.5 /CA 0.25 >>");
    FixResult f = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
    ASSERT_FALSE(f.output.empty());
    auto out = openOutput(f.output);
    QPDFObjectHandle states = firstPage(*out).getKey("/Resources").getKey("/ExtGState");
    ASSERT_TRUE(states.isDictionary());
    // Two allows for the original /GS0 staying beside one repaired state; one is fine as well,
    // when the original is replaced or dropped.
    EXPECT_LE(states.getKeys().size(), 2u);
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_1B, f.output), 250));
}

// A JPEG 2000 image at level 2: the header boxes of the data are judged, the image drawn.
TEST(PageRules, Jpeg2000ChannelsDepthAndColourBox) {
    // Builds one JP2 box: a four-byte big-endian length that counts its own 8-byte header, the
    // type, then the body. The colr body below has 7 bytes, so its length field is 15, written 00
    // 00 00 0F. The type must be four characters long.
    auto box = [](const std::string& type, const std::string& body) {
        const uint32_t n = uint32_t(body.size() + 8);
        return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + type + body;
    };
    // depthByte is stored as the file format has it, the bit depth less one: 7 stands for 8 bits
    // and 40 for 41 bits. method goes into the colour box, and colourSpace decides whether the
    // image dictionary names a /ColorSpace.
    auto jp2 = [&](int channels, int depthByte, int method, bool colourSpace) {
        // Height 1 and width 1 as four-byte numbers, matching the image dictionary. The length of
        // 8 is needed because the string begins with a zero byte.
        std::string ihdr("\0\0\0\1\0\0\0\1", 8);
        // The channel count takes two bytes, high byte first, followed by one byte of depth.
        ihdr += char(channels >> 8);
        ihdr += char(channels);
        ihdr += char(depthByte);
        ihdr += std::string("\x07\0\0", 3);
        // The method byte is followed by two zero bytes and then by the same four bytes for every
        // method tried, so the calls below differ in the method and not in the rest of this box.
        std::string colr{char(method), '\0', '\0'};
        colr += std::string("\0\0\0\x11", 4);
        // The signature box comes first, then the header box with ihdr and colr nested in it. No
        // codestream follows, so the findings have to come from these header boxes.
        const std::string data = box("jP  ", "\r\n\x87\n") + box("jp2h", box("ihdr", ihdr) + box("colr", colr));
        PdfBuilder pdf = page("q 10 0 0 10 0 0 cm /Im0 Do Q");
        testsupport::Ref image = pdf.stream(std::string("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Filter /JPXDecode") +
                                                (colourSpace ? " /ColorSpace /DeviceGray" : "") + " >>",
                                            data);
        pdf.resources().xobject("Im0", image);
        return validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    };
    // The baseline: one channel of 8 bits, colour method 1 and a colour space in the dictionary.
    // The failing calls with two channels and with 41 bits each change one value of it.
    EXPECT_FALSE(has(jp2(1, 7, 1, true), 277));
    // Three channels with method 2 pass without a dictionary colour space, so the last call below
    // does not fail merely because /ColorSpace is absent.
    EXPECT_FALSE(has(jp2(3, 7, 2, false), 277));
    EXPECT_TRUE(has(jp2(2, 7, 1, true), 277));  // two channels
    EXPECT_TRUE(has(jp2(1, 40, 1, true), 277)); // 41 bits
    EXPECT_TRUE(has(jp2(1, 7, 4, false), 277)); // no colour space in the dictionary, method 4
}

// The size limits hold for the crop box as the page tree writes it, not as clipped to the media
// box; a page's own crop box overrides it.
TEST(PageRules, WrittenCropBoxIsJudged) {
    for (bool own : {false, true}) {
        PdfBuilder pdf = page("");
        // The callback edits the QPDF document itself, for entries that the page description here
        // does not set. It runs later, when the file is built, so it captures the flag by value.
        pdf.onBuild([own](QPDF& q) {
            QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
            // Both sides are 14405 units, just over the upper limit of 14400. The box is put on
            // the /Pages node, so the page has it by inheritance.
            pages.replaceKey("/CropBox", QPDFObjectHandle::parse("[0 0 14405 14405]"));
            if (own) firstPage(q).replaceKey("/CropBox", QPDFObjectHandle::parse("[0 0 500 500]"));
        });
        auto codes = validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
        // Without its own crop box the page inherits the oversized one and both codes are
        // expected; with one of 500 by 500 neither is.
        EXPECT_EQ(has(codes, 158), !own);
        EXPECT_EQ(has(codes, 159), !own);
    }
}

TEST(PageRepairs, FullyTransparentElementIsRemovedAtLevelOne) {
    // The invisible rectangle is enclosed in q and Q, so the zero opacity ends with it and the red
    // rectangle after it is painted opaque.
    PdfBuilder pdf = page("q /GS0 gs 0 0 10 10 re f Q 1 0 0 rg 20 20 10 10 re f", {}, 1);
    pdf.resources().extGState("GS0", "<< /ca 0 /CA 0 >>");
    FixResult f = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
    auto q = openOutput(f.output);
    const std::string content = pageContent(*q);
    // The searched text does not occur inside "20 20 10 10 re", so the surviving rectangle cannot
    // be mistaken for the removed one.
    EXPECT_EQ(content.find("0 0 10 10 re"), std::string::npos) << content;
    EXPECT_NE(content.find("20 20 10 10 re"), std::string::npos) << content;
}

TEST(PageRepairs, SeparationConflictPointsAtTheFirstDefinition) {
    PdfBuilder pdf = twoSeparations(QXPDFFixUp::PDFA_2B, kGoldCMYK, kGoldRGB);
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    auto q = openOutput(f.output);
    auto pages = QPDFPageDocumentHelper(*q).getAllPages();
    QPDFObjectHandle a = pages[0].getObjectHandle().getKey("/Resources").getKey("/ColorSpace").getKey("/CS0");
    QPDFObjectHandle b = pages[1].getObjectHandle().getKey("/Resources").getKey("/ColorSpace").getKey("/CS0");
    // Must come before the comparison: direct objects share the object number 0, so two unrelated
    // direct arrays would compare as equal.
    ASSERT_TRUE(a.isIndirect());
    // Equal object numbers mean that the second page now refers to the very object of the first
    // page, not to a copy with the same values.
    EXPECT_EQ(a.getObjGen(), b.getObjGen());
}

TEST(PageRepairs, PatternContentRepairsAreWrittenBack) {
    // The page content is free of the wrong intent; it stands in the tiling pattern's own stream,
    // which is reached by painting with /P0.
    PdfBuilder pdf = page("/Pattern cs /P0 scn 0 0 100 100 re f");
    pdf.resources().pattern("P0", pdf.stream("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                                             "/XStep 10 /YStep 10 /Resources << >> >>",
                                             "/Foo ri 0 0 5 5 re f"));
    EXPECT_TRUE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 208));
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_FALSE(has(f.codes, 208));
    // The codes of the repair run alone would not show whether the changed pattern stream was
    // stored, so the output is validated again.
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, f.output), 208));
}

// A Type 3 font of one glyph named a whose procedure is the given content.
testsupport::Type3Font type3(const std::string& proc) {
    testsupport::Type3Font font;
    // The glyph width of 1000 is the same as the one the callers state with d0 in their
    // procedures, which keeps the two consistent.
    font.glyphs = {testsupport::Type3Glyph{.code = 'a', .name = "a", .width = 1000, .proc = proc}};
    // The font gets a resource dictionary of its own, an empty one, since the procedures used here
    // name no resources.
    font.resources = Resources{};
    return font;
}

TEST(PageRepairs, GlyphProceduresAreKeyedByFontAndReportedWhenNotRepaired) {
    // Two Type 3 fonts with a glyph of the same name: the second's procedure is checked too.
    PdfBuilder pdf = page("BT /T1 12 Tf (a) Tj /T2 12 Tf (a) Tj ET");
    // The first font's glyph a has nothing wrong in it. If procedures were remembered by glyph
    // name alone, the a of T2 would count as already checked and its /Foo would go unnoticed.
    pdf.addFont("T1", type3("1000 0 d0 0 0 750 750 re f"));
    pdf.addFont("T2", type3("1000 0 d0 /Foo ri 0 0 750 750 re f"));
    EXPECT_TRUE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 208));
    // Glyph procedures are not rewritten: a fix run reports what it found in them.
    EXPECT_TRUE(has(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())).codes, 208));
}

TEST(PageRepairs, SharedResourcesAreNotPruned) {
    PdfBuilder pdf;
    // One image is entered under two names in a single resource dictionary that both forms refer
    // to. Form A draws /Im1 and form B draws /Im2.
    testsupport::Ref im = pdf.image({.width = 1, .height = 1});
    // Made as an indirect object so that the forms really share it. Pruning it by what one form
    // uses would take away the name the other form needs.
    testsupport::Ref shared = pdf.object("<< /XObject << /Im1 " + testsupport::objRef(im) + " /Im2 " +
                                         testsupport::objRef(im) + " >> >>");
    testsupport::Ref formA = pdf.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " +
                                            testsupport::objRef(shared) + " >>",
                                        "/Im1 Do");
    testsupport::Ref formB = pdf.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " +
                                            testsupport::objRef(shared) + " >>",
                                        "/Im2 Do");
    Resources r;
    r.xobject("FA", formA).xobject("FB", formB);
    pdf.addPage({.contents = {"/FA Do /FB Do"}, .resources = r});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    auto q = openOutput(f.output);
    QPDFObjectHandle xobjects = firstPage(*q).getKey("/Resources").getKey("/XObject");
    // Both names must be left in both forms, including the one that the form itself does not draw.
    for (const char* form : {"/FA", "/FB"}) {
        QPDFObjectHandle res = xobjects.getKey(form).getDict().getKey("/Resources").getKey("/XObject");
        EXPECT_TRUE(res.hasKey("/Im1")) << form;
        EXPECT_TRUE(res.hasKey("/Im2")) << form;
    }
}

TEST(PageRepairs, UnusedResourcesOfOnePageArePruned) {
    PdfBuilder pdf;
    Resources r;
    // Two separate images, one of them drawn. These resources belong to a single page, so here
    // pruning cannot harm another user.
    r.xobject("Used", pdf.image({.width = 1, .height = 1})).xobject("Unused", pdf.image({.width = 1, .height = 1}));
    r.extGState("GSUnused", "<< /LW 2 >>");
    pdf.addPage({.contents = {"q 10 0 0 10 0 0 cm /Used Do Q"}, .resources = r});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    auto q = openOutput(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())).output);
    QPDFObjectHandle res = firstPage(*q).getKey("/Resources");
    EXPECT_TRUE(res.getKey("/XObject").hasKey("/Used"));
    EXPECT_FALSE(res.getKey("/XObject").hasKey("/Unused"));
    // Its sole entry was unused, so the whole /ExtGState category has to go rather than stay
    // behind as an empty dictionary.
    EXPECT_FALSE(res.hasKey("/ExtGState"));
}

TEST(PageRepairs, OneDefaultCMYKProfileStreamServesEveryPage) {
    PdfBuilder pdf;
    // Every page gets its own empty resource dictionary and paints in DeviceCMYK, so a
    // /DefaultCMYK must be entered three times, once per page.
    for (int i = 0; i < 3; ++i) pdf.addPage({.contents = {"0 0 0 1 k 0 0 10 10 re f"}, .resources = Resources{}});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    auto q = openOutput(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())).output);
    std::set<QPDFObjGen> profiles;
    for (auto& p : QPDFPageDocumentHelper(*q).getAllPages()) {
        QPDFObjectHandle def = p.getObjectHandle().getKey("/Resources").getKey("/ColorSpace").getKey("/DefaultCMYK");
        ASSERT_TRUE(def.isArray());
        // Item 1 of an ICCBased array is the profile stream. Streams are indirect objects, so
        // their object numbers tell whether the pages share one profile: the set ends with one
        // member if they do and up to three if they do not.
        profiles.insert(def.getArrayItem(1).getObjGen());
    }
    EXPECT_EQ(profiles.size(), 1u);
}

TEST(PageRepairs, CIDSetIsBuiltFromTheGlyphsOfTheFont) {
    FixResult f = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(cidFontWithoutCIDSet(QXPDFFixUp::PDFA_1B).bytes()));
    EXPECT_FALSE(has(f.codes, 271));
    auto q = openOutput(f.output);
    QPDFObjectHandle font = firstPage(*q).getKey("/Resources").getKey("/Font").getKey("/F1");
    QPDFObjectHandle descriptor = font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor");
    QPDFObjectHandle cidSet = descriptor.getKey("/CIDSet");
    ASSERT_TRUE(cidSet.isStream());
    const std::string bits = streamText(cidSet);
    ASSERT_FALSE(bits.empty());
    // The bits run from the high end of each byte, so CID 0 is the top bit of the first byte. It
    // has to be set even though the text does not show that glyph.
    EXPECT_TRUE(static_cast<unsigned char>(bits[0]) & 0x80) << "CID 0";
    const testsupport::EncodedText text = testsupport::encodeIdentity(testsupport::japaneseFontPath(), "日本");
    for (std::uint32_t cid : text.cids) {
        // Guards the index on the next line; a set too short for the CID fails here instead of
        // being read past its end.
        ASSERT_LT(cid / 8, bits.size());
        // A CID is found in byte cid / 8, at bit 7 - cid % 8 counted from the low end. CID 10, for
        // example, is in byte 1 at bit 5, mask 0x20.
        EXPECT_TRUE((static_cast<unsigned char>(bits[cid / 8]) >> (7 - cid % 8)) & 1u) << cid;
    }
    // A subset holds far fewer glyphs than its CID range: the set is not all ones.
    EXPECT_NE(bits, std::string(bits.size(), '\xFF'));
    // 271 is the finding for a missing set and 272 the one for a set that disagrees with the font,
    // so the rebuilt set is checked for its contents too.
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_1B, f.output), 272));
}

TEST(PageRules, CIDSetListsEveryGlyphOfTheProgram) {
    // The CIDToGIDMap gives CIDs 1 and 2 glyphs; the CIDSet must name both, also the one unused.
    struct Case {
        Level level;
        char bits; // the CIDSet's one byte
        bool found;
    };
    // 0xC0 is binary 1100 0000 and names CIDs 0 and 1; 0xE0 is 1110 0000 and adds CID 2. Leaving
    // out CID 2 is a finding at both levels even though the page does not use it.
    const Case cases[] = {{QXPDFFixUp::PDFA_1B, '\xC0', true}, {QXPDFFixUp::PDFA_2B, '\xC0', true}, {QXPDFFixUp::PDFA_1B, '\xE0', false}, {QXPDFFixUp::PDFA_2B, '\xE0', false}};
    for (const Case& c : cases) {
        // Shows CID 1 alone, so CID 2 is in the font but unused.
        PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td <0001> Tj ET", std::nullopt, partOf(c.level));
        pdf.addFont("F1", testsupport::CidFont{.widths = {{36, 1000}, {37, 1000}}});
        // A local copy for the callback, which runs while bytes() builds the file.
        const char bits = c.bits;
        pdf.onBuild([bits](QPDF& q) {
            QPDFObjectHandle font = firstPage(q).getKey("/Resources").getKey("/Font").getKey("/F1");
            QPDFObjectHandle cidFont = font.getKey("/DescendantFonts").getArrayItem(0);
            // Two bytes per CID: CID 0 maps to glyph 0, CID 1 to glyph 0x24 (36) and CID 2 to 0x25
            // (37). The length of 6 is given because of the zero bytes.
            cidFont.replaceKey("/CIDToGIDMap", q.newStream(std::string("\x00\x00\x00\x24\x00\x25", 6)));
            // The builder's widths were for CIDs 36 and 37. With the new map those glyphs are CIDs
            // 1 and 2, so the width array has to move along with them.
            cidFont.replaceKey("/W", QPDFObjectHandle::parse("[1 [1000 1000]]"));
            cidFont.getKey("/FontDescriptor").replaceKey("/CIDSet", q.newStream(std::string(1, bits)));
        });
        const std::string bytes = pdfaBytes(pdf.bytes());
        EXPECT_EQ(has(validate(c.level, bytes), 272), c.found) << int(c.level) << " " << int(static_cast<unsigned char>(bits));
        // The repair is tried for the level 1 case with a finding; at level 2 the test stops at
        // the finding.
        if (c.found && c.level == QXPDFFixUp::PDFA_1B) {
            EXPECT_FALSE(has(validate(c.level, fix(c.level, bytes).output), 272)) << "the repair builds the set again";
        }
    }
}

// ---- the walk is bounded ----

TEST(ContentWalk, FormThatDrawsItselfIsWalkedOnce) {
    PdfBuilder pdf;
    // The reference is reserved before the stream exists, because the form's own resources have to
    // name it. Passing it as the last argument of stream() then fills that object.
    testsupport::Ref self = pdf.newRef();
    pdf.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me " +
                   testsupport::objRef(self) + " >> >> >>",
               "/Foo ri /Me Do /Me Do /Me Do", self);
    Resources r;
    r.xobject("F0", self);
    pdf.addPage({.contents = {"/F0 Do /F0 Do"}, .resources = r});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    // The wrong intent is inside the recursive form, so finding it proves that the form was
    // entered, and returning at all proves that the recursion ended.
    EXPECT_TRUE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 208));
    FixResult f = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, f.output), 208));
}

TEST(ContentWalk, ManyFormsDrawingEachOtherAreWalkedOnceEach) {
    // Thirty forms, each drawing the next one twice: 2^30 paths through them, one walk each.
    PdfBuilder pdf;
    std::vector<testsupport::Ref> forms;
    // All references are reserved first, since form i names form i + 1, which has not been written
    // yet at that point.
    for (int i = 0; i < 30; ++i) forms.push_back(pdf.newRef());
    for (int i = 0; i < 30; ++i) {
        // The last form paints a rectangle and draws no other form, so the chain ends there.
        const std::string content = i + 1 < 30 ? "/N Do /N Do" : "0 0 1 1 re f";
        const std::string res = i + 1 < 30 ? "<< /XObject << /N " + testsupport::objRef(forms[size_t(i + 1)]) + " >> >>"
                                           : "<< >>";
        pdf.stream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + res + " >>", content,
                   forms[size_t(i)]);
    }
    Resources r;
    r.xobject("F0", forms[0]);
    pdf.addPage({.contents = {"/F0 Do"}, .resources = r});
    pdf.xmpMetadata(xmpPacket({pdfaId(2, "B")}));
    // Code 91 must stay absent. The stricter demand is on time: a walk that followed each path
    // would not finish in any reasonable time.
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 91));
    EXPECT_FALSE(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())).output.empty());
}

// ---- tagged content of the A levels ----

// A tagged page (structure tree with a parent tree entry 0 for the page) that shows (H) in F1,
// whose /ToUnicode maps it to `utf8`; `element` is the structure element of MCID 0.
PdfBuilder taggedText(Level level, const std::string& content, const std::string& utf8,
                      const std::string& element = "<< /S /Span >>") {
    PdfBuilder pdf;
    pdf.compress(false);
    // /StructParents 0 is the key under which the parent tree below lists this page's marked
    // content.
    pdf.addPage({.contents = {content}, .extra = "<< /StructParents 0 >>"});
    pdf.addFont("F1", testsupport::TrueTypeFont{.toUnicode = {{'H', utf8}}});
    // An indirect object, so that the tree root's /K and the parent tree refer to the same
    // structure element.
    const testsupport::Ref span = pdf.object(element);
    pdf.catalog("MarkInfo", "<< /Marked true >>");
    // The array stored under key 0 is indexed by MCID. It has one item, so MCID 0 leads to the
    // element given and MCID 1 leads to none.
    pdf.catalog("StructTreeRoot", "<< /Type /StructTreeRoot /K " + testsupport::objRef(span) +
                                      " /ParentTree << /Nums [0 [" + testsupport::objRef(span) + "]] >> >>");
    // PDFA_2U is labelled U and other levels A, also PDFA_2B. The "level B" language case thus has
    // the same bytes as its level A sibling, and just the level passed to validate() differs.
    pdf.xmpMetadata(xmpPacket({pdfaId(partOf(level), level == QXPDFFixUp::PDFA_2U ? "U" : "A")}));
    return pdf;
}

TEST(TaggedContent, LanguageOfMarkedContent) {
    struct Case {
        const char* name;
        Level level;
        std::string content;
        bool found;
    };
    // The wrong tags fail in different ways: a digit in the first part, Cyrillic letters (UTF-16
    // for U+0430 and U+043D before "-CA"), a lone digit reached through a named list, and an
    // underscore in place of the hyphen. The sequences are empty, so the tag is judged even where
    // no text is shown.
    const Case cases[] = {
        {"digits in the primary tag", QXPDFFixUp::PDFA_2A, "/Span << /Lang (e1-US) >> BDC EMC", true},
        {"Cyrillic letters", QXPDFFixUp::PDFA_1A, "/Span << /Lang <FEFF0430043D002D00430041> >> BDC EMC", true},
        {"named property list", QXPDFFixUp::PDFA_2A, "/Span /P0 BDC EMC", true},
        {"nested inside another sequence", QXPDFFixUp::PDFA_2A,
         "/Span << /MCID 0 >> BDC /Span << /Lang (en_US) >> BDC EMC EMC", true},
        {"a language identifier", QXPDFFixUp::PDFA_2A, "/Span << /Lang (en-US) >> BDC EMC", false},
        {"level B", QXPDFFixUp::PDFA_2B, "/Span << /Lang (e1-US) >> BDC EMC", false},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf = taggedText(c.level, c.content, "H");
        // Added in all cases for simplicity; the content of the "named property list" case is the
        // one that refers to it.
        pdf.resources().properties("P0", std::string("<< /Lang (1) >>"));
        EXPECT_EQ(has(validate(c.level, pdfaBytes(pdf.bytes())), 704), c.found) << c.name;
    }
}

TEST(TaggedContent, PrivateUseTextNeedsActualText) {
    const std::string show = "BT /F1 12 Tf 10 10 Td (H) Tj ET";
    const std::string pua = "\xEE\x80\x80";      // U+E000
    // The bits of the four bytes give 4 << 18, 0 << 12, 5 << 6 and 0x2D, that is 0x100000 + 0x140
    // + 0x2D = 0x10016D. It checks that the test for private use reaches beyond the 16-bit range.
    const std::string puaB = "\xF4\x80\x85\xAD"; // U+10016D
    struct Case {
        const char* name;
        Level level;
        std::string content;
        // The Unicode text that the font's ToUnicode gives for the code shown.
        std::string text;
        // The structure element that the parent tree gives for MCID 0, written as PDF syntax.
        std::string element;
        bool found;
    };
    // An ActualText counts when it is on an enclosing marked sequence, on the structure element of
    // the MCID, or on a parent of that element. With MCID 1 the lookup finds no element, so the
    // ActualText of the element for MCID 0 does not help.
    const Case cases[] = {
        {"no ActualText", QXPDFFixUp::PDFA_2A, show, pua, "<< /S /Span >>", true},
        {"supplementary private use area B", QXPDFFixUp::PDFA_3A, show, puaB, "<< /S /Span >>", true},
        {"structure element without ActualText", QXPDFFixUp::PDFA_2A, "/Span << /MCID 0 >> BDC " + show + " EMC", pua,
         "<< /S /Span >>", true},
        {"ActualText of another element", QXPDFFixUp::PDFA_2A, "/Span << /MCID 1 >> BDC " + show + " EMC", pua,
         "<< /S /Span /ActualText (A) >>", true},
        {"ActualText in the property list", QXPDFFixUp::PDFA_2A,
         "/Span << /ActualText <FEFF0041> >> BDC /Span << >> BDC " + show + " EMC EMC", pua, "<< /S /Span >>", false},
        {"ActualText in the structure element", QXPDFFixUp::PDFA_2A, "/Span << /MCID 0 >> BDC " + show + " EMC", pua,
         "<< /S /Span /ActualText (A) >>", false},
        {"ActualText in the parent element", QXPDFFixUp::PDFA_2A, "/Span << /MCID 0 >> BDC " + show + " EMC", pua,
         "<< /S /Span /P << /S /P /ActualText (A) >> >>", false},
        {"ordinary text", QXPDFFixUp::PDFA_2A, show, "H", "<< /S /Span >>", false},
        {"level U", QXPDFFixUp::PDFA_2U, show, pua, "<< /S /Span >>", false},
        {"level 1", QXPDFFixUp::PDFA_1A, show, pua, "<< /S /Span >>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has(validate(c.level, pdfaBytes(taggedText(c.level, c.content, c.text, c.element).bytes())), 278),
                  c.found)
            << c.name;
}

TEST(TaggedContent, SymbolicCodeThatTheProgramDoesNotNameIsNotText) {
    // A symbolic TrueType font without /Encoding or /ToUnicode whose program gives no character
    // for the code: reading the code as ASCII is a guess, not a mapping to Unicode.
    for (Level level : {QXPDFFixUp::PDFA_1A, QXPDFFixUp::PDFA_2U, QXPDFFixUp::PDFA_1B}) {
        PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td (H) Tj ET", std::nullopt, partOf(level));
        // Flag value 4 marks the font as symbolic, and the encoding is left out, so neither offers
        // a way from the code to a character.
        pdf.addFont("F1", testsupport::NonEmbeddedFont{.encoding = testsupport::SimpleEncoding::None, .flags = 4});
        pdf.onBuild([](QPDF& q) {
            QPDFObjectHandle font = firstPage(q).getKey("/Resources").getKey("/Font").getKey("/F1");
            // The descriptor gets a /FontFile2 that is not a font. The font then has an embedded
            // program by its dictionary, but nothing can be read from it that names the code.
            font.getKey("/FontDescriptor").replaceKey("/FontFile2", q.newStream("no font program here"));
        });
        // Expected at 1A and 2U and not at 1B, as the rule on Unicode mapping does not apply to
        // level B.
        EXPECT_EQ(has(validate(level, pdfaBytes(pdf.bytes())), 276), level != QXPDFFixUp::PDFA_1B) << level;
    }
}

// ---- glyphs against the font program ----

TEST(Glyphs, WidthsAgreeWithTheFontProgram) {
    struct Case {
        const char* name;
        Level level;
        // Adds the font F1 to a page that already shows text in it.
        std::function<void(PdfBuilder&)> font;
        // The string operand as written in the content: a literal such as (H), or hex for two-byte
        // codes, where <0024> is code 36, the CID whose width the CIDFont case sets.
        std::string shown;
        bool found;
    };
    const Case cases[] = {
        {"TrueType widths as measured", QXPDFFixUp::PDFA_2B,
         [](PdfBuilder& pdf) { pdf.addFont("F1", testsupport::TrueTypeFont{.firstChar = 'H', .lastChar = 'H'}); }, "(H)",
         false},
        {"TrueType width of 100", QXPDFFixUp::PDFA_2B,
         [](PdfBuilder& pdf) {
             // The first and last character are both H, so /Widths needs exactly one entry. The
             // value 100 is far narrower than the glyph in the font program.
             pdf.addFont("F1", testsupport::TrueTypeFont{.firstChar = 'H', .lastChar = 'H', .extra = "<< /Widths [100] >>"});
         },
         "(H)", true},
        {"TrueType width of 100 at level 1", QXPDFFixUp::PDFA_1B,
         [](PdfBuilder& pdf) {
             pdf.addFont("F1", testsupport::TrueTypeFont{.firstChar = 'H', .lastChar = 'H', .extra = "<< /Widths [100] >>"});
         },
         "(H)", true},
        {"CIDFont width of 100", QXPDFFixUp::PDFA_2B,
         [](PdfBuilder& pdf) { pdf.addFont("F1", testsupport::CidFont{.widths = {{36, 100}}}); }, "<0024>", true},
        {"Type 3 width against d1", QXPDFFixUp::PDFA_2B,
         [](PdfBuilder& pdf) {
             // The glyph is declared 600 wide, while the font dictionary's /Widths says 0. The
             // next case leaves /Widths to the builder and must pass.
             pdf.addFont("F1", testsupport::Type3Font{.glyphs = {{.code = 'A', .width = 600}}, .extra = "<< /Widths [0] >>"});
         },
         "(A)", true},
        {"Type 3 width as d1 gives it", QXPDFFixUp::PDFA_2B,
         [](PdfBuilder& pdf) { pdf.addFont("F1", testsupport::Type3Font{.glyphs = {{.code = 'A', .width = 600}}}); }, "(A)",
         false},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td " + c.shown + " Tj ET", std::nullopt, partOf(c.level));
        c.font(pdf);
        EXPECT_EQ(has(validate(c.level, pdfaBytes(pdf.bytes())), 279), c.found) << c.name;
    }
    // Invisible text is not drawn, so its widths do not matter.
    PdfBuilder invisible = page("BT 3 Tr /F1 12 Tf 10 10 Td (H) Tj ET");
    invisible.addFont("F1", testsupport::TrueTypeFont{.firstChar = 'H', .lastChar = 'H', .extra = "<< /Widths [100] >>"});
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(invisible.bytes())), 279));
}

TEST(Glyphs, EmbeddedCMapKeepsTheWritingModeItsProgramDefines) {
    struct Case {
        const char* dictionaryMode; // raw /WMode entry of the CMap dictionary, or empty
        const char* programMode;    // the program's "/WMode n def", or empty
        bool found;
    };
    // A missing entry counts as 0 on either side: nothing in the dictionary against 1 in the
    // program is a conflict, while nothing on both sides is not.
    const Case cases[] = {{"/WMode 1", "/WMode 0 def", true}, {"", "/WMode 1 def", true}, {"/WMode 0", "/WMode 0 def", false}, {"", "", false}};
    for (const Case& c : cases) {
        PdfBuilder pdf = page("BT /F1 12 Tf 10 10 Td <0024> Tj ET");
        // The program maps the codes 0000 to FFFF onto CIDs from 0 upward, so <0024> is still CID
        // 36, as with an identity encoding, and the width given for 36 applies.
        const std::string program = std::string("/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def "
                                                "/CMapName /Custom def ") +
                                    c.programMode +
                                    " 1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                    "1 begincidrange <0000> <FFFF> 0 endcidrange endcmap "
                                    "CMapName currentdict /CMap defineresource pop end end";
        // The dictionary repeats the name and the CIDSystemInfo of the program, so the writing
        // mode is what the two can disagree on.
        const testsupport::Ref cmap = pdf.stream(std::string("<< /Type /CMap /CMapName /Custom /CIDSystemInfo << /Registry (Adobe) "
                                                             "/Ordering (Identity) /Supplement 0 >> ") +
                                                     c.dictionaryMode + " >>",
                                                 program);
        pdf.addFont("F1", testsupport::CidFont{.widths = {{36, 1000}}, .extra = "<< /Encoding " + testsupport::objRef(cmap) + " >>"});
        EXPECT_EQ(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), 268), c.found) << c.dictionaryMode << c.programMode;
    }
}

TEST(Glyphs, NotdefIsNeverShownAtLevelsTwoAndThree) {
    for (Level level : {QXPDFFixUp::PDFA_2B, QXPDFFixUp::PDFA_3B, QXPDFFixUp::PDFA_1B}) {
        // Mode 3 makes the text invisible, and the finding is still expected: unlike the rules on
        // embedding and widths, this one does not exempt text that is not painted. <0000> selects
        // CID 0, the .notdef glyph.
        PdfBuilder pdf = page("BT 3 Tr /F1 12 Tf 10 10 Td <0000> Tj ET", std::nullopt, partOf(level));
        pdf.addFont("F1", testsupport::CidFont{.widths = {{0, 1000}}});
        EXPECT_EQ(has(validate(level, pdfaBytes(pdf.bytes())), 280), level != QXPDFFixUp::PDFA_1B) << level;
    }
    // The counterpart at level 2: the same kind of font showing CID 36 must not give the finding.
    PdfBuilder named = page("BT /F1 12 Tf 10 10 Td <0024> Tj ET");
    named.addFont("F1", testsupport::CidFont{.widths = {{36, 1000}}});
    EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(named.bytes())), 280));
}

// ---- annotations ----

TEST(Annotations, PluralAppearanceStatesAreRecordedAndTheLoopGoesOn) {
    PdfBuilder pdf;
    // The normal appearance is a dictionary of two states instead of a single stream, which is
    // what 316 reports for this Square annotation.
    const std::string states = "/AP << /N << /On " + appearanceStream(pdf) + " /Off " + appearanceStream(pdf) + " >> >>";
    // The first annotation has the Print flag (/F 4) and the second has not (/F 0), so 304 can
    // come from the second alone and shows that the first did not end the loop.
    pdf.addPage({.contents = {""},
                 .annotations = {"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 4 " + states + " >>",
                                 "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /F 0 /AP << /N " +
                                     appearanceStream(pdf) + " >> >>"}});
    pdf.xmpMetadata(xmpPacket({pdfaId(1, "B")}));
    auto codes = validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(has(codes, 316));
    EXPECT_TRUE(has(codes, 304)) << "the annotation after it is still checked";
}

TEST(Annotations, ForbiddenAnnotationsAreRemovedInFixRuns) {
    PdfBuilder pdf = annotation(QXPDFFixUp::PDFA_2B, "/Subtype /Movie /Rect [0 0 10 10] /F 4");
    auto q = openOutput(fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())).output);
    QPDFObjectHandle annots = firstPage(*q).getKey("/Annots");
    // Either outcome is accepted: /Annots dropped altogether, which makes getKey() return null, or
    // left as an empty array.
    EXPECT_TRUE(!annots.isArray() || annots.getArrayNItems() == 0);
}

} // namespace
