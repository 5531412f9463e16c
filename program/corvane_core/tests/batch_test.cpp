// The batch runs of the program: the package job from end to end, passwords, broken input,
// template jobs, the single-instance guard and the clean-up of the work folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include "AppTestSupport.h"
#include "corvane_core/CSingleInstanceLock.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerHost.h"
#include "qxzip/QXZipReader.h"
#include "testsupport/DeclaredImages.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/PdfDamage.h"

namespace {

using apptest::runCorvane;
using apptest::Sandbox;

// An archive that does not open gives an empty list, the same as one without entries. Callers
// therefore look for entries by name, and a failed open shows up as a missing entry.
std::vector<std::string> zipEntries(const QString& path) {
    QXZipNS::QXZipReader zip;
    std::vector<std::string> names;
    if (!zip.open(QFile::encodeName(path).toStdString())) return names;
    for (const auto& e : zip.entries()) names.push_back(e.name);
    return names;
}

// Everything the package holds as text, extracted into folder.
QString packageText(const QString& path, const QString& folder) {
    QXZipNS::QXZipReader zip;
    // Opening and extracting must both succeed. The empty string returned otherwise has to be
    // ruled out by the caller before it checks that some text is absent, because nothing is ever
    // found in an empty string.
    if (!zip.open(QFile::encodeName(path).toStdString()) || !zip.extractAll(QFile::encodeName(folder).toStdString()))
        return QString();
    // The two XML parts are joined into one string, so one search covers both. The PDF inside the
    // package is extracted too but not read here.
    return apptest::readFile(folder + QStringLiteral("/Corvane/main.xml")) +
           apptest::readFile(folder + QStringLiteral("/Corvane/main.tvor"));
}

// Googletest builds a new fixture object for each test, so no test sees the files, settings or
// lock of another. Several runs inside one test do share the sandbox, and some tests depend on
// that: a package written by one run is the input of the next.
class BatchTest : public ::testing::Test {
protected:
    // The extra arguments follow /D and /O, so a caller adds just what differs, such as /P with a
    // format or /PASSWORD. The document need not be a PDF: some tests pass an .ivor package to
    // export it again.
    apptest::RunResult analyse(const QString& pdf, const QString& out, const QStringList& extra = {}) {
        return runCorvane(sandbox, QStringList{QStringLiteral("/D"), pdf, QStringLiteral("/O"), out} + extra);
    }
    // Files count as well as folders, so a stray temporary file fails the check too. Names that
    // start with a dot are not listed, because QDir::Hidden is not asked for.
    bool workFoldersGone() const { return QDir(sandbox.tmpDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }

    Sandbox sandbox;
};

TEST_F(BatchTest, EveryPageIsAnalysedAndThePackageLoadsBack) {
    const QString pdf = sandbox.write(QStringLiteral("report.pdf"), apptest::textPdf(2));
    const QString out = sandbox.path(QStringLiteral("report.ivor"));
    const apptest::RunResult r = analyse(pdf, out);
    // An assertion rather than an expectation, since all that follows reads the package. Both
    // output streams are printed with a failure to show at which step the run stopped.
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The whole console text is compared. A page number is followed by a space, the last one too,
    // which is why a space stands before the line break.
    EXPECT_EQ(r.out, QStringLiteral("ページを解析して認識 %1\n総ページ数 2 ... 1 2 \n認識結果 %2\n").arg(pdf, out));
    EXPECT_TRUE(workFoldersGone());

    const std::vector<std::string> entries = zipEntries(out);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Corvane/main.xml"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Corvane/main.pdf"), entries.end());

    // The package is read back in the test process through the program's own loader, with a host
    // whose settings file lies in the sandbox.
    Tallowin::CGleanerBasicHost host(sandbox.path(QStringLiteral("settings.ini")));
    // The host is registered globally before the package is opened, and is taken out again at the
    // end of the test while the local object still exists.
    Tallowin::SetGleanerHost(&host);
    Tallowin::CGleanerAppData& data = host.GetGleanerAppData();
    ASSERT_TRUE(data.OpenPackage(out, host.TempFiles()));
    EXPECT_EQ(data.pdf_name, QStringLiteral("report"));
    ASSERT_EQ(data.gleaner_template.pages.size(), 2);
    // Area rectangles are measured in dots at this resolution, while the PDF is laid out in
    // points, 72 to the inch. The checks below convert with points * dpi / 72: at 144 dpi, 200
    // points would be 400 dots.
    const int dpi = data.gleaner_template.option.text_dpi;
    for (int i = 0; i < 2; ++i) {
        const Tallowin::CGleanerPage& page = data.gleaner_template.pages[i];
        EXPECT_EQ(page.page_width_mm, 210);
        EXPECT_EQ(page.page_height_mm, 297);
        // At least one text area is asserted before the first is taken. The exact number is left
        // open, as the analysis may divide the text.
        ASSERT_GE(page.text_areas.size(), 1) << i;
        // The text starts one inch from the left edge, 82 points from the top.
        const Tallowin::GleanerRect& r0 = page.text_areas[0].rect;
        // One inch is dpi dots. The tolerance of dpi / 8 is an eighth of an inch, or 9 points,
        // which leaves room for how closely the area fits the glyphs.
        EXPECT_NEAR(r0.left, 72 * dpi / 72, dpi / 8) << i;
        // Just an upper limit: the first area has to begin less than 100 points from the top,
        // which leaves 18 points below the place where the text starts.
        EXPECT_LT(r0.top, 100 * dpi / 72) << i;
        EXPECT_EQ(page.text_areas[0].area_type, 0);
        // One counter runs through both lists without being reset, so the order must start at 1,
        // have no gaps and place text before images. Two text areas and one picture would have to
        // be numbered 1, 2 and 3.
        int order = 1;
        for (const auto& a : page.text_areas) EXPECT_EQ(a.output_order, order++);
        for (const auto& a : page.image_areas) EXPECT_EQ(a.output_order, order++);
    }
    // The picture on page 1 (200 x 150 points at 200, 292 from the top) is an image area.
    const auto& images = data.gleaner_template.pages[0].image_areas;
    ASSERT_EQ(images.size(), 1);
    // The picture begins at 200 points and is 200 wide, so its right edge is at 400. At 144 dpi
    // that is 400 and 800 dots, each give or take 18.
    EXPECT_NEAR(images[0].rect.left, 200 * dpi / 72, dpi / 8);
    EXPECT_NEAR(images[0].rect.right, 400 * dpi / 72, dpi / 8);
    EXPECT_TRUE(data.gleaner_template.pages[1].image_areas.isEmpty());
    // Clears the global pointer before the local host is destroyed at the closing brace, so that
    // it does not point to a dead object.
    Tallowin::SetGleanerHost(nullptr);
}

// The batch loads only what it uses. The executable holds the code of the program's own libraries
// and loads none of them; the window's libraries (Qt Widgets, Qt Gui and the rest), the OCR engine
// (Tesseract, Leptonica and what they pull in), libzip, libxml2, the renderer's drawing engine
// (poppler, cairo) and FreeType are opened when a window, a recognition, a package, an XML text, a
// drawing or a font program asks for them. A page with a picture draws it for the export;
// a page of text alone in a standard font draws nothing and reads no font program.
TEST_F(BatchTest, AnExportLoadsNeitherTheWindowNorTheOcrEngineAndTextAloneNotTheRenderer) {
    // The counterpart to the document with a picture: one line in a standard font with no font
    // program in the file, so the run has neither a picture to draw nor an embedded font to read.
    testsupport::PdfBuilder text;
    text.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    text.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Nothing but a line of text) Tj ET"}});
    // The flag says whether the drawing libraries are expected in the loader's log for that
    // document.
    const std::pair<std::string, bool> cases[] = {{apptest::textPdf(1), true}, {text.bytes(), false}};
    int run = 0;
    for (const auto& [bytes, drawn] : cases) {
        SCOPED_TRACE(drawn ? "with a picture" : "text alone");
        // The run number goes into the names of the PDF, the output and the log, so the second
        // case cannot pick up the log of the first: 1.pdf goes with loader1, 2.pdf with loader2.
        const QString name = QString::number(++run);
        const QString pdf = sandbox.write(name + QStringLiteral(".pdf"), bytes);
        const QString out = sandbox.path(name + QStringLiteral(".txt"));
        // A prefix rather than a complete file name. The dynamic loader appends a dot and the
        // process id to LD_DEBUG_OUTPUT, so the logs are found below with the pattern loader1.*
        // and joined.
        const QString log = sandbox.path(QStringLiteral("loader") + name);
        const apptest::RunResult r =
            runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out, QStringLiteral("/P"), QStringLiteral("@TEXT")},
                       QByteArray(), {QStringLiteral("LD_DEBUG=files"), QStringLiteral("LD_DEBUG_OUTPUT=") + log});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Both documents contain these words. Finding them shows that the run really did the
        // export whose libraries are being checked.
        EXPECT_TRUE(apptest::readFile(out).contains(QStringLiteral("line of text")));
        QString loaded;
        for (const QFileInfo& file :
             QDir(sandbox.path(QString())).entryInfoList({QStringLiteral("loader") + name + QStringLiteral(".*")}, QDir::Files))
            loaded += apptest::readFile(file.filePath());
        // Without this check an empty log would satisfy all the expectations that a library is
        // absent. Qt Core serves as the marker because the program cannot run without it.
        ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so"))) << "the loader wrote no log";
        // The executable holds the code of the libraries the batch runs; it loads none of them.
        for (const char* name : {"libcorvane_core.so", "libcorvane_batch.so", "libqxpdf.so", "libqxcommon.so",
                                 "libcorvane_window.so", "libQt6Widgets.so", "libQt6Gui.so", "libQt6Network.so",
                                 "libcorvane_tesseract.so", "libtesseract.so", "liblept.so", "libzip.so", "libxml2.so"})
            EXPECT_FALSE(loaded.contains(QLatin1String(name))) << name;
        // Compared with the flag in both directions: the libraries must appear for the picture and
        // must not appear for the text alone. The names are matched as parts of the log, so
        // "libpoppler" covers every library whose name begins that way.
        for (const char* name : {"libqxrender_draw.so", "libpoppler", "libcairo.so", "libfreetype.so"})
            EXPECT_EQ(loaded.contains(QLatin1String(name)), drawn) << name;
    }
}

TEST_F(BatchTest, PasswordsComeFromTheCommandLineAndGoNowhereElse) {
    const std::string secret = "Owner-Secret-42";
    // The document has two passwords, the user password first and the owner password second. The
    // owner password is the one searched for in all outputs below.
    const QString pdf = sandbox.write(QStringLiteral("locked.pdf"), apptest::encryptedPdf("User-Secret-7", secret));
    const QString out = sandbox.path(QStringLiteral("locked.ivor"));

    // Why the file did not open: no password given, or not the right one.
    const std::pair<QStringList, QString> refused[] = {
        {QStringList{}, QStringLiteral(u"このPDFを開くにはパスワードが必要です。/PASSWORD で指定してください。")},
        {QStringList{QStringLiteral("/PASSWORD"), QStringLiteral("wrong")}, QStringLiteral(u"パスワードが正しくありません。")},
    };
    // Both refused runs use the same output path, and neither may create the file. So the check
    // for its absence holds for the second run as well without removing anything in between.
    for (const auto& [extra, reason] : refused) {
        const apptest::RunResult r = analyse(pdf, out, extra);
        EXPECT_EQ(r.exitCode, 1);
        // The heading is printed before the document is opened, so it stands on standard output
        // even when opening fails. No page count follows it.
        EXPECT_EQ(r.out, QStringLiteral("ページを解析して認識 %1\n").arg(pdf));
        EXPECT_EQ(r.err, QStringLiteral(u"PDF ファイルを開けませんでした。 %1: ").arg(pdf) + reason + u'\n');
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(workFoldersGone());
    }

    // The same file and output path as in the refused runs, now with the right password. This
    // shows that the password alone made the difference.
    const apptest::RunResult r = analyse(pdf, out, {QStringLiteral("/PASSWORD"), QString::fromStdString(secret)});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The successful run is the one that matters here, since it had the real password in hand
    // while it wrote its messages, the package and any settings.
    EXPECT_FALSE(r.out.contains(QString::fromStdString(secret)));
    EXPECT_FALSE(r.err.contains(QString::fromStdString(secret)));
    const QString text = packageText(out, sandbox.path(QStringLiteral("unpacked")));
    // Required before the next check: an unreadable package would give empty text, in which the
    // password is of course not found.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QString::fromStdString(secret)));
    // Nor is it kept in the settings.
    QDirIterator it(sandbox.configDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) EXPECT_FALSE(apptest::readFile(it.next()).contains(QString::fromStdString(secret)));

    // The user password opens the file too: the batch works with what it is given.
    const apptest::RunResult user = analyse(pdf, sandbox.path(QStringLiteral("user.ivor")),
                                            {QStringLiteral("/PASSWORD"), QStringLiteral("User-Secret-7")});
    EXPECT_EQ(user.exitCode, 0);
}

namespace {

// bytes with the first `from` after `after` replaced by `to` (of the same length: nothing moves).
std::string replacedOnce(std::string bytes, const std::string& after, const std::string& from, const std::string& to) {
    // The inner search gives the starting point. An empty `after` is found at 0, so the whole text
    // is searched. If `after` does not occur, the start is npos, the outer search fails too, and
    // the next line reports it.
    const size_t at = bytes.find(from, bytes.find(after));
    EXPECT_NE(at, std::string::npos) << from;
    // The cross-reference table of a PDF holds byte offsets. A replacement of another length would
    // shift the objects behind it, and the test would then meet a second kind of damage besides
    // the intended one.
    EXPECT_EQ(from.size(), to.size());
    // std::string::replace throws when the position is npos. The unchanged text is returned
    // instead, and the failed expectation above tells why.
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

// Overwrites as many bytes as the new header has. With eight characters, as in "%PDF-1.2", exactly
// the marker and the version are replaced and the offsets of all objects stay valid.
std::string withHeader(std::string bytes, const std::string& header) { return bytes.replace(0, header.size(), header); }

// The page tree's first kid named by an object number that names nothing.
std::string firstKidMissing(std::string bytes) {
    // Finds the digits of the first object number after the opening bracket and turns each one
    // into a 9, so 3 becomes 9 and 12 becomes 99. The length stays the same, which keeps the
    // offsets valid. The document must have no object with the resulting number.
    const size_t kids = bytes.find("/Kids [");
    const size_t digits = bytes.find_first_of("0123456789", kids);
    const size_t end = bytes.find_first_not_of("0123456789", digits);
    // Checked once after all three searches, which is possible because a search starting at npos
    // simply gives npos again. Text without the expected pattern comes back unchanged.
    if (kids == std::string::npos || end == std::string::npos) return bytes;
    bytes.replace(digits, end - digits, std::string(end - digits, '9'));
    return bytes;
}

} // namespace

TEST_F(BatchTest, ABrokenPdfIsReportedWithWhyAndLeavesTheOutputAlone) {
    const std::string good = apptest::textPdf(1);
    testsupport::PdfBuilder signedPdf;
    signedPdf.addPage({});
    // A signature field with a value is what makes the document count as signed. The signature
    // itself is a single zero byte, so the expected refusal cannot depend on the signature being
    // valid.
    signedPdf.catalog("AcroForm", "<< /Fields [<< /FT /Sig /T (s) /V << /Type /Sig /Filter /Adobe.PPKLite "
                                  "/ByteRange [0 1 2 3] /Contents <00> >> >>] >>");
    const QString openFailed = QStringLiteral(u"PDF ファイルを開けませんでした。");
    // The headline for the version cases differs from the one for files that cannot be opened. The
    // line that follows the file name then gives the version found, or says that none could be
    // read.
    const QString version = QStringLiteral(u"本製品で使用可能なPDFは、バージョン1.3～2.0形式のPDFファイルです。");
    struct Case {
        const char* name;
        std::string bytes;
        QString headline;
        QString why; // empty: none follows the file
    };
    // Apart from the first and the last case, all are made from the same good document with one
    // change each, so the reason expected in the message belongs to that change.
    const Case cases[] = {
        {"not a PDF", "this is not a PDF at all", openFailed, QStringLiteral(u"PDF ファイルではないか、壊れています。")},
        {"truncated", testsupport::damage::truncated(good, 0.05), openFailed, QStringLiteral(u"PDF ファイルではないか、壊れています。")},
        {"old version", withHeader(good, "%PDF-1.2"), version, QStringLiteral(u"このファイルは PDF 1.2 です。")},
        {"version unreadable", withHeader(good, "%PDF-x.y"), version, QStringLiteral(u"PDF のバージョンを読み取れません。")},
        {"page tree without kids", replacedOnce(good, "", "/Kids", "/Kidz"), openFailed,
         QStringLiteral(u"ページがないか、ページの一覧（ページツリー）が壊れています。")},
        {"catalog without a page tree", replacedOnce(good, "", "/Pages ", "/Pagez "), openFailed,
         QStringLiteral(u"ページがないか、ページの一覧（ページツリー）が壊れています。")},
        {"first page missing", firstKidMissing(good), openFailed, QStringLiteral(u"1 ページ目を読み取れません。ページが壊れています。")},
        {"signed", signedPdf.bytes(), QStringLiteral(u"このPDFは電子署名されています。操作できません。"), QString()},
    };
    const QString out = sandbox.path(QStringLiteral("kept.ivor"));
    for (const Case& c : cases) {
        // A file the user had at the output path stays as it was.
        sandbox.write(QStringLiteral("kept.ivor"), "earlier work");
        // All cases use the same PDF name and overwrite it, so the expected messages differ in the
        // headline and the reason alone.
        const QString pdf = sandbox.write(QStringLiteral("broken.pdf"), c.bytes);
        const apptest::RunResult r = analyse(pdf, out);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        // Told once, on standard error, with the file and why.
        EXPECT_EQ(r.out, QStringLiteral("ページを解析して認識 %1\n").arg(pdf)) << c.name;
        // The colon belongs to the reason. With a reason the line reads "headline file: reason";
        // the signed document has none, so its line ends with the file name.
        EXPECT_EQ(r.err, c.headline + u' ' + pdf + (c.why.isEmpty() ? QString() : QStringLiteral(": ") + c.why) + u'\n')
            << c.name;
        // The contents are compared, not just the existence of the file, so output that was
        // emptied or replaced during a failed run is noticed.
        EXPECT_EQ(apptest::readFile(out), QStringLiteral("earlier work")) << c.name;
        EXPECT_TRUE(workFoldersGone()) << c.name;
    }
}

TEST_F(BatchTest, ASecondInstanceIsRefused) {
    // The test plays the first instance by holding the lock itself. The file name and folder must
    // be the ones the program uses, otherwise the run below would not find the lock taken and
    // would go ahead.
    QLockFile first(QDir(sandbox.runtimeDir()).filePath(QStringLiteral("ExtractApplication100")));
    // A timeout of 0 means one attempt without waiting. Holding the lock is the precondition for
    // everything that follows, hence the assertion.
    ASSERT_TRUE(first.tryLock(0));
    const QString pdf = sandbox.write(QStringLiteral("a.pdf"), apptest::textPdf(1));
    const apptest::RunResult r = analyse(pdf, sandbox.path(QStringLiteral("a.ivor")));
    // A status of its own, apart from 1 for a failed document and 2 for a refused command line,
    // lets a calling script recognise a busy instance.
    EXPECT_EQ(r.exitCode, 3);
    // Not even the heading of the job is printed, so the refusal comes before the document is
    // touched.
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("Corvane は二重起動できません。 "
                                    "(別のジョブと同時に実行するには、ジョブごとに XDG_RUNTIME_DIR を別のフォルダーにしてください)\n"));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("a.ivor"))));
    first.unlock();

    // Once the first one has gone, the next run goes ahead.
    EXPECT_EQ(runCorvane(sandbox, {QStringLiteral("/V")}).exitCode, 0);
}

TEST_F(BatchTest, TemplateJobsApplyTheTemplateBeforeExporting) {
    const QString pdf = sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(2));
    const QString package = sandbox.path(QStringLiteral("doc.ivor"));
    // The package made here is the source of the template below, so the template's areas fit the
    // very document it is applied to.
    ASSERT_EQ(analyse(pdf, package).exitCode, 0);

    // A template made from the analysed package.
    const QString tvor = sandbox.path(QStringLiteral("doc.tvor"));
    {
        // The inner block ends the host's life before the program is run again. The pointer is
        // cleared inside the block, while the host still exists.
        Tallowin::CGleanerBasicHost host(sandbox.path(QStringLiteral("settings.ini")));
        Tallowin::SetGleanerHost(&host);
        ASSERT_TRUE(host.GetGleanerAppData().OpenPackage(package, host.TempFiles()));
        ASSERT_TRUE(host.GetGleanerAppData().gleaner_template.WriteTemplateXml(tvor));
        Tallowin::SetGleanerHost(nullptr);
    }

    // The root element is never closed and the second tag is cut off, so this is not well-formed
    // XML.
    const QString broken = sandbox.write(QStringLiteral("broken.tvor"), "<template_option><page");
    const apptest::RunResult bad = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), broken, QStringLiteral("/O"),
                                                        sandbox.path(QStringLiteral("x.txt")), QStringLiteral("/P"), QStringLiteral("@TEXT")});
    EXPECT_EQ(bad.exitCode, 1);
    // The text of the template error is the whole of standard output: neither the heading of the
    // export nor a page count is printed after it.
    EXPECT_EQ(bad.out, QStringLiteral("テンプレートファイルを開けませんでした。\n"));

    const QString text = sandbox.path(QStringLiteral("doc.txt"));
    const apptest::RunResult r = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), tvor, QStringLiteral("/O"), text,
                                                      QStringLiteral("/P"), QStringLiteral("@TEXT"), QStringLiteral("/TR")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // There is a single count of pages. With a template the areas are already known, so the
    // heading for the analysis, which a run without a template prints first, is missing here.
    EXPECT_EQ(r.out, QStringLiteral("テンプレートファイル %1\nTEXT保存 %2\n総ページ数 2 ... 1 2 \n"
                                    "TEXTファイルの保存を終了しました。\n保存結果 %3\n")
                         .arg(tvor, pdf, text));
    const QString written = apptest::readFile(text);
    EXPECT_TRUE(written.contains(QStringLiteral("Page 1 begins"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Page 2 begins"))) << written.toStdString();

    // /P stands without a format this time, and the output is HTML, as the closing message and the
    // file show.
    const QString html = sandbox.path(QStringLiteral("doc.html"));
    const apptest::RunResult h = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), tvor, QStringLiteral("/O"), html,
                                                      QStringLiteral("/P")});
    ASSERT_EQ(h.exitCode, 0) << h.out.toStdString() << h.err.toStdString();
    EXPECT_TRUE(h.out.contains(QStringLiteral("HTMLファイルの保存を終了しました。\n保存結果 %1\n").arg(html)));
    EXPECT_TRUE(apptest::readFile(html).contains(QStringLiteral("Page 2 begins")));

    // An output whose folder does not exist is refused before any work is done.
    const QString nowhere = sandbox.path(QStringLiteral("missing-folder/doc.txt"));
    const apptest::RunResult f = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), tvor, QStringLiteral("/O"), nowhere,
                                                      QStringLiteral("/P"), QStringLiteral("@TEXT")});
    // Status 2 means that the command line was refused, while the unusable template above gave 1
    // after the job had begun.
    EXPECT_EQ(f.exitCode, 2);
    EXPECT_TRUE(f.out.isEmpty()) << f.out.toStdString();
    // The message names the folder that is missing, not the output file the user typed.
    EXPECT_EQ(f.err, QStringLiteral(u"エラー:出力先のフォルダーがありません: %1\n").arg(sandbox.path(QStringLiteral("missing-folder"))));
    EXPECT_TRUE(workFoldersGone());
}

// A template that cannot be applied is told on standard output as ever, and on standard error
// with its file and why, as a document that cannot be opened is; nothing is written.
TEST_F(BatchTest, ATemplateThatCannotBeAppliedIsToldWithItsFileAndWhy) {
    const QString pdf = sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(1));
    // The folder carries the extension of a template, so its name alone does not give it away.
    const QString folder = sandbox.path(QStringLiteral("folder.tvor"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* name;
        QString tvor;
        QString why;
    };
    // The cases go from the outside inwards: text that is no XML, a path that is no file, XML with
    // another root element, and finally the right root element without a single page in it.
    const Case cases[] = {
        {"not XML", sandbox.write(QStringLiteral("notes.tvor"), "not XML at all"),
         QStringLiteral(u"XML として正しくありません: XML error: line 1: Document is empty")},
        {"a folder", folder, QStringLiteral(u"ファイル %1 を開けません。 ファイルではなくフォルダーです。").arg(folder)},
        {"another kind of XML", sandbox.write(QStringLiteral("other.tvor"), "<gleaner_option file_version=\"1.1\"/>"),
         QStringLiteral(u"抽出情報テンプレートではありません。")},
        {"no pages", sandbox.write(QStringLiteral("empty.tvor"), "<template_option file_version=\"1.1\"/>"),
         QStringLiteral(u"テンプレートにページがありません。")},
    };
    const QString text = sandbox.path(QStringLiteral("doc.txt"));
    for (const Case& c : cases) {
        const apptest::RunResult r = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), c.tvor, QStringLiteral("/O"), text,
                                                          QStringLiteral("/P"), QStringLiteral("@TEXT")});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.out, QStringLiteral(u"テンプレートファイルを開けませんでした。\n")) << c.name;
        // Both values go in with one arg() call, which fills the places in a single pass. A
        // percent sign in a path or a reason is therefore not taken for another place to fill.
        EXPECT_EQ(r.err, QStringLiteral(u"テンプレートファイルを開けませんでした。 %1: %2\n").arg(c.tvor, c.why)) << c.name;
        // The cases share one output path and nothing removes the file in between, so a file
        // written by an earlier case would show up in the later ones too.
        EXPECT_FALSE(QFile::exists(text)) << c.name;
        EXPECT_TRUE(workFoldersGone()) << c.name;
    }
}

TEST_F(BatchTest, TheCommandLineWritesNoSettings) {
    const QString pdf = sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(1));
    const QString package = sandbox.path(QStringLiteral("doc.ivor"));
    // Three kinds of job run on one profile: an analysis into a package, a text export from the
    // PDF, and an HTML export from the package. Each must succeed, since a job that failed early
    // might never reach the point where settings would be saved.
    ASSERT_EQ(analyse(pdf, package).exitCode, 0);
    ASSERT_EQ(analyse(pdf, sandbox.path(QStringLiteral("doc.txt")), {QStringLiteral("/P"), QStringLiteral("@TEXT")}).exitCode, 0);
    ASSERT_EQ(analyse(package, sandbox.path(QStringLiteral("again.html")), {QStringLiteral("/P"), QStringLiteral("@HTML")}).exitCode, 0);
    // A fresh profile stays without a settings file.
    QDirIterator it(sandbox.configDir(), QDir::Files, QDirIterator::Subdirectories);
    // The names are collected instead of just counted, so a failure shows which files appeared.
    QStringList written;
    while (it.hasNext()) written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

TEST_F(BatchTest, PagesWithoutTextAreNamedWithTheToolThatReadsThem) {
    // The words of this document are in the picture of the page and not in a text layer, so the
    // run has a page but no text to extract.
    const QString scan = sandbox.write(QStringLiteral("scan.pdf"), apptest::scannedPdf({"Seven quiet harbours"}));
    const QString text = sandbox.write(QStringLiteral("text.pdf"), apptest::textPdf(2));
    // The notice must be the same for a text export and for a package. A package takes no /P, so
    // the format is added for the .txt file alone.
    for (const QString& out : {sandbox.path(QStringLiteral("scan.txt")), sandbox.path(QStringLiteral("scan.ivor"))}) {
        QStringList extra;
        if (out.endsWith(QStringLiteral(".txt"))) extra << QStringLiteral("/P") << QStringLiteral("@TEXT");
        const apptest::RunResult r = analyse(scan, out, extra);
        // The notice leaves the status at 0: a scanned page is something to tell the user, not a
        // failed or incomplete job.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral(u"テキストのないページ: 1。スキャンした画像のページは vistrel-ocr でテキストを付けると読み取れます。\n"));
    }
    // The counter-check: pages with text must leave standard error empty, so the notice is not
    // printed for every document.
    const apptest::RunResult r = analyse(text, sandbox.path(QStringLiteral("text.txt")), {QStringLiteral("/P"), QStringLiteral("@TEXT")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(BatchTest, APictureBeyondWhatAnyPageShowsIsNamedAndTheRestExported) {
    // Page 1 shows a picture declaring 20000 x 20000 pixels in a few hundred bytes; both pages
    // have text. The export names the file, the page and the picture it left out, writes the
    // rest, and says by its status that the output is not complete.
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // The image declares 400 million pixels while its data stays small, so the size must be judged
    // by what is declared and not by the size of the file.
    b.resources().xobject("Im1", testsupport::declaredImage(b, testsupport::DeclaredKind::Jpeg, 20000, 20000));
    // The picture is drawn before the text in the same content stream. Finding the text in the
    // output shows that leaving out the picture does not end the reading of the page.
    b.addPage({.contents = {"q 400 0 0 300 100 400 cm /Im1 Do Q BT /F1 12 Tf 72 200 Td (Harbour lights) Tj ET"}});
    b.addPage({.contents = {"BT /F1 12 Tf 72 700 Td (Second quiet page) Tj ET"}});
    const QString pdf = sandbox.write(QStringLiteral("huge.pdf"), b.bytes());
    const QString html = sandbox.path(QStringLiteral("huge.html"));
    const apptest::RunResult r = analyse(pdf, html, {QStringLiteral("/P"), QStringLiteral("@HTML")});
    // Status 4 stands for output that was written but lacks something, as opposed to 1, where no
    // output exists.
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    // The name given to the picture and the reason are left open. The message is checked in two
    // pieces around them, the file and page first and then the statement that the picture was not
    // written.
    EXPECT_TRUE(r.err.contains(QStringLiteral(u"%1 のページ 1 の画像 ").arg(pdf))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(u"は書き出していません: "))) << r.err.toStdString();
    const QString written = apptest::readFile(html);
    EXPECT_TRUE(written.contains(QStringLiteral("Harbour lights")));
    EXPECT_TRUE(written.contains(QStringLiteral("Second quiet page")));
}

// Pages of text in Helvetica, or in Type 3 fonts without ToUnicode whose glyphs are named after
// their codes ("a83" for S, as dvips names them) or after glyph ids ("g283": no character).
enum class Lines {
    Helvetica,
    NamedByCode,
    NamedByGlyphId,
    HelveticaAndAStrayGlyph, // one glyph of the second kind among ordinary text
};
// The sentence contains no asterisk. That character is kept for the stray glyph, so it cannot
// change how often the sentence is counted in the output.
constexpr const char* kLine = "Seven quiet harbours hold the evening fleet";

// Builds one page for each entry, in order, so the position in the list is the page number
// expected in the messages.
std::string glyphNamesPdf(const std::vector<Lines>& pages) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // The offset chooses the naming. With 0 the glyph for S, code 83, is called "a83", which gives
    // the code back. With 200 it is called "g283", a number that no longer tells the character.
    const auto type3 = [](int offset) {
        testsupport::Type3Font font;
        // The glyphs a new font object comes with are dropped, so the font has exactly the ones
        // added below.
        font.glyphs.clear();
        // The asterisk is added so that the fonts have a glyph for the single stray character as
        // well.
        const std::string line = std::string(kLine) + "*";
        // The set gives each character once, although letters such as e occur many times in the
        // sentence. Unsigned characters keep the code a positive number when it is written into
        // the name.
        for (const unsigned char code : std::set<unsigned char>(line.begin(), line.end()))
            font.glyphs.push_back({.code = code, .name = (offset == 0 ? "a" : "g") + std::to_string(code + offset), .width = 600});
        return font;
    };
    b.addFont("T1", type3(0));
    b.addFont("T2", type3(200));
    for (const Lines lines : pages) {
        // The two Helvetica kinds both fall through to F1. The stray glyph is added after the
        // lines, with a change of font.
        const char* font = lines == Lines::NamedByCode ? "T1" : lines == Lines::NamedByGlyphId ? "T2"
                                                                                               : "F1";
        // TL sets the line spacing that T* uses, so the six lines stand at 760, 744 and so on down
        // to 680, and the stray glyph at 664. Without it T* would not move down and the lines
        // would lie on top of each other.
        std::string content = std::string("BT /") + font + " 12 Tf 16 TL 72 760 Td";
        for (int i = 0; i < 6; ++i) content += " (" + std::string(kLine) + ") Tj T*";
        // One glyph without a character against 6 * 43 = 258 readable ones, spaces included. This
        // is the share that must not count as a page without text.
        if (lines == Lines::HelveticaAndAStrayGlyph) content += " /T2 12 Tf (*) Tj";
        b.addPage({.contents = {content + " ET"}});
    }
    return b.bytes();
}

// A page whose text has (nearly) no Unicode value is named with the reason, and the output is
// incomplete: exit 4. Glyphs named after their codes are read; a stray unnamed glyph among
// ordinary text is no loss worth telling.
TEST_F(BatchTest, PagesWhoseTextHasNoUnicodeValuesAreNamedAndTheOutputIsIncomplete) {
    using enum Lines;
    struct Case {
        const char* what;
        std::vector<Lines> pages;
        QString err;
        int exitCode;
    };
    // The second list has pages by glyph id at 2, 3 and 5, with a readable page at 4. It thus
    // covers both a range and a single number in the message: "2-3, 5".
    const Case cases[] = {
        {"ordinary pages", {Helvetica, HelveticaAndAStrayGlyph, NamedByCode}, QString(), 0},
        {"pages of glyph ids",
         {Helvetica, NamedByGlyphId, NamedByGlyphId, NamedByCode, NamedByGlyphId},
         QStringLiteral(u"文字を取り出せなかったページ: 2-3, 5。フォントに ToUnicode も文字のわかる字形名もなく、文字に Unicode の値がありません。\n"),
         4},
    };
    for (const Case& k : cases) {
        const QString pdf = sandbox.write(QStringLiteral("glyphs.pdf"), glyphNamesPdf(k.pages));
        // The empty format stands for a package, which is asked for by the output name without /P.
        // All three outputs must give the same message and the same status.
        for (const QString& format : {QStringLiteral("@TEXT"), QStringLiteral("@HTML"), QString()}) {
            const QString out = sandbox.path(format == QStringLiteral("@TEXT")   ? QStringLiteral("glyphs.txt")
                                             : format == QStringLiteral("@HTML") ? QStringLiteral("glyphs.html")
                                                                                 : QStringLiteral("glyphs.ivor"));
            // Both cases write to the same three names. Without the removal, a file from the first
            // case could satisfy the check for existence in the second.
            QFile::remove(out);
            const apptest::RunResult r = analyse(pdf, out, format.isEmpty() ? QStringList() : QStringList{QStringLiteral("/P"), format});
            const std::string what = std::string(k.what) + " " + out.toStdString();
            EXPECT_EQ(r.exitCode, k.exitCode) << what << "\n"
                                              << r.err.toStdString();
            EXPECT_EQ(r.err, k.err) << what;
            // Holds for status 4 as well: the output is incomplete but still written.
            ASSERT_TRUE(QFile::exists(out)) << what;
            // A package is a zip archive, so its bytes cannot be searched for the sentence.
            if (format.isEmpty()) continue;
            // Each page of glyphs named after their codes gives its words.
            const QString written = apptest::readFile(out);
            // Six lines for each readable page: 3 * 6 = 18 in the first case and 2 * 6 = 12 in the
            // second. An exact count also fails if a page is written twice. Pages named by glyph
            // id add nothing to the sum.
            EXPECT_EQ(written.count(QString::fromLatin1(kLine)), 6 * std::count(k.pages.begin(), k.pages.end(), NamedByCode) +
                                                                     6 * std::count(k.pages.begin(), k.pages.end(), Helvetica) +
                                                                     6 * std::count(k.pages.begin(), k.pages.end(), HelveticaAndAStrayGlyph))
                << what << "\n"
                << written.toStdString();
        }
    }
}

TEST_F(BatchTest, AFormatWithoutATemplateExportsTheAnalysedPages) {
    const QString pdf = sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(2));
    const QString html = sandbox.path(QStringLiteral("doc.html"));
    const apptest::RunResult h = analyse(pdf, html, {QStringLiteral("/P")});
    ASSERT_EQ(h.exitCode, 0) << h.out.toStdString() << h.err.toStdString();
    // The two passes are told one after the other, each with its own heading and page count,
    // although a page is exported as soon as it has been analysed. The heading names the PDF both
    // times, and the last line names the output.
    EXPECT_EQ(h.out, QStringLiteral("ページを解析して認識 %1\n総ページ数 2 ... 1 2 \nHTML保存 %1\n総ページ数 2 ... 1 2 \n"
                                    "HTMLファイルの保存を終了しました。\n保存結果 %2\n")
                         .arg(pdf, html));
    const QString written = apptest::readFile(html);
    EXPECT_TRUE(written.startsWith(QStringLiteral("<html>"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Page 1 begins")));
    EXPECT_TRUE(written.contains(QStringLiteral("Page 2 begins")));
    // The picture of page 1 is written beside the page as an image file the page shows.
    const QStringList images = QDir(sandbox.path(QStringLiteral("doc_image"))).entryList(QDir::Files);
    // Exactly one file, as the second page has no picture. The folder takes the base name of the
    // output, so doc.html gets doc_image. The assertion also protects the access to the first name
    // below.
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(written.contains(QStringLiteral("doc_image/") + images[0]));
    EXPECT_TRUE(workFoldersGone());

    const QString text = sandbox.path(QStringLiteral("doc.txt"));
    const apptest::RunResult t = analyse(pdf, text, {QStringLiteral("/P"), QStringLiteral("@TEXT")});
    ASSERT_EQ(t.exitCode, 0) << t.out.toStdString() << t.err.toStdString();
    EXPECT_TRUE(t.out.endsWith(QStringLiteral("TEXTファイルの保存を終了しました。\n保存結果 %1\n").arg(text)));
    const QString plain = apptest::readFile(text);
    // indexOf gives -1 for text that is missing. If page 2 were missing this comparison would fail
    // by itself. If page 1 were missing, -1 would still be the smaller number, which is why the
    // next line asks for at least 0.
    EXPECT_LT(plain.indexOf(QStringLiteral("Page 1 begins")), plain.indexOf(QStringLiteral("Page 2 begins")));
    EXPECT_GE(plain.indexOf(QStringLiteral("Page 1 begins")), 0);
    // Plain text must be free of markup, and the document itself has no such character in its
    // text.
    EXPECT_FALSE(plain.contains(u'<'));
    // A package is exported with the areas it holds, without a new analysis: here page 2
    // has lost its areas.
    const QString package = sandbox.path(QStringLiteral("doc.ivor"));
    ASSERT_EQ(analyse(pdf, package).exitCode, 0);
    {
        Tallowin::CGleanerBasicHost host(sandbox.path(QStringLiteral("settings.ini")));
        Tallowin::SetGleanerHost(&host);
        Tallowin::CGleanerAppData& data = host.GetGleanerAppData();
        ASSERT_TRUE(data.OpenPackage(package, host.TempFiles()));
        // The text stays in the PDF inside the package; just the areas of page 2 are removed. A
        // new analysis would find them again, so the missing words further down prove that the
        // stored areas were used.
        data.gleaner_template.pages[1].text_areas.clear();
        // Saved under the same name, so the next run reads the edited package.
        ASSERT_TRUE(data.SavePackage(package, host.TempFiles()));
        Tallowin::SetGleanerHost(nullptr);
    }
    const QString fromPackage = sandbox.path(QStringLiteral("edited.html"));
    const apptest::RunResult p = analyse(package, fromPackage, {QStringLiteral("/P"), QStringLiteral("@HTML")});
    ASSERT_EQ(p.exitCode, 0) << p.out.toStdString() << p.err.toStdString();
    // The heading of the analysis is missing, and both pages are still counted, the one without
    // areas too.
    EXPECT_EQ(p.out, QStringLiteral("HTML保存 %1\n総ページ数 2 ... 1 2 \nHTMLファイルの保存を終了しました。\n保存結果 %2\n")
                         .arg(package, fromPackage));
    const QString edited = apptest::readFile(fromPackage);
    EXPECT_TRUE(edited.contains(QStringLiteral("Page 1 begins")));
    EXPECT_FALSE(edited.contains(QStringLiteral("Page 2 begins")));
    EXPECT_TRUE(workFoldersGone());
}

TEST_F(BatchTest, AnInterruptStopsTheJobBetweenPagesAndCleansUp) {
    // Forty pages give the signal time to arrive while most of the work is still ahead.
    const QString pdf = sandbox.write(QStringLiteral("long.pdf"), apptest::textPdf(40));
    const QString out = sandbox.path(QStringLiteral("long.ivor"));
    // The process is started directly because the test has to act while it is running, at a moment
    // read from its output.
    QProcess process;
    process.setProcessEnvironment(sandbox.environment());
    process.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out});
    ASSERT_TRUE(process.waitForStarted(30000));
    // Output arrives in pieces, so it is gathered until the number of page 1 has been seen. The
    // spaces around the 1 keep it from matching 10 or the total of 40. If nothing arrives in time
    // the loop ends, and the next check fails.
    QByteArray seen;
    while (!seen.contains(" 1 ") && process.waitForReadyRead(120000)) seen += process.readAllStandardOutput();
    ASSERT_TRUE(seen.contains(" 1 ")) << seen.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(120000));
    seen += process.readAllStandardOutput();
    // A normal exit means that the program returned by itself after the signal. Ended by the
    // signal's default action, it would count as a crash here and might leave its work folder
    // behind.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The shell's convention for an interrupted program: 128 plus the number of SIGINT, which is
    // 2.
    EXPECT_EQ(process.exitCode(), 130);
    // The last two numbers appear together just when all pages were counted, so their absence
    // shows that the job stopped early.
    EXPECT_FALSE(seen.contains(" 39 40 ")) << seen.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(workFoldersGone());
}

TEST_F(BatchTest, APasswordCanComeFromStandardInputOrADescriptor) {
    const QString pdf = sandbox.write(QStringLiteral("locked.pdf"), apptest::encryptedPdf("User-7", "Owner-42"));
    const QString out = sandbox.path(QStringLiteral("locked.ivor"));
    // "-" reads the first line of standard input.
    apptest::RunResult r = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out, QStringLiteral("/PASSWORD"), QStringLiteral("-")},
                                      "Owner-42\nanything after the line\n");
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The output has to go so that the later runs start without it, as the first one did.
    ASSERT_TRUE(QFile::remove(out));
    // A descriptor named in the environment, when /PASSWORD is not given.
    const QString file = sandbox.write(QStringLiteral("secret.txt"), "User-7\r\n");
    // Opened without O_CLOEXEC, so it stays open when the program is started. The line in the file
    // ends with a carriage return and a line feed, and both must be cut off, or the password would
    // not match.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY); // inherited by the run
    ASSERT_GE(fd, 0);
    // A child process has its inherited descriptors under the same numbers, so the plain number in
    // the environment is enough to find the file.
    r = runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out}, QByteArray(),
                   {QStringLiteral("CORVANE_PASSWORD_FD=%1").arg(fd)});
    ::close(fd);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("User-7")));
    // Nothing to read, or no descriptor: refused before any work.
    for (const QStringList& environment : {QStringList{}, QStringList{QStringLiteral("CORVANE_PASSWORD_FD=x")},
                                           QStringList{QStringLiteral("CORVANE_PASSWORD_FD=987")}}) {
        // The empty environment marks the case in which /PASSWORD - meets an empty standard input.
        // In the other two /PASSWORD is not given, so the variable is consulted: once it is no
        // number, once the number of a descriptor that is not open.
        const bool fromStdin = environment.isEmpty();
        const QStringList arguments = fromStdin ? QStringList{QStringLiteral("/D"), pdf, QStringLiteral("/O"), out,
                                                              QStringLiteral("/PASSWORD"), QStringLiteral("-")}
                                                : QStringList{QStringLiteral("/D"), pdf, QStringLiteral("/O"), out};
        r = runCorvane(sandbox, arguments, QByteArray(), environment);
        // A password that cannot be read is an error of the call and gives 2. A wrong password,
        // which is noticed when the document is opened, gives 1.
        EXPECT_EQ(r.exitCode, 2) << environment.join(' ').toStdString();
        EXPECT_EQ(r.err, QStringLiteral(u"エラー:パスワードを読み取れませんでした。\n"));
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_TRUE(workFoldersGone());
}

TEST_F(BatchTest, AFullTemporaryFolderIsToldAsSuch) {
    // A file-size limit on the run makes its first larger write fail as a full disk would:
    // here the working copy of the PDF.
    const QString pdf = sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(1));
    const QString out = sandbox.path(QStringLiteral("doc.ivor"));
    QProcess process;
    process.setProcessEnvironment(sandbox.environment());
    // Runs in the child between fork and exec, so the limit holds for the program and not for the
    // tests. Code at this point may use just async-signal-safe calls, which is why it does nothing
    // but plain system calls.
    process.setChildProcessModifier([] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers the soft limit to 1024 bytes and keeps the hard limit as it was read. It concerns
        // regular files and not pipes, so messages still get through. SIGXFSZ is ignored, and this
        // survives exec: a write beyond the limit then fails with EFBIG instead of ending the
        // program.
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    process.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out});
    ASSERT_TRUE(process.waitForStarted(30000));
    // Closes the program's standard input, so it would meet the end of input rather than wait for
    // more.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1);
    // The last sentence is the system's reason for EFBIG. The message must name the copying into
    // the work folder as the failed step, and not blame the PDF.
    EXPECT_EQ(err, QStringLiteral(u"PDF ファイルを開けませんでした。 %1: 作業フォルダーにPDFをコピーできません。 ファイルが大きすぎます。\n").arg(pdf));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(workFoldersGone());
}

TEST_F(BatchTest, APageThatCannotBeAnalysedEndsTheLoopAndThePackageIsStillSaved) {
    // Page 2 is larger than A0 both ways: too large to analyse.
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (A page of text) Tj ET"}});
    // 3000 x 4000 points are about 1058 x 1411 mm, beyond the 841 x 1189 mm of A0 in both
    // directions, so turning the page would not help.
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 3000, 4000}, .contents = {"BT /F1 14 Tf 72 760 Td (Huge) Tj ET"}});
    // An ordinary page behind the failing one: its words would appear in the output if the
    // analysis went on after the error.
    b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Never reached) Tj ET"}});
    const QString pdf = sandbox.write(QStringLiteral("huge.pdf"), b.bytes());
    // The message's own text, then the file and the page.
    const QString tooLarge =
        QStringLiteral(u"自動認識できません。\n本製品で扱える最大のページサイズはA0サイズ（841 x 1189 mm x 200 dpi）です。\n"
                       u"ファイル: %1、ページ: 2\n")
            .arg(pdf);
    const QString out = sandbox.path(QStringLiteral("huge.ivor"));
    const apptest::RunResult r = analyse(pdf, out);
    EXPECT_EQ(r.exitCode, 4) << r.out.toStdString() << r.err.toStdString();
    // The number of page 2 is printed before its analysis fails, and the error stands in the place
    // of page 3. The package is still reported as the result.
    EXPECT_EQ(r.out, QStringLiteral("ページを解析して認識 %1\n総ページ数 3 ... 1 2 処理エラー -2 \n認識結果 %2\n").arg(pdf, out));
    EXPECT_EQ(r.err, tooLarge);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(workFoldersGone());

    // Exported as each page is analysed (the next page's analysis under way while a page is
    // written): the same report in the same place, every page written, the pages after the
    // failed one without areas.
    const QString text = sandbox.path(QStringLiteral("huge.txt"));
    const apptest::RunResult t = analyse(pdf, text, {QStringLiteral("/P"), QStringLiteral("@TEXT")});
    EXPECT_EQ(t.exitCode, 4) << t.out.toStdString() << t.err.toStdString();
    // The analysis ends at page 2, but the export counts all three pages, because every page of
    // the document is written with whatever areas it has.
    EXPECT_EQ(t.out, QStringLiteral("ページを解析して認識 %1\n総ページ数 3 ... 1 2 処理エラー -2 \nTEXT保存 %1\n"
                                    "総ページ数 3 ... 1 2 3 \nTEXTファイルの保存を終了しました。\n保存結果 %2\n")
                         .arg(pdf, text));
    EXPECT_EQ(t.err, tooLarge);
    const QString written = apptest::readFile(text);
    EXPECT_TRUE(written.contains(QStringLiteral("A page of text"))) << written.toStdString();
    // Page 3 is written without areas, so it is counted on the console while its words do not
    // reach the file.
    EXPECT_FALSE(written.contains(QStringLiteral("Never reached"))) << written.toStdString();
    EXPECT_TRUE(workFoldersGone());
}

TEST_F(BatchTest, AnInterruptDuringTheExportStopsBeforeTheNextFileAndKeepsTheOldOutput) {
    const QString pdf = sandbox.write(QStringLiteral("long.pdf"), apptest::textPdf(40));
    const QString out = sandbox.path(QStringLiteral("long.html"));
    // Stands for the result of an earlier run. The new export may take its place just when it is
    // complete.
    sandbox.write(QStringLiteral("long.html"), "earlier export");
    QProcess process;
    process.setProcessEnvironment(sandbox.environment());
    process.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("/D"), pdf, QStringLiteral("/O"), out, QStringLiteral("/P")});
    ASSERT_TRUE(process.waitForStarted(30000));
    QByteArray seen;
    // The job exports each page as soon as it is analysed: once page 1 is told on the
    // console, the export has begun.
    while (!seen.contains(" 1 ") && process.waitForReadyRead(300000)) seen += process.readAllStandardOutput();
    ASSERT_TRUE(seen.contains(" 1 ")) << seen.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(120000));
    seen += process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The same status as an interrupt during an analysis into a package, so a caller need not know
    // which phase was stopped.
    EXPECT_EQ(process.exitCode(), 130) << seen.toStdString() << errors.toStdString();
    EXPECT_FALSE(seen.contains(" 39 40 ")) << seen.toStdString();
    // The heading of the export is printed after the analysis has been told to its end. It must be
    // missing here, although pages were already being exported when the signal came.
    EXPECT_FALSE(seen.contains(QStringLiteral(u"HTML保存").toUtf8())) << seen.toStdString();
    EXPECT_EQ(apptest::readFile(out), QStringLiteral("earlier export"));
    EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("long_image"))));
    // The complete listing, hidden names included, catches any partly written file or folder left
    // beside the output under another name. The expected order is that of entryList, which sorts
    // by name.
    EXPECT_EQ(QDir(sandbox.path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("long.html"), QStringLiteral("long.pdf")}));
    EXPECT_TRUE(workFoldersGone());
}

// Damaged and locked files of the corpus end with a report and an exit code, never a crash.
TEST_F(BatchTest, DamagedAndLockedCorpusFilesEndCleanly) {
    // The path is relative to the working folder of the test process, so the corpus is found when
    // the tests are started in a sibling of the shared folder.
    const QString corpus = QStringLiteral("../shared/corpus/pdf/");
    if (!QFileInfo::exists(corpus + QStringLiteral("bad-header-only.pdf"))) GTEST_SKIP() << "no corpus at ../shared/corpus";
    struct Case {
        const char* file;
        const char* password;
        int exitCode;
    };
    // Status 0 is expected for damaged files that can still be opened, so damage alone must not
    // make the run give up. An encrypted file gives 1 without its user password and 0 with it.
    const Case cases[] = {
        {"bad-header-only.pdf", nullptr, 1},
        {"bad-malformed-932.pdf", nullptr, 0},
        {"bad-truncated-scan.pdf", nullptr, 0},
        {"bad-zen-corrupted.pdf", nullptr, 0},
        {"enc-aes128-user.pdf", nullptr, 1},
        {"enc-rc4-40-user.pdf", "asdfzxcv", 0},
    };
    for (const Case& c : cases) {
        const QString pdf = QFileInfo(corpus + QString::fromLatin1(c.file)).absoluteFilePath();
        const QString out = sandbox.path(QStringLiteral("out.html"));
        // All cases write to one name, so a file from an earlier success must not be taken for the
        // output of a later failure.
        QFile::remove(out);
        QStringList extra{QStringLiteral("/P")};
        // A null password means that /PASSWORD is left out altogether, which differs from passing
        // an empty one.
        if (c.password) extra << QStringLiteral("/PASSWORD") << QString::fromLatin1(c.password);
        const apptest::RunResult r = analyse(pdf, out, extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << "\n"
                                          << r.out.toStdString() << r.err.toStdString();
        // Checked in both directions: a success must leave a file, and a failure must leave none.
        EXPECT_EQ(QFile::exists(out), c.exitCode == 0) << c.file;
        if (c.exitCode != 0) {
            // Just the beginning of the message is compared, as the reason after the file name
            // differs between a damaged and a locked file.
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("PDF ファイルを開けませんでした。 %1").arg(pdf))) << c.file;
        }
        EXPECT_TRUE(workFoldersGone()) << c.file;
    }
}

} // namespace
