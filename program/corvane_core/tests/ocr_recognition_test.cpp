// Recognition by OCR and the OCR characters of area text in the application: zones become
// frames and table grids, the page image is made once and goes when the page turns, an image-only
// page gets text areas and their text in the window and in the batch, and an area whose page
// cannot be recognised keeps its text layer and is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "AppTestSupport.h"
#include "FakeOcrEngine.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_core/CCorvaneApp.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_recognition/COcrRecognizer.h"
#include "corvane_core/CTesseractOcrEngine.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/GleanerAccess.h"
#include "qxocr/OcrEngine.h"
#include "testsupport/CorpusManifest.h"
#include "testsupport/MixedDirectionSamples.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/PictureOverWords.h"
#include "testsupport/RuledTable.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TextEncoding.h"
#include "testsupport/TextScore.h"

namespace {

using QXOCRNS::OcrRect;
using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

// An application whose main window is a stand-in, as the window's view uses it.
class ViewApp : public CCorvaneApp {
public:
    using CCorvaneApp::CCorvaneApp;

protected:
    bool CreateMainWindow() override { return true; }
};

using apptest::FakeOcrEngine;
using apptest::OcrTableZone;
using apptest::OcrTextLine;

class OcrRecognitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.Install();
        // Small page images keep the engine quick.
        CRVProfile profile;
        profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), 150);
    }
    apptest::Sandbox sandbox;
    std::ostringstream out, err;
    CConsole console{out, err};
};

TEST_F(OcrRecognitionTest, ZonesBecomeFramesTheImageIsKeptAndGoesWhenThePageTurns) {
    auto owned = std::make_unique<FakeOcrEngine>();
    FakeOcrEngine& engine = *owned;
    // A text zone of two lines and, below it, a table of two rows and three columns.
    QXOCRNS::OcrZone text;
    text.rect = OcrRect{20, 30, 60, 300};
    text.lines = {OcrTextLine(2, OcrRect{20, 30, 40, 300}), OcrTextLine(3, OcrRect{40, 30, 60, 300})};
    QXOCRNS::OcrZone picture;
    picture.type = QXOCRNS::OcrZonePicture;
    picture.rect = OcrRect{10, 400, 50, 500};
    engine.result.zones = {text, OcrTableZone(), picture};

    ViewApp app(console);
    app.SetOcrEngine(std::move(owned));
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(app.OpenDocument(sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(1))));
    ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();

    const CGleanerPage& page = Tallowin::GetPageData(0);
    ASSERT_EQ(page.text_areas.size(), 2);
    EXPECT_EQ(page.text_areas[0].rect, GleanerRect(30, 20, 300, 60));
    EXPECT_EQ(page.text_areas[0].runs, 5);
    EXPECT_EQ(page.text_areas[0].is_table, 0);
    const CGleanerArea& grid = page.text_areas[1];
    EXPECT_EQ(grid.is_table, 1);
    EXPECT_EQ(grid.table.x, (QList<float>{100, 200}));
    EXPECT_EQ(grid.table.y, (QList<float>{30}));
    EXPECT_EQ(page.tate, 0);
    EXPECT_EQ(grid.output_order, 2);

    // The image is made once: a second recognition reads the one kept.
    const QString image = app.OcrImagePaths().value(0);
    EXPECT_EQ(QFileInfo(image).fileName(), QStringLiteral("OCR_1_tmphidenontext.png"));
    EXPECT_EQ(QFileInfo(image).absolutePath(), QFileInfo(app.GetTempFolder()).absoluteFilePath());
    ASSERT_EQ(engine.sizes.size(), 1u);
    const auto [width, height] = engine.sizes[0];
    EXPECT_NEAR(width, page.page_width, 1); // pixels at text_dpi: display units
    EXPECT_NEAR(height, page.page_height, 1);
    ASSERT_TRUE(QImage(12, 8, QImage::Format_Grayscale8).save(image, "PNG"));
    ASSERT_EQ(app.RecognizePageByOcr(false), 0);
    EXPECT_EQ(engine.sizes.back(), std::make_pair(12, 8));

    // Turning the page deletes its image; the next one shows the page turned.
    app.RemoveOcrPageImage(0);
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_TRUE(app.OcrImagePaths().value(0).isEmpty());
    Tallowin::GetPageData(0).page_rotate = 1;
    // Words written downwards make the page one of vertical writing.
    engine.result.zones[0].direction = QXOCRNS::OcrVertical;
    ASSERT_EQ(app.RecognizePageByOcr(false), 0);
    EXPECT_EQ(engine.sizes.back(), std::make_pair(height, width));
    EXPECT_EQ(Tallowin::GetPageData(0).tate, 1);
    EXPECT_EQ(Tallowin::GetPageData(0).text_areas.value(0).tate, 1);

    // A failing engine is reported and leaves the page without areas.
    app.RemoveAllOcrPageImages();
    app.SetOcrEngine(nullptr);
    err.str("");
    EXPECT_EQ(app.RecognizePageByOcr(false), -11);
    EXPECT_EQ(err.str(), "画像認識でエラーが発生しました。1002\n");
    EXPECT_TRUE(Tallowin::GetPageData(0).text_areas.isEmpty());
    EXPECT_TRUE(app.CloseDocument());
    EXPECT_FALSE(QFile::exists(image));
    app.ExitInstance();
}

TEST_F(OcrRecognitionTest, AnAreaWhosePageCannotBeRecognisedKeepsItsTextLayerAndIsReported) {
    ViewApp app(console); // no OCR engine in this build
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(app.OpenDocument(sandbox.write(QStringLiteral("doc.pdf"), apptest::textPdf(1))));
    CGleanerArea area;
    area.rect = GleanerRect(0, 0, Tallowin::GetPageData(0).page_width, Tallowin::GetPageData(0).page_height / 4);
    QString text;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(app.GetAreaText(0, area, text, boxes, true));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 begins")));
    EXPECT_TRUE(err.str().empty()) << err.str(); // an area without OCR asks nothing of it

    area.text_ocr = 1;
    text.clear();
    ASSERT_TRUE(app.GetAreaText(0, area, text, boxes, true));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 begins")));
    EXPECT_EQ(boxes.size(), text.size());
    const QString report = QString::fromStdString(err.str());
    EXPECT_TRUE(report.startsWith(QStringLiteral("ページ 1 の OCR 領域 (0, 0)-(%1, %2) を読み取れませんでした。")
                                      .arg(area.rect.right)
                                      .arg(area.rect.bottom)))
        << err.str();
    EXPECT_EQ(report.count(QLatin1Char('\n')), 1);
    app.CloseDocument();
    app.ExitInstance();
}

// A page showing a picture that declares 20000 x 20000 pixels (a JPEG of a few hundred bytes)
// over its upper half, and words under it: the page's OCR image leaves the picture out (white
// there), holds the words, and the page is recognised.
TEST_F(OcrRecognitionTest, APictureBeyondAnyPageImageIsLeftOutOfThePageImage) {
    auto owned = std::make_unique<FakeOcrEngine>();
    FakeOcrEngine& engine = *owned;
    ViewApp app(console);
    app.SetOcrEngine(std::move(owned));
    ASSERT_TRUE(app.InitInstance({}));
    // The picture over (30, 15)-(270, 150) of a 300 pt page, the words' baseline at 240.
    testsupport::PdfBuilder b;
    testsupport::addPictureOverWords(b, {.width = 300, .height = 300, .fontSize = 30});
    ASSERT_TRUE(app.OpenDocument(sandbox.write(QStringLiteral("harbour.pdf"), b.bytes())));
    ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();
    EXPECT_EQ(engine.Calls(), 1);
    const QImage image(app.OcrImagePaths().value(0));
    ASSERT_EQ(image.size(), QSize(625, 625)); // 150 dpi
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    // Under the picture, the blue box it covered; the words dark below.
    EXPECT_LT(qGray(image.pixel(312, 150)), 60);
    int dark = 0;
    for (int y = 430; y < 510; ++y)
        for (int x = 40; x < 560; ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);
    app.CloseDocument();
    app.ExitInstance();
}

// A header cell across all three columns, over two rows of single cells: the columns still part,
// and the header is one merged block.
TEST(OcrRecognizerErrors, APageWithoutAReadableImageIsRefusedWithItsPage) {
    FakeOcrEngine engine;
    Tallowin::CGleanerOption options;
    const QDir work(QDir::tempPath());
    const QString broken = work.filePath(QStringLiteral("corvane-ocr-errors-%1.png").arg(QCoreApplication::applicationPid()));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a PNG");
    file.close();
    QStringList images = {QString(), broken};
    COcrRecognizer ocr(engine, options, images, work.path());
    CLayoutRecognizer layout(nullptr, options);
    const std::pair<int, const char*> cases[] = {
        {0, "the page has no OCR image"},
        {1, "the OCR image of the page cannot be read"},
        {2, "the page has no OCR image"},
    };
    for (const auto& [index, reason] : cases) {
        CGleanerPage page;
        try {
            ocr.RecognizeTextByOcr(index, page, layout, false);
            ADD_FAILURE() << "page " << index << " was recognised";
        } catch (const CPageError& e) {
            EXPECT_EQ(e.category(), CPageError::NoOcrImage) << index;
            EXPECT_EQ(e.Page(), index);
            EXPECT_STREQ(e.what(), reason);
        }
    }
    EXPECT_EQ(engine.Calls(), 0);
    QFile::remove(broken);
}

TEST(OcrCellGrid, AJoinedHeaderCellKeepsTheColumnDividers) {
    QXOCRNS::OcrZone table;
    table.type = QXOCRNS::OcrZoneTable;
    table.rect = OcrRect{100, 30, 190, 330};
    QXOCRNS::OcrCell header;
    header.rect = OcrRect{100, 30, 130, 330};
    table.cells.push_back(header);
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            QXOCRNS::OcrCell cell;
            cell.rect = OcrRect{100 + 30 * r, 30 + 100 * c, 130 + 30 * r, 130 + 100 * c};
            table.cells.push_back(cell);
        }
    const Tallowin::CGleanerTable grid = COcrRecognizer::CellGrid(table);
    EXPECT_EQ(grid.x, (QList<float>{100, 200}));
    EXPECT_EQ(grid.y, (QList<float>{30, 60}));
    EXPECT_EQ(grid.spans, (QList<Tallowin::GleanerCellSpan>{{0, 0, 1, 3}}));
}

// The real engine on a scanned page: the window's recognition and area text.
TEST_F(OcrRecognitionTest, AScannedPageGetsTextAreasAndTheirTextByOcr) {
    ViewApp app(console);
    app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
    ASSERT_TRUE(app.InitInstance({}));
    // Two lines over a ruled table of three rows and three columns.
    testsupport::RuledTable table;
    table.top = 100;
    table.rowHeight = 25;
    table.fontSize = 12;
    table.rows = {{"Item", "Qty", "Price"}, {"Apples", "12", "3.40"}, {"Pears", "7", "2.10"}};
    ASSERT_TRUE(app.OpenDocument(sandbox.write(
        QStringLiteral("scan.pdf"),
        apptest::scannedPdf({"Quick brown foxes", "jump over lazy dogs"}, 380, 200, 24, 150, table.content()))));
    // Layout analysis sees one picture and no text.
    ASSERT_EQ(app.RecognizePageByAnalysis(false), 0);
    EXPECT_TRUE(Tallowin::GetPageData(0).text_areas.isEmpty());

    ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();
    const CGleanerPage& page = Tallowin::GetPageData(0);
    ASSERT_FALSE(page.text_areas.isEmpty());
    EXPECT_TRUE(page.image_areas.isEmpty()); // the scan is the text's, not a picture of its own
    // The table is one area whose grid has the table's columns and rows (pixels at 150 dpi).
    const auto isTable = [](const CGleanerArea& a) { return a.is_table != 0; };
    ASSERT_EQ(std::count_if(page.text_areas.begin(), page.text_areas.end(), isTable), 1);
    const CGleanerArea tableArea = *std::find_if(page.text_areas.begin(), page.text_areas.end(), isTable);
    const double px = 150.0 / 72;
    EXPECT_NEAR(tableArea.rect.left, table.left * px, 3);
    EXPECT_NEAR(tableArea.rect.top, (200 - table.top) * px, 3);
    EXPECT_NEAR(tableArea.rect.right - tableArea.rect.left, table.width() * px, 4);
    ASSERT_EQ(tableArea.table.x.size(), 2);
    ASSERT_EQ(tableArea.table.y.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(tableArea.table.x[i], (i + 1) * table.columnWidth * px, 3);
        EXPECT_NEAR(tableArea.table.y[i], (i + 1) * table.rowHeight * px, 3);
    }
    // The areas take their text by OCR: the page has no text layer.
    for (const CGleanerArea& a : page.text_areas) EXPECT_EQ(a.text_ocr, 1);
    CGleanerArea area = *std::find_if_not(page.text_areas.begin(), page.text_areas.end(), isTable);
    QString text;
    QList<GleanerRect> boxes;
    ASSERT_TRUE(app.GetAreaText(0, area, text, boxes, true)) << err.str();
    EXPECT_TRUE(text.contains(QStringLiteral("brown foxes jump"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("lazy dogs"))) << text.toStdString();
    EXPECT_EQ(boxes.size(), text.size());
    for (const GleanerRect& box : boxes) EXPECT_TRUE(area.rect.left <= box.left && box.right <= area.rect.right + 2);
    // The cells' text comes from the same recognition.
    ASSERT_TRUE(app.GetAreaText(0, tableArea, text, boxes, true)) << err.str();
    for (const char* word : {"Apples", "Pears", "Price", "3.40"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();
    EXPECT_EQ(app.OcrChars().Recognitions(), 1);
    area.text_ocr = 0;
    ASSERT_TRUE(app.GetAreaText(0, area, text, boxes, true));
    EXPECT_TRUE(text.isEmpty()) << text.toStdString(); // no text layer to read without OCR
    app.CloseDocument();
    app.ExitInstance();
}

// Scans of pages of vertical Japanese with horizontal lines among it (a header across the top,
// a heading over each tier, Latin and Japanese), recognised by OCR as the window does it and
// exported as text: the header, each heading before the tier it heads, the tiers' columns from
// the right, every character once.
TEST_F(OcrRecognitionTest, AScanOfVerticalWritingWithHeadingsExportsInReadingOrder) {
    if (QXOCRNS::OcrEngine::defaultDataPath().empty() || testsupport::japaneseFontPath().empty())
        GTEST_SKIP() << "no OCR language data or no Japanese font";
    constexpr int kDpi = 300; // small Japanese characters need it
    {
        CRVProfile profile;
        profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), kDpi);
    }
    ViewApp app(console);
    app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
    ASSERT_TRUE(app.InitInstance({}));
    for (const auto& [name, page] : testsupport::mixedDirectionSamples()) {
        SCOPED_TRACE(name);
        const std::vector<testsupport::MixedDirectionPage::Block> blocks = page.blocks();
        ASSERT_TRUE(app.OpenDocument(sandbox.write(QString::fromStdString(name) + QStringLiteral(".pdf"),
                                                   apptest::scanOf(page.pdf(), kDpi))));
        ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();
        const CGleanerPage& recognised = Tallowin::GetPageData(0);
        EXPECT_EQ(recognised.tate, 1);
        // Each area in output order stands in the block of the page that its middle lies in,
        // or in one after.
        std::vector<const CGleanerArea*> areas;
        for (const CGleanerArea& a : recognised.text_areas) areas.push_back(&a);
        std::sort(areas.begin(), areas.end(), [](auto* a, auto* b) { return a->output_order < b->output_order; });
        size_t last = 0;
        for (const CGleanerArea* a : areas) {
            const double middle = (a->rect.top + a->rect.bottom) / 2.0 * 72 / kDpi;
            const auto in = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return middle < b.bottom + page.gap / 2; });
            const size_t block = size_t(std::min(in, blocks.end() - 1) - blocks.begin());
            EXPECT_GE(block, last) << "the area at " << a->rect.top << " comes after one in \"" << blocks[last].text << '"';
            last = std::max(last, block);
        }
        const QString path = sandbox.path(QString::fromStdString(name) + QStringLiteral(".txt"));
        ASSERT_TRUE(app.SaveTextConsole(path)) << err.str();
        std::string expected;
        for (const auto& b : blocks) expected += b.text;
        const std::string exported = apptest::readFile(path).toStdString();
        // Tesseract's own errors stay under a character in ten; a line out of its place or read
        // twice costs twice its length or more.
        EXPECT_LE(testsupport::characterErrorRate(expected, exported), 0.1) << exported;
        app.GetGleanerAppData().modified = 0;
        ASSERT_TRUE(app.CloseDocument());
    }
    app.ExitInstance();
}

// A page of two columns scanned sideways, either way, recognised by OCR: the engine reads it
// turned upright, and its areas read as the upright page does (the left column's paragraphs from
// the top, then the right column's), not as they lie on the sideways image.
TEST_F(OcrRecognitionTest, ASidewaysScanReadsAsTheUprightPage) {
    const std::vector<std::vector<std::string>> paragraphs = {
        {"Alpha boats rest in", "the quiet harbour", "while the tide turns", "under grey clouds."},
        {"Bravo gulls circle", "above the old pier", "looking for bread", "from the children."},
        {"Charlie nets dry", "along the stone wall", "beside the market", "in the morning sun."},
        {"Delta lamps glow", "in every window", "of the long street", "after the rain."},
        {"Echo bells ring", "from the church tower", "calling the village", "to the square."},
        {"Foxtrot carts roll", "down the steep hill", "loaded with apples", "and fresh bread."}};
    testsupport::PdfBuilder page;
    page.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    std::string show = "BT /F1 14 Tf 17 TL";
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Three paragraphs down each column, a line and a half apart.
        const double x = i < 3 ? 24 : 250, y = 420 - 38 - double(i % 3) * 95;
        show += " 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm";
        for (const std::string& line : paragraphs[i]) show += " " + testsupport::pdfLiteral(line) + " Tj T*";
    }
    page.addPage({.mediaBox = testsupport::Rect{0, 0, 460, 420}, .contents = {show + " ET"}});

    ViewApp app(console);
    app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
    ASSERT_TRUE(app.InitInstance({}));
    for (const int quarters : {1, 3}) {
        SCOPED_TRACE(quarters == 1 ? "turned clockwise" : "turned anticlockwise");
        const QString name = QStringLiteral("sideways-%1").arg(quarters);
        ASSERT_TRUE(app.OpenDocument(sandbox.write(name + QStringLiteral(".pdf"), apptest::scanOf(page.bytes(), 150, quarters))));
        ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();
        EXPECT_GE(Tallowin::GetPageData(0).text_areas.size(), 2); // the columns at least
        const QString path = sandbox.path(name + QStringLiteral(".txt"));
        ASSERT_TRUE(app.SaveTextConsole(path)) << err.str();
        const QString exported = apptest::readFile(path);
        qsizetype last = -1;
        for (const auto& paragraph : paragraphs) {
            const QString first = QString::fromStdString(paragraph[0].substr(0, paragraph[0].find(' ')));
            EXPECT_EQ(exported.count(first), 1) << first.toStdString() << " in " << exported.toStdString();
            const qsizetype at = exported.indexOf(first);
            EXPECT_GT(at, last) << first.toStdString() << " out of order in " << exported.toStdString();
            last = std::max(last, at);
        }
        app.GetGleanerAppData().modified = 0;
        ASSERT_TRUE(app.CloseDocument());
    }
    app.ExitInstance();
}

// Scans of the corpus recognised by OCR: the words of a ruled table, round which the layout
// analysis gives one block of the text beside and below it, are read in its cells alone, not in
// a text area as well; the grids of rules an engraving holds make no tables.
TEST_F(OcrRecognitionTest, ScannedTablesAreTheirsAlone) {
    struct Case {
        const char* file;
        int page;
        int tables;
        std::vector<const char*> cellWords; // found in a table area and in no text area
    };
    const Case cases[] = {
        {"tbl-scanned-table.pdf", 0, 1, {"197.82", "Subtotal", "2131.39"}},
        {"scan-vicksburg-ocr-layer.pdf", 5, 0, {}},
    };
    const std::filesystem::path corpus = testsupport::CorpusFolder() / "pdf";
    if (!std::filesystem::exists(corpus / cases[0].file)) GTEST_SKIP() << "no corpus at " << corpus;
    {
        CRVProfile profile;
        profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), 200);
    }
    ViewApp app(console);
    app.SetOcrEngine(std::make_unique<CTesseractOcrEngine>());
    ASSERT_TRUE(app.InitInstance({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(app.OpenDocument(QString::fromStdString((corpus / c.file).string())));
        app.SetCurrentPage(c.page, false);
        ASSERT_EQ(app.RecognizePageByOcr(false), 0) << err.str();
        QString inTables, inText;
        int tables = 0;
        for (const CGleanerArea& area : Tallowin::GetPageData(c.page).text_areas) {
            QString text;
            QList<GleanerRect> boxes;
            ASSERT_TRUE(app.GetAreaText(c.page, area, text, boxes, true)) << err.str();
            (area.is_table ? inTables : inText) += text + u'\n';
            tables += area.is_table ? 1 : 0;
        }
        EXPECT_EQ(tables, c.tables);
        for (const char* word : c.cellWords) {
            EXPECT_TRUE(inTables.contains(QLatin1String(word))) << word << " in " << inTables.toStdString();
            EXPECT_FALSE(inText.contains(QLatin1String(word))) << word << " in " << inText.toStdString();
        }
        app.GetGleanerAppData().modified = 0;
        ASSERT_TRUE(app.CloseDocument());
    }
    app.ExitInstance();
}

// Writes a template of one page, width x height, covered by one OCR text area read at 150 dpi.
static void WriteOcrTemplate(const QString& tvor, int width, int height) {
    Tallowin::CGleanerBasicHost host(QFileInfo(tvor).dir().filePath(QStringLiteral("settings.ini")));
    Tallowin::SetGleanerHost(&host);
    Tallowin::CGleanerTemplate& t = host.GetGleanerAppData().gleaner_template;
    t.option.text_dpi = 150;
    CGleanerPage page;
    page.page_width = width;
    page.page_height = height;
    CGleanerArea area;
    area.rect = GleanerRect(0, 0, width, height);
    area.text_ocr = 1;
    area.id = 1;
    area.output_order = 1;
    page.text_areas.append(area);
    t.pages.append(page);
    const bool written = t.WriteTemplateXml(tvor);
    Tallowin::SetGleanerHost(nullptr);
    ASSERT_TRUE(written);
}

// The batch reads a scanned page through the template's OCR areas, a page scanned sideways too.
TEST_F(OcrRecognitionTest, TheBatchExportsTheOcrTextOfTemplateAreas) {
    const QString pdf = sandbox.write(QStringLiteral("scan.pdf"), apptest::scannedPdf({"Seven quiet harbours"}));
    const QString tvor = sandbox.path(QStringLiteral("scan.tvor"));
    ASSERT_NO_FATAL_FAILURE(WriteOcrTemplate(tvor, 750, 188));
    const QString text = sandbox.path(QStringLiteral("scan.txt"));
    const apptest::RunResult r =
        apptest::runCorvane(sandbox, {QStringLiteral("/D"), pdf, QStringLiteral("/T"), tvor, QStringLiteral("/O"), text,
                                      QStringLiteral("/P"), QStringLiteral("@TEXT")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(apptest::readFile(text).contains(QStringLiteral("quiet harbours"))) << apptest::readFile(text).toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // A page scanned sideways (its lines run down the page) is found and read upright.
    const QString turned = sandbox.write(
        QStringLiteral("turned.pdf"),
        apptest::scannedPdf({}, 120, 380, 24, 150,
                            "BT /F1 24 Tf 30 TL 0 -1 1 0 90 360 Tm (Seven quiet harbours) Tj T* (under a northern) Tj "
                            "T* (sky wait for boats) Tj ET"));
    const QString turnedTvor = sandbox.path(QStringLiteral("turned.tvor"));
    ASSERT_NO_FATAL_FAILURE(WriteOcrTemplate(turnedTvor, 250, 792));
    const QString turnedText = sandbox.path(QStringLiteral("turned.txt"));
    const apptest::RunResult sideways =
        apptest::runCorvane(sandbox, {QStringLiteral("/D"), turned, QStringLiteral("/T"), turnedTvor, QStringLiteral("/O"),
                                      turnedText, QStringLiteral("/P"), QStringLiteral("@TEXT")});
    ASSERT_EQ(sideways.exitCode, 0) << sideways.out.toStdString() << sideways.err.toStdString();
    EXPECT_TRUE(apptest::readFile(turnedText).contains(QStringLiteral("quiet harbours")))
        << apptest::readFile(turnedText).toStdString();

    // Without the engine's language data the areas keep their text layer (none here): the text
    // file is written, the area is named on standard error, and the exit status says so.
    const apptest::RunResult failed = apptest::runCorvane(
        sandbox,
        {QStringLiteral("/D"), pdf, QStringLiteral("/T"), tvor, QStringLiteral("/O"), text, QStringLiteral("/P"),
         QStringLiteral("@TEXT")},
        QByteArray(), {QStringLiteral("TESSDATA_PREFIX=") + sandbox.path(QStringLiteral("no-tessdata"))});
    EXPECT_EQ(failed.exitCode, 4) << failed.out.toStdString() << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("OCR 領域"))) << failed.err.toStdString();
    EXPECT_TRUE(QFile::exists(text));
}

} // namespace
