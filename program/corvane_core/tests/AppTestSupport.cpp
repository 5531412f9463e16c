/*
 * Gives the application tests a private set of folders, a way to run the program in them, and PDF
 * files made in memory. Sandbox points the configuration, runtime and temporary folders into its
 * own root, for a child process through environment() and for the test process through Install().
 * The PDF makers build on each other: scannedPdf lays out text and passes it to scanOf, which
 * turns the page into a picture so that no text is left to extract. Recognition can also be run on
 * a single page without the application around it.
 */
#include "AppTestSupport.h"

#include <sstream>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "corvane_recognition/CFrameRect.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_docsvc/PageCopy.h"
#include "qxrender/PDFDocument.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextEncoding.h"

// fontconfig keeps a pattern of poppler's font lookup for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace apptest {

Sandbox::Sandbox() {
    for (const char* sub : {"config", "runtime", "tmp", "files"}) QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
    // The XDG rules want a runtime folder that only its owner can enter, and Qt complains about
    // other permissions.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Sandbox::path(const QString& name) const { return m_root.filePath(QStringLiteral("files/") + name); }

QProcessEnvironment Sandbox::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("TMPDIR"), tmpDir());
    // A fixed UTF-8 locale keeps the program's output independent of the tester's settings and
    // matches the fromUtf8 decoding in runCorvane.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// Changes the environment of the test process itself, so it has to run before the code under test
// looks up these folders.
void Sandbox::Install() const {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    qputenv("TMPDIR", QFile::encodeName(tmpDir()));
}

QString Sandbox::write(const QString& name, const std::string& bytes) const {
    const QString p = path(name);
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), qint64(bytes.size()));
    return p;
}

RunResult runCorvane(const Sandbox& sandbox, const QStringList& arguments) {
    return runCorvane(sandbox, arguments, QByteArray());
}

RunResult runCorvane(const Sandbox& sandbox, const QStringList& arguments, const QByteArray& input,
                     const QStringList& extraEnvironment) {
    QProcess process;
    QProcessEnvironment environment = sandbox.environment();
    for (const QString& entry : extraEnvironment)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_EXE), arguments);
    RunResult result;
    // A program that does not start returns the result with its initial values.
    if (!process.waitForStarted(30000)) return result;
    if (!input.isEmpty()) process.write(input);
    // Closed even without input, so a program that reads standard input meets its end instead of
    // waiting.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    // A crash has no exit code of its own and is reported as -2.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

namespace {
// Each page has two lines of text, the first with its page number, so tests can tell pages apart.
// Only page 1 also carries an image, 200 by 150 points with its lower left corner at (200, 400).
testsupport::PdfBuilder textBuilder(int pages) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    b.addImage("Im1", testsupport::Image{.width = 16, .height = 16});
    for (int i = 1; i <= pages; ++i) {
        std::string content = "BT /F1 14 Tf 72 760 Td (Page " + std::to_string(i) +
                              " begins with a line of text) Tj 0 -20 Td (and goes on with a second one.) Tj ET";
        if (i == 1) content += " q 200 0 0 150 200 400 cm /Im1 Do Q";
        b.addPage({.contents = {content}});
    }
    return b;
}
} // namespace

Tallowin::CGleanerPage recognizeOnePage(const std::string& pdf, double width, double height, int orgRotate) {
    Tallowin::CGleanerOption option;
    Tallowin::CGleanerPage page;
    // The size comes in points, but the page model holds display units at the option's text
    // resolution.
    page.page_width = PointsToDisplay(float(width), option.text_dpi);
    page.page_height = PointsToDisplay(float(height), option.text_dpi);
    page.page_org_rotate = orgRotate;
    // The recognizer asks for the page through this callback instead of opening a file. Unturned,
    // it gets the bytes as they are.
    CLayoutRecognizer recognizer(
        [&pdf](int, int quarters, std::ostream& out) {
            if (quarters == 0) {
                out << pdf;
                return bool(out);
            }
            // The copy shows the page turned further by the user's quarters, as the program's does.
            return CPageCopy::TurnPageCopy(std::make_shared<const std::string>(pdf), quarters, out);
        },
        option);
    recognizer.RecognizePage(0, page, false);
    return page;
}

std::string textPdf(int pages) { return textBuilder(pages).bytes(); }

std::string encryptedPdf(const std::string& user, const std::string& owner) {
    testsupport::PdfBuilder b = textBuilder(1);
    b.encrypt({.userPassword = user, .ownerPassword = owner});
    return b.bytes();
}

std::string scannedPdf(const std::vector<std::string>& lines, double width, double height, double fontSize, int dpi,
                       const std::string& drawing) {
    testsupport::PdfBuilder text;
    text.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    // Sets the line spacing to 1.5 font sizes and starts 18 points from the left and top edges.
    // With height 792 and font size 12 the first baseline is at 762 and the next at 744.
    std::string show = "BT /F1 " + std::to_string(fontSize) + " Tf " + std::to_string(1.5 * fontSize) + " TL 18 " +
                       std::to_string(height - 18 - fontSize) + " Td";
    for (const std::string& line : lines) show += " " + testsupport::pdfLiteral(line) + " Tj T*";
    text.addPage({.mediaBox = testsupport::Rect{0, 0, width, height}, .contents = {show + " ET " + drawing}});
    return scanOf(text.bytes(), dpi);
}

// Renders page 1, turns the pixels clockwise by quarters and wraps them as a grey image in a new
// PDF. An input that cannot be opened or rendered gives an empty string.
std::string scanOf(const std::string& pdf, int dpi, int quarters) {
    std::istringstream in(pdf);
    QXRenderNS::PDFDocument renderer;
    QXRenderNS::RasterImage raster;
    if (!renderer.openDocument(in) || !renderer.renderPage(1, dpi, "", nullptr, raster)) return {};
    const QXRenderNS::TwipSize size = renderer.getPageSize(1);
    // Brings any number of turns into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    quarters = (quarters % 4 + 4) % 4;
    const bool across = quarters % 2 != 0;
    const int w = across ? raster.height : raster.width, h = across ? raster.width : raster.height;
    // Pixel (x, y) of the scan shows pixel (sx, sy) of the page turned clockwise by quarters.
    const auto source = [&](int x, int y) {
        switch (quarters) {
        // For one quarter, the scan's top left pixel (0, 0) comes from (0, raster.height - 1), the
        // page's bottom left, as a clockwise turn requires.
        case 1: return std::make_pair(y, raster.height - 1 - x);
        case 2: return std::make_pair(raster.width - 1 - x, raster.height - 1 - y);
        case 3: return std::make_pair(raster.width - 1 - y, x);
        default: return std::make_pair(x, y);
        }
    };
    std::string samples;
    samples.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [sx, sy] = source(x, y);
            const uint32_t p = raster.pixel(sx, sy); // opaque: white behind the page
            // The three colour bytes weigh the same, so their order in the pixel does not matter:
            // 255, 0 and 0 give 85.
            samples += char(((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 3);
        }
    // A twip is a twentieth of a point, so a width of 12240 becomes 612. Page sides are swapped
    // like the pixel sides, or a turned scan would be stretched.
    const double pageWidth = size.cx / 20.0, pageHeight = size.cy / 20.0;
    const double width = across ? pageHeight : pageWidth, height = across ? pageWidth : pageHeight;
    testsupport::PdfBuilder scan;
    const testsupport::Ref image = scan.image(testsupport::Image{.width = w, .height = h, .colorSpace = testsupport::ColorSpace::DeviceGray, .samples = samples});
    testsupport::Resources resources;
    resources.xobject("Scan", image);
    scan.addPage({.mediaBox = testsupport::Rect{0, 0, width, height},
                  .contents = {"q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Scan Do Q"},
                  .resources = resources});
    return scan.bytes();
}

// A file that cannot be opened and an empty one both give an empty string.
QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace apptest
