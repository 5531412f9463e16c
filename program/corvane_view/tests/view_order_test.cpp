// Recognition of the page through the view, manual output order with the area pane, the
// omission check and copying areas to other pages.
#include <QDir>
#include <QTest>

#include "FakeOcrEngine.h"
#include "ViewFixture.h"
#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_res/AppMessageBox.h"
#include "corvane_recognition/COcrEngine.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CKTSortThumbWnd.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/CGleanerHost.h"
#include "qxocr/OcrPixels.h"
#include "qxocr/OcrResult.h"
#include "testsupport/PdfBuilder.h"
#include "corvane_view/ViewCommandIds.h"

using namespace CorvaneView;
using namespace Corvane;
using QXOCRNS::OcrRect;
using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace view_test {
namespace {

// --- Recognition through the document's jobs.

// Answers every message box with answer and keeps the texts.
class AnsweringFrameHost : public CFrameHost {
public:
    int MessageBoxText(QWidget*, const QString& text, int) override {
        asked.append(text);
        return answer;
    }
    int answer = IDYES;
    QStringList asked;
};

// A text zone of two lines and a table of two rows and three columns.
QXOCRNS::OcrPage textAndTable() {
    QXOCRNS::OcrZone text;
    text.rect = OcrRect{20, 30, 60, 300};
    for (int i = 0; i < 2; ++i) text.lines.push_back(apptest::OcrTextLine(2, OcrRect{20 + 20 * i, 30, 40 + 20 * i, 300}));
    QXOCRNS::OcrPage page;
    page.zones = {text, apptest::OcrTableZone()};
    return page;
}

// A host whose pages are those of a document opened by the jobs.
class JobHost : public TestHost {
public:
    explicit JobHost(const QString& folder)
        : m_folder(folder), m_profile(folder + QStringLiteral("/settings.ini")) {
        QDir().mkpath(WorkFolder());
        // Small page images keep the OCR page image quick.
        m_profile.WriteProfileInt(QStringLiteral("general"), QStringLiteral("text_dpi"), 100);
        engine.result = textAndTable();
    }
    ~JobHost() override {
        CorvaneJobs::CloseDocument(document, m_profile);
    }
    bool OpenWithJobs(const QString& pdf) {
        CorvaneJobs::OpenRequest request;
        request.path = pdf;
        request.profile = &m_profile;
        request.tempFilePath = [this](const QString& suffix) { return Tallowin::MakeTempFilePath(WorkFolder(), suffix); };
        if (!CorvaneJobs::OpenDocument(document, request) || !OpenFile(pdf)) return false;
        active = &document.Data().gleaner_template;
        return true;
    }
    QString WorkFolder() const { return m_folder + QStringLiteral("/work"); }

    COpenDocument* GetOpenDocument() override { return &document; }
    COcrEngine* GetOcrEngine() override { return &engine; }
    QString GetWorkFolder() override { return WorkFolder(); }
    CFrameHost& GetFrameHost() override { return answers; }

    COpenDocument document;
    apptest::FakeOcrEngine engine;
    AnsweringFrameHost answers;

private:
    QString m_folder;
    CRVProfile m_profile;
};

class RecognitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // A title, a paragraph and a picture whose top is the page's top edge; a second page.
        testsupport::PdfBuilder pdf;
        pdf.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
        pdf.addImage("Im1", testsupport::Image{.width = 16, .height = 16});
        pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 612, 792},
                     .contents = {"BT /F1 24 Tf 72 600 Td (Recognised title) Tj ET "
                                  "BT /F1 11 Tf 72 560 Td (A paragraph of body text under the title.) Tj ET "
                                  "q 300 0 0 100 100 692 cm /Im1 Do Q"}});
        pdf.addPage({.mediaBox = testsupport::Rect{0, 0, 612, 792},
                     .contents = {"BT /F1 14 Tf 72 700 Td (Second page) Tj ET"}});
        const QString path = QString::fromStdString(pdf.write(dir, "recognise.pdf").string());
        host = std::make_unique<JobHost>(QString::fromStdString(dir.path().string()));
        ASSERT_TRUE(host->OpenWithJobs(path));
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        view = new CCorvaneView(*host, window.get());
        view->setGeometry(0, 0, 800, 600);
        host->view = view;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view->RefreshPage();
    }
    void TearDown() override {
        window.reset();
        host.reset();
    }
    CGleanerPage& page(int index) { return host->document.Page(index); }

    testsupport::TempDir dir;
    std::unique_ptr<JobHost> host;
    std::unique_ptr<QWidget> window;
    CCorvaneView* view = nullptr;
};

TEST_F(RecognitionTest, TheCommandFillsTheTrackersAndOneUndoTakesItBack) {
    // An area drawn by hand, and an offset on the second page that recognition sets to 0.
    CGleanerArea drawn;
    drawn.rect = GleanerRect(50, 50, 300, 200);
    drawn.id = 1;
    drawn.output_order = 1;
    page(0).text_areas.append(drawn);
    page(1).page_offset_x = 12;
    view->BuildAreaTrackers();
    const size_t records = host->undo.size();

    // Declined: nothing changes.
    host->answers.answer = IDNO;
    ASSERT_TRUE(view->OnCommand(ID_RECOGNIZE_ANALYZE));
    EXPECT_EQ(host->answers.asked.size(), 1);
    EXPECT_EQ(page(0).text_areas.size(), 1);
    EXPECT_EQ(host->undo.size(), records);

    host->answers.answer = IDYES;
    host->answers.asked.clear();
    ASSERT_TRUE(view->OnCommand(ID_RECOGNIZE_ANALYZE));
    // Only the question was asked: no error.
    EXPECT_EQ(host->answers.asked.size(), 1);
    EXPECT_EQ(host->undo.size(), records + 1);
    const TrackerList& text = view->GetTrackerList(Tallowin::GleanerAreaNormal);
    const TrackerList& images = view->GetTrackerList(Tallowin::GleanerAreaImage);
    ASSERT_GE(text.size(), 1u);
    ASSERT_EQ(text.size(), size_t(page(0).text_areas.size()));
    // The picture at the top edge is an image area from y 0.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_LE(images.front().m_rect.top, 2);
    EXPECT_GT(images.front().m_rect.Height(), 100);
    // Output order: the text areas, then the image.
    int order = 1;
    for (const CAreaTracker& t : text) EXPECT_EQ(t.m_area.output_order, order++);
    EXPECT_EQ(images.front().m_area.output_order, order);
    EXPECT_EQ(page(0).image_areas.size(), 1);
    EXPECT_EQ(page(1).page_offset_x, 0);

    ASSERT_TRUE(view->GetCommandState(ID_EDIT_UNDO).enabled);
    view->OnCommand(ID_EDIT_UNDO);
    ASSERT_EQ(page(0).text_areas.size(), 1);
    EXPECT_EQ(page(0).text_areas[0].rect, drawn.rect);
    EXPECT_TRUE(page(0).image_areas.isEmpty());
    EXPECT_EQ(page(1).page_offset_x, 12);
    EXPECT_EQ(view->GetTrackerList(Tallowin::GleanerAreaNormal).size(), 1u);
    EXPECT_TRUE(view->GetTrackerList(Tallowin::GleanerAreaImage).empty());
}

TEST_F(RecognitionTest, OcrZonesBecomeTextAndTableTrackers) {
    const RecognizeOutcome outcome = view->RecognizeCurrentPage(true, false);
    ASSERT_EQ(outcome.status, RecognizeOutcome::Done) << outcome.message.toStdString();
    EXPECT_EQ(host->engine.Calls(), 1);
    const TrackerList& text = view->GetTrackerList(Tallowin::GleanerAreaNormal);
    ASSERT_EQ(text.size(), 2u);
    const CAreaTracker& zone = text.front();
    EXPECT_EQ(zone.m_rect, GleanerRect(30, 20, 300, 60));
    EXPECT_EQ(zone.m_area.runs, 4);
    const CAreaTracker& grid = text.back();
    EXPECT_EQ(grid.m_area.is_table, 1);
    EXPECT_EQ(grid.m_area.table.x, (QList<float>{100, 200}));
    EXPECT_EQ(grid.m_area.table.y, (QList<float>{30}));
    EXPECT_EQ(grid.m_area.output_order, 2);
    // Nothing of the page's text lies under them: both read by OCR, the table's cells too.
    EXPECT_EQ(zone.m_area.text_ocr, 1);
    EXPECT_EQ(grid.m_area.text_ocr, 1);
    // The page image is kept in the work folder for the next recognition.
    EXPECT_TRUE(host->document.OcrImagePaths().value(0).startsWith(host->WorkFolder()));
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(view->GetTrackerList(Tallowin::GleanerAreaNormal).empty());
}

TEST_F(RecognitionTest, InManualOrderNothingRuns) {
    host->toolMode = ToolManualOrder;
    EXPECT_EQ(view->RecognizeCurrentPage(false, false).status, RecognizeOutcome::Unavailable);
    EXPECT_FALSE(view->GetCommandState(ID_RECOGNIZE_ANALYZE).enabled);
    host->toolMode = ToolSelect;
    EXPECT_TRUE(view->GetCommandState(ID_RECOGNIZE_ANALYZE).enabled);
    EXPECT_EQ(host->undo.size(), 0u);
}

// --- Manual output order, the omission check and copies to other pages.

class OrderTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A window of its own, beside the view's.
        paneOwner = std::make_unique<CKTSortThumbWnd>();
        pane = paneOwner.get();
        pane->resize(200, 600);
        pane->show();
        pane->SetTarget(view);
        host->sortPane = pane;
    }
    void TearDown() override {
        // The worker stops before its control goes.
        host->sortLists.reset();
        paneOwner.reset();
        ViewTest::TearDown();
    }
    // Four body areas down the page, ids and output orders 1 to 4.
    void addFour() {
        QList<CGleanerArea> areas;
        for (const GleanerRect& r : rects) areas.append(makeArea(0, r));
        addAreas(areas);
    }
    // The rectangles of the page's text areas in list order, and their output orders.
    QList<GleanerRect> pageRects() {
        QList<GleanerRect> out;
        for (const CGleanerArea& a : page().text_areas) out.append(a.rect);
        return out;
    }
    QList<int> pageOrders() {
        QList<int> out;
        for (const CGleanerArea& a : page().text_areas) out.append(a.output_order);
        return out;
    }
    int orderOf(const GleanerRect& r) {
        for (const CGleanerArea& a : page().text_areas)
            if (a.rect == r) return a.output_order;
        return 0;
    }

    const QList<GleanerRect> rects = {GleanerRect(400, 400, 1000, 600), GleanerRect(400, 800, 1000, 1000),
                                      GleanerRect(400, 1200, 1000, 1400), GleanerRect(400, 1600, 1000, 1800)};
    std::unique_ptr<CKTSortThumbWnd> paneOwner;
    CKTSortThumbWnd* pane = nullptr;
};

TEST_F(OrderTest, DraggingAreaFourToTheFrontIsOneUndoStep) {
    addFour();
    const size_t records = host->undo.size();
    ASSERT_TRUE(view->OnCommand(ID_OUTPUT_ORDER_MANUAL));
    EXPECT_EQ(host->toolMode, ToolManualOrder);
    EXPECT_EQ(host->sortShown, 1);
    // All inside the extraction range: nothing renumbered.
    EXPECT_EQ(pageRects(), rects);
    EXPECT_EQ(pageOrders(), (QList<int>{1, 2, 3, 4}));
    ASSERT_EQ(pane->GetThumbDataLst()->size(), 4);
    EXPECT_FALSE(view->GetCommandState(ID_EDIT_UNDO).enabled);
    EXPECT_FALSE(view->GetCommandState(ID_OMISSION_CHECK).enabled);

    // A drop that leaves everything in place makes no undo step.
    pane->ReflectOutputOrder();
    EXPECT_EQ(host->undo.size(), records);

    pane->GetThumbDataLst()->move(3, 0);
    pane->ReflectOutputOrder();
    EXPECT_EQ(host->undo.size(), records + 1);
    EXPECT_EQ(orderOf(rects[3]), 1);
    EXPECT_EQ(orderOf(rects[0]), 2);
    EXPECT_EQ(orderOf(rects[1]), 3);
    EXPECT_EQ(orderOf(rects[2]), 4);

    // Leaving numbers the ids in the new order and adds no step of its own.
    ASSERT_TRUE(view->OnCommand(ID_OUTPUT_ORDER_MANUAL));
    EXPECT_EQ(host->toolMode, ToolSelect);
    EXPECT_EQ(host->sortHidden, 1);
    EXPECT_TRUE(host->sortLists->GetSortList().isEmpty());
    EXPECT_EQ(pageRects(), (QList<GleanerRect>{rects[3], rects[0], rects[1], rects[2]}));
    EXPECT_EQ(pageOrders(), (QList<int>{1, 2, 3, 4}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page().text_areas[i].id, i + 1);
    EXPECT_EQ(host->undo.size(), records + 1);

    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(pageRects(), rects);
    EXPECT_EQ(pageOrders(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(OrderTest, AreasThatTakeNoPartGoLastWhenTheModeStarts) {
    struct Case {
        const char* name;
        int type; // of the range
        GleanerRect range;
        bool moveSecondAside; // the second area is moved right, beside the others
        bool secondLast;      // the second area ends up last
    };
    const Case cases[] = {
        {"outside the extraction range", Tallowin::GleanerAreaBorder, GleanerRect(300, 300, 1100, 2000), true, true},
        {"wholly inside the exclusion range", Tallowin::GleanerAreaExclude, GleanerRect(300, 700, 1100, 1100), false,
         true},
        {"partly inside the exclusion range", Tallowin::GleanerAreaExclude, GleanerRect(300, 900, 1100, 1100), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page().text_areas.clear();
        page().range_areas.clear();
        page().exclude_areas.clear();
        addFour();
        if (c.moveSecondAside) page().text_areas[1].rect = GleanerRect(1200, 800, 1800, 1000);
        addAreas({makeArea(c.type, c.range)});
        const GleanerRect second = page().text_areas[1].rect;
        view->OnCommand(ID_OUTPUT_ORDER_MANUAL);
        ASSERT_EQ(host->toolMode, ToolManualOrder);
        if (c.secondLast) {
            EXPECT_EQ(orderOf(second), 4);
            EXPECT_EQ(page().text_areas.back().rect, second);
            EXPECT_EQ(page().text_areas.back().id, 4);
            EXPECT_EQ(pageOrders(), (QList<int>{1, 2, 3, 4}));
            // The pane shows only those that take part.
            EXPECT_EQ(pane->GetThumbDataLst()->size(), 3);
        } else {
            EXPECT_EQ(orderOf(second), 2);
            EXPECT_EQ(pane->GetThumbDataLst()->size(), 4);
        }
        view->OnCommand(ID_OUTPUT_ORDER_MANUAL);
        ASSERT_EQ(host->toolMode, ToolSelect);
    }
}

TEST_F(OrderTest, ThePaneMarksAndDeletesAreas) {
    addFour();
    view->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    const size_t records = host->undo.size();
    view->MarkSortSelection({{rects[1], 2, 1}, {rects[0], 1, 0}, {rects[3], 4, 1}, {GleanerRect(1, 1, 2, 2), 3, 1}});
    ASSERT_EQ(view->Selection().size(), 2);
    ASSERT_EQ(view->SortMarks().size(), 2u);
    EXPECT_EQ(view->SortMarks().front().m_area.id, 1);
    EXPECT_EQ(view->SortMarks().front().m_area.area_type, Tallowin::GleanerAreaThumb);
    EXPECT_EQ(view->SortMarks().back().m_rect, rects[3]);
    // Marking changes no area.
    EXPECT_EQ(host->undo.size(), records);

    view->DeleteSortSelection();
    EXPECT_EQ(host->toolMode, ToolManualOrder);
    EXPECT_EQ(pageRects(), (QList<GleanerRect>{rects[0], rects[2]}));
    EXPECT_EQ(pageOrders(), (QList<int>{1, 2}));
    EXPECT_EQ(page().text_areas[1].id, 2);
    EXPECT_TRUE(view->SortMarks().empty());
    EXPECT_EQ(pane->GetThumbDataLst()->size(), 2);
    EXPECT_EQ(host->undo.size(), records + 1);

    // Esc leaves the mode; the deletion undoes in one step.
    QTest::keyClick(viewport(), Qt::Key_Escape);
    EXPECT_EQ(host->toolMode, ToolSelect);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(pageRects(), rects);
}

TEST_F(OrderTest, TheAreaWorkerDrawsWhileDropsRewriteThePagesAreas) {
    addFour();
    QList<CGleanerArea> images;
    for (int i = 0; i < 4; ++i) images.append(makeArea(7, GleanerRect(400 + 600 * i, 2000, 900 + 600 * i, 2600)));
    addAreas(images);
    view->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    CRVThumbDataLst& list = *pane->GetThumbDataLst();
    ASSERT_EQ(list.size(), 8);
    // Each drop rewrites the page's area lists while the worker draws the image areas.
    for (int round = 0; round < 12; ++round) {
        list.move(7, 0);
        pane->ReflectOutputOrder();
        QCoreApplication::processEvents();
    }
    QList<int> orders;
    for (const CGleanerArea& a : page().text_areas + page().image_areas) orders.append(a.output_order);
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The image areas' pictures come all the same.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::count_if(list.begin(), list.end(), [](const CRVThumbData* e) { return e->HasBitmap(); }) >= 4; },
        kDrawingWaitMs));
    view->OnCommand(ID_OUTPUT_ORDER_MANUAL);
    EXPECT_EQ(host->toolMode, ToolSelect);
}

TEST_F(OrderTest, TheOmissionCheckLeavesTextOutsideEveryAreaUnpainted) {
    ASSERT_TRUE(waitForPage());
    // "Corvane": the first four letters in one area.
    addAreas({makeArea(0, GleanerRect(780, 780, 1270, 1020))});
    ASSERT_TRUE(view->OnCommand(ID_OMISSION_CHECK));
    EXPECT_EQ(host->toolMode, ToolOmissionCheck);
    EXPECT_TRUE(view->GetCommandState(ID_OMISSION_CHECK).checked);
    view->OnCommand(ID_EDIT_SELECT_ALL);
    // Below the baseline each letter's box is white page unless painted.
    auto painted = [&]() {
        QCoreApplication::processEvents();
        const QImage shot = viewport()->grab().toImage();
        QList<bool> out;
        for (const TestChar& c : host->chars) {
            const QPoint p = clientOf((c.rect.left + c.rect.right) / 2, 960);
            out.append(shot.pixelColor(p) != QColor(Qt::white));
        }
        return out;
    };
    EXPECT_EQ(painted(), (QList<bool>{true, true, true, true, false, false, false}));
    // Covered whole: nothing is left unpainted.
    view->ClearSelection();
    addAreas({makeArea(0, GleanerRect(1275, 780, 1700, 1020))});
    view->OnCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(painted(), (QList<bool>(7, true)));
    // Switched off, nothing is painted and the select tool is back.
    view->OnCommand(ID_OMISSION_CHECK);
    EXPECT_EQ(host->toolMode, ToolSelect);
    EXPECT_FALSE(view->GetCommandState(ID_OMISSION_CHECK).checked);
    EXPECT_EQ(painted(), (QList<bool>(7, false)));
}

TEST_F(OrderTest, CopyingAreasToOtherPagesIsOneUndoStep) {
    testsupport::PdfBuilder pdf;
    for (int i = 0; i < 4; ++i) pdf.addPage({.contents = {""}});
    testsupport::TempDir dir;
    ASSERT_TRUE(host->OpenFile(QString::fromStdString(pdf.write(dir, "four.pdf").string())));
    view->RefreshPage();
    addAreas({makeArea(0, GleanerRect(100, 100, 500, 500)), makeArea(7, GleanerRect(600, 600, 900, 900)),
              makeArea(Tallowin::GleanerAreaBreak, GleanerRect(100, 120, 140, 160))});
    host->tmpl.pages[2].text_areas.append(makeArea(0, GleanerRect(1, 1, 50, 50)));
    const size_t records = host->undo.size();
    host->modified = false;
    AreaKinds kinds;
    kinds.breaks = false;
    EXPECT_EQ(view->CopyAreasToPages({0, 1, 2, 3, 3, 9}, kinds), 3);
    EXPECT_EQ(host->undo.size(), records + 1);
    EXPECT_TRUE(host->modified);
    for (int i = 1; i < 4; ++i) {
        const CGleanerPage& target = host->tmpl.pages[i];
        ASSERT_EQ(target.text_areas.size(), 1);
        EXPECT_EQ(target.text_areas[0].rect, GleanerRect(100, 100, 500, 500));
        EXPECT_EQ(target.image_areas.size(), 1);
        EXPECT_TRUE(target.break_areas.isEmpty());
    }
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(host->tmpl.pages[1].text_areas.isEmpty());
    EXPECT_EQ(host->tmpl.pages[2].text_areas.size(), 1);
    EXPECT_EQ(host->tmpl.pages[2].text_areas[0].rect, GleanerRect(1, 1, 50, 50));
    EXPECT_TRUE(host->tmpl.pages[3].image_areas.isEmpty());
    // The current page is not part of the step.
    EXPECT_EQ(page().text_areas.size(), 1);
}

} // namespace
} // namespace view_test
