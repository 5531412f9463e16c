// The files of the PDF-XML set beside the page tree: styles, document information, XMP,
// embedded files, articles and outlines, and what happens when one cannot be written.
#include "writer_fixture.h"

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXElement.h>

#include "kolt_error.h"
#include "kolt_writer_embedded.h"

using namespace KOLT_WRITER_TEST;
namespace fs = std::filesystem;

namespace {

// Builds a border of one side; the colour is 0xRRGGBB, so 0xff0000 is written as #ff0000. The type
// is a plain int, which lets a test pass a value that has no border type.
CKOLT_Border Border(int type, double width, uint32_t rgb) {
    CKOLT_Border b;
    b.type = type;
    b.width = width;
    b.color = QXCommonNS::QXColor::fromRGBValue(rgb);
    return b;
}

// A run template with number 0 and no name. FindOrAddStyle hands out the number, and a test that
// writes the style itself sets the name first. Only the colour varies, so two templates differ in
// exactly one field.
CKOLT_Style RunStyle(uint32_t textColor) {
    CKOLT_Style s(KOLT_STYLE_RUN, 0, {});
    s.fontName = u"Helvetica";
    s.encoding = u"WinAnsiEncoding";
    s.fontSize = 12;
    s.textColor = QXCommonNS::QXColor::fromRGBValue(textColor);
    return s;
}

// The attributes of the root element of an XML file, by local name.
std::map<std::string, std::string> RootAttributes(const fs::path& path) {
    // A map sorts by key, so the order of the attributes in the file is lost here; a test that
    // cares about the order has to look at the raw text.
    std::map<std::string, std::string> out;
    std::ifstream in(path, std::ios::binary);
    auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
    parser->setInput(&in);
    // Stops at the first start tag, so the rest of the file is not parsed and errors further down
    // go unseen. A file without an element gives an empty map.
    for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next()) {
        if (e != QXCommonNS::QXXmlParser::START_TAG)
            continue;
        for (int i = 0; i < parser->getAttributeCount(); ++i)
            out[QXCommonNS::toUTF8(parser->getAttributeName(i).toString())] =
                QXCommonNS::toUTF8(parser->getAttributeValueAt(i));
        break;
    }
    return out;
}

} // namespace

// Calls WriteXml on styles built by hand, without a conversion. The whole text is compared, so the
// order of attributes and child elements is part of what is checked.
TEST(TesselinWriterStyles, StyleElementsOfEveryType) {
    CKOLT_Style p(KOLT_STYLE_PARAGRAPH, 5, u"s5");
    // Lengths are written with two decimals: 12.345 comes out as 12.35, and the indents left alone
    // as 0.00.
    p.indentFirst = 12.345;
    p.lineHeight = 10.5;
    p.lineDistance = 15;
    // Only the sides given a border get an element; the sides left at their default write nothing.
    p.borders[KOLT_SB_TOP] = Border(KOLT_BORDER_SINGLE, 1, 0xff0000);
    p.borders[KOLT_SB_LEFT] = Border(3, 0.5, 0x00ff00); // no such type: empty border-type
    // Mesh type 1 is written as "percent". A style whose mesh is left alone, like the cell below,
    // has no mesh element at all.
    p.mesh.type = 1;
    p.mesh.depth = 100;
    p.mesh.color = QXCommonNS::QXColor::fromRGBValue(0x123456);
    p.mesh.backColor = QXCommonNS::QXColor::fromRGBValue(0xabcdef);
    EXPECT_EQ(Written([&](auto& w, auto& ns) { p.WriteXml(w, ns); }),
              "<qxp:style qxp:style-type=\"p\" qxp:name=\"s5\" qxp:indent-start=\"0.00\" qxp:indent-end=\"0.00\""
              " qxp:indent-first=\"12.35\" qxp:line-height=\"10.50\" qxp:line-distance=\"15.00\">"
              "<qxp:border-t qxp:border-type=\"single\" qxp:width=\"1.00\"><qxp:color qxp:rgb=\"#ff0000\"/></qxp:border-t>"
              "<qxp:border-l qxp:border-type=\"\" qxp:width=\"0.50\"><qxp:color qxp:rgb=\"#00ff00\"/></qxp:border-l>"
              "<qxp:mesh qxp:mesh-type=\"percent\" qxp:mesh-depth=\"100\"><qxp:mesh-color qxp:rgb=\"#123456\"/>"
              "<qxp:mesh-back-color qxp:rgb=\"#abcdef\"/></qxp:mesh></qxp:style>");

    CKOLT_Style run = RunStyle(0x0000ff);
    run.name = u"s3";
    run.rotation = -90;
    // Bold and invisible are written only when true, whereas the pitch is written either way, as
    // "fixed" or "variable".
    run.bold = run.invisible = true;
    run.fixedPitch = true;
    run.spaceWidth = -0.25;
    // On a run the border for all sides becomes a stroke element, written before the borders of
    // single sides.
    run.borders[KOLT_SB_ALL] = Border(KOLT_BORDER_DOUBLE, 2, 0);
    run.borders[KOLT_SB_BOTTOM] = Border(KOLT_BORDER_DASH, 1, 0x808080);
    // A mesh type without a name still writes the element, with an empty mesh-type, depth 0 and
    // black for both colours.
    run.mesh.type = 2;
    EXPECT_EQ(Written([&](auto& w, auto& ns) { run.WriteXml(w, ns); }),
              "<qxp:style qxp:style-type=\"run\" qxp:name=\"s3\"><qxp:font qxp:name=\"Helvetica\""
              " qxp:encoding=\"WinAnsiEncoding\" qxp:size=\"12.00\" qxp:rotation=\"-90\" qxp:bold=\"true\""
              " qxp:pitch=\"fixed\" qxp:invisible=\"true\" qxp:space-character=\"-0.25\"><qxp:color qxp:rgb=\"#0000ff\"/>"
              "</qxp:font><qxp:stroke qxp:border-type=\"double\" qxp:width=\"2.00\"><qxp:color qxp:rgb=\"#000000\"/>"
              "</qxp:stroke><qxp:border-b qxp:border-type=\"dash\" qxp:width=\"1.00\"><qxp:color qxp:rgb=\"#808080\"/>"
              "</qxp:border-b><qxp:mesh qxp:mesh-type=\"\" qxp:mesh-depth=\"0\"><qxp:mesh-color qxp:rgb=\"#000000\"/>"
              "<qxp:mesh-back-color qxp:rgb=\"#000000\"/></qxp:mesh></qxp:style>");

    // A cell style writes its two diagonal borders as border-ru and border-rd, and unlike a
    // paragraph or run it has no indents and no font element.
    CKOLT_Style cell(KOLT_STYLE_CELL, 4, u"s4");
    cell.borders[KOLT_SB_RIGHT_UP] = Border(KOLT_BORDER_DOT, 1, 0);
    cell.borders[KOLT_SB_RIGHT_DOWN] = Border(KOLT_BORDER_TRIPLE, 1, 0);
    EXPECT_EQ(Written([&](auto& w, auto& ns) { cell.WriteXml(w, ns); }),
              "<qxp:style qxp:style-type=\"cell\" qxp:name=\"s4\"><qxp:border-ru qxp:border-type=\"dot\""
              " qxp:width=\"1.00\"><qxp:color qxp:rgb=\"#000000\"/></qxp:border-ru><qxp:border-rd"
              " qxp:border-type=\"triple\" qxp:width=\"1.00\"><qxp:color qxp:rgb=\"#000000\"/></qxp:border-rd>"
              "</qxp:style>");

    // A section style writes its type and name only: the top border set here must not show up in
    // the output.
    CKOLT_Style section(KOLT_STYLE_SECTION, 6, u"s6");
    section.borders[KOLT_SB_TOP] = Border(KOLT_BORDER_SINGLE, 1, 0);
    EXPECT_EQ(Written([&](auto& w, auto& ns) { section.WriteXml(w, ns); }),
              "<qxp:style qxp:style-type=\"section\" qxp:name=\"s6\"/>");
}

// Tries each of the 24 numbering types with each of the 7 formats, 168 styles in all, so that
// neither attribute can depend on the other.
TEST(TesselinWriterStyles, PageNumberTypesAndFormats) {
    // Numbering type and the sample text written for it. The gaps (10, 13, 15, 18) and the values
    // outside the range (-1, 99) must give an empty text, and 6 and 8 share one sample, as do 7
    // and 9.
    const std::pair<int, const char*> types[] = {
        {0, "123"},
        {1, "１２３"},
        {2, "abc"},
        {3, "ABC"},
        {4, "ａｂｃ"},
        {5, "ＡＢＣ"},
        {6, "ⅰⅱⅲ"},
        {7, "ⅠⅡⅢ"},
        {8, "ⅰⅱⅲ"},
        {9, "ⅠⅡⅢ"},
        {10, ""},
        {11, "一二三"},
        {12, "壱弐参"},
        {13, ""},
        {14, "①②③"},
        {15, ""},
        {16, "アイウ"},
        {17, "イロハ"},
        {18, ""},
        {30, "αβγ"},
        {31, "ΑΒΓ"},
        {50, "."},
        {-1, ""},
        {99, ""},
    };
    // Format 6 is past the last one with a text and gives an empty attribute, just like format 0.
    const std::pair<int, const char*> formats[] = {{0, ""}, {1, "( )"}, {2, "- -"}, {3, "ページ"}, {4, "page"}, {5, "頁"}, {6, ""}};
    for (const auto& [type, typeText] : types) {
        for (const auto& [format, formatText] : formats) {
            CKOLT_Style s(KOLT_STYLE_PAGENO, 7, u"s7");
            // The sample text does not follow the start number: with start 3, type 14 and format 3
            // the style has start-no "3", no-type "①②③" and no-format "ページ".
            s.startNumber = 3;
            s.numberingType = type;
            s.numberFormat = format;
            EXPECT_EQ(Written([&](auto& w, auto& ns) { s.WriteXml(w, ns); }),
                      std::string("<qxp:style qxp:style-type=\"pageno\" qxp:name=\"s7\" qxp:start-no=\"3\" qxp:no-type=\"") +
                          typeText + "\" qxp:no-format=\"" + formatText + "\"/>")
                << type << " " << format;
        }
    }
}

// The expected numbers build on each other, so the order of the calls matters: a style added in
// the middle would shift each number after it.
TEST(TesselinWriterStyles, RegistryFindsEqualStylesAndNamesNewOnes) {
    CKOLT_Lib lib;
    // The standard styles take the numbers 0 to 2, which is why the first new run below gets 3.
    lib.CreateStandardStyles();
    // Runs that differ only in their text colour get two styles; equal runs share one.
    EXPECT_EQ(lib.FindOrAddStyle(RunStyle(0xff0000)), 3);
    EXPECT_EQ(lib.FindOrAddStyle(RunStyle(0x00ff00)), 4);
    // The search goes over all styles, not just the newest: the red run is found again although
    // the green one was added after it.
    EXPECT_EQ(lib.FindOrAddStyle(RunStyle(0xff0000)), 3);
    // The name is made from the number the registry gives, here 4, and not from the template,
    // whose name is empty.
    EXPECT_EQ(QXCommonNS::toUTF8(lib.Styles().at(4)->name), "s4");
    // A template equal to a standard style finds it.
    CKOLT_Style standardText(KOLT_STYLE_RUN, 9, u"x");
    // Number 9 and name "x" take no part in the comparison; the fields left at their defaults
    // already equal those of the standard text style.
    standardText.fontName = KOLT_FONT_MS_PMINCHO;
    standardText.encoding = KOLT_ENCODING_IDENTITY_H;
    EXPECT_EQ(lib.FindOrAddStyle(standardText), 1);
    // Page numbers compare start number and numbering type only.
    CKOLT_Style pageNo(KOLT_STYLE_PAGENO, 0, {});
    pageNo.numberingType = 14;
    pageNo.numberFormat = 3;
    EXPECT_EQ(lib.FindOrAddStyle(pageNo), 5);
    pageNo.numberFormat = 5;
    EXPECT_EQ(lib.FindOrAddStyle(pageNo), 5);
    // The style added first wins: the lookup with format 5 returned style 5 without changing its
    // format from 3.
    EXPECT_EQ(lib.Styles().at(5)->numberFormat, 3);
    // The same fields in a style of another type do not match.
    CKOLT_Style cell(KOLT_STYLE_CELL, 0, {});
    // Cell and section both keep their default fields, so only the type can tell them apart.
    CKOLT_Style section(KOLT_STYLE_SECTION, 0, {});
    EXPECT_EQ(lib.FindOrAddStyle(cell), 6);
    EXPECT_EQ(lib.FindOrAddStyle(section), 7);
    EXPECT_EQ(lib.FindOrAddStyle(cell), 6);
    // Three standard styles, two runs, one page number, one cell and one section: 3 + 2 + 1 + 1 +
    // 1 = 8.
    EXPECT_EQ(lib.Styles().size(), 8u);
}

// Looks at the style file a whole conversion leaves, where the font of the standard text style
// depends on the encodings of the document's fonts.
TEST(TesselinWriterStyles, StyleFileOfAConversion) {
    // Every font standard-encoded: the standard text style becomes Times New Roman.
    WriterConversion c(OnePage({MakeRun(u"Hello", 72, 100)}));
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    const std::string styles = c.File("doc_style.xml");
    // Compares the text up to the style s2, which covers the two named standard styles in full and
    // in their order.
    EXPECT_EQ(styles.substr(0, styles.find("<qxp:style qxp:style-type=\"run\" qxp:name=\"s2\"")),
              "<qxp:styles $NS><qxp:style qxp:style-type=\"p\" qxp:name=\"standard-p\" qxp:indent-start=\"0.00\""
              " qxp:indent-end=\"0.00\" qxp:indent-first=\"0.00\" qxp:line-height=\"10.50\" qxp:line-distance=\"15.00\"/>"
              "<qxp:style qxp:style-type=\"run\" qxp:name=\"standard-text\"><qxp:font qxp:name=\"Times New Roman\""
              " qxp:encoding=\"WinAnsiEncoding\" qxp:size=\"10.50\" qxp:rotation=\"0\" qxp:pitch=\"variable\""
              " qxp:space-character=\"0.00\"><qxp:color qxp:rgb=\"#000000\"/></qxp:font></qxp:style>");
    // The third standard style is an invisible run in 8 point Arial. It is checked up to the
    // invisible attribute only.
    EXPECT_NE(styles.find("<qxp:style qxp:style-type=\"run\" qxp:name=\"s2\"><qxp:font qxp:name=\"Arial\""
                          " qxp:encoding=\"Identity-H\" qxp:size=\"8.00\" qxp:rotation=\"0\" qxp:pitch=\"variable\""
                          " qxp:invisible=\"true\""),
              std::string::npos);
    // The ids count up in catalog order from f0, and the catalog does not list itself.
    EXPECT_EQ(c.Catalog(), (CatalogEntries{{"doc.xml", "DOCUMENT", "f0"}, {"doc_style.xml", "STYLE", "f1"}}));

    // A font with another encoding keeps MS-PMincho.
    CQXPW_Text cjk = MakeRun(u"\u65E5\u672C", 72, 100, 10.5, u"MS-Mincho");
    // This one font is enough to keep MS-PMincho. The standard style is still written with
    // Identity-H and does not take over the encoding of the document's font.
    cjk.fontInfo.encoding = u"90ms-RKSJ-H";
    WriterConversion k(OnePage({cjk}));
    ASSERT_EQ(k.Convert(), KOLT_NO_ERROR);
    EXPECT_NE(k.File("doc_style.xml").find("qxp:name=\"standard-text\"><qxp:font qxp:name=\"MS-PMincho\""
                                           " qxp:encoding=\"Identity-H\""),
              std::string::npos);
}

// Reads the root element back through the parser, so the values are compared after unescaping; the
// raw text is looked at only for the order.
TEST(TesselinWriterDocumentInfo, RootAttributesCarryUnicodeAndUnwritableCharacters) {
    ScriptedDocument doc = OnePage();
    doc.pages.push_back(ScriptedPage{});
    // The four bytes F0 9F 93 84 are U+1F4C4, a surrogate pair in UTF-16 that must come out as one
    // character. The &, < and quotes would break the attribute if they were not escaped.
    doc.info.title = icu::UnicodeString::fromUTF8("日本語の表題 \xF0\x9F\x93\x84 & <b>\"q\"");
    // U+0001 is not allowed in XML 1.0 and becomes U+FFFD. Tab and newline must survive; an XML
    // parser turns them into spaces in an attribute unless they are written as character
    // references.
    doc.info.author = icu::UnicodeString(u"a\u0001b\tc\nd");
    doc.info.author.append(static_cast<char16_t>(0xD800)); // a lone surrogate
    doc.info.subject = u"Subject";
    doc.info.keywords = u"k1, k2";
    doc.info.creator = u"Creator";
    doc.info.producer = u"Producer";
    doc.info.creationDate = u"2024-01-02T03:04:05+09:00";
    WriterConversion c(doc);
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    const auto root = RootAttributes(c.Out("doc.xml"));
    const std::map<std::string, std::string> expected = {
        {"page-count", "2"},
        {"modify-date", ""},
        {"create-date", "2024-01-02T03:04:05+09:00"},
        {"creator", "Creator"},
        {"producer", "Producer"},
        {"author", "a\xEF\xBF\xBD"
                   "b\tc\nd\xEF\xBF\xBD"},
        {"keyword", "k1, k2"},
        {"subject", "Subject"},
        {"title", "日本語の表題 \xF0\x9F\x93\x84 & <b>\"q\""},
    };
    // Comparing the whole map also catches an attribute too many. No modification date was set,
    // yet its key must be there with an empty value.
    EXPECT_EQ(root, expected);
    // Written in the order the format gives, the missing date as an empty value.
    const std::string text = c.File("doc.xml");
    EXPECT_EQ(text.substr(0, text.find("qxp:creator")),
              "<qxp:document $NS qxp:page-count=\"2\" qxp:modify-date=\"\" qxp:create-date=\"2024-01-02T03:04:05+09:00\" ");
}

TEST(TesselinWriterDocumentInfo, XmpIsCopiedByteForByte) {
    ScriptedDocument doc = OnePage();
    // The length is given because the literal holds a zero byte, where a string made from the bare
    // pointer would end. The byte FF is not valid UTF-8, so a detour through a Unicode string
    // would change the data.
    doc.metadata = std::string("<?xpacket begin=\"\xEF\xBB\xBF\"?>\r\n<x:xmpmeta>\xFF\x00\x01</x:xmpmeta>\r\n", 52);
    WriterConversion c(doc);
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    EXPECT_EQ(ReadBytes(c.Out("doc.xmp")), doc.metadata);
    const auto catalog = c.Catalog();
    ASSERT_EQ(catalog.size(), 3u);
    EXPECT_EQ(catalog[1], std::make_tuple(std::string("doc_style.xml"), std::string("STYLE"), std::string("f1")));
    // The XMP file comes after the style file in the catalog and so takes the id f2.
    EXPECT_EQ(catalog[2], std::make_tuple(std::string("doc.xmp"), std::string("XMP"), std::string("f2")));

    // A document without metadata gets neither an empty file nor a catalog entry.
    WriterConversion none(OnePage());
    ASSERT_EQ(none.Convert(), KOLT_NO_ERROR);
    EXPECT_FALSE(fs::exists(none.Out("doc.xmp")));
    EXPECT_EQ(none.Catalog().size(), 2u);
}

TEST(TesselinWriterDocumentInfo, EmbeddedFilesStayInsideTheFolderUnderNamesOfTheirOwn) {
    ScriptedDocument doc = OnePage();
    // Name, type and content of each file. The names cover paths with both kinds of slash, a
    // duplicate, names the set uses itself, names with nothing usable in them and a control
    // character.
    doc.embedded = {
        {u"report.csv", u"text/csv", "a,b\r\n1,2\r\n"},
        {u"../../escape.txt", u"text/plain", "out"},
        {u"/etc/passwd", u"", "root"},
        {u"C:\\dir\\win.bin", u"application/octet-stream", std::string("\0\1\2", 3)},
        {u"report.csv", u"text/csv", "second"},
        {u"doc.xml", u"text/xml", "<not-the-document/>"},
        {u"doc_catalog.xml", u"text/xml", "<not-the-catalog/>"},
        {u"..", u"", "dots"},
        {u"", u"", ""},
        {icu::UnicodeString(u"ctl\u0007name.txt"), u"", "bell"},
        {u"style.xml", u"STYLE", "<qxp:styles/>"},
    };
    WriterConversion c(doc);
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    // Expected names in the same order. Only the part after the last slash or backslash stays, a
    // name already in use gets a number before its extension (report_2.csv), an unusable one
    // becomes "embedded", and a control character becomes "_".
    const std::vector<std::pair<std::string, std::string>> written = {
        {"report.csv", "a,b\r\n1,2\r\n"},
        {"escape.txt", "out"},
        {"passwd", "root"},
        {"win.bin", std::string("\0\1\2", 3)},
        {"report_2.csv", "second"},
        {"doc_2.xml", "<not-the-document/>"},
        {"doc_catalog_2.xml", "<not-the-catalog/>"},
        {"embedded", "dots"},
        {"embedded_2", ""},
        {"ctl_name.txt", "bell"},
        {"style.xml", "<qxp:styles/>"},
    };
    const auto catalog = c.Catalog();
    // The document and the style file come first, so embedded file i is entry 2 + i and the 11
    // files make 13 entries.
    ASSERT_EQ(catalog.size(), 2 + written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const auto& [href, type, id] = catalog[2 + i];
        EXPECT_EQ(href, written[i].first);
        // A type that reads like one of the set's own is marked as an embedded file's.
        EXPECT_EQ(type, (i + 1 == written.size() ? "embedded:" : "") + QXCommonNS::toUTF8(doc.embedded[i].type)) << href;
        EXPECT_EQ(id, "f" + std::to_string(2 + i));
        EXPECT_EQ(ReadBytes(c.Out(href)), written[i].second) << href;
    }
    // Nothing outside the output folder; the set's own files are intact.
    EXPECT_FALSE(fs::exists(fs::path(c.dir.Path()) / "escape.txt"));
    // Embedded files called doc.xml and doc_catalog.xml were among the input; the real ones must
    // still hold their own root elements.
    EXPECT_NE(ReadBytes(c.Out("doc.xml")).find("qxp:document"), std::string::npos);
    EXPECT_NE(ReadBytes(c.Out("doc_catalog.xml")).find("qxp:contents"), std::string::npos);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(c.Out()))
        files += entry.is_regular_file();
    // The catalog is on disk but not listed in itself, hence 3 and not 2: 3 + 11 = 14 files, and a
    // stray one would show up here.
    EXPECT_EQ(files, 3 + written.size());
}

TEST(TesselinWriterDocumentInfo, EmbeddedNamesAreCutToTheFileSystemsLimit) {
    std::set<icu::UnicodeString> taken;
    icu::UnicodeString longName;
    for (int i = 0; i < 300; ++i)
        longName.append(u'\u3042'); // three UTF-8 bytes each
    longName.append(u".pdf");
    // The name has 300 * 3 + 4 = 904 bytes in UTF-8. The extension is kept and the stem is cut:
    // with 4 bytes for ".pdf", at most 65 of the three-byte characters fit in 200.
    const icu::UnicodeString cut = KOLT_EmbeddedFileName(longName, taken);
    EXPECT_LE(QXCommonNS::toUTF8(cut).size(), 200u);
    EXPECT_TRUE(cut.endsWith(u".pdf"));
    // The function does not enter its result in the set. The caller has to, or the next file with
    // this name would get the same one.
    taken.insert(cut);
    const icu::UnicodeString second = KOLT_EmbeddedFileName(longName, taken);
    EXPECT_NE(second, cut);
    // The number that makes the second name different has to fit inside the limit too, so more of
    // the stem must go.
    EXPECT_LE(QXCommonNS::toUTF8(second).size(), 200u);
    // A surrogate pair is never split; a lone one is replaced.
    icu::UnicodeString pairs;
    // 120 characters of four bytes are 480 bytes, and each is two UTF-16 units, so the cut can
    // fall between the halves of a pair.
    for (int i = 0; i < 120; ++i)
        pairs.append(static_cast<UChar32>(0x1F4C4));
    const icu::UnicodeString p = KOLT_EmbeddedFileName(pairs, {});
    // A cut through a pair would leave its lead surrogate as the last unit.
    EXPECT_FALSE(U16_IS_LEAD(p.charAt(p.length() - 1)));
    EXPECT_EQ(KOLT_EmbeddedFileName(icu::UnicodeString(static_cast<char16_t>(0xDC00)), {}), u"_");
}

TEST(TesselinWriterArticles, ThreadsAndOutlinesAreWrittenAtTheStart) {
    ScriptedDocument doc = OnePage();
    CQXPW_Thread t;
    t.threadNo = 3;
    t.beadCount = 5; // more than the record holds: the beads held are written
    t.title = u"Story <1>";
    t.author = u"著者";
    // The order is page, left, top, right, bottom, while the file has l, r, t, b. The second bead
    // has its bottom at -1, which is written as it is and not clamped.
    t.beads = {{2, 10, 20.005, 300, 400}, {1, 72, 0, 100.5, -1}};
    // A thread with nothing set is still written, with id 0, empty attributes and no beads.
    doc.threads = {t, CQXPW_Thread{}};
    // The first record is not an outline element of its own: its id and child links become
    // attributes of the outlines element.
    CQXPW_Outline root;
    root.childCount = 2;
    root.firstChild = 1;
    root.lastChild = 2;
    CQXPW_Outline first;
    first.outlineId = 1;
    first.childCount = 1;
    // Records refer to each other by outline id. A single child is both the first and the last
    // one.
    first.firstChild = first.lastChild = 3;
    first.next = 2;
    first.title = u"第1章 & intro";
    first.destType = u"XYZ";
    first.destPageNo = 1;
    first.left = 72;
    // Written with two decimals as 700.13.
    first.top = 700.126;
    CQXPW_Outline second;
    second.outlineId = 2;
    second.previous = 1;
    second.title = u"Remote";
    second.destType = u"Fit";
    // The uri attribute appears only for the record that has one; the destination element itself
    // is written for each outline, even without a type or page.
    second.uri = u"other.pdf";
    CQXPW_Outline child;
    child.outlineId = 3;
    child.parent = 1;
    child.title = u"Section";
    // The outlines are written flat and in this order, so Section follows Remote although it
    // belongs under the first chapter; only the ids carry the tree. Child, previous and next links
    // of 0 are left out, whereas a parent of 0 is written.
    doc.outlines = {root, first, second, child};
    WriterConversion c(doc);
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    EXPECT_EQ(c.File("doc_article.xml"),
              "<qxp:threads $NS><qxp:thread qxp:thread-id=\"3\" qxp:title=\"Story &lt;1&gt;\" qxp:author=\"著者\""
              " qxp:subject=\"\" qxp:keyword=\"\" qxp:creator=\"\"><qxp:bead qxp:l=\"10.00\" qxp:r=\"300.00\""
              " qxp:t=\"20.00\" qxp:b=\"400.00\" qxp:page-no=\"2\"/><qxp:bead qxp:l=\"72.00\" qxp:r=\"100.50\""
              " qxp:t=\"0.00\" qxp:b=\"-1.00\" qxp:page-no=\"1\"/></qxp:thread><qxp:thread qxp:thread-id=\"0\""
              " qxp:title=\"\" qxp:author=\"\" qxp:subject=\"\" qxp:keyword=\"\" qxp:creator=\"\"/></qxp:threads>");
    EXPECT_EQ(c.File("doc_outline.xml"),
              "<qxp:outlines $NS qxp:outline-id=\"0\" qxp:child-count=\"2\" qxp:child-first=\"1\" qxp:child-last=\"2\">"
              "<qxp:outline qxp:outline-id=\"1\" qxp:child-count=\"1\" qxp:child-first=\"3\" qxp:child-last=\"3\""
              " qxp:parent=\"0\" qxp:next=\"2\" qxp:title=\"第1章 &amp; intro\"><qxp:destination qxp:page-no=\"1\""
              " qxp:destination-type=\"XYZ\" qxp:l=\"72.00\" qxp:t=\"700.13\"/></qxp:outline>"
              "<qxp:outline qxp:outline-id=\"2\" qxp:parent=\"0\" qxp:previous=\"1\" qxp:title=\"Remote\">"
              "<qxp:destination qxp:page-no=\"0\" qxp:destination-type=\"Fit\" qxp:l=\"0.00\" qxp:t=\"0.00\""
              " qxp:uri=\"other.pdf\"/></qxp:outline><qxp:outline qxp:outline-id=\"3\" qxp:parent=\"1\""
              " qxp:title=\"Section\"><qxp:destination qxp:page-no=\"0\" qxp:destination-type=\"\" qxp:l=\"0.00\""
              " qxp:t=\"0.00\"/></qxp:outline></qxp:outlines>");
    const auto catalog = c.Catalog();
    ASSERT_EQ(catalog.size(), 4u);
    EXPECT_EQ(catalog[1], std::make_tuple(std::string("doc_article.xml"), std::string("ARTICLE"), std::string("f1")));
    EXPECT_EQ(catalog[2], std::make_tuple(std::string("doc_outline.xml"), std::string("OUTLINE"), std::string("f2")));
    // The article and outline files come before the style file, which moves from f1 to f3.
    EXPECT_EQ(catalog[3], std::make_tuple(std::string("doc_style.xml"), std::string("STYLE"), std::string("f3")));

    // Without threads and outlines neither file exists.
    WriterConversion plain(OnePage());
    ASSERT_EQ(plain.Convert(), KOLT_NO_ERROR);
    EXPECT_FALSE(fs::exists(plain.Out("doc_article.xml")));
    EXPECT_FALSE(fs::exists(plain.Out("doc_outline.xml")));
}

TEST(TesselinWriterFailures, AFileThatCannotBeWrittenFailsTheConversion) {
    // A folder in the way of each file of the set in turn: the conversion reports 15 and the
    // folder is left as it was.
    ScriptedDocument doc = OnePage({MakeRun(u"Hello", 72, 100)});
    // Metadata, an embedded file, a thread and outlines are needed so that each file named in the
    // loop is really produced; otherwise its folder would block nothing.
    doc.metadata = "<x/>";
    doc.embedded = {{u"a.bin", u"", "x"}};
    doc.threads = {CQXPW_Thread{}};
    doc.outlines = {CQXPW_Outline{}, CQXPW_Outline{}};
    for (const char* blocked : {"doc.xml", "doc_style.xml", "doc.xmp", "a.bin", "doc_article.xml",
                                "doc_outline.xml", "doc_catalog.xml"}) {
        WriterConversion c(doc);
        // A folder with the file's name makes opening it for writing fail. For a.bin this also
        // shows that the name is not changed to a numbered one because something on disk has it.
        fs::create_directories(c.Out(blocked));
        EXPECT_EQ(c.Convert(), KOLT_DOCUMENT_WRITE_ERROR) << blocked;
        EXPECT_TRUE(fs::is_directory(c.Out(blocked))) << blocked;
        // The document must be closed exactly once on the failing path too, whichever file failed.
        EXPECT_EQ(c.log->closes, 1) << blocked;
    }
    // The same document without a folder in the way converts, so the errors above come from the
    // blocked names and not from the input.
    WriterConversion ok(doc);
    EXPECT_EQ(ok.Convert(), KOLT_NO_ERROR);
}

TEST(TesselinWriterFailures, CharactersXmlCannotHoldAreReplacedAndTheFileParses) {
    icu::UnicodeString text(u"A&<B>");
    text.append(static_cast<char16_t>(0x0000));
    text.append(static_cast<char16_t>(0xFFFF));
    text.append(static_cast<char16_t>(0xDC01)); // a lone surrogate
    text.append(u"\u65E5Z");
    CQXPW_Text run = MakeRun(u"x", 72, 100);
    run.text = text;
    // MakeRun filled the run for the one character "x". With 10 UTF-16 units of text, the counts,
    // offsets and bytes need 10 entries each: the offsets run from 0 to 45 and the width is 50.
    run.charCounts.assign(static_cast<size_t>(text.length()), 1);
    run.glyphOffsets.clear();
    for (int i = 0; i < text.length(); ++i)
        run.glyphOffsets.push_back(5.0 * i);
    run.totalWidth = 5.0 * text.length();
    run.bytes.assign(static_cast<size_t>(text.length()), 'x');
    WriterConversion c(OnePage({run}), KOLT_OPT_GLYPH_TEXTS);
    ASSERT_EQ(c.Convert(), KOLT_NO_ERROR);
    // The whole document parses, and the run's text comes back with U+FFFD in place of what
    // XML cannot hold.
    std::ifstream in(c.Out("doc.xml"), std::ios::binary);
    auto parser = QXCommonNS::QXXmlUtil::createXmlParser();
    parser->setInput(&in);
    std::string runs;
    bool inRun = false;
    // Goes on to the end of the document instead of stopping at the run, so that a character the
    // parser rejects anywhere in the file would be noticed.
    for (int e = parser->next(); e != QXCommonNS::QXXmlParser::END_DOCUMENT; e = parser->next()) {
        // Each start tag sets the flag anew and each end tag clears it, so only text directly
        // inside a run element is collected. It is appended because the parser may deliver it in
        // pieces.
        if (e == QXCommonNS::QXXmlParser::START_TAG)
            inRun = parser->getName().toString() == u"run";
        else if (e == QXCommonNS::QXXmlParser::TEXT && inRun)
            runs += QXCommonNS::toUTF8(parser->getText());
        else if (e == QXCommonNS::QXXmlParser::END_TAG)
            inRun = false;
    }
    // Spaces at the end are cut off before comparing, as they are not part of the run's own text.
    // The three U+FFFD stand for U+0000, U+FFFF and the lone DC01, and the character after them
    // (E6 97 A5) is U+65E5, unharmed.
    EXPECT_EQ(runs.substr(0, runs.find_last_not_of(' ') + 1), "A&<B>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xE6\x97\xA5Z");
}
