// The PDF-XML file set of PDFs built in the test, converted through the page walker and read
// back with the PDF-XML reader: pages, paragraphs and tables, document information,
// outlines, threads, XMP and embedded files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <lorvex/QXPDFXMLReader.h>
#include <qxcommon/QXString.h>
#include <qxcommon/QXXmlUtil.h>
#include <testsupport/PdfBuilder.h>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using namespace QXPDFXMLReaderNS;
namespace fs = std::filesystem;
namespace ts = testsupport;

namespace {

std::string S(const icu::UnicodeString& s)
{
    return QXCommonNS::toUTF8(s);
}

icu::UnicodeString U(const std::string& s)
{
    return QXCommonNS::fromUTF8(s);
}

// A conversion through the page walker into a private folder, and its file set as the reader
// loads it.
class Converted {
public:
    // The reader runs only after a successful conversion, so loadError also stays 0 when Convert
    // fails. Tests therefore assert result first and loadError second, before they touch the
    // reader.
    explicit Converted(const std::string& pdf, int options = 0x8290)
    {
        CKOLT_Lib lib;
        lib.SetOutFolder(dir.UPath());
        lib.SetBaseName(u"pdf2tmp");
        lib.SetOptions(options);
        std::istringstream in(pdf);
        result = lib.Convert(&in);
        if (result == 0) {
            try {
                // The file name is built from the base name set above, so the two must change
                // together.
                reader.loadCatalogXML(dir.UPath() + u"/pdf2tmp_catalog.xml");
            } catch (const XML2DOCError& e) {
                // The error is kept as a code, so that a test can report a load failure instead of
                // ending on an exception from the constructor.
                loadError = e.getCode();
            }
        }
    }
    fs::path Path(const std::string& name) const { return fs::path(dir.Path()) / name; }

    // The folder lives as long as this object, so tests can still open the written files through
    // Path() after the conversion.
    KOLT_TEST::TempDir dir;
    QXPDFXMLReader reader;
    int result = -1;
    int loadError = 0;
};

// Runs and lines are joined without any separator, so a line break in the paragraph leaves no mark
// of its own in the result.
std::string ParagraphText(const QxpParagraph& p)
{
    std::string text;
    for (int l = 0; l < p.getNumberOfLines(); ++l)
        for (int r = 0; r < p.getLine(l).getNumberOfRuns(); ++r)
            text += S(p.getLine(l).getRun(r).getCharacters());
    return text;
}

// What the loaded document holds: paragraph texts of text frames, and tables as cell texts.
struct Content {
    std::vector<std::string> paragraphs;
    std::vector<std::vector<std::vector<std::string>>> tables;
};

// Each frame is asked for both its paragraphs and its table, and the two go into separate lists.
// This lets a test tell whether the words of a table also turn up as ordinary paragraphs.
Content ContentOf(const QxpPage& page)
{
    Content c;
    for (int s = 0; s < page.getNumberOfSections(); ++s) {
        const QxpSection& section = page.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            for (int p = 0; p < frame.getNumberOfParagraphs(); ++p) {
                const std::string text = ParagraphText(frame.getParagraph(p));
                if (!text.empty())
                    c.paragraphs.push_back(text);
            }
            const QxpTable& table = frame.getTable();
            // A frame without a table is recognised by a table of zero rows.
            if (table.getNumberOfTableRows() == 0)
                continue;
            // The reference points into c.tables and stays valid because no other table is
            // appended while its rows are filled. The same holds for cells within rows.
            auto& rows = c.tables.emplace_back();
            for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
                auto& cells = rows.emplace_back();
                const QxpRow& row = table.getTableRow(r);
                for (int k = 0; k < row.getNumberOfTableCells(); ++k) {
                    // A cell with several paragraphs becomes one string, again without separators.
                    std::string text;
                    for (int p = 0; p < row.getTableCell(k).getNumberOfParagraphs(); ++p)
                        text += ParagraphText(row.getTableCell(k).getParagraph(p));
                    cells.push_back(text);
                }
            }
        }
    }
    return c;
}

ts::PdfBuilder WithHelvetica()
{
    ts::PdfBuilder pdf;
    // The content streams in these tests select the font as /F1, so this resource name must match
    // them.
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    return pdf;
}

// A ruled grid of cells, each with its text, drawn from the top-left corner (PDF space).
std::string Grid(double x, double top, double w, double h, const std::vector<std::vector<std::string>>& cells)
{
    std::ostringstream s;
    // The grid needs at least one row, and every row must be as long as the first, which sets the
    // column count.
    const size_t rows = cells.size(), cols = cells.front().size();
    s << "1 w\n";
    // One more rule than there are columns closes the grid: x 72, width 120 and two columns give
    // rules at 72, 192 and 312. The rows work the same way downwards, as y grows upwards in PDF
    // space.
    for (size_t c = 0; c <= cols; ++c)
        s << x + c * w << " " << top << " m " << x + c * w << " " << top - rows * h << " l S\n";
    for (size_t r = 0; r <= rows; ++r)
        s << x << " " << top - r * h << " m " << x + cols * w << " " << top - r * h << " l S\n";
    // Each word starts 6 pt right of its cell's left rule and 8 pt above its bottom rule. For the
    // grid at 72, 600 with 30 pt rows, "Name" stands at 78, 578. The text goes into the PDF string
    // unescaped, so it must not contain parentheses or backslashes.
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c)
            s << "BT /F1 10 Tf " << x + c * w + 6 << " " << top - (r + 1) * h + 8 << " Td (" << cells[r][c] << ") Tj ET\n";
    return s.str();
}

} // namespace

TEST(TesselinWriterWalker, PagesParagraphsAndTablesLoadInTheReader)
{
    ts::PdfBuilder pdf = WithHelvetica();
    // The first two lines have baselines 760 and 746, while the third stands at 700, 46 pt further
    // down.
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (The first paragraph of the page) Tj 0 -14 Td "
                              "(runs over two lines.) Tj ET\n"
                              "BT /F1 12 Tf 72 700 Td (A second paragraph stands apart.) Tj ET\n" +
                              Grid(72, 600, 120, 30, {{"Name", "Count"}, {"Apples", "12"}, {"Pears", "7"}})}});
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (Page two holds one line.) Tj ET"}});
    // The title mixes Japanese and Latin characters, so it also checks the text encoding on the
    // way from the information dictionary to the reader.
    pdf.info("Title", "表題 of the test");
    Converted c(pdf.bytes());
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.loadError, 0);
    QxpDocument& doc = c.reader.getDocument();
    EXPECT_EQ(doc.getPageCount(), 2);
    EXPECT_EQ(S(doc.getTitle()), "表題 of the test");
    ASSERT_EQ(doc.getNumberOfPages(), 2);
    EXPECT_FLOAT_EQ(doc.getPage(0).getWidth(), 595);
    EXPECT_FLOAT_EQ(doc.getPage(0).getHeight(), 842);

    const Content first = ContentOf(doc.getPage(0));
    // The bar keeps a phrase from matching across two paragraphs, and the joined text serves as
    // the message when a check fails.
    std::string all;
    for (const std::string& p : first.paragraphs)
        all += p + "|";
    EXPECT_NE(all.find("The first paragraph of the page"), std::string::npos) << all;
    EXPECT_NE(all.find("runs over two lines."), std::string::npos) << all;
    EXPECT_NE(all.find("A second paragraph stands apart."), std::string::npos) << all;
    ASSERT_EQ(first.tables.size(), 1u) << all;
    EXPECT_EQ(first.tables[0], (std::vector<std::vector<std::string>>{{"Name", "Count"}, {"Apples", "12"}, {"Pears", "7"}}));
    // The table's cells are not repeated as paragraphs of the page.
    EXPECT_EQ(all.find("Apples"), std::string::npos);

    const Content second = ContentOf(doc.getPage(1));
    ASSERT_EQ(second.paragraphs.size(), 1u);
    EXPECT_EQ(second.paragraphs[0], "Page two holds one line.");

    // Every style the page tree names is in the style file.
    EXPECT_GE(c.reader.getStyles().getNumberOfStyleRuns(), 2);
    // This part reads the written XML as plain text, not through the reader, to compare the names
    // in the two files directly.
    std::ifstream in(c.Path("pdf2tmp.xml"), std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream styleIn(c.Path("pdf2tmp_style.xml"), std::ios::binary);
    const std::string styles((std::istreambuf_iterator<char>(styleIn)), std::istreambuf_iterator<char>());
    // The name starts 6 characters after the match, the length of s-id=", and ends before the next
    // quote. For s-id="a1" the closing quote is at at + 8, so the length is 8 - 6 = 2.
    for (size_t at = xml.find("s-id=\""); at != std::string::npos; at = xml.find("s-id=\"", at + 1)) {
        const std::string name = xml.substr(at + 6, xml.find('"', at + 6) - at - 6);
        EXPECT_NE(styles.find("qxp:name=\"" + name + "\""), std::string::npos) << name;
    }
}

TEST(TesselinWriterWalker, OutlinesThreadsXmpAndEmbeddedFilesOfABuiltPdf)
{
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (One) Tj ET"}});
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (Two) Tj ET"}});
    // Destinations count pages from 1. The nested entry "1.1" makes the outline two levels deep,
    // and the markup characters in the first title must survive being written to XML and read
    // back.
    pdf.outlines({{.title = "第一章 <Intro> & more",
                   .dest = ts::Dest{1, "/XYZ 72 720 0"},
                   .children = {{.title = "1.1", .dest = ts::Dest{2, "/Fit"}}}},
                  {.title = "Second", .dest = ts::Dest{2, "/XYZ 0 400 0"}}});
    pdf.thread({.beads = {{1, {50, 100, 300, 700}}, {2, {60, 110, 310, 710}}}, .info = {{"Title", "Story"}}});
    // The packet ends in CR LF because the file is later compared byte for byte, which is also why
    // it is read in binary mode.
    pdf.xmpMetadata("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>\r\n");
    // The directory part would lead out of the output folder; only the last part of the name may
    // be used.
    pdf.embeddedFile({.name = "../../outside.txt", .data = "kept inside", .mimeType = "text/plain"});
    // This name is the one the converter gives its own page file, so the attachment has to move
    // aside to pdf2tmp_2.xml.
    pdf.embeddedFile({.name = "pdf2tmp.xml", .data = "not the document"});
    Converted c(pdf.bytes());
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.loadError, 0);

    QxpOutlines& outlines = c.reader.getOutlines();
    // Two chapters and one child make three entries, plus the empty one.
    ASSERT_EQ(outlines.getNumberOfOutlines(), 4); // the reader's list ends with an empty entry
    // Only the top level counts here: the first chapter and "Second".
    EXPECT_EQ(outlines.getChildCount(), 2);
    const QxpOutline& chapter = outlines.getOutline(0);
    EXPECT_EQ(S(chapter.getTitle()), "第一章 <Intro> & more");
    EXPECT_EQ(chapter.getChildCount(), 1);
    ASSERT_EQ(chapter.getNumberOfDestinations(), 1);
    EXPECT_EQ(chapter.getDestination(0).getPageNo(), 1);
    EXPECT_EQ(S(chapter.getDestination(0).getDestinationType()), "XYZ");
    // The list is flat with children right after their parent: the chapter is 0, its child 1 and
    // "Second" 2.
    const QxpOutline& child = outlines.getOutline(1);
    EXPECT_EQ(S(child.getTitle()), "1.1");
    EXPECT_EQ(child.getParent(), chapter.getOutlineId());
    // The previous entry is the sibling on the same level, so "Second" points back past the child
    // to the chapter.
    EXPECT_EQ(S(outlines.getOutline(2).getPrevious()), S(chapter.getOutlineId()));

    QxpThreads& threads = c.reader.getThreads();
    ASSERT_EQ(threads.getNumberOfThreads(), 1);
    EXPECT_EQ(S(threads.getThread(0).getTitle()), "Story");
    ASSERT_EQ(threads.getThread(0).getNumberOfBeads(), 2);
    EXPECT_EQ(threads.getThread(0).getBead(0).getPageNo(), 1);
    EXPECT_EQ(threads.getThread(0).getBead(1).getPageNo(), 2);

    std::ifstream xmp(c.Path("pdf2tmp.xmp"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(xmp)), std::istreambuf_iterator<char>()),
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>\r\n");
    EXPECT_EQ(S(c.reader.getContents().getContent(U("XMP")).getHref()), "pdf2tmp.xmp");

    // Embedded files stay in the folder under names of their own.
    EXPECT_FALSE(fs::exists(c.Path("../outside.txt")));
    std::ifstream kept(c.Path("outside.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "kept inside");
    QxpContents& contents = c.reader.getContents();
    // The attachment must also be listed in the contents; it is looked up by its file name.
    bool listed = false;
    for (int i = 0; i < contents.getNumberOfContents(); ++i)
        listed = listed || S(contents.getContent(i).getHref()) == "outside.txt";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(fs::exists(c.Path("pdf2tmp_2.xml")));
    // Two pages still load, so the attachment named pdf2tmp.xml has not replaced the document's
    // own file.
    EXPECT_EQ(c.reader.getDocument().getNumberOfPages(), 2);
}
