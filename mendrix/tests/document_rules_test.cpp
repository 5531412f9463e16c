// Document-level rules, each on a generated document: trailer, document information, metadata
// and identification, XMP properties, catalog entries, actions and outlines.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "MendrixFixture.h"

namespace {

using namespace mendrix_test;

// The declarations are spliced into the rdf:Description start tag by description(). xmpPacket()
// itself declares only the prefixes x and rdf, so a body that uses dc, pdf or xmp must come with
// the matching constant.
const std::string kDc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
const std::string kPdf = "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"";
const std::string kXmp = "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"";

// Builds one entry for xmpPacket(). A property can be given in either XMP form: as a child element
// through body, or as an attribute of the start tag through attrs. Both strings go in unescaped,
// so they must already be valid XML, and each prefix in them must be declared in ns.
std::string description(const std::string& ns, const std::string& body, const std::string& attrs = "") {
    return "<rdf:Description rdf:about=\"\" " + ns + " " + attrs + ">" + body + "</rdf:Description>";
}

// Each item becomes its own rdf:li with the same language x-default, so {"One", "Two"} gives an
// alternative with two default entries. The result uses the dc prefix and therefore needs kDc as
// the namespace argument of description().
std::string titles(std::initializer_list<const char*> items) {
    std::string s = "<dc:title><rdf:Alt>";
    for (const char* t : items) s += std::string("<rdf:li xml:lang=\"x-default\">") + t + "</rdf:li>";
    return s + "</rdf:Alt></dc:title>";
}

// ---- trailer ----

// The trailer's /ID as written by QPDF, replaced by another text (the trailer follows the
// cross-reference table, so no offset moves).
std::string withTrailerId(std::string bytes, const std::string& id) {
    // The last trailer keyword is taken, and the /ID is looked for only after it. The entry is
    // assumed to end at the first closing bracket that follows.
    size_t trailer = bytes.rfind("trailer");
    size_t at = bytes.find("/ID", trailer);
    size_t end = bytes.find("]", at);
    // The replaced range runs from the slash of /ID through the closing bracket. An empty id
    // therefore removes key and value together, while any other text gets the key put back in
    // front of it.
    return bytes.replace(at, end + 1 - at, id.empty() ? "" : "/ID " + id);
}

// An identifier must be an array of exactly two non-empty strings: a missing entry, three strings,
// an empty second string and a number as second element each give 104. The list {0} is how
// validate() shows a run without findings, here and in the tests below.
TEST(Trailer, FileIdentifier) {
    struct Case {
        std::string id;
        std::vector<int> expected;
    };
    // Built once for all rows; withTrailerId() takes its argument by value, so each case edits a
    // fresh copy.
    const std::string bytes = pdfaBytes(cleanDocument().bytes());
    for (const Case& c : {Case{"", {104}}, {"[<01> <02> <03>]", {104}}, {"[<01> ()]", {104}}, {"[<01> 5]", {104}}, {"[<0102> <0304>]", {0}}}) {
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, withTrailerId(bytes, c.id)), c.expected) << c.id;
        // Only the absence of 104 is asked of the fix run, so this line leaves other codes open.
        EXPECT_FALSE(has(fix(QXPDFFixUp::PDFA_2B, withTrailerId(bytes, c.id)).codes, 104)) << c.id;
    }
}

// The same kind of file is judged by level: a cross-reference stream gives 107 at part 1 and
// nothing at part 2. Without a classic table in the bytes, pdfaBytes() takes its QPDFWriter
// branch, which preserves the object streams, so the feature under test survives the preparation.
TEST(Trailer, CrossReferenceStreamsAtLevelOne) {
    testsupport::PdfBuilder pdf = cleanDocument(1, "B");
    pdf.objectStreams(true);
    auto level1 = validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(has(level1, 107));
    // A second document is needed because the identification in the metadata names the part.
    // Checking the first one at PDFA_2B would mix in a finding about the wrong part.
    testsupport::PdfBuilder pdf2 = cleanDocument(2, "B");
    pdf2.objectStreams(true);
    auto level2 = validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf2.bytes()));
    EXPECT_FALSE(has(level2, 107));
    EXPECT_EQ(level2, (std::vector<int>{0}));
    // A fix run reports neither.
    EXPECT_FALSE(has(fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes())).codes, 107));
}

// ---- document information against the metadata (level 1) ----

TEST(DocumentInfo, AgreementWithTheMetadata) {
    // There is one list of expected codes, for level 1 only, because every row is expected to give
    // {0} at part 2.
    struct Case {
        const char* what;
        std::string infoKey, infoValue;
        std::string xmp;
        std::vector<int> level1;
    };
    // Absence and disagreement are not treated alike for all keys. A title may match any entry of
    // the alternative, so "Two" passes against One and Two. An author fails with 122 as soon as
    // there are two creators, even though Ann is the first. A missing dc:creator gives nothing,
    // whereas missing keywords give 124.
    const std::vector<Case> cases = {
        {"title equal to the second entry", "Title", "Two", description(kDc, titles({"One", "Two"})), {0}},
        {"title equal to neither", "Title", "Three", description(kDc, titles({"One", "Two"})), {121}},
        {"author against two creators", "Author", "Ann", description(kDc, "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>"), {122}},
        {"author without creators", "Author", "Ann", "", {0}},
        {"producer", "Producer", "Maker 1", description(kPdf, "<pdf:Producer>Maker 2</pdf:Producer>"), {126}},
        {"producer as attribute", "Producer", "Maker", description(kPdf, "", "pdf:Producer=\"Maker\""), {0}},
        {"creator tool", "Creator", "Writer", description(kXmp, "<xmp:CreatorTool>Writer</xmp:CreatorTool>"), {0}},
        {"keywords absent", "Keywords", "a b", "", {124}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> more;
        // A row without XMP must add no description at all, so that the packet holds the
        // identification alone and the property is truly absent.
        if (!c.xmp.empty()) more.push_back(c.xmp);
        testsupport::PdfBuilder pdf = cleanDocument(1, "B", more);
        pdf.info(c.infoKey, c.infoValue);
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes())), c.level1) << c.what;
        testsupport::PdfBuilder pdf2 = cleanDocument(2, "B", more);
        pdf2.info(c.infoKey, c.infoValue);
        // The same pair of information entry and XMP property that may fail at level 1 must pass
        // here, which pins the comparison to part 1.
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf2.bytes())), (std::vector<int>{0})) << c.what;
        // A fix run makes both agree.
        FixResult r = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
        EXPECT_TRUE(r.clean) << c.what;
        // The saved bytes are checked by a new QXPDFFixUp object inside validate(), so the verdict
        // does not rest on what the fix run said about itself.
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, r.output), (std::vector<int>{0})) << c.what;
    }
}

TEST(DocumentInfo, Dates) {
    // Both dates are present in every row, so the key of the information entry alone decides which
    // property it is compared with.
    const std::string xmp = description(kXmp, "<xmp:CreateDate>2024-01-02T03:04:05+09:00</xmp:CreateDate>"
                                              "<xmp:ModifyDate>2024-01-02T03:04:05+09:00</xmp:ModifyDate>");
    struct Case {
        const char* key;
        const char* value;
        std::vector<int> expected;
    };
    // One second of difference is enough: 03:04:06 against 03:04:05 gives 127 for CreationDate,
    // and a ModDate one year off gives 128. A value that cannot be read as a date is not reported
    // as a disagreement.
    for (const Case& c : {Case{"CreationDate", "D:20240102030405+09'00'", {0}},
                          Case{"CreationDate", "D:20240102030406+09'00'", {127}},
                          Case{"CreationDate", "not a date", {0}},
                          Case{"ModDate", "D:20240102030405+09'00'", {0}},
                          Case{"ModDate", "D:20250102030405+09'00'", {128}}}) {
        testsupport::PdfBuilder pdf = cleanDocument(1, "B", {xmp});
        // infoRaw() is given PDF syntax, so the parentheses are needed to make the value a string
        // object.
        pdf.infoRaw(c.key, std::string("(") + c.value + ")");
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes())), c.expected) << c.key << " " << c.value;
    }
}

// Different spellings of one moment must agree. The XMP value 10:13Z has no seconds and counts as
// 10:13:00. The value 11:13:00 at +01'00' is also 10:13:00 in UTC and passes, while 10:13:01Z is
// one second later and gives 127.
TEST(DocumentInfo, DatesAreComparedAsInstants) {
    const std::string xmp = description(kXmp, "<xmp:CreateDate>2023-12-21T10:13Z</xmp:CreateDate>");
    // The first element is spelled out as std::pair so that the element type of the list can be
    // deduced; the braced elements after it are converted to that type.
    for (auto [value, expected] : {std::pair{"D:20231221101300+00'00'", std::vector<int>{0}},
                                   {"D:20231221111300+01'00'", std::vector<int>{0}},
                                   {"D:20231221101301Z", std::vector<int>{127}}}) {
        testsupport::PdfBuilder pdf = cleanDocument(1, "B", {xmp});
        pdf.infoRaw("CreationDate", std::string("(") + value + ")");
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes())), expected) << value;
    }
}

// The packet has the same text in each case and differs only in its encoding, so a finding here
// means the bytes were not decoded. In the rows without a mark, the encoding can be told only from
// where the zero bytes stand.
TEST(Metadata, PacketInUtf16AndUtf32) {
    const std::string utf8 = xmpPacket({pdfaId(2, "B")});
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    struct Case {
        const char* name;
        int width; // bytes a character
        bool bigEndian;
        bool mark; // with a byte-order mark
    };
    const Case cases[] = {
        {"UTF-16BE with mark", 2, true, true},
        {"UTF-32BE with mark", 4, true, true},
        {"UTF-32LE with mark", 4, false, true},
        {"UTF-32BE without mark", 4, true, false},
        {"UTF-32LE without mark", 4, false, false},
    };
    for (const Case& c : cases) {
        std::string packet;
        // Writes one character as width bytes. For 0xFEFF in four bytes, big-endian order shifts
        // by 24, 16, 8 and 0 and gives 00 00 FE FF; little-endian order shifts by 0, 8, 16 and 24
        // and gives FF FE 00 00.
        auto put = [&](uint32_t u) {
            for (int i = 0; i < c.width; ++i) {
                const int shift = 8 * (c.bigEndian ? c.width - 1 - i : i);
                packet += char((u >> shift) & 0xFF);
            }
        };
        if (c.mark) put(0xFEFF);
        // charAt() returns UTF-16 code units, and each is written as a whole character. That holds
        // for this packet, which is ASCII apart from the U+FEFF in its header; a character that
        // needs a surrogate pair would come out wrong in the 32-bit rows.
        for (int32_t i = 0; i < text.length(); ++i) put(text.charAt(i));
        // The document is put together by hand because cleanDocument() would supply a UTF-8 packet
        // of its own.
        testsupport::PdfBuilder pdf;
        pdf.addPage({.contents = {""}});
        pdf.xmpMetadata(packet);
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), (std::vector<int>{0})) << c.name;
    }
}

// Either attribute, bytes or encoding, in the packet header gives 606. The rows also vary the
// quotes, the attribute order and the blanks around the equals sign, none of which may hide the
// attribute. The last row is the ordinary header and serves as the control.
TEST(Metadata, PacketHeaderWithoutBytesOrEncoding) {
    const std::string body = xmpPacket({pdfaId(2, "B")});
    const std::string plainHeader = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
    // rfind() with position 0 tests for a prefix. The header must equal what xmpPacket() writes,
    // byte for byte, because the next line cuts it off by its length; if the two drift apart, the
    // test stops here instead of joining broken packets.
    ASSERT_EQ(body.rfind(plainHeader, 0), 0u);
    const std::string rest = body.substr(plainHeader.size());
    struct Case {
        const char* header;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"<?xpacket encoding=\"UTF-8\" begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>", {606}},
        {"<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\" bytes = \"1024\"?>", {606}},
        {"<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", {0}},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf;
        pdf.addPage({.contents = {""}});
        pdf.xmpMetadata(c.header + rest);
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), c.codes) << c.header;
        // A fix run writes the packet again with a header of its own.
        FixResult r = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
        // The document declares part 2 but is fixed and checked at PDFA_1B, and only the absence
        // of 606 is asked for.
        EXPECT_FALSE(has(validate(QXPDFFixUp::PDFA_1B, r.output), 606)) << c.header;
    }
}

// A number in place of a string counts as disagreement with the metadata and gives 124, although
// pdf:Keywords is present. The fix takes the XMP side as the source, which is why the saved file
// must hold alpha and not 42.
TEST(DocumentInfo, NonStringValueIsReplacedFromTheMetadata) {
    testsupport::PdfBuilder pdf = cleanDocument(1, "B", {description(kPdf, "<pdf:Keywords>alpha</pdf:Keywords>")});
    pdf.infoRaw("Keywords", "42");
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes())), (std::vector<int>{124}));
    FixResult r = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(r.clean);
    QPDF q;
    q.processMemoryFile("fixed", r.output.data(), r.output.size());
    // Read with QPDF directly, because a clean validation would also be possible if the entry had
    // merely been dropped.
    EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Keywords").getUTF8Value(), "alpha");
}

// ---- metadata and identification ----

TEST(Metadata, Identification) {
    struct Case {
        const char* what;
        Level level;
        std::vector<std::string> xmp; // empty: no metadata at all
        std::vector<int> expected;
    };
    // A wrong part gives 602 and a wrong conformance 603, where case matters: b is not B. An empty
    // conformance counts as no identification and gives 601, not 603. A packet that cannot be
    // parsed also gives 601, without the 600 that goes with having no metadata. The PDF/X entry
    // gives two findings, 604 for itself and 1200 for a property outside the known schemas.
    const std::vector<Case> cases = {
        {"no metadata", QXPDFFixUp::PDFA_2B, {}, {600, 601}},
        {"part 2 at level 1", QXPDFFixUp::PDFA_1B, {pdfaId(2, "B")}, {602}},
        {"level A declared, checked as B", QXPDFFixUp::PDFA_2B, {pdfaId(2, "A")}, {603}},
        {"lower-case conformance", QXPDFFixUp::PDFA_2B, {pdfaId(2, "b")}, {603}},
        {"U level", QXPDFFixUp::PDFA_2U, {pdfaId(2, "U")}, {0}},
        {"empty conformance", QXPDFFixUp::PDFA_1B, {pdfaId(1, "")}, {601}},
        {"no identification", QXPDFFixUp::PDFA_2B, {description(kDc, titles({"T"}))}, {601}},
        {"PDF/X entry", QXPDFFixUp::PDFA_2B, {pdfaId(2, "B"), description("xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\"", "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>")}, {604, 1200}},
        {"not well-formed", QXPDFFixUp::PDFA_2B, {"<rdf:Description"}, {601}},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf;
        pdf.addPage({.contents = {""}});
        // Skipping the call is what makes the first row a document without metadata; an empty
        // packet would be a different case.
        if (!c.xmp.empty()) pdf.xmpMetadata(xmpPacket(c.xmp));
        EXPECT_EQ(validate(c.level, pdfaBytes(pdf.bytes())), c.expected) << c.what;
        // Fix runs write the level's identification, and the result checks clean.
        FixResult r = fix(c.level, pdfaBytes(pdf.bytes()));
        EXPECT_TRUE(r.clean) << c.what;
        EXPECT_EQ(validate(c.level, r.output), (std::vector<int>{0})) << c.what;
    }
}

// Each part is used once with conformance A. With neither MarkInfo nor a structure tree the
// findings are 700 and 702; with a tree but Marked set to false there is only 701. A bare tree
// root without any elements is enough to pass.
TEST(Metadata, TaggedStructureAtTheALevels) {
    testsupport::PdfBuilder untagged = cleanDocument(2, "A");
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2A, pdfaBytes(untagged.bytes())), (std::vector<int>{700, 702}));
    testsupport::PdfBuilder unmarked = cleanDocument(1, "A");
    unmarked.catalog("MarkInfo", "<< /Marked false >>");
    unmarked.catalog("StructTreeRoot", "<< /Type /StructTreeRoot >>");
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_1A, pdfaBytes(unmarked.bytes())), (std::vector<int>{701}));
    testsupport::PdfBuilder tagged = cleanDocument(3, "A");
    tagged.catalog("MarkInfo", "<< /Marked true >>");
    tagged.catalog("StructTreeRoot", "<< /Type /StructTreeRoot >>");
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_3A, pdfaBytes(tagged.bytes())), (std::vector<int>{0}));
    // The B levels do not ask for it.
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(cleanDocument(2, "B").bytes())), (std::vector<int>{0}));

    // A fix of an untagged file cannot claim level A: the identification is not written.
    FixResult r = fix(QXPDFFixUp::PDFA_2A, pdfaBytes(untagged.bytes()));
    EXPECT_FALSE(r.clean);
    EXPECT_EQ(r.codes, (std::vector<int>{700, 702}));
    EXPECT_TRUE(has(validate(QXPDFFixUp::PDFA_2B, r.output), 601)); // no identification written
}

// Types must lead to a standard type, directly or through the role map, or 703 is given. Language
// tags are checked both on structure elements and on the catalog, and a badly formed one gives
// 704.
TEST(Metadata, StructureTypesAndLanguagesAtTheALevels) {
    struct Case {
        const char* name;
        const char* tree; // the structure tree root
        const char* lang; // the catalog's /Lang, raw
        std::vector<int> codes;
    };
    // Body mapped to Sect ends at a standard type and passes. A mapped to B and B back to A never
    // reaches one, so following the map has to stop at a repeated name. An empty language string
    // is accepted, while e1-US fails for its digit and en_US for its underscore.
    const Case cases[] = {
        {"standard types", "<< /Type /StructTreeRoot /K << /S /Document /K [<< /S /P /Lang (en-US) >>] >> >>", "(ja)", {0}},
        {"own type mapped", "<< /Type /StructTreeRoot /RoleMap << /Body /Sect >> /K << /S /Body >> >>", "()", {0}},
        {"own type without role map", "<< /Type /StructTreeRoot /K << /S /Body >> >>", nullptr, {703}},
        {"circular mapping", "<< /Type /StructTreeRoot /RoleMap << /A /B /B /A >> /K << /S /A >> >>", nullptr, {703}},
        {"digits in the primary tag", "<< /Type /StructTreeRoot /K << /S /P /Lang (e1-US) >> >>", nullptr, {704}},
        {"another delimiter", "<< /Type /StructTreeRoot >>", "(en_US)", {704}},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf = cleanDocument(2, "A");
        pdf.catalog("MarkInfo", "<< /Marked true >>");
        pdf.catalog("StructTreeRoot", c.tree);
        // A null pointer leaves the catalog without /Lang. The 703 rows rely on this giving no
        // finding of its own, since their lists are compared exactly.
        if (c.lang) pdf.catalog("Lang", c.lang);
        const std::string bytes = pdfaBytes(pdf.bytes());
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2A, bytes), c.codes) << c.name;
        // The one finding left is the identification: the document declares conformance A and is
        // checked as B. Any 703 or 704 beside it would show the structure rules leaking into the B
        // levels.
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, bytes), std::vector<int>{603}) << c.name; // B levels: no rule
    }
}

TEST(Metadata, LzwStreamUnderTheCatalogIsStoredUnfiltered) {
    testsupport::PdfBuilder pdf = cleanDocument();
    // "AB" LZW-coded (clear, A, B, end of data), with parameters that must survive.
    pdf.onBuild([](QPDF& q) {
        QPDFObjectHandle s = QPDFObjectHandle::newStream(&q);
        s.replaceStreamData(std::string("\x80\x10\x50\x90\x40\x40", 6), QPDFObjectHandle::newName("/LZWDecode"),
                            QPDFObjectHandle::parse("<< /EarlyChange 1 >>"));
        // /Foo is not a key that any other rule here looks at, so the stream has to be found by
        // following the catalog's entries.
        q.getRoot().replaceKey("/Foo", s);
    });
    pdf.compress(false);
    FixResult r = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    QPDF q;
    q.processMemoryFile("fixed", r.output.data(), r.output.size());
    QPDFObjectHandle foo = q.getRoot().getKey("/Foo");
    // A fatal assertion, because the lines below take the stream's dictionary and data and make no
    // sense for another type of object.
    ASSERT_TRUE(foo.isStream());
    // Only LZWDecode is ruled out. A different filter is fine, as the data may be compressed again
    // when the file is saved.
    EXPECT_FALSE(foo.getDict().getKey("/Filter").isName() &&
                 foo.getDict().getKey("/Filter").getName() == "/LZWDecode");
    // The parameters stay with the dictionary; QPDF rewrites them when it compresses the data.
    EXPECT_TRUE(foo.getStreamData()->getSize() > 0);
}

// ---- XMP properties ----

TEST(XmpProperties, PredefinedSchemasAndExtensions) {
    // Describes one custom schema with the single property Known. Its namespaceURI must be the
    // same text as the URI bound to ex in the rows below, since that is what ties the use to the
    // description.
    const std::string ext =
        "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
        "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
        "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">"
        "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaSchema:schema>Custom</pdfaSchema:schema>"
        "<pdfaSchema:namespaceURI>http://example.com/ns/</pdfaSchema:namespaceURI>"
        "<pdfaSchema:prefix>ex</pdfaSchema:prefix>"
        "<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaProperty:name>Known</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
        "<pdfaProperty:category>external</pdfaProperty:category>"
        "<pdfaProperty:description>d</pdfaProperty:description>"
        "</rdf:li></rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>";
    struct Case {
        const char* what;
        std::vector<std::string> xmp;
        std::vector<int> expected;
    };
    // 1200 is given for a property no schema defines and 1201 for a value of the wrong form.
    // ex:Known gives 1200 alone and nothing once ext precedes it, while ex:Other still gives 1200
    // because the description covers single properties, not the whole namespace. Attributes are
    // judged like elements, as xmp:Foo shows.
    const std::vector<Case> cases = {
        {"pdf:Producer", {description(kPdf, "<pdf:Producer>p</pdf:Producer>")}, {0}},
        {"pdf:Foo", {description(kPdf, "<pdf:Foo>p</pdf:Foo>")}, {1200}},
        {"xmp:Foo attribute", {description(kXmp, "", "xmp:Foo=\"1\"")}, {1200}},
        {"custom schema", {description("xmlns:ex=\"http://example.com/ns/\"", "<ex:Known>v</ex:Known>")}, {1200}},
        {"described custom property", {ext, description("xmlns:ex=\"http://example.com/ns/\"", "<ex:Known>v</ex:Known>")}, {0}},
        {"undescribed property of a described schema",
         {ext, description("xmlns:ex=\"http://example.com/ns/\"", "<ex:Other>v</ex:Other>")},
         {1200}},
        {"dc:title as plain text", {description(kDc, "<dc:title>t</dc:title>")}, {1201}},
        {"xmpMM:VersionID as a list",
         {description("xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"",
                      "<xmpMM:VersionID><rdf:Seq><rdf:li>3</rdf:li></rdf:Seq></xmpMM:VersionID>")},
         {1201}},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf = cleanDocument(2, "B", c.xmp);
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), c.expected) << c.what;
        FixResult r = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
        std::vector<int> after = validate(QXPDFFixUp::PDFA_2B, r.output);
        // dc:title as text is reported but not repaired.
        if (std::string(c.what) != "dc:title as plain text") {
            EXPECT_EQ(after, (std::vector<int>{0})) << c.what;
        }
    }
}

TEST(XmpProperties, ValueTypesOfPredefinedSchemas) {
    const std::string tiff = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    const std::string rights = "xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\"";
    struct Case {
        const char* what;
        std::string xmp;
        // Two lists are needed because a property can be unknown at level 1 and defined at level
        // 2, as the xmp:Label row shows with 1200 against {0}.
        std::vector<int> level1, level2;
    };
    // Both the container and the form of the items count. 3127/10000 inside a Seq passes as a
    // rational, but plain text in a Bag fails. FALSE is refused for its capitals, and an rdf:Alt
    // item without xml:lang is no language alternative. The date row has its value in an
    // attribute, which is checked in the same way.
    const std::vector<Case> cases = {
        {"integer", description(tiff, "<tiff:ImageWidth>256</tiff:ImageWidth>"), {0}, {0}},
        {"integer of text", description(tiff, "<tiff:ImageWidth>wide</tiff:ImageWidth>"), {1201}, {1201}},
        {"text as a bag", description(tiff, "<tiff:Model><rdf:Bag><rdf:li>m</rdf:li></rdf:Bag></tiff:Model>"), {1201}, {1201}},
        {"rationals in order", description(tiff, "<tiff:WhitePoint><rdf:Seq><rdf:li>3127/10000</rdf:li></rdf:Seq></tiff:WhitePoint>"), {0}, {0}},
        {"boolean in capitals", description(rights, "<xmpRights:Marked>FALSE</xmpRights:Marked>"), {1201}, {1201}},
        {"language alternative without languages",
         description(rights, "<xmpRights:UsageTerms><rdf:Alt><rdf:li>x</rdf:li></rdf:Alt></xmpRights:UsageTerms>"),
         {1201},
         {1201}},
        {"label of the later edition", description(kXmp, "<xmp:Label>l</xmp:Label>"), {1200}, {0}},
        {"date attribute", description(kXmp, "", "xmp:MetadataDate=\"Date: 2016\""), {1201}, {1201}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, pdfaBytes(cleanDocument(1, "B", {c.xmp}).bytes())), c.level1) << c.what;
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(cleanDocument(2, "B", {c.xmp}).bytes())), c.level2) << c.what;
        FixResult r = fix(QXPDFFixUp::PDFA_1B, pdfaBytes(cleanDocument(1, "B", {c.xmp}).bytes()));
        // Every row must come out without findings, including the label that only the later
        // edition defines and the values that cannot be turned into their type.
        EXPECT_EQ(validate(QXPDFFixUp::PDFA_1B, r.output), (std::vector<int>{0})) << c.what;
    }
}

TEST(XmpProperties, MalformedExtensionSchemaGoesInFixRuns) {
    // A property description without its category.
    const std::string ext =
        "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
        "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
        "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">"
        "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaSchema:schema>Custom</pdfaSchema:schema>"
        "<pdfaSchema:namespaceURI>http://example.com/ns/</pdfaSchema:namespaceURI>"
        "<pdfaSchema:prefix>ex</pdfaSchema:prefix>"
        "<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaProperty:name>Known</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
        "<pdfaProperty:description>d</pdfaProperty:description>"
        "</rdf:li></rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>";
    // The same use of ex:Known passes in PredefinedSchemasAndExtensions with a complete
    // description, so the difference in the result comes from the missing category alone.
    const std::string use = description("xmlns:ex=\"http://example.com/ns/\"", "<ex:Known>v</ex:Known>");
    testsupport::PdfBuilder pdf = cleanDocument(2, "B", {ext, use});
    // Two findings come from one omission: 1201 for the malformed description, and 1200 because
    // such a description does not count, which leaves ex:Known undefined.
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), (std::vector<int>{1200, 1201}));
    FixResult r = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(r.clean);
    // After the fix neither the broken description nor the property that depended on it may cause
    // a finding; removing only the description would leave the 1200.
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, r.output), (std::vector<int>{0}));
}

// The single list item 3 must become the simple value of the property, rather than the property
// being dropped.
TEST(XmpProperties, VersionIdBecomesText) {
    testsupport::PdfBuilder pdf = cleanDocument(
        2, "B",
        {description("xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"",
                     "<xmpMM:VersionID><rdf:Seq><rdf:li>3</rdf:li></rdf:Seq></xmpMM:VersionID>")});
    FixResult r = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    // Searching the raw file works only while the metadata stream is saved without compression and
    // the prefix xmpMM is kept.
    EXPECT_NE(r.output.find("<xmpMM:VersionID>3</xmpMM:VersionID>"), std::string::npos);
}

// ---- catalog ----

TEST(Catalog, EntriesPerLevel) {
    struct Case {
        const char* what;
        Level level;
        const char* key;
        const char* value;
        std::vector<int> validated;
        // When false, the fix run must return false, and its output is not examined further.
        bool repaired; // a fix run leaves no finding
    };
    // An empty AA dictionary gives nothing, but a JavaScript name tree gives 508 even without
    // names. The default configuration /D without a name gives 900, its /AS gives 901, and both
    // are repaired. A nameless entry in /Configs gives 900 as well, yet it is not repaired. /UR3
    // and /Foo under Perms give one 131 together.
    const std::vector<Case> cases = {
        {"empty AA", QXPDFFixUp::PDFA_2B, "AA", "<< >>", {0}, true},
        {"AA", QXPDFFixUp::PDFA_2B, "AA", "<< /WC << /S /GoTo /D [0 /Fit] >> >>", {516}, true},
        {"JavaScript names", QXPDFFixUp::PDFA_2B, "Names", "<< /JavaScript << /Names [] >> >>", {508}, true},
        {"optional content at level 1", QXPDFFixUp::PDFA_1B, "OCProperties", "<< /OCGs [] /D << >> >>", {130}, false},
        {"embedded files at level 1", QXPDFFixUp::PDFA_1B, "Names", "<< /EmbeddedFiles << /Names [] >> >>", {129}, false},
        {"optional content without name", QXPDFFixUp::PDFA_2B, "OCProperties", "<< /OCGs [] /D << /AS [] >> >>", {900, 901}, true},
        {"configuration without name", QXPDFFixUp::PDFA_2B, "OCProperties", "<< /OCGs [] /D << /Name (d) >> /Configs [<< >>] >>", {900}, false},
        {"permissions", QXPDFFixUp::PDFA_2B, "Perms", "<< /DocMDP << >> /UR3 << >> /Foo << >> >>", {131}, false},
        {"NeedAppearances", QXPDFFixUp::PDFA_2B, "AcroForm", "<< /Fields [] /NeedAppearances true >>", {403}, true},
        {"XFA", QXPDFFixUp::PDFA_2B, "AcroForm", "<< /Fields [] /XFA [] >>", {402}, false},
        {"requirements", QXPDFFixUp::PDFA_2B, "Requirements", "[<< /Type /Requirement >>]", {1100}, true},
    };
    for (const Case& c : cases) {
        // This relies on the enumerators holding the part in their hundreds, so that PDFA_1B gives
        // 1 and PDFA_2B gives 2. The conformance is fixed to B, so rows must use B levels or the
        // identification would add a finding.
        const int part = c.level / 100;
        testsupport::PdfBuilder pdf = cleanDocument(part, "B");
        pdf.catalog(c.key, c.value);
        EXPECT_EQ(validate(c.level, pdfaBytes(pdf.bytes())), c.validated) << c.what;
        FixResult r = fix(c.level, pdfaBytes(pdf.bytes()));
        EXPECT_EQ(r.clean, c.repaired) << c.what;
        if (c.repaired) {
            EXPECT_EQ(validate(c.level, r.output), (std::vector<int>{0})) << c.what;
        }
    }
}

// ---- actions ----

TEST(Actions, TypesPerLevel) {
    struct Case {
        const char* action;
        std::vector<int> level1, level2;
    };
    // Two types change sides between the levels: GoToE gives 501 only at part 1, and Hide gives
    // 505 only at part 2. Named depends on its /N, where NextPage passes and Print gives 515. An
    // unknown type gives 500. In the last row the first action is allowed, and the 508 comes from
    // following /Next.
    const std::vector<Case> cases = {
        {"<< /S /GoTo /D [0 /Fit] >>", {0}, {0}},
        {"<< /S /GoToE /D [0 /Fit] >>", {501}, {0}},
        {"<< /S /Hide /T (x) >>", {0}, {505}},
        {"<< /S /Named /N /NextPage >>", {0}, {0}},
        {"<< /S /Named /N /Print >>", {515}, {515}},
        {"<< /S /Launch /F (x) >>", {502}, {502}},
        {"<< /S /JavaScript /JS (x) >>", {508}, {508}},
        {"<< /S /Trans >>", {511}, {511}},
        {"<< /S /NOP >>", {513}, {513}},
        {"<< /S /Frobnicate >>", {500}, {500}},
        {"<< /S /GoTo /D [0 /Fit] /Next << /S /JavaScript /JS (x) >> >>", {508}, {508}},
    };
    for (const Case& c : cases) {
        // Each action is tried at both levels with a document whose identification matches, so the
        // codes come from the action alone.
        for (auto [level, expected] : {std::pair{QXPDFFixUp::PDFA_1B, c.level1}, {QXPDFFixUp::PDFA_2B, c.level2}}) {
            testsupport::PdfBuilder pdf = cleanDocument(level / 100, "B");
            pdf.catalog("OpenAction", c.action);
            EXPECT_EQ(validate(level, pdfaBytes(pdf.bytes())), expected) << c.action << " at " << level;
            FixResult r = fix(level, pdfaBytes(pdf.bytes()));
            EXPECT_TRUE(r.clean) << c.action;
            EXPECT_EQ(validate(level, r.output), (std::vector<int>{0})) << c.action;
        }
    }
}

// The Launch action sits on the third outline level and the JavaScript action on a top-level item
// after it, so the walk has to visit children as well as siblings. Items a and b carry no action
// and must not stop the descent.
TEST(Actions, OutlineActionsAreRemovedAtAnyDepth) {
    testsupport::PdfBuilder pdf = cleanDocument();
    pdf.outlines({{.title = "a",
                   .children = {{.title = "b",
                                 .children = {{.title = "c", .action = "<< /S /Launch /F (x) >>"}}}}},
                  {.title = "d", .action = "<< /S /JavaScript /JS (1) >>"}});
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes())), (std::vector<int>{502, 508}));
    FixResult r = fix(QXPDFFixUp::PDFA_2B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(r.clean);
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, r.output), (std::vector<int>{0}));

    testsupport::PdfBuilder cyclic = cleanDocument();
    // The outline items form a loop here, so the walk must remember where it has been. The
    // expected list holds 502 once: the action of item a is not reported again when the chain
    // leads back to it.
    cyclic.outlines({{.title = "a", .action = "<< /S /Launch /F (x) >>"}, {.title = "b"}}, testsupport::OutlineCycle::NextToFirst);
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_2B, pdfaBytes(cyclic.bytes())), (std::vector<int>{502}));
}

} // namespace
