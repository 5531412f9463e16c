// Exports of built PDFs through the document services: headings, body text, a ruled table,
// an image area and a second page; and the program's PDF-XML read back by the PDF-XML reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sstream>

#include "DocsvcFixture.h"
#include "ExportFixture.h"
#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_export/COutputHtml.h"
#include "corvane_export/COutputPdfxml.h"
#include "corvane_export/DocsvcExportServices.h"
#include "lorvex/QXPDFXMLReader.h"

namespace ts = testsupport;
using namespace docsvctest;
using exporttest::Utf8;
using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace {

constexpr double kW = 595.2756, kH = 841.8898;

// Opened without text translation, so \r\n reaches the comparisons as written. A file that can't
// be opened gives an empty string, and a missing export then shows up as a mismatch.
std::string ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// top runs down from the page's upper edge, while PDF y runs up from the lower one: top 80 becomes
// y 761.89. The text goes unescaped into a PDF string, so a backslash or an unpaired parenthesis
// would break the content stream.
std::string Text(double x, double top, double size, const char* text) {
    std::ostringstream s;
    s << "BT /F1 " << size << " Tf " << x << ' ' << kH - top << " Td (" << text << ") Tj ET\n";
    return s.str();
}

} // namespace

class PdfExportTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ts::PdfBuilder b = helvetica();
        // The red rectangle covers y 391.89 to 441.89, which is 400 to 450 from the top, so the
        // image area set below (390 to 460) holds it with 10 pt to spare.
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH},
                   .contents = {Text(100, 80, 20, "Title") + Text(100, 150, 12, "Hello World") +
                                Text(100, 250, 12, "a") + Text(300, 250, 12, "b") + Text(100, 300, 12, "c") +
                                Text(300, 300, 12, "<d>") + "1 0 0 rg 100 391.89 100 50 re f\n"}});
        b.addPage({.mediaBox = ts::Rect{0, 0, kW, kH}, .contents = {Text(100, 100, 12, "Page two")}});
        open(b.bytes());
        // A fatal assertion leaves just the function it is in, so without this line SetUp would go
        // on to add areas to pages that may not exist.
        ASSERT_FALSE(HasFatalFailure());

        add(0, 1, area(90, 55, 300, 90), 1);   // heading 1
        add(0, 0, area(90, 135, 300, 160), 2); // body
        CGleanerArea& table = add(0, 0, area(80, 230, 400, 320), 3);
        table.is_table = 1;
        // Rules are offsets from the area's corner, one for each inner line. 80 + 200 = 280 parts
        // the texts at x 100 and 300, and 230 + 45 = 275 parts the baselines at 250 and 300, which
        // makes two columns and two rows.
        table.table.x = {float(disp(200))};
        table.table.y = {float(disp(45))};
        CGleanerArea& image = add(0, 7, area(90, 390, 210, 460), 4);
        image.image_type = Tallowin::GleanerImagePng;
        add(1, 0, area(90, 85, 300, 110), 1);
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    }
    // Takes points from the page's top left corner and gives display units, about 5.55 to a point.
    GleanerRect area(double x0, double top, double x1, double bottom) {
        return GleanerRect(disp(x0), disp(top), disp(x1), disp(bottom));
    }
    // The id is the place in the list for that type, from 1. The list keeps a copy, so the result
    // refers to the stored area and not to the local one; finish with it before adding to the same
    // list, as an append may move the elements.
    CGleanerArea& add(int page, int type, GleanerRect rect, int order) {
        CGleanerArea a;
        a.area_type = type;
        a.rect = rect;
        a.output_order = order;
        QList<CGleanerArea>& list = pageData(page).ListForType(type);
        a.id = int(list.size()) + 1;
        list.append(a);
        return list.last();
    }
    QString out(const QString& name) const { return dir.filePath("out/" + name); }

    CAreaTextExtractor text{model(), tool, cache, nullptr, [] { return 1.0; }};
    CAreaImageExporter images{model(), renderer};
    // Declared last because it is built from text and images, and members are initialised in the
    // order of declaration.
    CDocsvcExportServices services{host->GetGleanerAppData(), host->TempFiles(), text, images, cache};
};

TEST_F(PdfExportTest, HtmlExportOfAPageWithEveryKindOfArea) {
    // The first two arguments select the format: 1, 0 writes HTML here, and 0, 1 writes plain text
    // in the next test.
    COutputHtml html(1, 0, out("doc.html"), 1, services);
    std::ostringstream console;
    ASSERT_TRUE(html.OutputFileConsole(console)) << html.GetErrors().join("\n").toStdString();
    EXPECT_EQ(console.str(), "1 2 ");
    const std::string body = ReadAll(out("doc.html"));
    EXPECT_NE(body.find("<body>\r\n<h1>Title</h1>\r\n<p>Hello World</p>\r\n"
                        "<table border=\"1\"><tbody><tr><td>a</td><td>b</td></tr>"
                        "<tr><td>c</td><td>&lt;d&gt;</td></tr></tbody></table>"
                        "<img src=\"./doc_image/img-001-001.png\" width=\"159px\" height=\"93px\" />\r\n"
                        "<p>Page two</p>\r\n</body>"),
              std::string::npos)
        << body;
    const std::string png = ReadAll(out("doc_image/img-001-001.png"));
    // Fatal because the height is read from bytes 20 to 23, and a shorter file would be indexed
    // past its end.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // The area is 666 × 389 display units (its edges in whole units), about 120 × 70 pt: the
    // element at 96 screen pixels per inch, the summary at 300 dpi as the file is.
    const auto be32 = [&png](size_t at) {
        // PNG stores numbers with the high byte first. char may be signed, so without the uint8_t
        // step the byte F3 of 499 (00 00 01 F3) could widen to a negative value and spoil the
        // upper bits.
        return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
               (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
    };
    // A full 120 pt at 300 dpi would be 500 pixels; edges cut to whole units leave the area
    // slightly narrower. 70 pt comes to about 291.7, hence 292 below.
    EXPECT_EQ(be32(16), 499u);
    EXPECT_EQ(be32(20), 292u);
    EXPECT_EQ(ReadAll(out("doc_csv/doc_image_summary.csv")),
              "\"PageNo\",\"FileName\",\"Width\",\"Height\",\"AltText\"\n\"1\",\"img-001-001.png\",\"499px\",\"292px\",\"\"\n");
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(PdfExportTest, TextExportWithTheTableInItsCsvFile) {
    COutputHtml txt(0, 1, out("doc.txt"), 1, services);
    std::ostringstream console;
    ASSERT_TRUE(txt.OutputFileConsole(console)) << txt.GetErrors().join("\n").toStdString();
    // UTF-8 with its byte-order mark (QString::fromUtf8 would drop it).
    EXPECT_EQ(ReadAll(out("doc.txt")),
              "\xEF\xBB\xBF" + QStringLiteral(u"〓１:Title:１〓\r\nHello World\r\n〓表:csv-001-003.csv:表〓\r\nPage two\r\n")
                                   .toStdString());
    EXPECT_EQ(ReadAll(out("doc_csv/csv-001-003.csv")), "\xEF\xBB\xBF\"a\",\"b\"\n\"c\",\"<d>\"\n");
    // The picture is written even though the text has no mark for it.
    EXPECT_TRUE(QFileInfo::exists(out("doc_image/img-001-001.png")));
}

TEST_F(PdfExportTest, ProgramPdfxmlLoadsBackWithTheAreas) {
    QString catalog, base;
    {
        // The inner block ends the writer's life before the last checks; the two paths are
        // declared outside it to outlive it.
        COutputPdfxml pdfxml(services);
        ASSERT_TRUE(pdfxml.OutputFiles());
        catalog = pdfxml.GetCatalogPath();
        base = pdfxml.GetBasePath();
        EXPECT_TRUE(catalog.startsWith(host->WorkFolder()));
        EXPECT_EQ(catalog, base + "_catalog.xml");

        QXPDFXMLReaderNS::QXPDFXMLReader reader;
        reader.loadCatalogXML(icu::UnicodeString::fromUTF8(catalog.toStdString()));
        const QXPDFXMLReaderNS::QxpDocument& doc = reader.getDocument();
        ASSERT_EQ(doc.getPageCount(), 2);
        ASSERT_EQ(doc.getNumberOfPages(), 2);
        const auto& page1 = doc.getPage(0);
        EXPECT_NEAR(page1.getWidth(), 595.28, 0.01);
        EXPECT_NEAR(page1.getHeight(), 841.89, 0.01);
        // A section per area in output order: heading, body, table, picture.
        ASSERT_EQ(page1.getNumberOfSections(), 4);
        using QXPDFXMLReaderNS::FrameType;
        const FrameType types[] = {FrameType(1), FrameType(1), FrameType(2), FrameType(3)};
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(page1.getSection(s).getNumberOfFrames(), 1);
            EXPECT_EQ(page1.getSection(s).getFrame(0).getFrameType(), types[s]);
            EXPECT_EQ(Utf8(page1.getSection(s).getWritingMode()), "horizontal");
            EXPECT_EQ(page1.getSection(s).getNumberOfSectionColumns(), 1);
        }
        // Joins the characters of all runs with nothing between lines. It also expects page number
        // 1 in each run, so it suits the first page only; the second page's run is checked
        // directly.
        const auto text = [](const QXPDFXMLReaderNS::QxpParagraph& p) {
            std::string chars;
            for (int l = 0; l < p.getNumberOfLines(); ++l)
                for (int r = 0; r < p.getLine(l).getNumberOfRuns(); ++r) {
                    const auto& run = p.getLine(l).getRun(r);
                    chars += Utf8(run.getCharacters());
                    EXPECT_EQ(run.getPageNo(), 1);
                    EXPECT_EQ(Utf8(run.getSid()), "standard-text");
                }
            return chars;
        };
        const auto& heading = page1.getSection(0).getFrame(0);
        EXPECT_EQ(Utf8(heading.getParagraph(0).getName()), "H1");
        EXPECT_EQ(text(heading.getParagraph(0)), "Title");
        const auto& body = page1.getSection(1).getFrame(0);
        EXPECT_EQ(text(body.getParagraph(0)), "Hello World");
        // Each character inside its frame.
        const auto& run = body.getParagraph(0).getLine(0).getRun(0);
        EXPECT_GE(run.getRect().getL(), body.getRect().getL() - 1);
        EXPECT_LE(run.getRect().getR(), body.getRect().getR() + 1);
        // The frame box: display units back to points.
        EXPECT_NEAR(body.getRect().getL(), 90, 0.2);
        // The bottom edge is measured from the top of the page. One display unit is about 0.18 pt,
        // so an edge cut to a whole unit stays within 0.2.
        EXPECT_NEAR(body.getRect().getB(), 160, 0.2);

        const auto& table = page1.getSection(2).getFrame(0).getTable();
        ASSERT_EQ(table.getNumberOfTableRows(), 2);
        // Cells are joined row by row, so a missing, extra or misplaced cell changes the string.
        std::string cells;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < table.getTableRow(r).getNumberOfTableCells(); ++c)
                cells += text(table.getTableRow(r).getTableCell(c).getParagraph(0)) + "|";
        EXPECT_EQ(cells, "a|b|c|<d>|");

        const auto& page2 = doc.getPage(1);
        ASSERT_EQ(page2.getNumberOfSections(), 1);
        EXPECT_EQ(page2.getSection(0).getFrame(0).getParagraph(0).getLine(0).getRun(0).getPageNo(), 2);
        // The style has its own size, whatever the 12 and 20 the page text was drawn with.
        EXPECT_NEAR(reader.getStyles().getStyleRun(u"standard-text").getFont().getSize(), 10.5, 0.001);
    }
    // The files go with the writer.
    EXPECT_FALSE(QFileInfo::exists(catalog));
    EXPECT_FALSE(QFileInfo::exists(base + "_style.xml"));
    EXPECT_FALSE(QFileInfo::exists(base + ".xml"));
}
