// open(): PDFs built in the test converted by the real analyser into the reader's own
// temporary folder, the analyser's failures as reader errors, and the folder's lifetime.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <testsupport/PdfBuilder.h>
#include <testsupport/RuledTable.h>
#include <testsupport/SystemFonts.h>
#include <testsupport/TextEncoding.h>

#include "LorvexTestSupport.h"
#include "ModelDescription.h"
#include "lorvex/QXPDFXMLReader.h"
#include "tesselin/KOLT_Converter.h"
#include "tesselin/KOLT_MemoryFiles.h"
#include "tesselin/KOLT_WalkedPdf.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;
namespace fs = std::filesystem;
namespace ts = testsupport;

namespace {

// Page index i carries the text "Hello reader i+1", so a test can tell pages apart and notice a
// wrong order. The title in the info dictionary is what the loaded document is later asked for.
std::string helloPdf(int pages = 1) {
    ts::PdfBuilder pdf;
    pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    for (int i = 0; i < pages; ++i)
        pdf.addPage({.contents = {"BT /F1 12 Tf 72 720 Td (Hello reader " + std::to_string(i + 1) + ") Tj ET"}});
    pdf.info("Title", "Built for the reader");
    return pdf.bytes();
}

// Temporary folders of this test go to a private folder, so that they can be counted.
class PrivateTemp {
public:
    // The old value is copied into a string because the pointer from getenv may become invalid
    // once setenv runs. TMPDIR belongs to the whole process, so the object must be created before
    // the reader whose folders are to be counted.
    PrivateTemp() {
        const char* old = std::getenv("TMPDIR");
        if (old)
            saved = old, hadOld = true;
        ::setenv("TMPDIR", dir.path().c_str(), 1);
    }
    // A variable that was set to an empty text and one that was not set are different states,
    // which is why hadOld is kept beside saved. The body runs before dir is destroyed, so TMPDIR
    // stops pointing at the folder first.
    ~PrivateTemp() {
        if (hadOld)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // The UUID-named folders in it.
    std::vector<fs::path> folders() const {
        // A UUID name is 32 hex digits in groups of 8-4-4-4-12 joined by four hyphens: 36
        // characters, with hyphens at indexes 8, 13, 18 and 23.
        const auto isUuid = [](const std::string& name) {
            if (name.size() != 36)
                return false;
            // The cast to unsigned char matters, since isxdigit is undefined for negative values,
            // which plain char can give for names outside ASCII.
            for (size_t i = 0; i < name.size(); ++i)
                if ((i == 8 || i == 13 || i == 18 || i == 23) ? name[i] != '-' : !std::isxdigit(static_cast<unsigned char>(name[i])))
                    return false;
            return true;
        };
        // The folder is read afresh on each call, so results before and after an open can be
        // compared. Directory order is unspecified; callers that use index 0 first check that
        // there is exactly one entry.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.is_directory() && isUuid(entry.path().filename().string()))
                found.push_back(entry.path());
        return found;
    }

private:
    ts::TempDir dir;
    std::string saved;
    bool hadOld = false;
};

// Turns the outcome of open() into a value: the caught error, or a default one, whose code the
// callers take as 0, when nothing was thrown. Exceptions of other types pass through to the test.
XML2DOCError openError(QXPDFXMLReader& reader, const std::string& bytes) {
    std::istringstream in(bytes);
    try {
        reader.open(&in);
    } catch (const XML2DOCError& e) {
        return e;
    }
    return {};
}

// The text of every frame of the page, run after run.
std::string pageText(const QxpPage& page) {
    // Runs are joined without separators, so spaces or line ends appear here just when the runs
    // themselves contain them.
    std::string text;
    for (int s = 0; s < page.getNumberOfSections(); ++s)
        for (int f = 0; f < page.getSection(s).getNumberOfFrames(); ++f) {
            const QxpFrame& frame = page.getSection(s).getFrame(f);
            for (int p = 0; p < frame.getNumberOfParagraphs(); ++p)
                for (int l = 0; l < frame.getParagraph(p).getNumberOfLines(); ++l)
                    for (int r = 0; r < frame.getParagraph(p).getLine(l).getNumberOfRuns(); ++r)
                        text += S(frame.getParagraph(p).getLine(l).getRun(r).getCharacters());
        }
    return text;
}

// Pages of each kind the analyser writes: text with markup characters, a ruled table, a
// picture, vertical writing (with a Japanese font on the machine) and a page whose content is
// broken.
std::vector<std::pair<std::string, std::string>> fixturePages() {
    // Each block uses a builder of its own, so fonts and pages of one fixture don't leak into the
    // next. The name in each pair labels failures.
    std::vector<std::pair<std::string, std::string>> pages;
    {
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addPage({.contents = {"BT /F1 12 Tf 72 720 Td (Tom & Jerry <\"quoted\">) Tj 0 -14 Td (second line) Tj ET"}});
        pages.emplace_back("text", pdf.bytes());
    }
    {
        ts::RuledTable table;
        table.rows = {{"Name", "Price", "Qty"}, {"Apple", "120", "3"}, {"Pear", "95", "12"}};
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        // The newline keeps the closing ET apart from the first operator of the table's content;
        // without it the two could merge into one token.
        pdf.addPage({.contents = {"BT /F1 12 Tf 72 780 Td (Prices) Tj ET\n" + table.content()}});
        pages.emplace_back("table", pdf.bytes());
    }
    {
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        pdf.addImage("Im1", {.width = 16, .height = 16});
        // The matrix scales the unit square of the image to 200 by 150 points with its lower left
        // corner at (72, 400). The caption's baseline at 380 lies just below it.
        pdf.addPage({.contents = {"q 200 0 0 150 72 400 cm /Im1 Do Q BT /F1 12 Tf 72 380 Td (Caption) Tj ET"}});
        pages.emplace_back("image", pdf.bytes());
    }
    // Without a Japanese font the vertical page is left out, so the list has four or five entries.
    // Tests must loop over it rather than count on positions.
    if (!ts::japaneseFontPath().empty()) {
        const ts::EncodedText jp = ts::encodeIdentity(ts::japaneseFontPath(), "縦書きの文章");
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::CidFont{.encoding = "Identity-V", .widths = jp.widths, .toUnicode = jp.toUnicode});
        pdf.addPage({.contents = {"BT /F1 14 Tf 500 780 Td " + jp.pdf() + " Tj 0 0 Td -20 0 Td " + jp.pdf() + " Tj ET"}});
        pages.emplace_back("vertical", pdf.bytes());
    }
    {
        ts::PdfBuilder pdf;
        pdf.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
        // Valid text comes first, then damage of several kinds: a closing bracket without an
        // opening one, a font that is not declared and has no size, and q and BT left open. The
        // conversion is still expected to succeed.
        pdf.addPage({.contents = {"BT /F1 12 Tf 72 720 Td (kept) Tj ET q 1 0 0 rg 10 10 m 50 ] re f BT /F9 Tf (lost) Tj"}});
        pages.emplace_back("broken content", pdf.bytes());
    }
    return pages;
}

// The file set of one conversion in memory, recorded or written as text.
std::shared_ptr<KOLT_ANALYZER::KOLT_MemoryFiles> convertInMemory(const std::string& bytes, int option, bool record) {
    auto files = std::make_shared<KOLT_ANALYZER::KOLT_MemoryFiles>();
    // The choice between recording and text is made before the conversion, since the files are
    // filled while it runs.
    files->SetRecordXml(record);
    KOLT_ANALYZER::KOLT_Converter converter;
    converter.KOLT_SetOutMemory(files);
    converter.KOLT_SetBaseName(U("pdf2tmp"));
    converter.KOLT_SetConversionOption(option);
    std::istringstream in(bytes);
    // ASSERT_EQ can't be used in a function that returns a value, so a failed conversion is
    // reported here and the caller still receives whatever files exist.
    EXPECT_EQ(converter.KOLT_Convert(&in), KOLT_ANALYZER::KOLT_NO_ERROR);
    return files;
}

// Kind, place and text of every frame, page after page.
std::string frames(QxpDocument& document) {
    // The result is one text per document, so a mismatch between two models shows up as a readable
    // difference of lines.
    std::ostringstream out;
    for (int p = 0; p < document.getNumberOfPages(); ++p) {
        const QxpPage& page = document.getPage(p);
        for (int s = 0; s < page.getNumberOfSections(); ++s)
            for (int f = 0; f < page.getSection(s).getNumberOfFrames(); ++f) {
                const QxpFrame& frame = page.getSection(s).getFrame(f);
                const QxpRect& r = frame.getRect();
                // The stream prints floats with six significant digits by default, so smaller
                // differences in position don't show in this text.
                out << frame.getFrameType() << " " << r.getL() << " " << r.getT() << " " << r.getR() << " "
                    << r.getB() << " " << S(frame.getWritingMode()) << "\n";
            }
        out << pageText(page) << "\n";
    }
    return out.str();
}

} // namespace

TEST(LorvexConversion, BuiltPdfConvertsAndLoads) {
    PrivateTemp temp;
    QXPDFXMLReader reader;
    reader.setOption(0x8290);
    reader.setTargetOption(0);
    // The options are set before opening because the conversion runs inside open().
    const XML2DOCError e = openError(reader, helloPdf(2));
    ASSERT_EQ(e.getCode(), 0) << e.getMessage();

    // The catalog of the conversion is in the reader's own folder and lists the document and
    // style files.
    const std::string catalog = S(reader.getCatalogPath());
    // The check has to stop the test on failure, since the next line reads element 0. A count of 1
    // also shows that the conversion left no second folder behind.
    ASSERT_EQ(temp.folders().size(), 1u);
    EXPECT_EQ(fs::path(catalog), temp.folders()[0] / "pdf2tmp_catalog.xml");
    EXPECT_TRUE(fs::exists(catalog));
    const QxpContent& document = reader.getContents().getContent(U("DOCUMENT"));
    EXPECT_EQ(S(document.getHref()), "pdf2tmp.xml");
    EXPECT_EQ(S(document.getId()), "f0");
    EXPECT_EQ(S(reader.getContents().getContent(U("STYLE")).getHref()), "pdf2tmp_style.xml");
    EXPECT_GE(reader.getStyles().getNumberOfStyleRuns(), 2);
    EXPECT_GE(reader.getStyles().getNumberOfStyleParagraphs(), 1);

    // The pages with their text.
    QxpDocument& doc = reader.getDocument();
    EXPECT_EQ(doc.getPageCount(), 2);
    EXPECT_EQ(S(doc.getTitle()), "Built for the reader");
    ASSERT_EQ(doc.getNumberOfPages(), 2);
    for (int i = 0; i < doc.getNumberOfPages(); ++i) {
        const QxpPage& page = doc.getPage(i);
        // 595 by 842 points is A4 in whole points; the page built above named no size of its own.
        EXPECT_FLOAT_EQ(page.getWidth(), 595);
        EXPECT_FLOAT_EQ(page.getHeight(), 842);
        ASSERT_GE(page.getNumberOfSections(), 1);
        std::string text = pageText(page);
        // The analyser ends a Latin line with a space of its own.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        EXPECT_EQ(text, "Hello reader " + std::to_string(i + 1)) << i;
    }
}

TEST(LorvexConversion, AWalkKeptByOneConversionServesTheNextWithOtherOptions) {
    PrivateTemp temp;
    // The walk is held by a shared pointer outside the readers, so it can outlive the one that
    // fills it.
    auto walked = std::make_shared<KOLT_ANALYZER::KOLT_WalkedPdf>(true);
    {
        // The first reader lives in a block of its own and is destroyed before the walk is used
        // again. The kept walk must therefore not depend on that reader, its stream or its
        // temporary folder.
        QXPDFXMLReader first;
        first.setOption(0x0290);
        first.setWalkedPdf(walked);
        ASSERT_EQ(openError(first, helloPdf(2)).getCode(), 0);
    }
    EXPECT_TRUE(walked->IsKept());

    // The second conversion does not read its stream: the kept walk stands for the PDF.
    QXPDFXMLReader second;
    second.setOption(0x8218);
    second.setWalkedPdf(walked);
    ASSERT_EQ(openError(second, "not read").getCode(), 0);
    // This reader converts the real PDF with the same options as the second one and serves as the
    // yardstick: a kept walk must give the same pages and text as a fresh conversion.
    QXPDFXMLReader direct;
    direct.setOption(0x8218);
    ASSERT_EQ(openError(direct, helloPdf(2)).getCode(), 0);
    EXPECT_EQ(S(second.getDocument().getTitle()), "Built for the reader");
    ASSERT_EQ(second.getDocument().getNumberOfPages(), direct.getDocument().getNumberOfPages());
    for (int i = 0; i < direct.getDocument().getNumberOfPages(); ++i)
        EXPECT_EQ(pageText(second.getDocument().getPage(i)), pageText(direct.getDocument().getPage(i))) << i;

    // Without a kept walk the same stream is an error.
    QXPDFXMLReader unkept;
    unkept.setOption(0x8218);
    // A new walk object holds nothing yet, so the analyser has to read the stream and fails on it.
    // This rules out that the success above came from ignoring bad input.
    unkept.setWalkedPdf(std::make_shared<KOLT_ANALYZER::KOLT_WalkedPdf>(true));
    EXPECT_NE(openError(unkept, "not read").getCode(), 0);
}

TEST(LorvexConversion, AFileSetInMemoryIsRecordedAndLoadsAsItsText) {
    PrivateTemp temp;
    for (const auto& [name, bytes] : fixturePages()) {
        // The loop runs each fixture with both option values, because the options change what the
        // analyser writes and either set must survive recording.
        for (const int option : {0x8290, 0x8218}) {
            const std::string what = name + " with options " + std::to_string(option);
            // Every file of a recorded set reads as the file written as text.
            const auto recorded = convertInMemory(bytes, option, true);
            const auto written = convertInMemory(bytes, option, false);
            // The loop below asks both sets for the same file names, so the test stops if the
            // lists differ.
            ASSERT_EQ(recorded->Names(), written->Names()) << what;
            int recordings = 0;
            for (const icu::UnicodeString& file : written->Names()) {
                // A file set written as text must have no recordings at all, while in a recorded
                // set some files may still be plain; hence recordings are counted here rather than
                // required for each file.
                recordings += recorded->Recording(file) ? 1 : 0;
                EXPECT_FALSE(written->Recording(file)) << what;
                EXPECT_EQ(recorded->Content(file), written->Content(file)) << what << " " << S(file);
                // The size is checked apart from the content, since a recorded file must report
                // the length of its text even though it is not stored as text.
                EXPECT_EQ(recorded->Size(file), written->Size(file)) << what << " " << S(file);
            }
            // The catalog, the document and the style file at least.
            EXPECT_GE(recordings, 3) << what;

            // The reader's model from the recorded set equals the one parsed from the files.
            QXPDFXMLReader direct;
            direct.setOption(option);
            // This switch is the one difference between the two readers: one loads the file set
            // from memory, the other from files in its temporary folder. Any difference in the
            // models below comes from that route.
            direct.setInMemory(true);
            ASSERT_EQ(openError(direct, bytes).getCode(), 0) << what;
            QXPDFXMLReader parsed;
            parsed.setOption(option);
            ASSERT_EQ(openError(parsed, bytes).getCode(), 0) << what;
            EXPECT_EQ(frames(direct.getDocument()), frames(parsed.getDocument())) << what;
            EXPECT_EQ(ModelDescription().of(direct.getDocument()), ModelDescription().of(parsed.getDocument())) << what;
            EXPECT_EQ(ModelDescription().of(direct.getStyles()), ModelDescription().of(parsed.getStyles())) << what;
            EXPECT_EQ(direct.getStyles().getNumberOfStyleRuns(), parsed.getStyles().getNumberOfStyleRuns()) << what;
        }
    }
}

TEST(LorvexConversion, AnalyserFailuresBecomeReaderErrors) {
    PrivateTemp temp;
    ts::PdfBuilder locked;
    locked.addFont("F1", ts::StandardFont{.baseFont = "Helvetica"});
    locked.addPage({.contents = {"BT /F1 12 Tf 72 720 Td (Secret) Tj ET"}});
    // The user and owner passwords differ, so the case of a wrong password can't match either of
    // them by accident.
    locked.encrypt({.userPassword = "open-sesame", .ownerPassword = "owner"});
    const std::string lockedBytes = locked.bytes();

    // A null password means that setPassword is not called at all, which separates the missing
    // password from the wrong one.
    struct Case {
        const char* name;
        std::string bytes;
        const char* password;
        int code;
        const char* message;
    };
    // Input that can't be read as a PDF gives 3, be it foreign text, no bytes at all or a PDF cut
    // after 40 bytes. A locked file gives 2 whether the password is absent or wrong, so a caller
    // can't tell these two apart by code.
    const Case cases[] = {
        {"not a PDF", "this is not a PDF at all", nullptr, 3, "PDF File read errors."},
        {"empty stream", "", nullptr, 3, "PDF File read errors."},
        {"truncated PDF", helloPdf().substr(0, 40), nullptr, 3, "PDF File read errors."},
        {"password missing", lockedBytes, nullptr, 2, "Password is required."},
        {"password wrong", lockedBytes, "guess", 2, "Password is required."},
    };
    for (const Case& c : cases) {
        // The reader is created anew in each round and destroyed at its end, so the folder count
        // is 1 in every round instead of growing, and 0 after the loop.
        QXPDFXMLReader reader;
        if (c.password)
            reader.setPassword(c.password);
        const XML2DOCError e = openError(reader, c.bytes);
        EXPECT_EQ(e.getCode(), c.code) << c.name;
        EXPECT_EQ(e.getMessage(), c.message) << c.name;
        // Nothing was loaded; the folder stays until the reader goes.
        EXPECT_EQ(reader.getContents().getNumberOfContents(), 0) << c.name;
        EXPECT_EQ(temp.folders().size(), 1u) << c.name;
    }
    EXPECT_TRUE(temp.folders().empty());

    // The right password opens it: the conversion itself succeeds (any error is the loader's).
    QXPDFXMLReader reader;
    reader.setPassword(icu::UnicodeString(u"open-sesame"));
    const XML2DOCError e = openError(reader, lockedBytes);
    // Codes 1 to 19 would mean that the analyser failed. Codes from 200 on come from loading,
    // after the conversion is done, and are accepted here.
    EXPECT_TRUE(e.getCode() == 0 || e.getCode() >= 200) << e.getCode() << " " << e.getMessage();
    // Entries in the contents show that the catalog was written and read, which did not happen in
    // the failing cases above.
    EXPECT_GT(reader.getContents().getNumberOfContents(), 0);
}

TEST(LorvexConversion, NoInputIsAnOpenError) {
    PrivateTemp temp;
    QXPDFXMLReader reader;
    try {
        // The cast picks the stream overload; a bare nullptr would fit the path overload as well.
        reader.open(static_cast<std::istream*>(nullptr));
        // FAIL is reached when open() returns normally, so a missing exception is not taken for a
        // pass.
        FAIL() << "no error";
    } catch (const XML2DOCError& e) {
        EXPECT_EQ(e.getCode(), 100);
        EXPECT_EQ(e.getMessage(), "DOCUMENT File open errors.");
    }
    // The folder was made but nothing written into it.
    ASSERT_EQ(temp.folders().size(), 1u);
    EXPECT_TRUE(fs::is_empty(temp.folders()[0]));

    // The cast gives all three elements the type const char*. With a bare nullptr the list would
    // have no common type and would not compile.
    for (const char* path : {"/no/such/file.pdf", "", static_cast<const char*>(nullptr)}) {
        try {
            reader.open(path);
            FAIL() << "no error";
        } catch (const XML2DOCError& e) {
            EXPECT_EQ(e.getCode(), 100);
        }
    }
    // A folder is no file either.
    EXPECT_THROW(reader.open(UP(fs::temp_directory_path())), XML2DOCError);
    // Five failed opens on the same reader leave one folder, not five, so failures do not pile up
    // folders either.
    EXPECT_EQ(temp.folders().size(), 1u);
}

TEST(LorvexConversion, OpenByPath) {
    PrivateTemp temp;
    ts::TempDir dir;
    const fs::path pdf = dir.write("in.pdf", helloPdf());
    QXPDFXMLReader reader;
    // The path is read before the open to show that a new reader has no catalog yet; it is
    // compared further down.
    const std::string before = S(reader.getCatalogPath());
    try {
        reader.open(pdf.c_str());
    } catch (const XML2DOCError& e) {
        // An error from loading is tolerated, but one from opening or converting the file, such as
        // 100 or 3, fails the test.
        EXPECT_GE(e.getCode(), 200) << e.getMessage();
    }
    EXPECT_EQ(before, "");
    EXPECT_EQ(S(reader.getContents().getContent(U("DOCUMENT")).getHref()), "pdf2tmp.xml");
}

TEST(LorvexConversion, TemporaryFolderLifetime) {
    PrivateTemp temp;
    const std::string bytes = helloPdf();
    {
        // Constructing a reader creates no folder; that happens in open().
        QXPDFXMLReader idle;
        EXPECT_TRUE(temp.folders().empty());
    }
    fs::path first;
    {
        QXPDFXMLReader reader;
        // The returned error is ignored on purpose, since this part looks at folders and not at
        // the outcome of the conversion.
        openError(reader, bytes);
        ASSERT_EQ(temp.folders().size(), 1u);
        first = temp.folders()[0];
        // A second open removes the first folder and works in a new one.
        openError(reader, bytes);
        ASSERT_EQ(temp.folders().size(), 1u);
        // The name must differ, not just the count: a reader that emptied and reused its old
        // folder would also show one folder.
        EXPECT_NE(temp.folders()[0], first);
        EXPECT_EQ(fs::path(S(reader.getCatalogPath())).parent_path(), temp.folders()[0]);
        // Whatever lies inside the folder goes with it.
        fs::create_directories(temp.folders()[0] / "a" / "b");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the folder is removed.
        std::ofstream(temp.folders()[0] / "a" / "b" / "leaf.txt") << "x";
        // Loading an existing set removes the conversion's folder; the set is only read.
        FileSet set;
        // From here on the reader works on files it does not own. Treating the folder of the set
        // like its own would delete the user's files, which the check on set.xml would notice.
        reader.loadCatalogXML(UP(set.standard(kMinimalDocument)));
        EXPECT_EQ(temp.folders().size(), 1u);
        EXPECT_TRUE(fs::exists(set.path() / "set.xml"));
    }
    EXPECT_TRUE(temp.folders().empty());

    // A listener that refuses the first text: 1100, and the folder with the analyser's files
    // stays until the reader goes.
    class Refuse : public ReaderMessageListener {
        // Returning false asks the reader to stop. The listener is declared before the reader that
        // holds its address, so it lives longer.
        bool onMessage(const char*) override { return false; }
    } refuse;
    {
        QXPDFXMLReader reader;
        reader.setMessageListener(&refuse);
        const XML2DOCError e = openError(reader, bytes);
        EXPECT_EQ(e.getCode(), 1100);
        EXPECT_EQ(e.getMessage(), "Interruption by user.");
        ASSERT_EQ(temp.folders().size(), 1u);
        // The catalog is on disk although the open was refused, so the analyser had already
        // written its files by then.
        EXPECT_TRUE(fs::exists(S(reader.getCatalogPath())));
    }
    EXPECT_TRUE(temp.folders().empty());

    // An exception other than the reader's own (here the listener's) also leaves nothing behind
    // once the reader is gone.
    class Throws : public ReaderMessageListener {
        // The exception starts in a callback inside open(), so it leaves through the reader's own
        // code. The reader must still remember its folder for its destructor to remove it.
        bool onMessage(const char*) override { throw std::runtime_error("listener failed"); }
    } throws;
    {
        QXPDFXMLReader reader;
        reader.setMessageListener(&throws);
        std::istringstream in(bytes);
        EXPECT_THROW(reader.open(&in), std::runtime_error);
    }
    EXPECT_TRUE(temp.folders().empty());
}

TEST(LorvexErrors, TextsOfCodes) {
    // Conversion results and reader codes are two separate number ranges with their own texts. 3
    // is a read error here but falls to the general text as a reader code, while 100 does the
    // reverse.
    const std::pair<int, const char*> conversion[] = {
        {1, "DOCUMENT File open errors."},
        {2, "Password is required."},
        {3, "PDF File read errors."},
        {4, "Page processing errors."},
        {5, "Section processing errors."},
        {6, "frame processing errors."},
        {7, "Paragraph processing errors."},
        {8, "Text Line processing errors."},
        {9, "Text processing errors."},
        {10, "Font processing errors."},
        {11, "Graphic processing errors."},
        {12, "Table processing errors."},
        {13, "Row processing errors."},
        {14, "SVG processing errors."},
        {15, "DOCUMENT File write errors."},
        {16, "OutFolder errors."},
        {17, "Other processing errors."},
        {18, "Other processing errors."},
        {19, "Other processing errors."},
        {-4, "Other processing errors."},
        {100, "Other processing errors."},
    };
    for (const auto& [code, text] : conversion) {
        const XML2DOCError e = XML2DOCError::fromConversionResult(code);
        // Codes without a text of their own, such as -4, keep their number, so the cause can still
        // be told when the message is the general one.
        EXPECT_EQ(e.getCode(), code);
        EXPECT_EQ(e.getMessage(), text) << code;
    }
    const std::pair<int, const char*> reader[] = {
        {100, "DOCUMENT File open errors."},
        {201, "There is no catalog XML information."},
        {202, "Other processing errors."},
        {203, "There is no style XML information."},
        {204, "There is no document XML information."},
        {1100, "Interruption by user."},
        {3, "Other processing errors."},
    };
    for (const auto& [code, text] : reader)
        EXPECT_EQ(XML2DOCError::fromReaderCode(code).getMessage(), text) << code;
    const XML2DOCError copied = XML2DOCError::fromReaderCode(201);
    // The move takes from a temporary copy, so copied stays intact and can be compared with the
    // result two lines below.
    XML2DOCError moved = std::move(XML2DOCError(copied));
    EXPECT_EQ(moved.code, 201);
    EXPECT_EQ(moved.message, copied.message);
}

TEST(LorvexErrors, EachCodeHasItsCategoryAndOneHandlerSeesThemAll) {
    using QXCommonNS::QXErrorCategory;
    // Categories separate codes that share one text: 18 and 19 both read "Other processing
    // errors." but are Cancelled and Internal. Cancelling is also reported by two codes, 18 from
    // the conversion and 1100 from the reader.
    const std::pair<int, QXErrorCategory> cases[] = {
        {2, QXErrorCategory::Password},
        {3, QXErrorCategory::Input},
        {5, QXErrorCategory::Limit},
        {15, QXErrorCategory::Output},
        {16, QXErrorCategory::Output},
        {18, QXErrorCategory::Cancelled},
        {19, QXErrorCategory::Internal},
        {100, QXErrorCategory::Argument},
        {203, QXErrorCategory::Input},
        {206, QXErrorCategory::Input},
        {1100, QXErrorCategory::Cancelled},
    };
    for (const auto& [code, category] : cases) {
        try {
            // Codes under 100 go through the conversion factory and the rest through the reader's:
            // 19 takes the first, 100 the second. Both branches give the same type, so the
            // conditional throws a complete XML2DOCError.
            throw code < 100 ? XML2DOCError::fromConversionResult(code) : XML2DOCError::fromReaderCode(code);
        } catch (const QXCommonNS::QXError& e) {
            // The handler catches by reference to the base type, which keeps the thrown object
            // whole. That is what lets the cast back to XML2DOCError below succeed; on any other
            // type it would throw std::bad_cast.
            EXPECT_EQ(e.category(), category) << code;
            EXPECT_EQ(e.errorCode(), code);
            EXPECT_EQ(std::string(e.what()), dynamic_cast<const XML2DOCError&>(e).getMessage()) << code;
        }
    }
}
