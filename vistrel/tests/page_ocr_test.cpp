// Recognition of generated image-only pages: Latin and Japanese, horizontal and vertical,
// straight, turned a quarter and skewed, recognised in parallel in one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <sys/wait.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "qxocr/OcrEngine.h"
#include "qxpdf/QXPDFPage.h"
#include "vistrel/QXOCRIRIS.h"
#include "testsupport/DeclaredImages.h"
#include "testsupport/RuledTable.h"
#include "testsupport/TempDir.h"
#include "OcrFixtures.h"

using namespace QXOCRIRISNS;
using namespace ocrtest;

namespace {

struct Case {
    const char* name;
    ScannedPage page;
    double minRecall;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"latin", {.text = "Quick brown fox 42"}, 0.85},
        {"latin-skewed", {.text = "Jumps over the dog", .skew = 2.0}, 0.8},
        {"japanese", {.text = "日本語の文字認識", .script = Script::Japanese}, 0.75},
        {"japanese-vertical",
         {.text = "縦書きの文章", .script = Script::JapaneseVertical, .width = 90, .height = 260},
         0.6},
    };
    return c;
}

std::string recognise(const std::string& pdf, const OCROPT& options, const PDFOUTOPT& output, QXOIRError& error,
                      int workers) {
    QXOCRIRIS ocr;
    ocr.setWorkerCount(workers);
    std::istringstream in(pdf);
    ocr.OIR_OpenPdf(in, error);
    ocr.OIR_SetOCROption(options, error);
    ocr.OIR_SetPdfOutOption(output, error);
    ocr.OIR_ImagePageAnalyze(nullptr, error);
    std::ostringstream out;
    QXOIRError outError;
    ocr.OIR_OutputPdf(out, outError);
    return out.str();
}

// A title over a ruled table of three rows and three columns.
testsupport::RuledTable fruitTable() {
    testsupport::RuledTable t;
    t.top = 85;
    t.rowHeight = 25;
    t.fontSize = 12;
    t.rows = {{"Item", "Qty", "Price"}, {"Apples", "12", "3.40"}, {"Pears", "7", "2.10"}};
    return t;
}

// A zone template of one page record (format 2, 300 dpi, straightened, not turned) with these
// zones: {left, top, right, bottom, type}.
std::string zoneTemplate(const std::vector<std::array<int32_t, 5>>& zones) {
    std::string f(32, '\0');
    f[0] = '2';
    const int32_t pages = 1, resolution = 300, zoneCount = static_cast<int32_t>(zones.size()), extras = 0;
    f.append(reinterpret_cast<const char*>(&pages), 4);
    std::string r(40, '\0');
    std::memcpy(&r[16], &resolution, 4);
    r[24] = 1; // deskew
    r[25] = 1; // measured
    std::memcpy(&r[36], &zoneCount, 4);
    for (const auto& z : zones) r.append(reinterpret_cast<const char*>(z.data()), 20);
    r.append(reinterpret_cast<const char*>(&extras), 4);
    return f + r;
}

bool haveLanguageData() { return !QXOCRNS::OcrEngine::defaultDataPath().empty(); }

// What a page showing one picture over most of it draws.
const std::string kDeclaredContent = "q 120 0 0 150 12 15 cm /Im1 Do Q";

// A one-line Latin scan drawn at the lower left of a page of this media box.
std::string scanOnPage(const char* mediaBox) {
    std::vector<QXOCRNS::OcrImage> scans;
    scans.push_back(scan({.text = "Quick brown fox 42"}));
    const std::string pdf = imageOnlyPdf(scans, 150);
    QPDF q;
    q.processMemoryFile("scan", pdf.data(), pdf.size());
    QPDFObjectHandle page = q.getAllPages().front();
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse(mediaBox));
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    const std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}

} // namespace

// The first page, a title over a ruled table, is read through the zones of a template (a text
// zone and a table zone, 300 dpi pixels); the others are read whole.
TEST(PageRecognition, GeneratedPagesReadInOneParallelRun) {
    if (!haveLanguageData()) GTEST_SKIP() << "no OCR language data";
    std::vector<QXOCRNS::OcrImage> scans;
    scans.push_back(scan({.text = "Fruit stock", .width = 370, .height = 220, .drawing = fruitTable().content()}));
    for (const auto& c : cases()) scans.push_back(scan(c.page));
    const std::string pdf = imageOnlyPdf(scans, 150);
    testsupport::TempDir dir;
    const std::string templatePath = dir.write("zones.bin", zoneTemplate({{40, 380, 900, 530, 0}, {50, 530, 1500, 900, 2}}));
    OCROPT options;
    options.useTemplate = true;
    options.templatePath = std::u16string(templatePath.begin(), templatePath.end());
    QXOIRError error;
    const std::string result = recognise(pdf, options, PDFOUTOPT{}, error, 2);
    ASSERT_EQ(error.getErrorCode(), OIR_NOERROR);
    for (size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        const std::string got = layerText(result, static_cast<int>(i) + 2);
        EXPECT_GE(charRecall(c.page.text, got), c.minRecall) << c.name << ": " << got;
    }
    // The straight Latin line lies where the scan shows it (within 2 points).
    const auto words = textLayer(result, 2);
    ASSERT_FALSE(words.empty());
    QXPDFNS::QXPDFRect all = words.front().box;
    for (const auto& w : words) {
        all.x0 = std::min(all.x0, w.box.x0);
        all.y0 = std::min(all.y0, w.box.y0);
        all.x1 = std::max(all.x1, w.box.x1);
        all.y1 = std::max(all.y1, w.box.y1);
    }
    int left = scans[1].width(), right = 0;
    for (int y = 0; y < scans[1].height(); ++y)
        for (int x = 0; x < scans[1].width(); ++x)
            if (scans[1].pixel(x, y) < 128) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    EXPECT_NEAR(all.x0, left * 72.0 / 150, 2.0);
    EXPECT_NEAR(all.x1, right * 72.0 / 150, 2.0);

    // The ruled table: its cells' text, and each cell's four borders drawn as strokes.
    const int tablePage = 1;
    const std::string tableText = layerText(result, tablePage);
    EXPECT_GE(charRecall("Fruit stock Item Qty Price Apples 12 3.40 Pears 7 2.10", tableText), 0.8) << tableText;
    const testsupport::RuledTable table = fruitTable();
    const auto near = [](double v, std::initializer_list<double> rules) {
        return std::any_of(rules.begin(), rules.end(), [&](double r) { return std::fabs(v - r) <= 2.0; });
    };
    const auto lines = strokes(result, tablePage);
    EXPECT_EQ(lines.size(), 36u); // nine cells
    for (const auto& l : lines) {
        if (std::fabs(l.y1 - l.y2) < 0.5) {
            EXPECT_TRUE(near(l.y1, {85, 60, 35, 10})) << l.y1;
            EXPECT_NEAR(std::fabs(l.x2 - l.x1), table.columnWidth, 2.0);
        } else {
            EXPECT_NEAR(l.x1, l.x2, 0.5);
            EXPECT_TRUE(near(l.x1, {20, 130, 240, 350})) << l.x1;
            EXPECT_NEAR(std::fabs(l.y2 - l.y1), table.rowHeight, 2.0);
        }
    }
}

// A page far larger than any paper (3,000 points square, 156 million pixels at 300 dpi) is drawn
// at the resolution that fits the page budget, and its text is still placed where the scan
// shows it.
TEST(PageRecognition, HugePageIsReadAtALowerResolution) {
    if (!haveLanguageData()) GTEST_SKIP() << "no OCR language data";
    QXOIRError error;
    const std::string result = recognise(scanOnPage("[0 0 3000 3000]"), OCROPT{}, PDFOUTOPT{}, error, 1);
    ASSERT_EQ(error.getErrorCode(), OIR_NOERROR) << error.what();
    EXPECT_GE(charRecall("Quick brown fox 42", layerText(result, 1)), 0.8) << layerText(result, 1);
    for (const auto& word : textLayer(result, 1)) {
        EXPECT_GE(word.box.x0, -2);
        EXPECT_LE(word.box.x1, 362);
        EXPECT_GE(word.box.y0, -2);
        EXPECT_LE(word.box.y1, 92);
    }
}

namespace {

// The language data looked for in an empty folder while it lives: the engine fails any page it
// is asked to read (OcrEngineError::NoData).
class NoLanguageData {
public:
    NoLanguageData() {
        if (const char* old = std::getenv("TESSDATA_PREFIX")) m_old = old;
        ::setenv("TESSDATA_PREFIX", m_dir.path().c_str(), 1);
    }
    ~NoLanguageData() {
        if (m_old) ::setenv("TESSDATA_PREFIX", m_old->c_str(), 1);
        else ::unsetenv("TESSDATA_PREFIX");
    }
    NoLanguageData(const NoLanguageData&) = delete;
    NoLanguageData& operator=(const NoLanguageData&) = delete;

private:
    testsupport::TempDir m_dir;
    std::optional<std::string> m_old;
};

struct Declared {
    testsupport::DeclaredKind kind;
    int width, height;
};

// A page of 144 x 180 points (600 x 750 pixels at 300 dpi) showing a picture that declares width x
// height pixels over most of it.
void addDeclaredPage(testsupport::PdfBuilder& b, const Declared& d) {
    testsupport::Resources resources;
    resources.xobject("Im1", testsupport::declaredImage(b, d.kind, d.width, d.height));
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 144, 180}, .contents = {kDeclaredContent}, .resources = resources});
}

// A page twice the scan's height: the scan's words on its lower half, under a picture declaring
// 20000 x 20000 pixels (a JPEG of a few hundred bytes) drawn over its upper half.
void addScanUnderDeclaredPicture(testsupport::PdfBuilder& b, const QXOCRNS::OcrImage& s, int dpi) {
    const std::string w = std::to_string(s.width() * 72.0 / dpi), h = std::to_string(s.height() * 72.0 / dpi);
    testsupport::Resources resources;
    resources.xobject("Scan", scanImage(b, s));
    resources.xobject("Huge", testsupport::declaredImage(b, testsupport::DeclaredKind::Jpeg, 20000, 20000));
    b.addPage({.mediaBox = testsupport::Rect{0, 0, s.width() * 72.0 / dpi, s.height() * 144.0 / dpi},
               .contents = {"q " + w + " 0 0 " + h + " 0 0 cm /Scan Do Q q " + w + " 0 0 " + h + " 0 " + h +
                            " cm /Huge Do Q"},
               .resources = resources});
}

// The page's content, decoded.
std::string pageContent(const std::string& pdf, int page) {
    QPDF q;
    q.processMemoryFile("pdf", pdf.data(), pdf.size());
    Pl_Buffer buffer("content");
    QPDFPageObjectHelper(q.getAllPages().at(static_cast<size_t>(page - 1))).pipeContents(&buffer);
    std::unique_ptr<Buffer> bytes(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// Width and height of each JPEG among the page's images, in order of size.
std::vector<std::pair<int, int>> jpegSizes(const std::string& pdf, int page) {
    QPDF q;
    q.processMemoryFile("pdf", pdf.data(), pdf.size());
    std::vector<std::pair<int, int>> sizes;
    for (auto [name, image] : QPDFPageObjectHelper(q.getAllPages().at(static_cast<size_t>(page - 1))).getImages()) {
        QPDFObjectHandle dict = image.getDict();
        if (dict.getKey("/Filter").isNameAndEquals("/DCTDecode"))
            sizes.emplace_back(dict.getKey("/Width").getIntValueAsInt(), dict.getKey("/Height").getIntValueAsInt());
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

} // namespace

// Pictures that declare far more pixels than their data holds (a JPEG of four bytes, 300 bytes
// deflated, a JPEG scan of two bytes) show nothing: each page is drawn at its own size at 300
// dpi, comes out blank or as one grey block, and is done without the engine (which has no
// language data here, so any page it were asked to read would fail the run). A picture beyond
// any page image is left out of its page's image, which is blank too; only where the output
// would put that image in place of the page's pictures is the page left as it was, named by
// code 21, set and not thrown, while the other pages are done.
TEST(PageRecognition, PicturesThatHoldNothingAreDoneWithoutTheEngine) {
    using K = testsupport::DeclaredKind;
    struct Case {
        const char* name;
        std::vector<Declared> pages;
        bool removeOldImages;
        OIRErrorCode code;
        int left; // the page left as it was, 0 for none
    };
    const Case cases[] = {
        {"JPEGs of four bytes", {{K::JpegHeaderOnly, 7300, 7600}, {K::JpegHeaderOnly, 9999, 9999}}, false, OIR_NOERROR, 0},
        {"a deflated picture of 300 bytes", {{K::Flate, 9000, 9000}}, false, OIR_NOERROR, 0},
        {"a JPEG whose scan of two bytes draws as a grey block", {{K::Jpeg, 9000, 9000}}, false, OIR_NOERROR, 0},
        {"a picture beyond any page image between them",
         {{K::JpegHeaderOnly, 9999, 9999}, {K::Jpeg, 20000, 20000}, {K::Flate, 9000, 9000}},
         false,
         OIR_NOERROR,
         0},
        {"a picture beyond any page image where the page image replaces the pictures",
         {{K::Jpeg, 20000, 20000}},
         true,
         OIR_IMAGE_CREATE_FAILED,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PdfBuilder b;
        for (const Declared& d : c.pages) addDeclaredPage(b, d);
        const std::string pdf = b.bytes();
        PDFOUTOPT output;
        output.pageImage = true; // the page image the engine was given goes into the page
        output.removeOldImages = c.removeOldImages;
        QXOIRError error;
        std::string result;
        {
            const NoLanguageData none;
            result = recognise(pdf, OCROPT{}, output, error, 2);
        }
        EXPECT_EQ(error.getErrorCode(), c.code) << error.what();
        for (int page = 1; page <= static_cast<int>(c.pages.size()); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(layerText(result, page), "");
            std::vector<std::pair<int, int>> expected = jpegSizes(pdf, page);
            if (page == c.left) EXPECT_EQ(pageContent(result, page), kDeclaredContent);
            else expected.emplace_back(600, 750);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(jpegSizes(result, page), expected);
        }
    }
}

// The tool reads the pages it can draw and leaves the others as they were, names each with its
// reason, writes the output and says by its status that it is incomplete. A picture beyond any
// page image is left out of its page's image and named; the words beside it are read, and the
// output is complete.
TEST(PageRecognition, ToolReadsThePagesItCanAndNamesThoseLeft) {
    if (!haveLanguageData()) GTEST_SKIP() << "no OCR language data";
    testsupport::PdfBuilder around;
    addScanPage(around, scan({.text = "Quick brown fox 42"}), 150);
    addScanUnderDeclaredPicture(around, scan({.text = "Harbour lights 17"}), 150);
    addScanPage(around, scan({.text = "Jumps over the dog"}), 150);
    struct Case {
        const char* name;
        std::string pdf;
        int status;
        std::vector<std::string> said;
        std::vector<std::string> texts; // by page; empty for the page left
    };
    const Case cases[] = {
        {"a picture beyond any page image over a scan's words, between two scans",
         around.bytes(),
         0,
         {"Page 2: the picture of object ",
          " (20000 x 20000 pixels, more than any page image holds, 120 million pixels) is left out of its "
          "recognition; the rest of the page is read."},
         {"Quick brown fox 42", "Harbour lights 17", "Jumps over the dog"}},
        // 60,000 pixels wide at 300 dpi.
        {"a page too long to draw",
         scanOnPage("[0 0 14400 20]"),
         4,
         {"Page 1 cannot be drawn for recognition: the page is too large to be drawn", " written; the pages named"},
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const auto in = dir.write("in.pdf", c.pdf);
        const auto out = dir.file("out.pdf");
        const auto err = dir.file("err.txt");
        const std::string command = std::string("'") + VISTREL_OCR_EXE + "' '" + in.string() + "' '" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::ifstream said(err);
        const std::string message((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        for (const std::string& part : c.said) EXPECT_NE(message.find(part), std::string::npos) << message;
        std::ifstream f(out, std::ios::binary);
        const std::string result((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(result.empty());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const int page = static_cast<int>(i) + 1;
            const std::string got = layerText(result, page);
            if (c.texts[i].empty()) {
                EXPECT_EQ(got, "") << page;
                EXPECT_EQ(pageContent(result, page), pageContent(c.pdf, page)) << page;
            } else {
                EXPECT_GE(charRecall(c.texts[i], got), 0.8) << page << ": " << got;
            }
        }
    }
}

TEST(PageRecognition, QuarterTurnedPageIsReadUprightAndTurnedAsAsked) {
    if (!haveLanguageData()) GTEST_SKIP() << "no OCR language data";
    const std::string text = "Turned page text";
    std::vector<QXOCRNS::OcrImage> scans;
    scans.push_back(scan({.text = text, .quarterTurns = 1}));
    const std::string pdf = imageOnlyPdf(scans, 150);
    OCROPT options;
    options.language = 0;
    options.rotateEnabled = true;
    options.autoOrientation = false;
    options.rotateType = ROTATE_270;
    PDFOUTOPT output;
    output.pageImage = true;
    output.removeOldImages = true;
    QXOIRError error;
    const std::string result = recognise(pdf, options, output, error, 1);
    ASSERT_EQ(error.getErrorCode(), OIR_NOERROR);
    EXPECT_GE(charRecall(text, layerText(result, 1)), 0.85) << layerText(result, 1);
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    ASSERT_EQ(doc->beginMemory(result.data(), result.size()), 0);
    // The scan shows the text turned a quarter clockwise: the page turns by the 270 asked for.
    EXPECT_EQ(doc->getPage(1)->getRotate(), 270);
    // The old image went and the page image took its place.
    EXPECT_NE(result.find("/DCTDecode"), std::string::npos);
}

// Orientation found by the engine: a scan turned a quarter clockwise on an unturned page, and an
// upright scan on a page shown turned a quarter (/Rotate 90). Both end upright: the page's own
// rotation and the turn found add up, modulo 360.
TEST(PageRecognition, AutomaticOrientationTurnsPagesUpright) {
    if (!haveLanguageData()) GTEST_SKIP() << "no OCR language data";
    const std::string first = "The quick brown fox jumps", second = "over the lazy sleeping dog";
    const std::string more = "BT /F1 24 Tf 18 20 Td (" + second + ") Tj ET";
    const ScannedPage page{.text = first, .width = 400, .height = 110, .drawing = more};
    ScannedPage turned = page;
    turned.quarterTurns = 1;
    std::vector<QXOCRNS::OcrImage> scans;
    scans.push_back(scan(turned));
    scans.push_back(scan(page));
    const std::string pdf = imageOnlyPdf(scans, 150, {0, 90});
    OCROPT options;
    options.language = 0;
    options.rotateEnabled = true;
    options.autoOrientation = true;
    QXOIRError error;
    const std::string result = recognise(pdf, options, PDFOUTOPT{}, error, 1);
    ASSERT_EQ(error.getErrorCode(), OIR_NOERROR);
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> doc(new QXPDFNS::QXPDF());
    ASSERT_EQ(doc->beginMemory(result.data(), result.size()), 0);
    EXPECT_EQ(doc->getPage(1)->getRotate(), 270);
    EXPECT_EQ(doc->getPage(2)->getRotate(), 0);
    for (int p = 1; p <= 2; ++p)
        EXPECT_GE(charRecall(first + second, layerText(result, p)), 0.85) << p << ": " << layerText(result, p);
}
