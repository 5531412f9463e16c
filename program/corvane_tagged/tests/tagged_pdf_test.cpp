// Tagged PDFs of built documents through the export command's steps: the structure in the
// areas' output order, their text, artifacts for everything else, old structure replaced,
// passwords, shared forms, vertical Japanese, the export page range, and the writer's results.
#include <fstream>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "TaggedFixture.h"
#include "TaggerState.h"
#include "corvane_export/COutputPdfxml.h"
#include "gleaner/GleanerAccess.h"
#include "corvane_tagged/CPageContentSources.h"
#include "corvane_tagged/CTaggedPdfExport.h"
#include "corvane_tagged/CTaggedPdfMaker.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextEncoding.h"
#include "qxpdf/QXPDFQPDF.h"

namespace ts = testsupport;
using namespace taggedtest;

namespace {

constexpr double kW = 595.2756, kH = 841.8898;

std::string Text(double x, double top, double size, const std::string& shown) {
    std::ostringstream s;
    s << "BT /F1 " << size << " Tf " << x << ' ' << kH - top << " Td " << shown << " Tj ET\n";
    return s.str();
}

// A page as a word processor writes one: everything inside a clipped save level; a paragraph
// shown by two text objects with another area's text between them, a table of ruled cells
// whose rows are each one text object, an image, and a footer that no area holds.
std::string ArticleContent() {
    std::ostringstream s;
    s << "q 0 0 " << kW << ' ' << kH << " re W n\n"
      << Text(100, 80, 20, "(Title)") << Text(100, 150, 12, "(Hello)") << Text(300, 200, 12, "(Aside)")
      << Text(136, 150, 12, "(World)") << "q 0.5 w 80 " << kH - 230 << " m 400 " << kH - 230 << " l S Q\n"
      << "BT /F1 12 Tf 100 " << kH - 250 << " Td (a) Tj 200 0 Td (b) Tj ET\n"
      << "BT /F1 12 Tf 100 " << kH - 300 << " Td (c) Tj 200 0 Td (d) Tj ET\n"
      << "q 100 0 0 50 100 " << kH - 460 << " cm /Im1 Do Q\n"
      << Text(280, 820, 9, "(Footer)") << "Q\n";
    return s.str();
}

ts::PdfBuilder ArticleBuilder() {
    ts::PdfBuilder b = docsvctest::helvetica();
    b.addImage("Im1", ts::Image{});
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {ArticleContent()}});
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {Text(100, 100, 12, "(Second page)")}});
    return b;
}

// The texts of one element type, in order, joined.
std::string TextsOf(const std::vector<std::string>& texts, const std::string& type) {
    std::string out;
    for (const std::string& t : texts)
        if (t.rfind(type + ": ", 0) == 0) out += t.substr(type.size() + 2) + "|";
    return out;
}

QPDFObjectHandle Catalog(QPDF& pdf, const QString& path, const char* password = "") {
    pdf.processFile(QFile::encodeName(path).constData(), password);
    return pdf.getRoot();
}

// The first content stream of the first page, as written.
std::string FirstPageContent(QPDF& pdf) {
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isArray()) contents = contents.getArrayItem(0);
    auto data = contents.getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

} // namespace

class TaggedPdfTest : public TaggedTest {
protected:
    // The article's areas: the body paragraph first, then the heading above it, the aside, the
    // table and the picture.
    void AddArticleAreas() {
        AddArea(0, 0, 90, 135, 300, 160);
        AddArea(0, 1, 90, 55, 300, 90);
        AddArea(0, 0, 290, 185, 400, 210);
        Tallowin::CGleanerArea& table = AddArea(0, 0, 80, 230, 400, 320);
        table.is_table = 1;
        table.table.x = {float(disp(120))};
        table.table.y = {float(disp(45))};
        AddArea(0, Tallowin::GleanerAreaImage, 90, 405, 210, 470);
        AddArea(1, 0, 90, 80, 300, 110);
    }
};

TEST_F(TaggedPdfTest, AreasBecomeTheStructureInTheirOutputOrder) {
    OpenDocument(ArticleBuilder().bytes());
    AddArticleAreas();
    QString message;
    ASSERT_EQ(Tag("doc.tag.pdf", &message), CTaggedPdfMaker::Done);
    EXPECT_EQ(message, QStringLiteral("タグ付きPDFの保存を終了しました。"));
    const QString tagged = Out("doc.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);

    const std::vector<std::string> expected = {
        "Document", "  P", "  H1", "  P", "  Table", "    TR", "      TD", "        P",
        "      TD", "        P", "    TR", "      TD", "        P", "      TD", "        P", "  Figure",
        "  P"};
    EXPECT_EQ(StructureOf(tagged), expected);
    const std::vector<std::string> texts = StructTextOf(tagged);
    EXPECT_EQ(TextsOf(texts, "H1"), "Title|");
    // The paragraph's two text objects are two sequences of one element; the aside between
    // them stays its own.
    EXPECT_EQ(TextsOf(texts, "P"), "HelloWorld|Aside|a|b|c|d|Second page|") << ::testing::PrintToString(texts);

    // The footer, the table's rule and nothing else paint outside elements.
    const ContentReport report = CheckContents(tagged);
    EXPECT_EQ(report.marks, 10);
    EXPECT_GE(report.artifacts, 2);

    QPDF pdf;
    QPDFObjectHandle catalog = Catalog(pdf, tagged);
    EXPECT_EQ(catalog.getKey("/Lang").getUTF8Value(), "ja");
    EXPECT_TRUE(catalog.getKey("/MarkInfo").getKey("/Marked").getBoolValue());
    EXPECT_EQ(catalog.getKey("/StructTreeRoot").getKey("/RoleMap").getKey("/TextBox").getName(), "/Div");
}

TEST_F(TaggedPdfTest, AlreadyTaggedInputHasItsOldStructureReplaced) {
    ts::PdfBuilder b = docsvctest::helvetica();
    const ts::Ref layer = b.object("<< /Type /OCG /Name (Layer) >>");
    b.resources().properties("oc1", layer);
    std::ostringstream content;
    content << "/P <</MCID 0>> BDC " << Text(100, 80, 20, "(Title)") << "EMC\n"
            << "/Artifact BMC " << Text(280, 820, 9, "(Footer)") << "EMC\n"
            << "/OC /oc1 BDC /Span <</MCID 1>> BDC " << Text(100, 150, 12, "(Body)") << "EMC EMC\n";
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {content.str()}, .extra = "<< /StructParents 0 >>"});
    const ts::Ref oldP = b.object("<< /Type /StructElem /S /P /Pg {{page:1}} /K 0 >>");
    b.catalog("StructTreeRoot", "<< /Type /StructTreeRoot /K [" + ts::objRef(oldP) +
                                    "] /ParentTree << /Nums [0 [" + ts::objRef(oldP) + " null]] >> >>");
    b.catalog("MarkInfo", "<< /Marked true >>");
    // It claimed PDF/UA for the structure it had.
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf</dc:format>"
        "</rdf:Description><rdf:Description rdf:about=\"\" xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">"
        "<pdfuaid:part>1</pdfuaid:part></rdf:Description></rdf:RDF></x:xmpmeta>";
    b.xmpMetadata(xmp);
    b.catalog("OCProperties", "<< /OCGs [" + ts::objRef(layer) + "] /D << /ON [" + ts::objRef(layer) + "] >> >>");
    OpenDocument(b.bytes());
    AddArea(0, 1, 90, 55, 300, 90);
    AddArea(0, 0, 90, 135, 300, 160);
    ASSERT_EQ(Tag("old.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("old.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(StructureOf(tagged), (std::vector<std::string>{"Document", "  H1", "  P"}));
    EXPECT_EQ(TextsOf(StructTextOf(tagged), "P"), "Body|");

    // The optional-content mark stays around the body; the old MCIDs and artifacts are gone.
    QPDF pdf;
    Catalog(pdf, tagged);
    const std::string stream = FirstPageContent(pdf);
    EXPECT_NE(stream.find("/OC /oc1 BDC"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("/Span"), std::string::npos) << stream;
    // The claim went with the structure it was made for; the rest of the metadata stays.
    const std::shared_ptr<Buffer> data = Catalog(pdf, tagged).getKey("/Metadata").getStreamData(qpdf_dl_all);
    const std::string metadata(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_EQ(metadata.find("pdfuaid:part"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("<dc:format>application/pdf</dc:format>"), std::string::npos) << metadata;
}

// The old structure goes with every object that only it reached (its elements, their
// attributes, the object references of annotations); what the pages reach stays as it was,
// without the keys that tied it to the old tree, whether the objects sit in object streams
// (where reached and unreached ones share a stream) or stand alone.
class OldStructureTest : public TaggedTest, public testing::WithParamInterface<bool> {};

TEST_P(OldStructureTest, GoesWithWhatOnlyItReached) {
    ts::PdfBuilder b = docsvctest::helvetica();
    b.objectStreams(GetParam());
    const std::string link = "<< /Type /Annot /Subtype /Link /Rect [90 740 300 770] /StructParent 1 /BS << /W 0 >> "
                             "/A << /S /URI /URI (https://example.com/kept) >> >>";
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
               .contents = {"/P <</MCID 0>> BDC " + Text(100, 80, 20, "(Title)") + "EMC\n"},
               .annotations = {link},
               .extra = "<< /StructParents 0 >>"});
    const ts::Ref attributes = b.object("<< /O /Layout /Placement /Block /SpaceBefore 7.25 >>");
    const ts::Ref oldP = b.object("<< /Type /StructElem /S /P /T (old paragraph) /Pg {{page:1}} /K 0 /A " +
                                  ts::objRef(attributes) + " >>");
    b.onBuild([](QPDF& pdf) {
        // The old link element points at the page's annotation through an object reference.
        QPDFObjectHandle page = pdf.getAllPages().at(0);
        QPDFObjectHandle annotation = page.getKey("/Annots").getArrayItem(0);
        QPDFObjectHandle objr = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OBJR >>"));
        objr.replaceKey("/Obj", annotation);
        objr.replaceKey("/Pg", page);
        QPDFObjectHandle element = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /StructElem /S /Link /T (old link) >>"));
        element.replaceKey("/K", objr);
        QPDFObjectHandle root = pdf.getRoot().getKey("/StructTreeRoot");
        root.getKey("/K").appendItem(element);
        root.getKey("/ParentTree").getKey("/Nums").appendItem(QPDFObjectHandle::newInteger(1));
        root.getKey("/ParentTree").getKey("/Nums").appendItem(element);
    });
    b.catalog("StructTreeRoot", "<< /Type /StructTreeRoot /K [" + ts::objRef(oldP) + "] /ParentTree << /Nums [0 [" +
                                    ts::objRef(oldP) + "]] >> >>");
    b.catalog("MarkInfo", "<< /Marked true >>");
    OpenDocument(b.bytes());
    AddArea(0, 1, 90, 55, 300, 90);
    ASSERT_EQ(Tag("old.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("old.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(StructureOf(tagged), (std::vector<std::string>{"Document", "  H1"}));

    QPDF pdf;
    Catalog(pdf, tagged);
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle annotations = page.getKey("/Annots");
    ASSERT_TRUE(annotations.isArray());
    ASSERT_EQ(annotations.getArrayNItems(), 1);
    QPDFObjectHandle annotation = annotations.getArrayItem(0);
    EXPECT_EQ(annotation.getKey("/A").getKey("/URI").getUTF8Value(), "https://example.com/kept");
    EXPECT_EQ(annotation.getKey("/BS").getKey("/W").getIntValue(), 0);
    EXPECT_FALSE(annotation.hasKey("/StructParent"));
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (!dict.isDictionary()) continue;
        SCOPED_TRACE(object.unparse());
        EXPECT_FALSE(dict.hasKey("/Placement"));
        EXPECT_FALSE(dict.getKey("/Type").isNameAndEquals("/OBJR"));
        EXPECT_FALSE(dict.getKey("/T").isString()) << dict.getKey("/T").getUTF8Value();
    }
}

INSTANTIATE_TEST_SUITE_P(ObjectStreams, OldStructureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("InObjectStreams") : std::string("Plain");
                         });

TEST(TaggedPdfUaClaim, EveryFormOfThePropertiesGoesAndNothingElse) {
    const std::string ns = "xmlns:ua=\"http://www.aiim.org/pdfua/ns/id/\"";
    const std::pair<std::string, std::string> cases[] = {
        {"<d " + ns + "><ua:part>1</ua:part>\n <ua:amd>2005</ua:amd><dc:x>k</dc:x></d>", "<d " + ns + "><dc:x>k</dc:x></d>"},
        {"<d " + ns + " ua:part='1' dc:y=\"2\"/>", "<d " + ns + " dc:y=\"2\"/>"},
        {"<d " + ns + "><ua:part/></d>", "<d " + ns + "></d>"},
        // Another namespace under the same prefix name is not the claim.
        {"<d xmlns:ua=\"http://example.com/\"><ua:part>1</ua:part></d>", "<d xmlns:ua=\"http://example.com/\"><ua:part>1</ua:part></d>"},
        // Broken packets end the search without harm.
        {"<d " + ns + "><ua:part>1", "<d " + ns + "><ua:part>1"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tagged::WithoutPdfUaClaim(in), out) << in;
}

TEST_F(TaggedPdfTest, EncryptedInputIsTaggedWithItsPassword) {
    ts::PdfBuilder b = ArticleBuilder();
    b.encrypt(ts::Encryption{.userPassword = "secret", .ownerPassword = "owner"});
    OpenDocument(b.bytes(), QStringLiteral("secret"));
    AddArticleAreas();
    ASSERT_EQ(Tag("enc.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("enc.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged, QStringLiteral("secret"));
    EXPECT_EQ(StructureOf(tagged, QStringLiteral("secret")).size(), 17u);
    // The output keeps the encryption.
    int status = 0;
    RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), tagged}, &status);
    EXPECT_EQ(status, 0);

    // Without its password the document is not tagged, and nothing is written.
    host->GetGleanerAppData().password.clear();
    QString message;
    EXPECT_NE(Tag("nopw.tag.pdf", &message), CTaggedPdfMaker::Done);
    EXPECT_EQ(message, QStringLiteral("タグ付きPDFの保存に失敗しました。"));
    EXPECT_FALSE(QFileInfo::exists(Out("nopw.tag.pdf")));
}

namespace {

// The form XObject the last page names `name`.
QPDFObjectHandle LastPageForm(QPDF& pdf, const std::string& name) {
    return QPDFObjectHandle(pdf.getAllPages().back()).getKey("/Resources").getKey("/XObject").getKey(name);
}

// The same bytes with the last page's form `name` at generation 1, as an incremental update
// leaves an object whose number was used before: its definition, every reference to it and its
// xref entry.
std::string FormAtGenerationOne(const std::string& pdfBytes, const std::string& name) {
    QPDF in;
    in.processMemoryFile("in.pdf", pdfBytes.data(), pdfBytes.size());
    QPDFWriter w(in);
    w.setOutputMemory();
    w.setQDFMode(true);
    w.setObjectStreamMode(qpdf_o_disable);
    w.write();
    std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    std::string qdf(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    QPDF written;
    written.processMemoryFile("qdf.pdf", qdf.data(), qdf.size());
    const int objectNo = LastPageForm(written, name).getObjectID();
    const auto replaceAll = [&qdf](const std::string& from, const std::string& to) {
        for (size_t at = qdf.find(from); at != std::string::npos; at = qdf.find(from, at + to.size()))
            qdf.replace(at, from.size(), to);
    };
    const std::string n = std::to_string(objectNo);
    replaceAll("\n" + n + " 0 obj", "\n" + n + " 1 obj");
    replaceAll(" " + n + " 0 R", " " + n + " 1 R");
    // The xref entry of the object: 20 bytes a line, "offset generation n".
    const size_t table = qdf.rfind("\nxref\n0 ");
    const size_t firstEntry = qdf.find('\n', table + 6) + 1;
    qdf.replace(firstEntry + size_t(objectNo) * 20 + 11, 5, "00001");
    return qdf;
}

// The form of two paragraphs at generation 0 and, from an incremental update, at generation 1:
// the PDF-XML names a form by its object number alone.
class SharedFormsTest : public TaggedPdfTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(SharedFormsTest, ShowTheirTextOnceInTheStructure) {
    ts::PdfBuilder b = docsvctest::helvetica();
    // A form of text drawn twice on page 1 and once on page 2, a form of drawing only, and a
    // form of two paragraphs (as some writers wrap a whole page).
    b.addForm("Fm1", ts::Form{.content = "BT /F1 12 Tf 0 10 Td (Shared) Tj ET", .bbox = {0, 0, 200, 30}});
    b.addForm("Fm2", ts::Form{.content = "0 0 1 rg 0 0 50 50 re f", .bbox = {0, 0, 50, 50}});
    b.addForm("Fm3", ts::Form{.content = "BT /F1 12 Tf 0 60 Td (Line one) Tj ET BT /F1 12 Tf 0 10 Td (Line two) Tj ET",
                              .bbox = {0, 0, 300, 80}});
    std::ostringstream page1;
    page1 << "q 1 0 0 1 100 " << kH - 110 << " cm /Fm1 Do Q\n"
          << "q 1 0 0 1 100 " << kH - 210 << " cm /Fm1 Do Q\n"
          << "q 1 0 0 1 100 " << kH - 400 << " cm /Fm2 Do Q\n";
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {page1.str()}});
    std::ostringstream page2;
    page2 << "q 1 0 0 1 100 " << kH - 110 << " cm /Fm1 Do Q\n"
          << Text(100, 300, 12, "(Own text)")
          << "q 1 0 0 1 100 " << kH - 500 << " cm /Fm3 Do Q\n";
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {page2.str()}});
    std::string bytes = b.bytes();
    if (GetParam()) {
        bytes = FormAtGenerationOne(bytes, "/Fm3");
        QPDF check;
        check.processMemoryFile("check.pdf", bytes.data(), bytes.size());
        ASSERT_EQ(LastPageForm(check, "/Fm3").getGeneration(), 1);
        ASSERT_TRUE(check.getWarnings().empty());
    }
    OpenDocument(bytes);
    AddArea(0, 0, 90, 85, 300, 105);                           // the first drawing of the text form
    AddArea(0, Tallowin::GleanerAreaImage, 90, 340, 160, 410); // the drawing form
    AddArea(1, 0, 90, 290, 300, 305);
    AddArea(1, 0, 90, 425, 300, 445); // "Line one"
    AddArea(1, 0, 90, 475, 300, 495); // "Line two"
    ASSERT_EQ(Tag("forms.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("forms.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(StructureOf(tagged), (std::vector<std::string>{"Document", "  P", "  Figure", "  P", "  P", "  P"}));
    const std::vector<std::string> texts = StructTextOf(tagged);
    EXPECT_EQ(TextsOf(texts, "P"), "Shared|Own text|Line one|Line two|") << ::testing::PrintToString(texts);

    // Only the form of two paragraphs carries marks and structure parents of its own; the
    // others are marked where they are drawn.
    QPDF pdf;
    Catalog(pdf, tagged);
    int formsWithParents = 0;
    for (QPDFObjectHandle o : pdf.getAllObjects())
        if (o.isStream() && o.getDict().getKey("/Subtype").isNameAndEquals("/Form") &&
            o.getDict().getKey("/StructParents").isInteger())
            ++formsWithParents;
    EXPECT_EQ(formsWithParents, 1);
}

INSTANTIATE_TEST_SUITE_P(Generations, SharedFormsTest, ::testing::Bool());

TEST_F(TaggedPdfTest, VerticalJapaneseKeepsItsReadingOrder) {
    const std::filesystem::path font = ts::japaneseFontPath();
    if (font.empty()) GTEST_SKIP() << "no Japanese font on this machine";
    const ts::EncodedText first = ts::encodeIdentity(font, "縦書きの文");
    const ts::EncodedText second = ts::encodeIdentity(font, "二行目です");
    ts::PdfBuilder b;
    ts::CidFont cid{.file = font, .encoding = "Identity-V"};
    for (const auto* t : {&first, &second}) {
        cid.widths.insert(t->widths.begin(), t->widths.end());
        cid.toUnicode.insert(t->toUnicode.begin(), t->toUnicode.end());
    }
    b.addFont("F1", cid);
    std::ostringstream content;
    // Columns from the right: the first at x 400, the second at x 370.
    content << "BT /F1 20 Tf 400 " << kH - 100 << " Td " << first.pdf() << " Tj ET\n"
            << "BT /F1 20 Tf 370 " << kH - 100 << " Td " << second.pdf() << " Tj ET\n";
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {content.str()}});
    OpenDocument(b.bytes());
    AddArea(0, 0, 385, 90, 415, 210).tate = 1;
    AddArea(0, 0, 355, 90, 385, 210).tate = 1;
    ASSERT_EQ(Tag("tate.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("tate.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(TextsOf(StructTextOf(tagged), "P"), "縦書きの文|二行目です|");
}

TEST_F(TaggedPdfTest, PagesOutsideTheExportRangeShowOnlyArtifacts) {
    OpenDocument(ArticleBuilder().bytes());
    AddArticleAreas();
    Tallowin::CGleanerOption& options = this->options();
    options.exp_pageno_mode = 2;
    options.exp_pageno_top = 2;
    options.exp_pageno_end = 2;
    options.language = 0;
    ASSERT_EQ(Tag("range.tag.pdf"), CTaggedPdfMaker::Done);
    const QString tagged = Out("range.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(StructureOf(tagged), (std::vector<std::string>{"Document", "  P"}));
    EXPECT_EQ(TextsOf(StructTextOf(tagged), "P"), "Second page|");
    QPDF pdf;
    EXPECT_EQ(Catalog(pdf, tagged).getKey("/Lang").getUTF8Value(), "en");
}

TEST_F(TaggedPdfTest, RunResults) {
    OpenDocument(ArticleBuilder().bytes());
    AddArticleAreas();
    ts::PdfBuilder protectedDoc = ArticleBuilder();
    protectedDoc.encrypt(ts::Encryption{.userPassword = "secret"});
    const QString protectedPath = dir.filePath("protected.pdf");
    protectedDoc.write(protectedPath.toStdString());
    const QString existing = Out("existing.pdf");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    CPageContentSources sources(SourcePath(), QString(), host->GetGleanerAppData().gleaner_template);
    COutputPdfxml pdfxml(services, &sources);
    ASSERT_TRUE(pdfxml.OutputFiles());

    struct Case {
        const char* name;
        QString source, output, language, catalog, password;
        int expected;
    } cases[] = {
        {"no source", "", Out("a.pdf"), "ja", pdfxml.GetCatalogPath(), "", CTaggedPdfMaker::NoSource},
        {"no output", SourcePath(), "", "", "", "", CTaggedPdfMaker::NoOutput},
        {"no language", SourcePath(), Out("a.pdf"), "", pdfxml.GetCatalogPath(), "", CTaggedPdfMaker::NoLanguage},
        {"wrong password", protectedPath, Out("a.pdf"), "ja", pdfxml.GetCatalogPath(), "wrong",
         CTaggedPdfMaker::SourceUnreadable},
        {"missing source", dir.filePath("missing.pdf"), Out("a.pdf"), "ja", pdfxml.GetCatalogPath(), "",
         CTaggedPdfMaker::SourceUnreadable},
        {"missing PDF-XML", SourcePath(), Out("a.pdf"), "ja", dir.filePath("none_catalog.xml"), "",
         CTaggedPdfMaker::Failed},
        {"output folder missing", SourcePath(), dir.filePath("no/such/folder/a.pdf"), "ja", pdfxml.GetCatalogPath(),
         "", CTaggedPdfMaker::OutputUnwritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTaggedPdfMaker maker;
        maker.catalogPath = c.catalog;
        maker.SetSourcePath(c.source);
        maker.SetOutputPath(c.output);
        maker.SetLanguage(c.language);
        maker.SetPassword(c.password);
        EXPECT_EQ(maker.Run(), c.expected);
        EXPECT_FALSE(QFileInfo::exists(Out("a.pdf")));
    }

    // Streams in and out; a failed run leaves an existing target as it was.
    std::ifstream in(SourcePath().toStdString(), std::ios::binary);
    std::ostringstream out;
    {
        CTaggedPdfMaker maker;
        maker.catalogPath = pdfxml.GetCatalogPath();
        maker.SetSourceStream(&in);
        maker.SetOutputStream(&out);
        maker.SetLanguage(QStringLiteral("ja"));
        EXPECT_EQ(maker.Run(), CTaggedPdfMaker::Done);
    }
    EXPECT_EQ(out.str().substr(0, 5), "%PDF-");
    {
        CTaggedPdfMaker maker;
        maker.catalogPath = dir.filePath("none_catalog.xml");
        maker.SetSourcePath(SourcePath());
        maker.SetOutputPath(existing);
        maker.SetLanguage(QStringLiteral("ja"));
        EXPECT_EQ(maker.Run(), CTaggedPdfMaker::Failed);
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    EXPECT_EQ(CTaggedPdfExport::LanguageTag(47), QStringLiteral("ja"));
    EXPECT_EQ(CTaggedPdfExport::LanguageTag(0), QStringLiteral("en"));
}

// A PDF-XML written by hand, in shapes the program's own never takes: frames sorted by their
// top, from the right in vertical writing, kept in their order with two columns; a text box;
// a paragraph of spaces; pictures with and without an operator; and numbers that name nothing
// of the document, which are passed over.
TEST_F(TaggedPdfTest, StructureFollowsAnyPdfxmlAndSkipsNumbersThatNameNothing) {
    ts::PdfBuilder b = docsvctest::helvetica();
    const ts::Ref image = b.addImage("Im1", ts::Image{});
    // Operators: Alpha 4, Beta 9, Gamma 14, Delta 19, the space 24, the image 28, Zeta 33 (no
    // area's).
    std::ostringstream content;
    content << Text(100, 100, 12, "(Alpha)") << Text(400, 150, 12, "(Beta)") << Text(100, 300, 12, "(Gamma)")
            << Text(200, 150, 12, "(Delta)") << Text(100, 400, 12, "( )") << "q 50 0 0 50 100 " << kH - 500
            << " cm /Im1 Do Q\n"
            << Text(100, 600, 12, "(Zeta)");
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {content.str()}});
    b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {Text(100, 100, 12, "(Epsilon)")}});
    OpenDocument(b.bytes());

    // A paragraph of one line of runs.
    const auto run = [](int page, int ope, const std::string& text, const std::string& extra = "") {
        return "<qxp:run qxp:page-no=\"" + std::to_string(page) + "\" qxp:ope-no=\"" + std::to_string(ope) + "\" " +
               extra + ">" + text + "</qxp:run>";
    };
    const auto p = [](const std::string& runs) {
        return "<qxp:p qxp:l=\"90\" qxp:r=\"300\" qxp:t=\"0\" qxp:b=\"600\"><qxp:line>" + runs +
               "</qxp:line></qxp:p>";
    };
    const auto frame = [](const std::string& type, double t, double r, const std::string& inner,
                          const std::string& extra = "") {
        return "<qxp:frame qxp:frame-type=\"" + type + "\" qxp:l=\"0\" qxp:t=\"" + std::to_string(t) + "\" qxp:r=\"" +
               std::to_string(r) + "\" qxp:b=\"" + std::to_string(t + 20) + "\" " + extra + ">" + inner + "</qxp:frame>";
    };
    const auto section = [](const char* mode, int columns, const std::string& frames) {
        return std::string("<qxp:section qxp:writing-mode=\"") + mode + "\" qxp:section-column-count=\"" +
               std::to_string(columns) + "\">" + frames + "</qxp:section>";
    };
    const std::string image1 = std::to_string(image.id);
    const std::string document =
        "<qxp:document xmlns:qxp=\"http://www.corvane.org/names/PDF/QXPDFXML\" qxp:page-count=\"3\">"
        "<qxp:page qxp:width=\"595\" qxp:height=\"842\">" +
        section("horizontal", 1,
                frame("text", 300, 300, p(run(1, 14, "Gamma"))) + frame("textbox", 100, 300, p(run(1, 4, "Alpha")))) +
        section("vertical", 1, frame("text", 150, 250, p(run(1, 19, "Delta"))) + frame("text", 150, 450, p(run(1, 9, "Beta")))) +
        section("horizontal", 2,
                frame("image", 480, 200, "") + frame("image", 480, 200, "", "qxp:page-no=\"1\" qxp:ope-no=\"28\"") +
                    frame("text", 400, 300, p(run(1, 24, " "))) +
                    frame("text", 10, 300,
                          p(run(1, 999, "a") + run(1, 0, "b") + run(1, -7, "c") + run(2, 33, "d") +
                            run(1, 33, "e", "qxp:str-no=\"" + image1 + "\"") +
                            run(1, 33, "f", "qxp:str-no=\"99999\"")))) +
        "</qxp:page><qxp:page qxp:width=\"595\" qxp:height=\"842\">" +
        section("horizontal", 1, frame("text", 90, 300, p(run(2, 4, "Epsilon")))) +
        "</qxp:page><qxp:page qxp:width=\"595\" qxp:height=\"842\">" +
        section("horizontal", 1, frame("text", 90, 300, p(run(3, 4, "Beyond")))) + "</qxp:page></qxp:document>";
    const auto write = [this](const char* name, const std::string& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    };
    write("hand.xml", document);
    write("hand_style.xml", "<qxp:styles xmlns:qxp=\"http://www.corvane.org/names/PDF/QXPDFXML\"/>");
    write("hand_catalog.xml",
          "<qxp:contents xmlns:qxp=\"http://www.corvane.org/names/PDF/QXPDFXML\">"
          "<qxp:content qxp:href=\"hand.xml\" qxp:file-type=\"DOCUMENT\" qxp:id=\"f0\"/>"
          "<qxp:content qxp:href=\"hand_style.xml\" qxp:file-type=\"STYLE\" qxp:id=\"f1\"/></qxp:contents>");

    CTaggedPdfMaker maker;
    maker.catalogPath = dir.filePath(QStringLiteral("hand_catalog.xml"));
    maker.SetSourcePath(SourcePath());
    maker.SetOutputPath(Out("hand.tag.pdf"));
    maker.SetLanguage(QStringLiteral("ja"));
    ASSERT_EQ(maker.Run(), CTaggedPdfMaker::Done);
    const QString tagged = Out("hand.tag.pdf");
    ExpectSoundTaggedPdf(SourcePath(), tagged);
    EXPECT_EQ(StructureOf(tagged), (std::vector<std::string>{"Document", "  Div", "    P", "  P", "  P", "  P",
                                                             "  Figure", "  P", "  P"}));
    EXPECT_EQ(TextsOf(StructTextOf(tagged), "P"), "Alpha|Gamma|Beta|Delta|Epsilon|");

    // The space is layout, boxed as its paragraph; the empty picture frame and the runs of
    // numbers that name nothing add no marks.
    const ContentReport report = CheckContents(tagged);
    EXPECT_EQ(report.marks, 6);
    QPDF pdf;
    Catalog(pdf, tagged);
    const std::string stream = FirstPageContent(pdf);
    EXPECT_NE(stream.find("/Artifact <</Type /Layout /BBox [90 242 300 842]>> BDC"), std::string::npos) << stream;
}

// tools/tag-pdf on packages saved by the program: overlapping text areas are reported and
// tagged all the same; pages without a text area are refused and nothing is written.
TEST_F(TaggedPdfTest, TagPdfChecksTheAreasBeforeTagging) {
    OpenDocument(ArticleBuilder().bytes());
    AddArea(0, 0, 90, 135, 300, 160);
    AddArea(0, 0, 200, 150, 400, 210); // over the first
    AddArea(1, Tallowin::GleanerAreaImage, 90, 80, 300, 110);
    const QString package = dir.filePath(QStringLiteral("doc.ivor"));
    QString why;
    ASSERT_TRUE(host->GetGleanerAppData().SavePackage(package, host->TempFiles(), &why)) << why.toStdString();
    struct Case {
        const char* name;
        QStringList pages;
        int status;
        const char* says;
    } cases[] = {
        {"overlapping areas", {}, 0, "(ページ 1 の枠 1 と 2 に重なりがあります。)"},
        {"a page with only a picture", {QStringLiteral("--pages"), QStringLiteral("2-2")}, 1, "no text area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Out(QStringLiteral("tool.tag.pdf"));
        QFile::remove(out);
        int status = -1;
        const std::string said = RunProgram(QStringLiteral(TAG_PDF_EXE), QStringList{package, out} + c.pages, &status,
                                            dir.filePath(QStringLiteral("sandbox")));
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(QFileInfo::exists(out), c.status == 0);
    }
}
