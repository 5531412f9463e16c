// The main window over the application: opening, recognising, editing through the view,
// saving and reopening packages (manual ordering ended first), the save question at close,
// recent files, the settings of a refused second instance, and the command state rules.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QUrl>
#include <QWidgetAction>

#include "FakeOcrEngine.h"
#include "FrameTestSupport.h"
#include "brasken/CRVCommandBars.h"
#include "brasken_common/CRVProfile.h"
#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_cmdline/ProgramModules.h"
#include "corvane_core/CTesseractOcrEngine.h"
#include "corvane_frame/CAnalyzePageDlg.h"
#include "corvane_frame/CColorGallery.h"
#include "corvane_window/CInstanceChannel.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_frame/CSortThumbPane.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/DialogControls.h"
#include "corvane_window/FrameCommandState.h"
#include "corvane_frame/MainRibbon.h"
#include "corvane_frame/QuickAccessSettings.h"
#include "corvane_window/WindowEntry.h"
#include "gleaner/CGleanerHost.h"
#include "qxocr/OcrEngine.h"
#include "testsupport/FileBytes.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/SystemFonts.h"
#include "testsupport/TempDir.h"
#include "corvane_view/CCorvaneView.h"

using namespace Corvane;

namespace {

// The settings, runtime and temporary folders of the window tests, private to this process.
struct Sandbox {
    Sandbox() {
        for (const char* sub : {"config", "runtime", "tmp", "files"}) QDir().mkpath(path(sub));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime")));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    }
    QString path(const char* name) const { return QString::fromStdString((dir.path() / name).string()); }
    QString file(const QString& name) const { return path("files") + u'/' + name; }
    QString profile() const { return path("config") + QStringLiteral("/Corvane.ini"); }
    testsupport::TempDir dir;
};

Sandbox& sandbox() {
    static Sandbox* box = new Sandbox;
    return *box;
}

// The PDF b builds, written to the sandbox as name.
QString writePdf(const QString& name, testsupport::PdfBuilder& b) {
    const QString path = sandbox().file(name);
    QFile out(path);
    const std::string bytes = b.bytes();
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
    return path;
}

// n pages of two lines of text each.
QString writeTextPdf(const QString& name, int pages) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    for (int i = 1; i <= pages; ++i)
        b.addPage({.contents = {"BT /F1 14 Tf 72 760 Td (Page " + std::to_string(i) +
                                " begins with a line of text) Tj 0 -20 Td (and goes on with a second one.) Tj ET"}});
    return writePdf(name, b);
}

// A one-page A4 PDF: a black bar down the left half of the page, or down the right half.
QString writeBarPdf(const QString& name, bool left) {
    testsupport::PdfBuilder b;
    b.addPage({.contents = {left ? "0 g 40 40 240 760 re f" : "0 g 315 40 240 760 re f"}});
    return writePdf(name, b);
}

// Lets the window work until done() holds (or a generous limit has passed); done()'s answer.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The first page of pdf as pdftoppm draws it at dpi, in grey; null when it cannot.
QImage popplerPage(const QString& pdf, int dpi) {
    const QString prefix = sandbox().file(QFileInfo(pdf).completeBaseName() + QStringLiteral("-poppler"));
    QProcess run;
    run.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                           QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return QImage();
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The mean difference (0 to 255) between the page the view shows and page drawn at the view's
// scale, over the part of the page inside the window.
double viewDifference(CorvaneView::CCorvaneView& view, const QImage& page) {
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    const QPoint origin = view.GetPageOffset() - view.ScrollPosition();
    const QRect drawn = QRect(origin, view.TotalSize()) & shot.rect();
    double sum = 0;
    long long n = 0;
    // A frame of a few pixels is left out: the edges may fall a pixel apart.
    for (int y = drawn.top() + 3; y < drawn.bottom() - 3; y += 2) {
        for (int x = drawn.left() + 3; x < drawn.right() - 3; x += 2) {
            const QPoint at(x - origin.x(), y - origin.y());
            if (!page.rect().contains(at)) continue;
            sum += std::abs(qGray(shot.pixel(x, y)) - qGray(page.pixel(at)));
            ++n;
        }
    }
    return n ? sum / double(n) : 255.0;
}

// Every page of the page pane has its picture.
bool thumbnailsDrawn(CMainFrame& frame) {
    const CRVThumbDataLst* list = frame.GetPageThumbWnd()->GetThumbDataLst();
    if (!list || list->isEmpty()) return false;
    for (const CRVThumbData* entry : *list)
        if (!entry->HasBitmap()) return false;
    return true;
}

// The application with its window; questions are recorded and answered from a list.
class TestApp : public CWindowApp {
public:
    explicit TestApp(const QString& profile = sandbox().profile()) : CWindowApp(CConsole::Standard(), profile) {}
    using CWindowApp::MessageBoxText;
    int MessageBoxText(QWidget*, const QString& text, int) override {
        messages.append(text);
        return answers.isEmpty() ? IDOK : answers.takeFirst();
    }
    QStringList messages;
    QList<int> answers;
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_test::ensureApp();
        sandbox();
        QFile::remove(sandbox().profile());
        app = std::make_unique<TestApp>();
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (app) {
            app->GetGleanerAppData().modified = 0;
            app->ExitInstance();
        }
        app.reset();
    }
    QString paneText(int id) const {
        CRVStatusBar* bar = frame->GetStatusBar();
        return bar->GetPaneText(bar->CommandToIndex(id));
    }
    bool enabled(int id) const { return frame->GetCommandState(id).enabled; }
    // Starts the application again with engine as its OCR engine and text_dpi in its settings
    // (small page images keep OCR quick).
    void restartWithOcr(std::unique_ptr<COcrEngine> engine, int textDpi) {
        app->ExitInstance();
        app.reset();
        {
            CRVProfile profile(sandbox().profile());
            profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), textDpi);
            profile.Flush();
        }
        app = std::make_unique<TestApp>();
        app->SetOcrEngine(std::move(engine));
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainFrame();
    }

    std::unique_ptr<TestApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, OpensAPdfWithItsPagesThumbnailsTitleAndStatusTexts) {
    frame->UpdateCommandUI();
    EXPECT_EQ(paneText(ID_INDICATOR_PAGE), QStringLiteral("ページ "));
    EXPECT_EQ(paneText(ID_INDICATOR_DPI), QStringLiteral("400 dpi"));
    EXPECT_FALSE(enabled(ID_FILE_SAVE_INFO_AS));
    EXPECT_TRUE(enabled(ID_FILE_OPEN_DOCUMENT));

    const QString pdf = writeTextPdf(QStringLiteral("three.pdf"), 3);
    ASSERT_TRUE(app->OpenDocument(pdf));
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" Corvane [ three.pdf ]"));
    EXPECT_EQ(frame->GetPageThumbWnd()->GetThumbDataLst()->size(), 3);
    EXPECT_EQ(paneText(ID_INDICATOR_PAGE), QStringLiteral("ページ 1 / 3"));
    EXPECT_EQ(paneText(ID_INDICATOR_ZOOM), QStringLiteral("倍率 100 %"));
    const int dpi = app->GetScreenDpi();
    const QSize drawn = frame->GetView()->TotalSize();
    EXPECT_EQ(paneText(ID_INDICATOR_SIZE), QStringLiteral("サイズ %1 x %2 mm")
                                               .arg(PixelsToMillimetres(drawn.width(), 100, dpi))
                                               .arg(PixelsToMillimetres(drawn.height(), 100, dpi)));
    EXPECT_EQ(PixelsToMillimetres(drawn.width(), 100, dpi), 210); // A4
    EXPECT_TRUE(frame->GetRibbon()->GetCloseButton()->isVisibleTo(frame->GetRibbon()));
    EXPECT_EQ(app->GeneralSettings().recentFiles.value(0), pdf);

    frame->OnCommand(ID_PAGE_NEXT);
    frame->OnCommand(ID_PAGE_LAST);
    frame->OnCommand(ID_PAGE_NEXT); // nothing past the last page
    EXPECT_EQ(app->GetCurrentPageIndex(), 2);
    frame->UpdateCommandUI();
    EXPECT_EQ(paneText(ID_INDICATOR_PAGE), QStringLiteral("ページ 3 / 3"));
    for (QWidget* w : frame->GetRibbon()->FindControls(ID_PAGE_NUMBER))
        EXPECT_EQ(static_cast<QLineEdit*>(w)->text(), QStringLiteral("3/3"));
    app->GoBack();
    EXPECT_EQ(app->GetCurrentPageIndex(), 1);

    frame->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(app->GetZoom(), 125);
    frame->OnCommand(ID_ZOOM_FIT_WIDTH);
    EXPECT_TRUE(frame->GetCommandState(ID_ZOOM_FIT_WIDTH).checked);

    frame->OnCommand(ID_FILE_CLOSE_DOCUMENT);
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(paneText(ID_INDICATOR_PAGE), QStringLiteral("ページ "));
    EXPECT_FALSE(frame->GetRibbon()->GetCloseButton()->isVisibleTo(frame->GetRibbon()));
}

TEST_F(MainFrameTest, RecognisesDrawsAndUndoesThroughTheViewThenSavesAndReopensThePackage) {
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("work.pdf"), 2)));
    frame->OnCommand(ID_RECOGNIZE_ANALYZE);
    const int recognised = int(app->GetCurrentPage().text_areas.size());
    EXPECT_GT(recognised, 0);
    EXPECT_TRUE(app->GetGleanerAppData().modified);
    EXPECT_TRUE(app->messages.isEmpty()) << app->messages.join(u'\n').toStdString();

    // A new body area drawn with the mouse, low on the page where nothing is.
    frame->OnCommand(ID_AREA_BODY);
    QWidget* viewport = frame->GetView()->viewport();
    frame->GetView()->ScrollToPosition(QPoint(0, 0));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(60, 500));
    QTest::mouseMove(viewport, QPoint(200, 560));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 560));
    EXPECT_EQ(int(app->GetCurrentPage().text_areas.size()), recognised + 1);
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(int(app->GetCurrentPage().text_areas.size()), recognised);
    frame->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(int(app->GetCurrentPage().text_areas.size()), recognised + 1);

    const QString package = sandbox().file(QStringLiteral("work.ivor"));
    QFile::remove(package);
    QString suggested;
    frame->chooseSaveFile = [&](const QString& s) {
        suggested = s;
        return package;
    };
    frame->OnCommand(ID_FILE_SAVE_INFO); // opened from a PDF: saved as a new package
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/work.ivor")));
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_FALSE(app->GetGleanerAppData().modified);
    EXPECT_FALSE(enabled(ID_FILE_SAVE_INFO));
    EXPECT_EQ(app->GeneralSettings().recentFiles.value(0), package);

    ASSERT_TRUE(app->CloseDocument());
    ASSERT_TRUE(app->OpenDocument(package));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" Corvane [ work.ivor ]"));
    EXPECT_EQ(int(app->GetCurrentPage().text_areas.size()), recognised + 1);
}

TEST_F(MainFrameTest, SaveQuestionAtCloseKeepsTheDocumentUnlessSavedOrDiscarded) {
    const QString pdf = writeTextPdf(QStringLiteral("ask.pdf"), 1);
    const QString package = sandbox().file(QStringLiteral("ask.ivor"));
    QFile::remove(package);
    ASSERT_TRUE(app->OpenDocument(pdf));
    Tallowin::CGleanerAppData& data = app->GetGleanerAppData();

    // Cancel keeps everything.
    data.modified = 1;
    app->answers = {IDCANCEL};
    EXPECT_FALSE(app->CloseDocument());
    EXPECT_TRUE(data.doc_open);

    // Yes, then the file chooser is cancelled: nothing saved, the document stays.
    app->answers = {IDYES};
    frame->chooseSaveFile = [](const QString&) { return QString(); };
    EXPECT_FALSE(app->CloseDocument());
    EXPECT_TRUE(data.doc_open);

    // Yes, and the save fails: the old package is kept as it was and the document stays.
    QFile old(package);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's earlier package");
    old.close();
    const QString workCopy = data.work_pdf_path;
    ASSERT_TRUE(QFile::rename(workCopy, workCopy + QStringLiteral(".away")));
    frame->chooseSaveFile = [&](const QString&) { return package; };
    app->answers = {IDYES, IDYES}; // save, then overwrite
    app->messages.clear();
    EXPECT_FALSE(app->CloseDocument());
    EXPECT_TRUE(data.doc_open);
    EXPECT_EQ(testsupport::readBytes(package), QByteArray("the user's earlier package"));
    // The save question, the overwrite question and why the save failed.
    ASSERT_EQ(app->messages.size(), 3);
    EXPECT_TRUE(app->messages.at(2).startsWith(QStringLiteral("抽出情報ファイルの保存に失敗しました。")))
        << app->messages.at(2).toStdString();
    ASSERT_TRUE(QFile::rename(workCopy + QStringLiteral(".away"), workCopy));

    // Closing the window is refused the same way.
    app->answers = {IDCANCEL};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(data.doc_open);

    // No discards the changes.
    app->answers = {IDNO};
    EXPECT_TRUE(app->CloseDocument());
    EXPECT_FALSE(data.doc_open);

    // Yes with a save that works closes.
    ASSERT_TRUE(app->OpenDocument(pdf));
    data.modified = 1;
    app->answers = {IDYES, IDYES};
    EXPECT_TRUE(app->CloseDocument());
    EXPECT_FALSE(data.doc_open);
    EXPECT_NE(testsupport::readBytes(package), QByteArray("the user's earlier package"));
}

TEST_F(MainFrameTest, SavingAPackageInManualOrderEndsThatModeFirstAndSavesTheOrderShown) {
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("order.pdf"), 1)));
    // Three body areas down the page, numbered 1 to 3.
    QList<Tallowin::GleanerRect> rects;
    app->GetCurrentPage().text_areas.clear();
    for (int i = 0; i < 3; ++i) {
        Tallowin::CGleanerArea body;
        body.id = i + 1;
        body.output_order = i + 1;
        body.rect = Tallowin::GleanerRect{100, 400 + 600 * i, 1500, 800 + 600 * i};
        rects.append(body.rect);
        app->GetCurrentPage().text_areas.append(body);
    }
    frame->GetView()->ReloadPage();
    frame->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    ASSERT_EQ(app->GetToolMode(), 14);
    // The area pane's drop puts the last area first; the page's lists keep their numbering
    // until the mode ends.
    frame->GetView()->ApplySortOrder({{0, 3, rects[2]}, {1, 1, rects[0]}, {2, 2, rects[1]}});
    ASSERT_EQ(app->GetCurrentPage().text_areas.value(0).rect, rects[0]);

    const QString package = sandbox().file(QStringLiteral("order.ivor"));
    QFile::remove(package);
    frame->chooseSaveFile = [&](const QString&) { return package; };
    ASSERT_TRUE(frame->OnFileSaveInfoAs());
    EXPECT_EQ(app->GetToolMode(), 2); // back to selection
    EXPECT_TRUE(frame->GetSortThumbPane()->isHidden());
    EXPECT_TRUE(app->messages.isEmpty()) << app->messages.join(u'\n').toStdString();

    // The package holds the order shown: the areas listed and numbered by it.
    ASSERT_TRUE(app->CloseDocument());
    ASSERT_TRUE(app->OpenDocument(package));
    const QList<Tallowin::CGleanerArea>& saved = app->GetCurrentPage().text_areas;
    ASSERT_EQ(saved.size(), 3);
    const Tallowin::GleanerRect expected[] = {rects[2], rects[0], rects[1]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(saved[i].rect, expected[i]) << i;
        EXPECT_EQ(saved[i].id, i + 1) << i;
        EXPECT_EQ(saved[i].output_order, i + 1) << i;
    }
}

TEST_F(MainFrameTest, RecentFilesDropOnlyMissingFilesAndDropsOpenTheFirstFile) {
    const QString good = writeTextPdf(QStringLiteral("good.pdf"), 1);
    const QString other = writeTextPdf(QStringLiteral("other.pdf"), 1);
    const QString broken = sandbox().file(QStringLiteral("broken.pdf"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a PDF at all");
    out.close();
    const QString missing = sandbox().file(QStringLiteral("gone.pdf"));
    QStringList& recent = app->GeneralSettings().recentFiles;
    recent = {missing, broken, good};

    frame->OnCommand(ID_FILE_MRU1); // gone: dropped
    EXPECT_EQ(recent, QStringList({broken, good}));
    EXPECT_EQ(app->messages.size(), 1);
    frame->OnCommand(ID_FILE_MRU1); // there but unreadable: kept
    EXPECT_EQ(recent, QStringList({broken, good}));
    frame->OnCommand(ID_FILE_MRU2);
    EXPECT_TRUE(app->GetGleanerAppData().doc_open);
    EXPECT_EQ(recent, QStringList({good, broken}));

    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->GetRibbon()->GetAction(ID_FILE_MRU2)->isVisible());
    EXPECT_FALSE(frame->GetRibbon()->GetAction(ID_FILE_MRU3)->isVisible());

    frame->OpenDroppedFiles({other, good});
    EXPECT_EQ(recent.value(0), other);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" Corvane [ other.pdf ]"));

    app->answers = {IDNO};
    frame->OnCommand(ID_FILE_MRU_CLEAR);
    EXPECT_EQ(recent.size(), 3);
    app->answers = {IDYES};
    frame->OnCommand(ID_FILE_MRU_CLEAR);
    EXPECT_TRUE(recent.isEmpty());
}

TEST_F(MainFrameTest, ARefusedSecondInstanceLeavesTheFirstOnesSettings) {
    app->GeneralSettings().recentFiles = {QStringLiteral("/kept/first.pdf")};
    app->GeneralSettings().thumbnailWndSep = 222;
    app->ExitInstance(); // writes what the first run keeps
    app.reset();
    {
        CRVProfile profile(sandbox().profile());
        EXPECT_EQ(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-0"), QString()),
                  QStringLiteral("/kept/first.pdf"));
    }
    app = std::make_unique<TestApp>();
    ASSERT_TRUE(app->InitInstance({}));
    {
        TestApp second;
        EXPECT_FALSE(second.InitInstance({}));
        EXPECT_EQ(second.messages, QStringList({QStringLiteral("Corvane は二重起動できません。")}));
        second.ExitInstance();
    }
    Tallowin::SetGleanerHost(app.get());
    CRVProfile profile(sandbox().profile());
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("General"), QStringLiteral("lastPath-0"), QString()),
              QStringLiteral("/kept/first.pdf"));
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("General"), QStringLiteral("thumbnailWndSep"), 0), 222);
}

TEST(FrameCommandRules, EnableAndCheckStatesFollowTheDocumentAndTheTool) {
    FrameState none;
    FrameState open;
    open.pageCount = 3;
    FrameState modified = open;
    modified.modified = true;
    FrameState manual = modified;
    manual.toolMode = 14;
    manual.exportAllowed = true;
    manual.pageHasAnyArea = true;
    manual.recentFileCount = 2;
    FrameState areas = open;
    areas.pageHasAnyArea = true;
    FrameState onePage = areas;
    onePage.pageCount = 1;
    FrameState fitWidth = open;
    fitWidth.fitMode = 2;
    FrameState turned = open;
    turned.pageRotate = 3;
    FrameState recent = none;
    recent.recentFileCount = 2;
    FrameState exportable = open;
    exportable.exportAllowed = true;

    struct Case {
        const char* name;
        const FrameState& state;
        int command;
        FrameCommandState expected;
    };
    const Case cases[] = {
        {"open without a document", none, ID_FILE_OPEN_DOCUMENT, {true, false}},
        {"save as without a document", none, ID_FILE_SAVE_INFO_AS, {false, false}},
        {"recognise without a document", none, ID_RECOGNIZE_ANALYZE, {false, false}},
        {"zoom in without a document", none, ID_ZOOM_IN, {false, false}},
        {"fit page without a document is not checked", none, ID_ZOOM_FIT_PAGE, {false, false}},
        {"thumbnails without a document", none, ID_VIEW_THUMBNAIL, {true, true}},
        {"help always", none, ID_APP_HELP, {true, false}},
        {"save of an unchanged document", open, ID_FILE_SAVE_INFO, {false, false}},
        {"save of a changed document", modified, ID_FILE_SAVE_INFO, {true, false}},
        {"save in manual order", manual, ID_FILE_SAVE_INFO, {false, false}},
        {"open in manual order", manual, ID_FILE_OPEN_DOCUMENT, {false, false}},
        {"help in manual order", manual, ID_APP_HELP, {true, false}},
        {"manual in manual order", manual, ID_APP_MANUAL, {true, false}},
        {"zoom in in manual order", manual, ID_ZOOM_IN, {true, false}},
        {"zoom box in manual order", manual, ID_ZOOM_COMBO, {true, false}},
        {"fit width in manual order", manual, ID_ZOOM_FIT_WIDTH, {true, false}},
        {"next page in manual order", manual, ID_PAGE_NEXT, {false, false}},
        {"HTML export in manual order", manual, ID_SAVE_HTML, {false, false}},
        {"recent file in manual order", manual, ID_FILE_MRU1, {false, false}},
        {"history clear in manual order", manual, ID_FILE_MRU_CLEAR, {false, false}},
        {"HTML export with text areas", exportable, ID_SAVE_HTML, {true, false}},
        {"HTML export without text areas", open, ID_SAVE_HTML, {false, false}},
        {"page number box", open, ID_PAGE_NUMBER, {false, false}},
        {"apply to other pages", areas, ID_APPLY_OTHER_PAGES, {true, false}},
        {"apply to other pages of a page without areas", open, ID_APPLY_OTHER_PAGES, {false, false}},
        {"apply to other pages of a one-page document", onePage, ID_APPLY_OTHER_PAGES, {false, false}},
        {"fit width checked", fitWidth, ID_ZOOM_FIT_WIDTH, {true, true}},
        {"fit page unchecked in fit width", fitWidth, ID_ZOOM_FIT_PAGE, {true, false}},
        {"left 90 checked", turned, ID_ROTATE_LEFT90, {true, true}},
        {"0 unchecked when turned", turned, ID_ROTATE_0, {true, false}},
        {"recent file 2 of 2", recent, ID_FILE_MRU2, {true, false}},
        {"recent file 3 of 2", recent, ID_FILE_MRU3, {false, false}},
        {"history clear with files", recent, ID_FILE_MRU_CLEAR, {true, false}},
        {"history clear without files", none, ID_FILE_MRU_CLEAR, {false, false}},
    };
    for (const Case& c : cases) {
        const auto state = GetFrameCommandState(c.command, c.state);
        ASSERT_TRUE(state.has_value()) << c.name;
        EXPECT_EQ(*state, c.expected) << c.name;
    }
    // The view's own commands are not the window's.
    EXPECT_FALSE(GetFrameCommandState(ID_EDIT_UNDO, open).has_value());
}

TEST(FrameCommandRules, StatusTextsAndRecentFileCaptions) {
    FrameState none;
    EXPECT_EQ(PagePaneText(none), QStringLiteral("ページ "));
    EXPECT_EQ(ZoomPaneText(none), QStringLiteral("倍率 "));
    EXPECT_EQ(SizePaneText(none, 800, 1100, 96), QStringLiteral("サイズ "));
    EXPECT_EQ(PositionPaneText(none, nullptr, 96), QStringLiteral("位置 "));
    FrameState open;
    open.pageCount = 12;
    open.currentPage = 4;
    open.zoom = 200;
    EXPECT_EQ(PagePaneText(open), QStringLiteral("ページ 5 / 12"));
    EXPECT_EQ(ZoomPaneText(open), QStringLiteral("倍率 200 %"));
    // A4 at 200 % on a 96 dpi screen: 1587 × 2245 pixels.
    EXPECT_EQ(SizePaneText(open, 1587, 2245, 96), QStringLiteral("サイズ 210 x 297 mm"));
    const QPoint left(-20, 40);
    EXPECT_EQ(PositionPaneText(open, &left, 96), QStringLiteral("位置 x:-2 y:5 mm"));
    EXPECT_EQ(PositionPaneText(open, nullptr, 96), QStringLiteral("位置 "));
    EXPECT_EQ(DpiPaneText(300), QStringLiteral("300 dpi"));

    const QStringList files = {QStringLiteral("/home/user/a.pdf"),
                               QStringLiteral("/home/user/documents/projects/2024/reports/annual.ivor")};
    EXPECT_EQ(RecentFileCaption(files, 1), QStringLiteral("/home/user/...a.pdf"));
    EXPECT_EQ(RecentFileCaption(files, 2), QStringLiteral("/home/user/documents/projects/...annual.ivor"));
    EXPECT_EQ(RecentFileCaption(files, 3), QString());
}

} // namespace

namespace {

// The executable opens the window's library by name and calls its entry; a missing library or
// entry is reported, not a crash.
TEST(WindowLibrary, IsFoundByNameAndHasItsEntry) {
    std::string error;
    void* module = CorvaneModules::Open(kWindowLibraryName, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(CorvaneModules::Entry(module, kWindowEntryName, error), reinterpret_cast<void*>(&corvane_run_window));
    EXPECT_EQ(CorvaneModules::Entry(module, "corvane_no_such_entry", error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CorvaneModules::Open("libcorvane_no_such_library.so", error), nullptr);
    EXPECT_NE(error.find("libcorvane_no_such_library.so"), std::string::npos) << error;
}

TEST(InstanceChannel, HandsAPathToTheRunningInstanceOnlyWhileItListens) {
    frame_test::ensureApp();
    sandbox();
    const QString name = CWindowApp::InstanceChannelName();
    QStringList received;
    {
        CInstanceChannel channel(name, [&](const QString& path) { received.append(path); });
        ASSERT_TRUE(channel.Listen());
        bool sent = false;
        std::thread second([&] { sent = CInstanceChannel::Send(name, QStringLiteral("/docs/b.pdf")); });
        QElapsedTimer timer;
        timer.start();
        while (received.isEmpty() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The answer reaches the second instance once the events have been handled.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(received, QStringList({QStringLiteral("/docs/b.pdf")}));
    }
    // Nobody listens: the second instance refuses to start as before.
    EXPECT_FALSE(CInstanceChannel::Send(name, QStringLiteral("/docs/c.pdf"), 500));
}

TEST_F(MainFrameTest, RotationAsksOnlyForPagesWithAreasAndOffsetsApplyToEveryPage) {
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("turn.pdf"), 2)));
    frame->OnCommand(ID_ROTATE_RIGHT90); // no areas: nothing asked
    EXPECT_TRUE(app->messages.isEmpty());
    EXPECT_EQ(app->GetCurrentPage().page_rotate, 1);
    EXPECT_TRUE(frame->GetCommandState(ID_ROTATE_RIGHT90).checked);

    // An exclusion range only: the rotation asks, the recognition would not.
    Tallowin::CGleanerArea range;
    range.rect = Tallowin::GleanerRect{10, 10, 200, 200};
    app->GetCurrentPage().exclude_areas.append(range);
    frame->GetView()->ReloadPage();
    app->answers = {IDNO};
    frame->OnCommand(ID_ROTATE_0);
    EXPECT_EQ(app->messages.size(), 1);
    EXPECT_EQ(app->GetCurrentPage().page_rotate, 1);
    EXPECT_EQ(app->GetCurrentPage().exclude_areas.size(), 1);
    app->answers = {IDYES};
    frame->OnCommand(ID_ROTATE_0);
    EXPECT_EQ(app->GetCurrentPage().page_rotate, 0);
    EXPECT_TRUE(app->GetCurrentPage().exclude_areas.isEmpty());

    frame->OnPageOffset(ID_PAGE_OFFSET_X, QStringLiteral("12abc"));
    frame->OnPageOffset(ID_PAGE_OFFSET_Y, QStringLiteral("-7"));
    for (const Tallowin::CGleanerPage& page : app->GetGleanerAppData().gleaner_template.pages) {
        EXPECT_EQ(page.page_offset_x, 12);
        EXPECT_EQ(page.page_offset_y, -7);
    }
    // Recognition puts every page's offsets back to 0.
    frame->OnCommand(ID_RECOGNIZE_ANALYZE);
    for (const Tallowin::CGleanerPage& page : app->GetGleanerAppData().gleaner_template.pages)
        EXPECT_EQ(page.page_offset_x, 0);

    // Manual output order (it needs two areas): only help, the manual and the zoom commands stay.
    Tallowin::CGleanerArea body;
    body.rect = Tallowin::GleanerRect{100, 3000, 1500, 3300};
    body.output_order = int(app->GetCurrentPage().text_areas.size()) + 1;
    app->GetCurrentPage().text_areas.append(body);
    frame->GetView()->ReloadPage();
    frame->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    ASSERT_EQ(app->GetToolMode(), 14);
    EXPECT_FALSE(enabled(ID_FILE_OPEN_DOCUMENT));
    EXPECT_TRUE(enabled(ID_ZOOM_IN));
    EXPECT_FALSE(frame->GetSortThumbPane()->isHidden());
    frame->OnSelectPage(1, true); // choosing a page ends the mode first
    EXPECT_NE(app->GetToolMode(), 14);
    EXPECT_EQ(app->GetCurrentPageIndex(), 1);
}

TEST_F(MainFrameTest, ExportTemplateOptionsColourAndQuickAccessPartsAreInTheWindow) {
    // The export commands follow the export page range's text areas.
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("parts.pdf"), 2)));
    EXPECT_FALSE(enabled(ID_SAVE_HTML));
    Tallowin::CGleanerArea area;
    area.id = 1;
    area.rect = Tallowin::GleanerRect(10, 10, 200, 100);
    app->GetGleanerAppData().gleaner_template.pages[1].text_areas.append(area);
    EXPECT_TRUE(enabled(ID_SAVE_HTML));
    Tallowin::CGleanerOption& options = app->GetGleanerAppData().gleaner_template.option;
    options.exp_pageno_mode = 1; // the current page, which has none
    EXPECT_FALSE(enabled(ID_SAVE_TEXT));
    options.exp_pageno_mode = 0;
    EXPECT_TRUE(enabled(ID_SAVE_TAGGED_PDF));

    // The options command opens the sheet; the colour popups hold their galleries.
    QString title;
    frame_test::withModal([&](QDialog* d) {
        title = d->windowTitle();
        d->reject();
    });
    frame->OnCommand(ID_APP_OPTIONS);
    EXPECT_EQ(title, QStringLiteral("オプション"));
    for (QWidget* w : frame->GetRibbon()->FindControls(ID_COLOR_TABLE)) {
        if (auto* button = qobject_cast<QToolButton*>(w)) {
            EXPECT_FALSE(button->menu()->actions().isEmpty());
        }
    }

    // The quick-access toolbar is the user's, written to the settings folder at close.
    frame->GetRibbon()->SetQuickAccessCommands({ID_SAVE_HTML});
    app->GetGleanerAppData().modified = 0;
    frame->close();
    QList<int> ids;
    ASSERT_TRUE(ReadQuickAccessFile(QuickAccessFilePath(app->SettingsFolder()), ids));
    EXPECT_EQ(ids, QList<int>({ID_SAVE_HTML}));
}

} // namespace

namespace {

// However another document comes in (the open command over one, the recent list after a
// close, a file handed over by a second start), the view shows its page, not the page of the
// document before it at the same page and zoom, and its thumbnails are drawn.
TEST_F(MainFrameTest, EachDocumentOpenedShowsItsOwnPageAndThumbnails) {
    const QString left = writeBarPdf(QStringLiteral("left.pdf"), true);
    const QString right = writeBarPdf(QStringLiteral("right.pdf"), false);
    const int dpi = app->GetScreenDpi();
    const QImage leftPage = popplerPage(left, dpi);
    const QImage rightPage = popplerPage(right, dpi);
    ASSERT_FALSE(leftPage.isNull()) << "pdftoppm is needed (poppler-utils)";
    ASSERT_FALSE(rightPage.isNull());
    CorvaneView::CCorvaneView& view = *frame->GetView();

    struct Step {
        const char* how;
        const QString& pdf;
        const QImage& page;
        const QImage& other;
        std::function<void()> open;
    };
    const Step steps[] = {
        {"first document", left, leftPage, rightPage, [&] { ASSERT_TRUE(app->OpenDocument(left)); }},
        {"opened over it", right, rightPage, leftPage,
         [&] {
             frame->chooseOpenFile = [&](const QString&) { return right; };
             frame->OnCommand(ID_FILE_OPEN_DOCUMENT);
         }},
        {"closed, then chosen from the recent files", left, leftPage, rightPage,
         [&] {
             frame->OnCommand(ID_FILE_CLOSE_DOCUMENT);
             ASSERT_EQ(app->GeneralSettings().recentFiles.value(1), left);
             frame->OnCommand(ID_FILE_MRU2);
         }},
        {"handed over by a second start", right, rightPage, leftPage,
         [&] {
             bool sent = false;
             std::thread second([&] { sent = CInstanceChannel::Send(CWindowApp::InstanceChannelName(), right); });
             EXPECT_TRUE(waitFor([&] { return frame->windowTitle().contains(QStringLiteral("right.pdf")); }));
             for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             second.join();
             EXPECT_TRUE(sent);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.open();
        ASSERT_TRUE(app->GetGleanerAppData().doc_open);
        EXPECT_EQ(app->GetGleanerAppData().pdf_path, step.pdf);
        ASSERT_EQ(app->GetZoom(), 100);
        EXPECT_TRUE(waitFor([&] { return view.IsPageImageReady(); }));
        const double same = viewDifference(view, step.page);
        const double other = viewDifference(view, step.other);
        EXPECT_LT(same, 8.0);
        EXPECT_GT(other, 40.0);
        EXPECT_TRUE(waitFor([&] { return thumbnailsDrawn(*frame); }));
    }
    EXPECT_TRUE(app->messages.isEmpty()) << app->messages.join(u'\n').toStdString();
}

CColorGallery* galleryOf(CMainFrame& frame, int popupId) {
    for (QWidget* w : frame.GetRibbon()->FindControls(popupId))
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->menu())
            for (QAction* a : button->menu()->actions())
                if (auto* wa = qobject_cast<QWidgetAction*>(a))
                    if (auto* gallery = qobject_cast<CColorGallery*>(wa->defaultWidget())) return gallery;
    return nullptr;
}

// Whether the view shows a pixel of exactly this colour.
bool viewShows(CorvaneView::CCorvaneView& view, QColor color) {
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == color.rgb()) return true;
    return false;
}

// The colour popups can be used with or without a document (not in manual output order); a
// colour chosen is drawn and is still the colour after the program starts again.
TEST_F(MainFrameTest, AColourChosenInAGalleryIsDrawnAndKept) {
    frame->UpdateCommandUI();
    for (int id : ColorPopupIds()) {
        EXPECT_TRUE(enabled(id)) << id;
        for (QWidget* w : frame->GetRibbon()->FindControls(id))
            if (qobject_cast<QToolButton*>(w)) {
                EXPECT_TRUE(w->isEnabled()) << id;
            }
    }

    // The body colour, chosen before any document is open: "Red" of the standard colours.
    CColorGallery* gallery = galleryOf(*frame, ID_COLOR_BODY);
    ASSERT_NE(gallery, nullptr);
    const int standard = int(gallery->GetEntries().size()) - 1;
    const QRect red = gallery->ItemRect(standard, 1);
    ASSERT_EQ(gallery->ItemAt(red.center())->GetColor(), 0x0000FFu);
    QTest::mouseClick(gallery, Qt::LeftButton, {}, red.center());
    EXPECT_EQ(app->GetAreaTypeColor(0), 0x0000FFu);

    // A body area of an opened document is framed in it.
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("colour.pdf"), 1)));
    EXPECT_EQ(app->GetAreaTypeColor(0), 0x0000FFu);
    Tallowin::CGleanerArea body;
    body.id = 1;
    body.output_order = 1;
    body.rect = Tallowin::GleanerRect{400, 400, 2000, 1200};
    app->GetCurrentPage().text_areas.append(body);
    frame->RefreshViews();
    ASSERT_TRUE(waitFor([&] { return frame->GetView()->IsPageImageReady(); }));
    EXPECT_TRUE(viewShows(*frame->GetView(), QColor(255, 0, 0)));

    // Manual output order leaves the colours alone.
    Tallowin::CGleanerArea second = body;
    second.id = 2;
    second.output_order = 2;
    second.rect = Tallowin::GleanerRect{400, 1600, 2000, 2400};
    app->GetCurrentPage().text_areas.append(second);
    frame->GetView()->ReloadPage();
    frame->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    ASSERT_EQ(app->GetToolMode(), 14);
    EXPECT_FALSE(enabled(ID_COLOR_BODY));
    frame->OnCommand(ID_OUTPUT_ORDER_MANUAL);

    // The next start draws in the colour chosen.
    app->GetGleanerAppData().modified = 0;
    app->ExitInstance();
    app.reset();
    app = std::make_unique<TestApp>();
    ASSERT_TRUE(app->InitInstance({}));
    frame = app->GetMainFrame();
    EXPECT_EQ(app->GetAreaTypeColor(0), 0x0000FFu);
}

// Page keys and the clipboard keys reach the page after the ribbon was used: its fields take
// the keys only while they are typed in.
TEST_F(MainFrameTest, TheRibbonsFieldsGiveTheKeysBackToThePage) {
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("keys.pdf"), 4)));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CorvaneView::CCorvaneView* view = frame->GetView();
    EXPECT_TRUE(view->hasFocus());
    auto key = [](Qt::Key k) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
    };

    // The tools tab, where the offset boxes are: Page Down turns the page.
    CRVRibbonBar* ribbon = frame->GetRibbon();
    for (int i = 0; i < ribbon->GetTabCount(); ++i)
        if (ribbon->GetTab(i)->GetCaption() == QStringLiteral("ツール")) ribbon->SetCurrentTab(i);
    QSpinBox* offsetX = nullptr;
    for (QWidget* w : ribbon->FindControls(ID_PAGE_OFFSET_X)) offsetX = offsetX ? offsetX : qobject_cast<QSpinBox*>(w);
    ASSERT_NE(offsetX, nullptr);
    ASSERT_TRUE(offsetX->isVisible());
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_EQ(app->GetCurrentPageIndex(), 2);
    EXPECT_EQ(app->GetCurrentPage().page_offset_x, 0);
    EXPECT_TRUE(view->hasFocus());

    // Typed into the X box: Return applies it and the page has the keys again.
    QTest::mouseClick(offsetX, Qt::LeftButton, {}, QPoint(5, offsetX->height() / 2));
    ASSERT_TRUE(offsetX->hasFocus());
    offsetX->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return view->hasFocus(); }));
    EXPECT_EQ(app->GetCurrentPage().page_offset_x, 12);
    key(Qt::Key_PageUp);
    EXPECT_EQ(app->GetCurrentPageIndex(), 1);

    // Escape gives the keys back too, and so does a click outside the box.
    QTest::mouseClick(offsetX, Qt::LeftButton, {}, QPoint(5, offsetX->height() / 2));
    ASSERT_TRUE(offsetX->hasFocus());
    key(Qt::Key_Escape);
    EXPECT_TRUE(view->hasFocus());
    QTest::mouseClick(offsetX, Qt::LeftButton, {}, QPoint(5, offsetX->height() / 2));
    ASSERT_TRUE(offsetX->hasFocus());
    // A caption of the ribbon, which takes no focus itself.
    QWidget* caption = nullptr;
    for (QWidget* w : ribbon->findChildren<QWidget*>(QStringLiteral("ribbonGroupCaption")))
        if (w->isVisible()) caption = w;
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(app->GetCurrentPage().page_offset_x, 12);
}

// The zoom box shows a zoom between its presets (a fit mode's) as a number, not as nothing.
TEST_F(MainFrameTest, TheZoomBoxShowsAFitModesZoom) {
    ASSERT_TRUE(app->OpenDocument(writeTextPdf(QStringLiteral("zoom.pdf"), 1)));
    frame->OnCommand(ID_ZOOM_FIT_PAGE);
    const int zoom = app->GetZoom();
    ASSERT_FALSE(ZoomPresets().contains(zoom)) << zoom;
    EXPECT_EQ(frame->GetZoomCombo()->currentText().isEmpty() ? frame->GetZoomCombo()->placeholderText()
                                                             : frame->GetZoomCombo()->currentText(),
              QString::number(zoom));
    frame->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), QString::number(app->GetZoom()));
}

// Qt's own texts are Japanese in the program's windows; help that cannot be shown says where
// the manual is.
TEST_F(MainFrameTest, QtTextsAreJapaneseAndHelpThatCannotBeShownSaysWhere) {
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"))) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    }

    // No program opens the page: the opener ends with a failure.
    const QString bin = sandbox().path("bin");
    QDir().mkpath(bin);
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    const QString manual = sandbox().file(QStringLiteral("manual.html"));
    QFile page(manual);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    app->OpenWithDesktop(frame, QUrl::fromLocalFile(manual), manual);
    EXPECT_TRUE(waitFor([&] { return !app->messages.isEmpty(); }));
    qputenv("PATH", path);
    ASSERT_EQ(app->messages.size(), 1);
    EXPECT_TRUE(app->messages.at(0).startsWith(QStringLiteral("ヘルプを表示できません。"))) << app->messages.at(0).toStdString();
    EXPECT_TRUE(app->messages.at(0).contains(manual));
}

} // namespace

namespace {

// An OCR engine that answers one text zone, or fails as an engine does.
class ScriptedOcrEngine : public apptest::FakeOcrEngine {
public:
    void Recognize(const QXOCRNS::OcrPixels& image, int language, QXOCRNS::OcrPage& out) override {
        if (fail) throw QXOCRNS::OcrEngineError(QXOCRNS::OcrEngineError::Recognition, __FILE__, __LINE__, "failed");
        FakeOcrEngine::Recognize(image, language, out);
    }
    bool fail = false;
};

// The page's recognition by OCR is in the 自動認識 menu and in the range dialog, which shows
// it as its progress; an engine's failure is told with its code; without an engine both are off.
TEST_F(MainFrameTest, RecognitionByOcrIsReachableFromTheMenuAndTheRangeDialog) {
    const QString pdf = writeTextPdf(QStringLiteral("ocr.pdf"), 3);
    ASSERT_TRUE(app->OpenDocument(pdf));
    frame->UpdateCommandUI();
    EXPECT_FALSE(enabled(ID_RECOGNIZE_OCR)); // this application has no OCR engine
    EXPECT_FALSE(frame->GetRibbon()->GetAction(ID_RECOGNIZE_OCR)->isEnabled());

    auto engine = std::make_unique<ScriptedOcrEngine>();
    ScriptedOcrEngine& ocr = *engine;
    QXOCRNS::OcrZone zone;
    zone.rect = QXOCRNS::OcrRect{20, 30, 60, 300};
    zone.lines.push_back(apptest::OcrTextLine(2, zone.rect));
    ocr.result.zones = {zone};
    ASSERT_NO_FATAL_FAILURE(restartWithOcr(std::move(engine), 100));
    ASSERT_TRUE(app->OpenDocument(pdf));
    frame->UpdateCommandUI();
    ASSERT_TRUE(frame->GetRibbon()->GetAction(ID_RECOGNIZE_OCR)->isEnabled());
    EXPECT_EQ(frame->GetRibbon()->GetAction(ID_RECOGNIZE_OCR)->text(), QStringLiteral("ページを画像化して認識"));

    // The menu's command: the current page by OCR.
    frame->GetRibbon()->GetAction(ID_RECOGNIZE_OCR)->trigger();
    EXPECT_EQ(ocr.Calls(), 1);
    EXPECT_EQ(app->GetCurrentPage().text_areas.size(), 1);
    EXPECT_TRUE(app->messages.isEmpty()) << app->messages.join(u'\n').toStdString();

    // The range dialog with OCR chosen: every page, the progress naming the OCR step.
    QStringList steps;
    frame_test::withModal([&](QDialog* d) {
        auto* dlg = qobject_cast<CAnalyzePageDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        auto* byOcr = FindControl<QRadioButton>(dlg, 1144);
        ASSERT_TRUE(byOcr->isEnabled());
        byOcr->setChecked(true);
        dlg->MarkAll();
        dlg->accept();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QLabel* label : w->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("画像化して認識")) && !steps.contains(label->text()))
                    steps.append(label->text());
    });
    watch.start(0);
    frame->OnCommand(ID_RECOGNIZE_RANGE);
    watch.stop();
    EXPECT_EQ(ocr.Calls(), 4);
    EXPECT_EQ(app->messages, QStringList({QStringLiteral("自動認識を終了しました。")}));
    EXPECT_FALSE(steps.isEmpty());
    for (const Tallowin::CGleanerPage& page : app->GetGleanerAppData().gleaner_template.pages)
        EXPECT_EQ(page.text_areas.size(), 1);

    // The engine fails: its code is told.
    app->messages.clear();
    ocr.fail = true;
    app->answers = {IDYES}; // the page has areas: replace them
    frame->OnCommand(ID_RECOGNIZE_OCR);
    ASSERT_EQ(app->messages.size(), 2);
    EXPECT_EQ(app->messages.at(1), QStringLiteral("画像認識でエラーが発生しました。100"));
}

} // namespace

namespace {

// One page of a scan: lines of text and, under them, a table ruled round every cell.
struct ScannedPage {
    QStringList lines;
    QList<QStringList> table; // rows of cells
};

// A PDF whose every page is a grey picture of its page at 150 dpi, as a scanner gives it; with
// layer, the lines are also set over it in invisible text, as an earlier OCR leaves them.
QString writeScannedPdf(const QString& name, const QList<ScannedPage>& pages, bool layer = false) {
    constexpr double kWidth = 420, kHeight = 320; // points
    const auto px = [](double points) { return int(points * 150 / 72); };
    static const QString family = [] {
        const int font = QFontDatabase::addApplicationFont(QString::fromStdString(testsupport::latinFontPath().string()));
        return QFontDatabase::applicationFontFamilies(font).value(0);
    }();
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    for (const ScannedPage& page : pages) {
        QImage scan(px(kWidth), px(kHeight), QImage::Format_RGB32);
        scan.fill(Qt::white);
        {
            QPainter paint(&scan);
            QFont font(family);
            font.setPixelSize(px(15));
            paint.setFont(font);
            paint.setPen(QPen(Qt::black, 2));
            int y = px(30);
            for (const QString& line : page.lines) {
                paint.drawText(px(30), y + px(15), line);
                y += px(24);
            }
            y += px(12);
            const int cellWidth = px(110), cellHeight = px(28);
            for (int r = 0; r < page.table.size(); ++r)
                for (int c = 0; c < page.table[r].size(); ++c) {
                    const QRect cell(px(30) + c * cellWidth, y + r * cellHeight, cellWidth, cellHeight);
                    paint.drawRect(cell);
                    paint.drawText(cell.adjusted(px(6), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, page.table[r][c]);
                }
        }
        const QImage grey = scan.convertToFormat(QImage::Format_Grayscale8);
        std::string samples;
        for (int y = 0; y < grey.height(); ++y)
            samples.append(reinterpret_cast<const char*>(grey.constScanLine(y)), size_t(grey.width()));
        const std::string picture = "Scan" + std::to_string(b.pageCount() + 1);
        b.addImage(picture, {.width = grey.width(),
                             .height = grey.height(),
                             .colorSpace = testsupport::ColorSpace::DeviceGray,
                             .samples = samples,
                             .jpeg = true});
        std::string invisible = "BT 3 Tr /F1 15 Tf 24 TL 30 275 Td";
        for (const QString& line : page.lines) invisible += " " + testsupport::pdfLiteral(line.toStdString()) + " Tj T*";
        b.addPage({.mediaBox = testsupport::Rect{0, 0, kWidth, kHeight},
                   .contents = {"q 420 0 0 320 0 0 cm /" + picture + " Do Q " + (layer ? invisible + " ET" : std::string())}});
    }
    return writePdf(name, b);
}

// The whole of a file, or of every file of a folder, as UTF-8.
QString readAll(const QString& path) {
    QStringList files = {path};
    if (QFileInfo(path).isDir()) {
        files.clear();
        for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name)) files.append(f.filePath());
    }
    QString all;
    for (const QString& f : files) {
        QFile in(f);
        if (in.open(QIODevice::ReadOnly)) all += QString::fromUtf8(in.readAll());
    }
    return all;
}

// A scan recognised by OCR, from the page's command or the range dialog, reads as its words:
// the areas take their text by OCR, so the text export, the cells of a table in its CSV file
// and the check of an area's extraction show them, each once. Over a text layer an earlier OCR
// left, the areas read that layer, not the picture under it as well.
TEST_F(MainFrameTest, AScanRecognisedByOcrExportsItsWords) {
    ASSERT_NO_FATAL_FAILURE(restartWithOcr(std::make_unique<CTesseractOcrEngine>(), 150));
    const QList<ScannedPage> pages = {
        {{QStringLiteral("Seven quiet harbours"), QStringLiteral("wait for the boats")}, {}},
        {{QStringLiteral("Prices at the market")},
         {{QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price")},
          {QStringLiteral("Apples"), QStringLiteral("12"), QStringLiteral("3.40")},
          {QStringLiteral("Pears"), QStringLiteral("7"), QStringLiteral("2.10")}}}};
    const QString scan = writeScannedPdf(QStringLiteral("scan.pdf"), pages);
    const QString layered = writeScannedPdf(QStringLiteral("layered.pdf"), {pages[0]}, true);

    struct Case {
        const char* name;
        QString pdf;
        bool range;  // the range dialog over every page, else the current page's command
        int textOcr; // of every area recognised
        QStringList words;
        QStringList cells;
    };
    const QStringList firstPage = {QStringLiteral("quiet harbours wait"), QStringLiteral("the boats")};
    const Case cases[] = {
        {"the page's command", scan, false, 1, firstPage, {}},
        {"the range dialog",
         scan,
         true,
         1,
         firstPage + QStringList{QStringLiteral("at the market")},
         {QStringLiteral("Apples"), QStringLiteral("Pears"), QStringLiteral("Price"), QStringLiteral("3.40")}},
        {"a scan with a text layer", layered, false, 0, firstPage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app->OpenDocument(c.pdf));
        frame->UpdateCommandUI();
        ASSERT_TRUE(enabled(ID_RECOGNIZE_OCR)); // Tesseract and its data are installed
        if (c.range) {
            frame_test::withModal([](QDialog* d) {
                auto* dlg = qobject_cast<CAnalyzePageDlg*>(d);
                ASSERT_NE(dlg, nullptr);
                FindControl<QRadioButton>(dlg, 1144)->setChecked(true);
                dlg->MarkAll();
                dlg->accept();
            });
            frame->OnCommand(ID_RECOGNIZE_RANGE);
        } else {
            frame->OnCommand(ID_RECOGNIZE_OCR);
        }
        const QList<Tallowin::CGleanerPage>& recognised = app->GetGleanerAppData().gleaner_template.pages;
        ASSERT_FALSE(recognised[0].text_areas.isEmpty()) << app->messages.join(u'\n').toStdString();
        for (const Tallowin::CGleanerPage& page : recognised)
            for (const Tallowin::CGleanerArea& area : page.text_areas) EXPECT_EQ(area.text_ocr, c.textOcr);

        // The check of the first area shows the words of its lines.
        CorvaneView::CCorvaneView* view = frame->GetView();
        view->ClearSelection();
        view->SelectInsideRect(Tallowin::GleanerAreaNormal, app->GetCurrentPage().text_areas[0].rect);
        QString checked;
        frame_test::withModal([&](QDialog* d) {
            if (auto* edit = d->findChild<QPlainTextEdit*>()) checked = edit->toPlainText();
            d->reject();
        });
        view->OnCommand(ID_CHECK_RESULT);
        EXPECT_TRUE(checked.contains(QStringLiteral("quiet harbours"))) << checked.toStdString();

        const QString text = sandbox().file(QFileInfo(c.pdf).completeBaseName() + QStringLiteral("-%1.txt").arg(c.range));
        const QString csv = sandbox().file(QFileInfo(c.pdf).completeBaseName() + QStringLiteral("-%1_csv").arg(c.range));
        frame_test::withModal([&](QDialog* d) {
            auto* save = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(save, nullptr);
            save->selectFile(text);
            d->accept();
        });
        frame->OnCommand(ID_SAVE_TEXT);
        const QString written = readAll(text);
        for (const QString& word : c.words) EXPECT_EQ(written.count(word), 1) << word.toStdString() << " in " << written.toStdString();
        const QString cells = readAll(csv);
        for (const QString& word : c.cells)
            EXPECT_TRUE(cells.contains(u'"' + word + u'"')) << word.toStdString() << " in " << cells.toStdString();

        app->GetGleanerAppData().modified = 0;
        ASSERT_TRUE(app->CloseDocument());
    }
}

} // namespace
