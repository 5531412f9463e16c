// The PDF-XML file set of PDFs built in the test, converted through the page walker and read
// back with the PDF-XML reader: pages, paragraphs and tables, document information,
// outlines, threads, XMP and embedded files.
#include <gtest/gtest.h>

#include <algorithm>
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

// Text is compared and printed as UTF-8 std::string in these tests, so a failed expectation shows
// readable characters instead of UTF-16 units.
std::string S(const icu::UnicodeString& s) {
    return QXCommonNS::toUTF8(s);
}

// The way back from S, needed where the reader looks something up by a Unicode key, as getContent
// does with the catalog entry XMP.
icu::UnicodeString U(const std::string& s) {
    return QXCommonNS::fromUTF8(s);
}

// A conversion through the page walker into a private folder, and its file set as the reader
// loads it.
class Converted {
public:
    // Runs the whole round trip while the object is built: convert into dir, then load the catalog
    // if that succeeded. Errors are kept rather than thrown, so a test has to check both result
    // and loadError before it reads anything from reader.
    explicit Converted(const std::string& pdf, int options = 0x8290) {
        CKOLT_Lib lib;
        lib.SetOutFolder(dir.UPath());
        // The base name becomes the prefix of the written files. The catalog path loaded below and
        // the names the tests open, such as pdf2tmp_style.xml, depend on it, so they have to
        // change together.
        lib.SetBaseName(u"pdf2tmp");
        lib.SetOptions(options);
        std::istringstream in(pdf);
        result = lib.Convert(&in);
        // After a failed conversion nothing is loaded and loadError stays 0, so a loadError of 0
        // means a good load only when result is 0 too.
        if (result == 0) {
            try {
                reader.loadCatalogXML(dir.UPath() + u"/pdf2tmp_catalog.xml");
            } catch (const XML2DOCError& e) {
                loadError = e.getCode();
            }
        }
    }
    // Joins the name as it is, without resolving or checking it. Path("../outside.txt") therefore
    // names a file beside the folder, which the embedded file test uses to look outside.
    fs::path Path(const std::string& name) const { return fs::path(dir.Path()) / name; }

    // Declared before reader, so it is destroyed after it. Tests also open the written files
    // through Path, so the Converted object has to outlive those reads.
    KOLT_TEST::TempDir dir;
    QXPDFXMLReader reader;
    // Stays -1 until Convert has returned, so it can't be mistaken for the success value 0.
    int result = -1;
    int loadError = 0;
};

// Joins the characters of the runs with nothing between runs or lines. Words on either side of a
// line break can thus end up touching, so expectations should look for text that lies within one
// line.
std::string ParagraphText(const QxpParagraph& p) {
    std::string text;
    for (int l = 0; l < p.getNumberOfLines(); ++l)
        for (int r = 0; r < p.getLine(l).getNumberOfRuns(); ++r)
            text += S(p.getLine(l).getRun(r).getCharacters());
    return text;
}

// What the loaded document holds: paragraph texts of text frames, and tables as cell texts.
struct Content {
    // Paragraphs without characters are left out, so the size counts only those with text.
    std::vector<std::string> paragraphs;
    // Indexed by table, row and cell: tables[0][1][0] is the first cell of the second row of the
    // first table.
    std::vector<std::vector<std::vector<std::string>>> tables;
};

// Walks sections, frames and paragraphs in the order the reader holds them. Page paragraphs and
// cell texts are collected apart, which lets a test see whether a table's text also turned up as
// page text.
Content ContentOf(const QxpPage& page) {
    Content c;
    for (int s = 0; s < page.getNumberOfSections(); ++s) {
        const QxpSection& section = page.getSection(s);
        for (int f = 0; f < section.getNumberOfFrames(); ++f) {
            const QxpFrame& frame = section.getFrame(f);
            for (int p = 0; p < frame.getNumberOfParagraphs(); ++p) {
                const std::string text = ParagraphText(frame.getParagraph(p));
                // Dropping empty paragraphs keeps counts such as the single paragraph expected on
                // page two independent of any empty ones the conversion writes.
                if (!text.empty())
                    c.paragraphs.push_back(text);
            }
            // getTable returns a reference for a frame without a table as well, so the row count
            // has to tell them apart. Without the skip below, each such frame would add an empty
            // table and spoil the count of tables.
            const QxpTable& table = frame.getTable();
            if (table.getNumberOfTableRows() == 0)
                continue;
            // The reference stays valid because c.tables does not grow again until the next frame.
            // The same holds for cells, which is used up before the next row is added.
            auto& rows = c.tables.emplace_back();
            for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
                auto& cells = rows.emplace_back();
                const QxpRow& row = table.getTableRow(r);
                for (int k = 0; k < row.getNumberOfTableCells(); ++k) {
                    // A cell with several paragraphs gives one string with no separator, and a
                    // cell without text gives an empty string, so the column positions are kept.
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

// The content streams in these tests select this font as /F1, so the resource name here and the Tf
// operators must agree.
ts::PdfBuilder WithHelvetica() {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    return pdf;
}

// A ruled grid of cells, each with its text, drawn from the top-left corner (PDF space).
std::string Grid(double x, double top, double w, double h, const std::vector<std::vector<std::string>>& cells) {
    // PDF's y axis points up, so rows go down by subtracting. Grid(72, 600, 120, 30, ...) with
    // three rows of two cells draws verticals at x 72, 192 and 312 from y 600 to 510, and
    // horizontals at 600, 570, 540 and 510. The first text starts at 78, 578. Cell texts go
    // unescaped into PDF literal strings, so they must not hold backslashes or unbalanced
    // parentheses.
    std::ostringstream s;
    // The first row sets the column count for the whole grid. There must be at least one row, and
    // every row needs at least as many cells as the first.
    const size_t rows = cells.size(), cols = cells.front().size();
    s << "1 w\n";
    // Runs to cols inclusive, since a grid of two columns needs three vertical rules. The loop
    // over the horizontal rules does the same for rows.
    for (size_t c = 0; c <= cols; ++c)
        s << x + c * w << " " << top << " m " << x + c * w << " " << top - rows * h << " l S\n";
    for (size_t r = 0; r <= rows; ++r)
        s << x << " " << top - r * h << " m " << x + cols * w << " " << top - r * h << " l S\n";
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c)
            s << "BT /F1 10 Tf " << x + c * w + 6 << " " << top - (r + 1) * h + 8 << " Td (" << cells[r][c] << ") Tj ET\n";
    return s.str();
}

} // namespace

TEST(TesselinWriterWalker, PagesParagraphsAndTablesLoadInTheReader) {
    ts::PdfBuilder pdf = WithHelvetica();
    // The first two lines are 14 pt apart (760 and 746) and the next text starts at 700, 46 pt
    // lower, so the spacing separates the paragraphs. The grid begins at 600, clear of both.
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (The first paragraph of the page) Tj 0 -14 Td "
                              "(runs over two lines.) Tj ET\n"
                              "BT /F1 12 Tf 72 700 Td (A second paragraph stands apart.) Tj ET\n" +
                              Grid(72, 600, 120, 30, {{"Name", "Count"}, {"Apples", "12"}, {"Pears", "7"}})}});
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (Page two holds one line.) Tj ET"}});
    // The Japanese characters make the title test the text encoding on the whole way from the PDF
    // through the XML to the reader.
    pdf.info("Title", "表題 of the test");
    Converted c(pdf.bytes());
    // These have to be ASSERTs: without a converted and loaded set the document below has nothing
    // to read, and the later failures would only hide the cause.
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.loadError, 0);
    QxpDocument& doc = c.reader.getDocument();
    EXPECT_EQ(doc.getPageCount(), 2);
    EXPECT_EQ(S(doc.getTitle()), "表題 of the test");
    ASSERT_EQ(doc.getNumberOfPages(), 2);
    EXPECT_FLOAT_EQ(doc.getPage(0).getWidth(), 595);
    EXPECT_FLOAT_EQ(doc.getPage(0).getHeight(), 842);

    const Content first = ContentOf(doc.getPage(0));
    // The paragraphs are joined with a bar, so a searched phrase can't match across two of them.
    // The searches hold whether the first two lines were read as one paragraph or as two. The
    // joined text is also printed on failure.
    std::string all;
    for (const std::string& p : first.paragraphs)
        all += p + "|";
    EXPECT_NE(all.find("The first paragraph of the page"), std::string::npos) << all;
    EXPECT_NE(all.find("runs over two lines."), std::string::npos) << all;
    EXPECT_NE(all.find("A second paragraph stands apart."), std::string::npos) << all;
    // Checked with ASSERT because tables[0] is read on the next line.
    ASSERT_EQ(first.tables.size(), 1u) << all;
    EXPECT_EQ(first.tables[0], (std::vector<std::vector<std::string>>{{"Name", "Count"}, {"Apples", "12"}, {"Pears", "7"}}));
    // The table's cells are not repeated as paragraphs of the page.
    EXPECT_EQ(all.find("Apples"), std::string::npos);

    const Content second = ContentOf(doc.getPage(1));
    ASSERT_EQ(second.paragraphs.size(), 1u);
    EXPECT_EQ(second.paragraphs[0], "Page two holds one line.");

    // Every style the page tree names is in the style file.
    EXPECT_GE(c.reader.getStyles().getNumberOfStyleRuns(), 2);
    // The two files are compared as raw text, apart from the reader, so a style name that is used
    // but not defined shows up even if the reader would accept it.
    std::ifstream in(c.Path("pdf2tmp.xml"), std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream styleIn(c.Path("pdf2tmp_style.xml"), std::ios::binary);
    const std::string styles((std::istreambuf_iterator<char>(styleIn)), std::istreambuf_iterator<char>());
    // The search text also matches the end of no-s-id, so the styles of page numbers would be
    // checked too. It is six characters long, hence the offset: s-id="s3" yields s3, which must
    // appear in the style file as qxp:name="s3".
    for (size_t at = xml.find("s-id=\""); at != std::string::npos; at = xml.find("s-id=\"", at + 1)) {
        const std::string name = xml.substr(at + 6, xml.find('"', at + 6) - at - 6);
        EXPECT_NE(styles.find("qxp:name=\"" + name + "\""), std::string::npos) << name;
    }
}

TEST(TesselinWriterWalker, OutlinesThreadsXmpAndEmbeddedFilesOfABuiltPdf) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (One) Tj ET"}});
    pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (Two) Tj ET"}});
    // The title holds non-ASCII characters and the XML specials < and &, so it returns intact only
    // if it is escaped when written and unescaped when read. Destination pages count from 1, both
    // here and in the reader's getPageNo.
    pdf.outlines({{.title = "第一章 <Intro> & more",
                   .dest = ts::Dest{1, "/XYZ 72 720 0"},
                   .children = {{.title = "1.1", .dest = ts::Dest{2, "/Fit"}}}},
                  {.title = "Second", .dest = ts::Dest{2, "/XYZ 0 400 0"}}});
    pdf.thread({.beads = {{1, {50, 100, 300, 700}}, {2, {60, 110, 310, 710}}}, .info = {{"Title", "Story"}}});
    // The packet ends in a carriage return and line feed so that the comparison below notices any
    // rewriting of line ends.
    pdf.xmpMetadata("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>\r\n");
    // The name tries to climb two folders up. The file is expected inside the output folder as
    // plain outside.txt.
    pdf.embeddedFile({.name = "../../outside.txt", .data = "kept inside", .mimeType = "text/plain"});
    // This name is the one the conversion uses for its own page tree, so the attachment must get
    // another, pdf2tmp_2.xml, and leave the document intact.
    pdf.embeddedFile({.name = "pdf2tmp.xml", .data = "not the document"});
    Converted c(pdf.bytes());
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.loadError, 0);

    QxpOutlines& outlines = c.reader.getOutlines();
    // The list is flat with a child right after its parent: chapter at 0, 1.1 at 1, Second at 2,
    // then the empty entry. The child count checked next covers the top level only and is
    // therefore 2.
    ASSERT_EQ(outlines.getNumberOfOutlines(), 4); // the reader's list ends with an empty entry
    EXPECT_EQ(outlines.getChildCount(), 2);
    const QxpOutline& chapter = outlines.getOutline(0);
    EXPECT_EQ(S(chapter.getTitle()), "第一章 <Intro> & more");
    EXPECT_EQ(chapter.getChildCount(), 1);
    ASSERT_EQ(chapter.getNumberOfDestinations(), 1);
    EXPECT_EQ(chapter.getDestination(0).getPageNo(), 1);
    EXPECT_EQ(S(chapter.getDestination(0).getDestinationType()), "XYZ");
    const QxpOutline& child = outlines.getOutline(1);
    EXPECT_EQ(S(child.getTitle()), "1.1");
    EXPECT_EQ(child.getParent(), chapter.getOutlineId());
    // The previous entry is the sibling, not the neighbour in the flat list: for Second it is the
    // chapter at 0, although 1.1 stands between them.
    EXPECT_EQ(S(outlines.getOutline(2).getPrevious()), S(chapter.getOutlineId()));

    QxpThreads& threads = c.reader.getThreads();
    ASSERT_EQ(threads.getNumberOfThreads(), 1);
    EXPECT_EQ(S(threads.getThread(0).getTitle()), "Story");
    ASSERT_EQ(threads.getThread(0).getNumberOfBeads(), 2);
    EXPECT_EQ(threads.getThread(0).getBead(0).getPageNo(), 1);
    EXPECT_EQ(threads.getThread(0).getBead(1).getPageNo(), 2);

    // Opened in binary mode, as text mode would turn the closing \r\n into \n on Windows and the
    // comparison would fail.
    std::ifstream xmp(c.Path("pdf2tmp.xmp"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(xmp)), std::istreambuf_iterator<char>()),
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>\r\n");
    EXPECT_EQ(S(c.reader.getContents().getContent(U("XMP")).getHref()), "pdf2tmp.xmp");

    // Embedded files stay in the folder under names of their own.
    EXPECT_FALSE(fs::exists(c.Path("../outside.txt")));
    std::ifstream kept(c.Path("outside.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "kept inside");
    QxpContents& contents = c.reader.getContents();
    // The catalog lists the conversion's own files as well, so the attachment is searched for
    // instead of being expected at a fixed position.
    bool listed = false;
    for (int i = 0; i < contents.getNumberOfContents(); ++i)
        listed = listed || S(contents.getContent(i).getHref()) == "outside.txt";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(fs::exists(c.Path("pdf2tmp_2.xml")));
    // Two pages still loaded show that the attachment named pdf2tmp.xml did not replace the page
    // tree.
    EXPECT_EQ(c.reader.getDocument().getNumberOfPages(), 2);
}

namespace {

// Small pages of each kind the recognition sees: text, a ruled table, an image and a drawing,
// vertical text (when a Japanese font is at hand).
std::vector<std::pair<std::string, std::string>> KindsOfPages() {
    // The text page has to stay first, because the reader test takes front() as its page without
    // drawings. The tests compare the kind names, so those can't be changed here alone.
    std::vector<std::pair<std::string, std::string>> pages;
    {
        ts::PdfBuilder pdf = WithHelvetica();
        pdf.addPage({.contents = {"BT /F1 12 Tf 72 760 Td (A heading of the page) Tj ET\n"
                                  "BT /F1 9 Tf 72 730 Td (A paragraph below it runs on) Tj 0 -11 Td (over two lines.) Tj ET"}});
        // The title, XMP packet and attachment make this page's set hold more than the page tree,
        // so the comparisons of memory and folder cover those files too.
        pdf.info("Title", "Text");
        pdf.xmpMetadata("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
        pdf.embeddedFile({.name = "note.txt", .data = "attached"});
        pages.emplace_back("text", pdf.bytes());
    }
    {
        ts::PdfBuilder pdf = WithHelvetica();
        pdf.addPage({.contents = {Grid(72, 600, 120, 30, {{"Name", "Count"}, {"Apples", "12"}, {"Pears", "7"}})}});
        pages.emplace_back("table", pdf.bytes());
    }
    {
        ts::PdfBuilder pdf = WithHelvetica();
        // One image is plain and the other JPEG, so both ways of storing picture data are covered.
        pdf.addImage("Im1", ts::Image{.width = 16, .height = 12});
        pdf.addImage("Im2", ts::Image{.width = 8, .height = 8, .jpeg = true});
        // The cm matrices scale the unit square of each image: the first covers 72 to 272 across
        // and 500 to 650 up, the second 300 to 400 both ways. The stroked triangle below them is a
        // vector drawing, not an image.
        pdf.addPage({.contents = {"q 200 0 0 150 72 500 cm /Im1 Do Q q 100 0 0 100 300 300 cm /Im2 Do Q\n"
                                  "q 0 0 1 RG 2 w 72 200 m 400 260 l 300 120 l h S Q\n"
                                  "BT /F1 10 Tf 72 480 Td (A caption under the picture) Tj ET"}});
        pages.emplace_back("image", pdf.bytes());
    }
    // Without a Japanese font on the machine there is no vertical page, so callers must not count
    // on that kind being present.
    if (const auto font = ts::japaneseFontPath(); !font.empty()) {
        const ts::EncodedText text = ts::encodeIdentity(font, "縦書きの文章が続いている");
        ts::PdfBuilder pdf;
        pdf.addFont("F2", ts::CidFont{.file = font, .encoding = "Identity-V", .widths = text.widths, .toUnicode = text.toUnicode});
        std::string contents;
        // Vertical columns follow each other from right to left, so x falls by 16 pt a column,
        // from 540 to 460.
        for (int i = 0; i < 6; ++i)
            contents += "BT /F2 10 Tf " + std::to_string(540 - 16 * i) + " 780 Td " + text.pdf() + " Tj ET ";
        pdf.addPage({.contents = {contents}});
        pages.emplace_back("vertical", pdf.bytes());
    }
    return pages;
}

// The map is keyed by bare file name, so the order in which the directory is listed has no effect
// on a comparison. Subfolders are not descended into.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Binary mode is needed for a byte-for-byte comparison with the set in memory.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// Gives the same shape as FolderFiles, so comparing the two maps checks the names, the number of
// files and their bytes at once.
std::map<std::string, std::string> MemoryFiles(const KOLT_MemoryFiles& memory) {
    std::map<std::string, std::string> files;
    for (const icu::UnicodeString& name : memory.Names())
        files[S(name)] = memory.Content(name);
    return files;
}

} // namespace

TEST(TesselinWriterWalker, AFileSetKeptInMemoryIsTheFolderSetByteForByte) {
    // The text and image options of the recognition, and the reader's usual ones.
    for (const auto& [kind, bytes] : KindsOfPages()) {
        for (int options : {0x0290, 0x8218, 0x8290}) {
            KOLT_TEST::TempDir dir;
            CKOLT_Lib onDisk;
            onDisk.SetOutFolder(dir.UPath());
            onDisk.SetBaseName(u"pdf2tmp");
            onDisk.SetOptions(options);
            std::istringstream in(bytes);
            ASSERT_EQ(onDisk.Convert(&in), 0) << kind << " " << options;

            auto memory = std::make_shared<KOLT_MemoryFiles>();
            // Puts a stale file into the memory set before converting. The folder set has no such
            // file, so the maps are equal only if Convert clears what was there.
            memory->Create(u"left over") << "from an earlier conversion";
            CKOLT_Lib inMemory;
            inMemory.SetOutMemory(memory);
            inMemory.SetBaseName(u"pdf2tmp");
            inMemory.SetOptions(options);
            // The first conversion has read from its stream, so the second gets a fresh one over
            // the same bytes.
            std::istringstream again(bytes);
            ASSERT_EQ(inMemory.Convert(&again), 0) << kind << " " << options;

            const auto onDiskFiles = FolderFiles(dir.Path());
            EXPECT_EQ(MemoryFiles(*memory), onDiskFiles) << kind << " " << options;
            EXPECT_TRUE(onDiskFiles.count("pdf2tmp_catalog.xml")) << kind;
            // Only the image page has a drawing, and figure files are expected only with this
            // option value. The check keeps the comparison from passing on sets that have no
            // figures at all.
            if (kind == "image" && options == 0x8218) {
                // What is drawn came as figure files.
                const auto svg = std::count_if(onDiskFiles.begin(), onDiskFiles.end(),
                                               [](const auto& f) { return f.first.ends_with(".svg"); });
                EXPECT_GE(svg, 1) << kind;
            }
        }
    }
}

TEST(TesselinWriterWalker, AMemorySetRefusesEmfFiguresAndWritesNoFolder) {
    ts::PdfBuilder pdf = WithHelvetica();
    pdf.addPage({.contents = {"q 2 w 72 200 m 400 260 l 300 120 l h S Q"}});
    KOLT_TEST::TempDir dir;
    auto memory = std::make_shared<KOLT_MemoryFiles>();
    CKOLT_Lib lib;
    // Both targets are set on purpose, and the folder does not exist yet. If the conversion
    // touched the disk in spite of the memory set, the folder would appear and the checks below
    // would fail.
    lib.SetOutFolder(dir.UPath() + u"/never");
    lib.SetOutMemory(memory);
    lib.SetOptions(0x8218 | KOLT_OPT_EMF_FIGURES);
    std::istringstream in(pdf.bytes());
    EXPECT_EQ(lib.Convert(&in), KOLT_OUTFOLDER_ERROR);
    EXPECT_FALSE(fs::exists(dir.Path() + "/never"));

    // A broken PDF fails as it does into a folder, and still writes nothing to disk.
    lib.SetOptions(0x8218);
    // Only the first 60 bytes are kept, which leaves no cross-reference table or trailer to read.
    std::istringstream broken(pdf.bytes().substr(0, 60));
    EXPECT_EQ(lib.Convert(&broken), KOLT_PDF_READ_ERROR);
    EXPECT_FALSE(fs::exists(dir.Path() + "/never"));
}

namespace {

std::string Rect(const QxpRect& r) {
    std::ostringstream s;
    s << r.getL() << "," << r.getT() << "," << r.getR() << "," << r.getB();
    return s.str();
}

// What the recognition reads of a loaded set, as text: the catalog, and per frame its type,
// box, writing mode, runs and table grid.
std::string Described(QXPDFXMLReader& reader) {
    // Two models are compared by their whole description, so the order of files, frames and runs
    // counts as well as their values. File paths are left out, as a set in memory has none.
    std::ostringstream s;
    QxpContents& contents = reader.getContents();
    for (int i = 0; i < contents.getNumberOfContents(); ++i)
        s << "file " << S(contents.getContent(i).getHref()) << " " << S(contents.getContent(i).getFileType()) << "\n";
    s << "run styles " << reader.getStyles().getNumberOfStyleRuns() << "\n";
    const QxpDocument& doc = reader.getDocument();
    for (int p = 0; p < doc.getNumberOfPages(); ++p) {
        const QxpPage& page = doc.getPage(p);
        for (int k = 0; k < page.getNumberOfSections(); ++k) {
            const QxpSection& section = page.getSection(k);
            for (int f = 0; f < section.getNumberOfFrames(); ++f) {
                const QxpFrame& frame = section.getFrame(f);
                s << "frame " << frame.getFrameType() << " " << Rect(frame.getRect()) << " "
                  << S(frame.getWritingMode()) << " " << S(frame.getFileId()) << "\n";
                for (int q = 0; q < frame.getNumberOfParagraphs(); ++q)
                    for (int l = 0; l < frame.getParagraph(q).getNumberOfLines(); ++l) {
                        const QxpLine& line = frame.getParagraph(q).getLine(l);
                        s << " line " << Rect(line.getRect());
                        for (int r = 0; r < line.getNumberOfRuns(); ++r)
                            s << " [" << S(line.getRun(r).getCharacters()) << "|" << S(line.getRun(r).getSid()) << "|"
                              << line.getRun(r).getZorder() << "]";
                        s << "\n";
                    }
                const QxpTable& table = frame.getTable();
                for (int r = 0; r < table.getNumberOfTableRows(); ++r) {
                    s << " row " << Rect(table.getTableRow(r).getRect());
                    for (int c = 0; c < table.getTableRow(r).getNumberOfTableCells(); ++c) {
                        const QxpCell& cell = table.getTableRow(r).getTableCell(c);
                        s << " " << cell.getBoundFirst() << cell.getBoundHorizontalNum() << cell.getBoundVerticalNum();
                    }
                    s << "\n";
                }
                for (int c = 0; c < table.getNumberOfTableColumns(); ++c)
                    s << " column " << table.getTableColumn(c).getWidth() << "\n";
            }
        }
    }
    return s.str();
}

} // namespace

TEST(TesselinWriterWalker, TheReaderLoadsTheSameModelFromMemoryAsFromItsFolder) {
    for (const auto& [kind, bytes] : KindsOfPages()) {
        for (int options : {0x0290, 0x8218}) {
            QXPDFXMLReader fromFolder, fromMemory;
            // Options and the memory mode are set before open, which does the conversion and the
            // loading in one call.
            fromFolder.setOption(options);
            fromMemory.setOption(options);
            fromMemory.setInMemory(true);
            std::istringstream in(bytes), again(bytes);
            fromFolder.open(&in);
            fromMemory.open(&again);
            const std::string described = Described(fromFolder);
            // Without this check two empty descriptions would compare equal and the test would
            // pass having compared nothing.
            EXPECT_NE(described.find("frame"), std::string::npos) << kind << " " << options;
            EXPECT_EQ(Described(fromMemory), described) << kind << " " << options;
            // A set in memory has no paths.
            EXPECT_EQ(S(fromMemory.getCatalogPath()), "");
            EXPECT_EQ(S(fromMemory.getFilePath(u"f0")), "");
            EXPECT_NE(S(fromFolder.getFilePath(u"f0")), "");
        }
    }
    // Broken input fails in memory as it does through a folder.
    QXPDFXMLReader reader;
    // A new reader in memory mode takes both failing inputs, one after the other, so the second
    // case also shows that a failed open does not keep the reader from being used again.
    reader.setInMemory(true);
    std::istringstream broken("%PDF-1.4 broken");
    try {
        reader.open(&broken);
        // Reached only when open does not throw. FAIL records the failure and returns from the
        // test, so the catch below does not swallow it.
        FAIL() << "no error";
    } catch (const XML2DOCError& e) {
        EXPECT_EQ(e.getCode(), 3);
    }
    reader.setOption(0x8218 | KOLT_OPT_EMF_FIGURES);
    // The first kind is the text page, which draws no figures. The error expected here thus comes
    // from combining the option with memory, not from a figure met during conversion.
    std::istringstream page(KindsOfPages().front().second);
    try {
        reader.open(&page);
        FAIL() << "no error";
    } catch (const XML2DOCError& e) {
        EXPECT_EQ(e.getCode(), KOLT_OUTFOLDER_ERROR);
    }
}

namespace {

// The section-level frames of the document: type, box, file and z-order.
std::vector<std::string> SectionFrames(QXPDFXMLReader& reader) {
    // Each frame becomes one string in document order, so comparing two lists also checks that no
    // frame was added, lost or moved. The box is rounded as in Rect.
    std::vector<std::string> frames;
    const QxpDocument& doc = reader.getDocument();
    for (int p = 0; p < doc.getNumberOfPages(); ++p)
        for (int k = 0; k < doc.getPage(p).getNumberOfSections(); ++k) {
            const QxpSection& section = doc.getPage(p).getSection(k);
            for (int f = 0; f < section.getNumberOfFrames(); ++f) {
                const QxpFrame& frame = section.getFrame(f);
                frames.push_back(std::to_string(frame.getFrameType()) + " " + Rect(frame.getRect()) + " " +
                                 S(frame.getFileId()) + " " + std::to_string(frame.getZorder()));
            }
        }
    return frames;
}

} // namespace

TEST(TesselinWriterWalker, APicturesOnlyDocumentKeepsEveryPictureFrameAsItWas) {
    for (const auto& [kind, bytes] : KindsOfPages()) {
        QXPDFXMLReader whole, pictures;
        whole.setOption(0x8218);
        pictures.setOption(0x8218);
        pictures.setInMemory(true);
        // Set before open like the options. The other reader loads the full document through a
        // folder, so the comparison covers the memory mode as well.
        pictures.setPicturesOnly(true);
        std::istringstream in(bytes), again(bytes);
        whole.open(&in);
        pictures.open(&again);
        std::vector<std::string> expected;
        // The expected list is the full document's frames reduced to images, with file and z-order
        // kept, so the pictures must not be renumbered when the rest is dropped. The space after
        // the type matters: without it a type 1 would also match 12.
        for (const std::string& frame : SectionFrames(whole))
            if (frame.starts_with(std::to_string(FrameTypeImage) + " "))
                expected.push_back(frame);
        EXPECT_EQ(SectionFrames(pictures), expected) << kind;
        // Makes sure there are pictures to compare, since two empty lists would be equal too.
        if (kind == "image") {
            EXPECT_FALSE(expected.empty());
        }
        // These pages hold frames that are not images, so the shorter list proves that something
        // was really left out.
        if (kind == "text" || kind == "table") {
            EXPECT_LT(expected.size(), SectionFrames(whole).size()) << kind;
        }
        // No text is left to refer to a style.
        EXPECT_GT(whole.getStyles().getNumberOfStyleRuns(), 0) << kind;
        // Counts can't be negative, so a sum of 0 means that no run, paragraph or cell style is
        // left. The check above shows that the full document did have run styles to lose.
        EXPECT_EQ(pictures.getStyles().getNumberOfStyleRuns() + pictures.getStyles().getNumberOfStyleParagraphs() +
                      pictures.getStyles().getNumberOfStyleCells(),
                  0)
            << kind;
        // The sections themselves stay.
        ASSERT_EQ(pictures.getDocument().getNumberOfPages(), whole.getDocument().getNumberOfPages());
        // Sections are kept even when all their frames are gone, so section numbers still match
        // those of the full document.
        EXPECT_EQ(pictures.getDocument().getPage(0).getNumberOfSections(),
                  whole.getDocument().getPage(0).getNumberOfSections());
    }
}
