#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "FrameTestSupport.h"
#include "corvane_frame/CKTMakeSortThumbThread.h"
#include "corvane_frame/CKTMakeThumbThread.h"
#include "corvane_frame/CPageThumbPane.h"
#include "corvane_frame/CSortThumbPane.h"
#include "corvane_frame/CThumbnailLists.h"
#include "gleaner/CGleanerPage.h"
#include "gleaner/CGleanerTemplate.h"
#include "gleaner/CUndoHistory.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "qxrender/PDFDocument.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/PictureOverWords.h"
#include "testsupport/TempDir.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

constexpr int kTextDpi = 400;
// A4 in display units at 400 dpi.
constexpr int kPageW = 3307;
constexpr int kPageH = 4678;

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A document of n A4 pages, each with its number in large type; page 2 carries /Rotate 90.
testsupport::PdfBuilder numberedPages(int n) {
    testsupport::PdfBuilder b;
    b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
    for (int i = 1; i <= n; ++i) {
        testsupport::Page page;
        page.contents.push_back("0 0 1 rg 50 50 495 742 re f 1 g BT /F1 120 Tf 100 400 Td (" + std::to_string(i) +
                                ") Tj ET");
        if (i == 2) page.rotate = 90;
        b.addPage(std::move(page));
    }
    return b;
}

// The document built, open in the toolkit and the renderer.
struct TestDocument {
    explicit TestDocument(int n) : TestDocument(numberedPages(n)) {}
    explicit TestDocument(const testsupport::PdfBuilder& b) {
        path = b.write(dir, "pages.pdf").string();
        QXToolkitNS::PtlParamInput input{QXToolkitNS::PtlParamString(QString::fromStdString(path).toStdU16String())};
        toolkit.load(input);
        EXPECT_TRUE(renderer.Draw()->openDocument(path));
    }
    testsupport::TempDir dir;
    std::string path;
    QXToolkitNS::PtlPDFDocument toolkit;
    CSharedRenderer renderer{true};
};

// Built once: the tests only read it (the renderer under its lock).
TestDocument& document300() {
    static TestDocument* doc = new TestDocument(300);
    return *doc;
}

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(w, &event);
}

void click(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, at, button, button, modifiers);
    mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void drag(QWidget* w, QPoint from, QPoint to) {
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, from + QPoint(0, 9), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The middle of entry i's picture.
QPoint pictureAt(const CRVThumbnailCtrl& ctrl, int i) {
    const CRVThumbData* e = ctrl.GetThumbDataLst()->at(i);
    const QPoint start = e->GetImageStartPos(ctrl.GetThumbSize());
    const QSize shown = e->GetImageRotSize();
    const QSize cell = ctrl.GetCellSize();
    const int col = i % ctrl.GetColumns();
    const int row = i / ctrl.GetColumns();
    return QPoint(col * cell.width() + 17 + start.x() + 1 + shown.width() / 2,
                  row * cell.height() + 32 + start.y() + 1 + shown.height() / 2 - ctrl.GetScrollPos());
}

CGleanerArea area(int id, int order, int type, GleanerRect rect) {
    CGleanerArea a;
    a.id = id;
    a.output_order = order;
    a.area_type = type;
    a.rect = rect;
    return a;
}

// A page record of the test document: A4 at 400 dpi.
CGleanerPage pageRecord() {
    CGleanerPage page;
    page.page_width_mm = 210;
    page.page_height_mm = 297;
    page.page_width = kPageW;
    page.page_height = kPageH;
    return page;
}

// Labels "text of <id>" (and one long one), counting the calls.
class FakeTexts : public CAreaTextSource {
public:
    QString GetAreaText(int pageIndex, const CGleanerArea& a) override {
        pages.append(pageIndex);
        return a.id == 2 ? QStringLiteral("あいうえおかきくけこさ") : QStringLiteral("area %1").arg(a.id);
    }
    void ClearPageCache() override { ++cleared; }
    QList<int> pages;
    int cleared = 0;
};

// Stands in for the page view: records what the pane asks and applies orders to a page
// record, one undo step each.
class FakeView : public CSortThumbTarget {
public:
    void MarkSortSelection(const QList<CSortMarkRecord>& records) override {
        marked.clear();
        for (const CSortMarkRecord& r : records)
            if (r.selected) marked.append(r.id);
        ++markCalls;
    }
    void ApplySortOrder(const QList<CSortOrderRecord>& records) override {
        orders = records;
        undo.AddUndoRecord()->SaveBefore(page);
        for (const CSortOrderRecord& r : records)
            for (CGleanerArea& a : page.text_areas)
                if (a.id == r.id && a.rect == r.rect) a.output_order = r.position + 1;
    }
    void ResetSortMarks() override {
        marked.clear();
        ++resets;
    }
    void ClearSortMarks() override { ++clears; }
    void DeleteSortSelection() override { ++deletes; }

    CGleanerPage page;
    Tallowin::CUndoList undo;
    QList<int> marked;
    QList<CSortOrderRecord> orders;
    int markCalls = 0, resets = 0, clears = 0, deletes = 0;
};

QList<int> outputOrders(const CGleanerPage& page) {
    QList<int> out;
    for (const CGleanerArea& a : page.text_areas) out.append(a.output_order);
    return out;
}

QList<int> listedIds(const CRVThumbDataLst& list) {
    QList<int> ids;
    for (const CRVThumbData* e : list) ids.append(static_cast<const CKTSortData*>(e)->nValue);
    return ids;
}

} // namespace

// A drawing of page 1 that throws, or that gives no picture: the page's result says it could
// not be drawn, and the worker goes on with page 2.
TEST(ThumbWorkerTest, ADrawingThatFailsIsAnsweredAsNotDrawnAndTheWorkerGoesOn) {
    for (bool throws : {true, false}) {
        SCOPED_TRACE(throws);
        QObject receiver;
        auto channel = std::make_shared<CRVThumbChannel>(&receiver);
        CKTMakeThumbThread worker(channel, [throws](const CRVThumbRequest& request) {
            if (request.page == 1 && throws) throw std::runtime_error("damaged page");
            if (request.page == 1) return QImage();
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::white);
            return picture;
        });
        std::vector<CRVThumbRequest> requests(2);
        for (int i = 0; i < 2; ++i) {
            requests[size_t(i)].requestNo = uint64_t(i + 1);
            requests[size_t(i)].index = i;
            requests[size_t(i)].page = i + 1;
            requests[size_t(i)].size = QSize(4, 4);
        }
        channel->SetShowThumb(0, 1);
        channel->SetRequests(requests);
        std::vector<std::unique_ptr<CRVThumbItem>> results;
        ASSERT_TRUE(waitFor([&] {
            for (auto& item : channel->TakeResults()) results.push_back(std::move(item));
            return results.size() == 2;
        }));
        worker.Stop();
        std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a->nPage < b->nPage; });
        EXPECT_TRUE(results[0]->image.isNull());
        EXPECT_TRUE(results[0]->notDrawn);
        EXPECT_FALSE(results[1]->image.isNull());
        EXPECT_FALSE(results[1]->notDrawn);
    }
}

// Page 1 shows words under a picture that declares 20000 x 20000 pixels (a JPEG of a few hundred
// bytes): its thumbnail is drawn, words and all, with the picture left out. Page 2, a point wide
// and 40000 long, is too long to be drawn even as a thumbnail: its entry ends as not drawn.
TEST(PageThumbPaneTest, APictureBeyondAnyPageIsLeftOutOfItsPagesThumbnail) {
    frame_test::ensureApp();
    testsupport::PdfBuilder b;
    // The words' baseline at four fifths of the page's height.
    testsupport::addPictureOverWords(b, {.fontSize = 72});
    b.addPage({.mediaBox = testsupport::Rect{0, 0, 1, 40000}});
    TestDocument doc(b);
    CPageThumbPane pane;
    pane.resize(300, 500);
    pane.show();
    CKTPageThumbWnd* ctrl = pane.GetPageThumbWnd();
    QList<int> arrived;
    QObject::connect(ctrl, &CRVThumbnailCtrl::pictureInstalled, [&](CRVThumbData*, int index) { arrived.append(index); });
    CThumbnailLists lists(doc.renderer);
    lists.SetupPageThumbnails(*ctrl, doc.toolkit, {});
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 2; }));
    const CRVThumbData* harbour = lists.GetPageList().at(0);
    ASSERT_TRUE(harbour->HasBitmap());
    const QImage picture = harbour->GetBitmap();
    int dark = 0;
    for (int y = picture.height() * 3 / 4; y < picture.height() * 7 / 8; ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    EXPECT_FALSE(harbour->IsNotDrawn());
    EXPECT_TRUE(lists.GetPageList().at(1)->IsNotDrawn());
}

// A page whose thumbnail cannot be drawn shows "描画できません" in grey where the others show their
// picture, and none waits as "準備中" in red; once drawn after all, it shows its picture.
TEST(PageThumbPaneTest, AThumbnailThatCannotBeDrawnSaysSoInsteadOfWaiting) {
    frame_test::ensureApp();
    CKTPageThumbWnd ctrl;
    ctrl.resize(300, 500);
    ctrl.show();
    std::vector<std::unique_ptr<CKTPageData>> entries;
    CKTPageDataLst list;
    MakePageEntries({{QSize(70, 100)}, {QSize(70, 100)}}, entries, list);
    ctrl.SetThumbDataLst(&list);
    ctrl.Setup();
    ctrl.Init();
    QList<int> arrived;
    QObject::connect(&ctrl, &CRVThumbnailCtrl::pictureInstalled, [&](CRVThumbData*, int index) { arrived.append(index); });
    CKTMakeThumbThread worker(ctrl.GetChannel(), [](const CRVThumbRequest& request) {
        if (request.page == 2) return QImage();
        QImage picture(request.size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    });
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 2; }));
    EXPECT_TRUE(list.at(1)->IsNotDrawn());
    const QImage shown = ctrl.grab().toImage();
    const auto sheet = [&](int i) { return QRect(pictureAt(ctrl, i) - QPoint(35, 50), QSize(70, 100)); };
    const auto holds = [&shown](const QRect& rect, QColor color) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shown.pixelColor(x, y) == color) return true;
        return false;
    };
    const QColor waiting(255, 0, 0), notDrawn(96, 96, 96);
    EXPECT_FALSE(holds(sheet(0), waiting));
    EXPECT_FALSE(holds(sheet(0), notDrawn));
    EXPECT_FALSE(holds(sheet(1), waiting));
    EXPECT_TRUE(holds(sheet(1), notDrawn));
    // A picture that comes after all replaces the sheet.
    entries[1]->SetBitmap(QImage(70, 100, QImage::Format_RGB32));
    EXPECT_FALSE(entries[1]->IsNotDrawn());
    worker.Stop();
}

TEST(PageThumbPaneTest, VisiblePagesArriveFirstAndScrollingBringsTheirTurn) {
    frame_test::ensureApp();
    TestDocument& doc = document300();
    CPageThumbPane pane;
    pane.resize(300, 700);
    pane.show();
    CKTPageThumbWnd* ctrl = pane.GetPageThumbWnd();
    EXPECT_EQ(ctrl->objectName(), QStringLiteral("101"));
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("サムネイル"));
    QList<int> arrived;
    QObject::connect(ctrl, &CRVThumbnailCtrl::pictureInstalled,
                     [&](CRVThumbData*, int index) { arrived.append(index); });

    CThumbnailLists lists(doc.renderer);
    QList<CGleanerPage> records(300, pageRecord());
    records[1].page_org_rotate = 1; // as the document states it
    records[4].page_rotate = 2;     // the user turned page 5 upside down
    lists.SetupPageThumbnails(*ctrl, doc.toolkit, records);
    ASSERT_EQ(lists.GetPageList().size(), 300);
    EXPECT_TRUE(lists.IsPageWorkerRunning());
    const auto* first = static_cast<const CKTPageData*>(lists.GetPageList().at(0));
    EXPECT_EQ(first->GetPageIndex(), 0);
    EXPECT_EQ(first->GetImageSize(), QSize(70, 100));
    // The page turned by its own rotation: drawn unrotated, shown turned.
    const auto* turned = static_cast<const CKTPageData*>(lists.GetPageList().at(1));
    EXPECT_EQ(turned->GetRotation(), 90);
    EXPECT_EQ(turned->GetImageRotSize(), QSize(100, 70));
    EXPECT_EQ(lists.GetPageList().at(4)->GetRotation(), 180);

    int shownFirst = 0, shownLast = 0;
    ctrl->GetShowThumb(shownFirst, shownLast);
    const int visible = shownLast - shownFirst + 1;
    ASSERT_GE(visible, 2);
    ASSERT_LT(shownLast, 20);
    ASSERT_TRUE(waitFor([&] { return arrived.size() >= visible; }));
    for (int i = 0; i < visible; ++i) EXPECT_LE(arrived[i], shownLast) << "result " << i << " came before the view";
    // Pictures are the page at the thumbnail's width, unrotated.
    EXPECT_EQ(first->GetBitmap().width(), 70);
    EXPECT_GT(turned->GetBitmap().height(), turned->GetBitmap().width());

    // Scroll to page 200: its neighbours come next, before any page still waiting above.
    const int row = 199 / ctrl->GetColumns();
    ctrl->SetVScrollPos(row * ctrl->GetCellSize().height());
    QCoreApplication::processEvents();
    ctrl->GetShowThumb(shownFirst, shownLast);
    ASSERT_LE(shownFirst, 199);
    ASSERT_GE(shownLast, 199);
    arrived.clear();
    auto allShown = [&] {
        for (int i = shownFirst; i <= shownLast; ++i)
            if (!lists.GetPageList().at(i)->HasBitmap()) return false;
        return true;
    };
    ASSERT_TRUE(waitFor(allShown));
    // Only what the worker had in hand when the view moved may come in between.
    int lastInView = 0;
    for (int i = 0; i < arrived.size(); ++i)
        if (arrived[i] >= shownFirst && arrived[i] <= shownLast) lastInView = i;
    const int nowVisible = shownLast - shownFirst + 1;
    EXPECT_LE(lastInView + 1 - nowVisible, 2) << "pages out of view were drawn before those in view";
    // Pages far from the view were never drawn.
    EXPECT_FALSE(lists.GetPageList().at(100)->HasBitmap());

    // Closing the document empties the pane; the worker sleeps until the next one.
    lists.ClearPageThumbnails();
    EXPECT_EQ(ctrl->GetThumbDataLst(), nullptr);
    EXPECT_FALSE(lists.IsPageWorkerRunning());
    EXPECT_EQ(ctrl->GetChannel()->PendingCount(), 0u);
    // A second document in the same pane gets its pictures from the same thread; without page
    // records the document's own rotations count.
    arrived.clear();
    lists.SetupPageThumbnails(*ctrl, doc.toolkit, {});
    EXPECT_EQ(lists.GetPageList().at(4)->GetRotation(), 0);
    EXPECT_EQ(lists.GetPageList().at(1)->GetRotation(), 90);
    EXPECT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
}

TEST(PageThumbPaneTest, ChoosingAThumbnailAnnouncesItsPageAndRotationRedrawsIt) {
    frame_test::ensureApp();
    TestDocument& doc = document300();
    CPageThumbPane pane;
    pane.resize(300, 500);
    pane.show();
    CKTPageThumbWnd* ctrl = pane.GetPageThumbWnd();
    QList<int> chosen;
    QObject::connect(ctrl, &CKTPageThumbWnd::pageSelected, [&](int page) { chosen.append(page); });
    CThumbnailLists lists(doc.renderer);
    lists.SetupPageThumbnails(*ctrl, doc.toolkit, {});
    click(ctrl, pictureAt(*ctrl, 2));
    EXPECT_EQ(chosen, QList<int>({2}));
    lists.SetCurrentPageThumbRotation(*ctrl, 2, 270);
    EXPECT_EQ(lists.GetPageList().at(2)->GetRotation(), 270);
    EXPECT_EQ(chosen, QList<int>({2, 2}));
    CGleanerPage turned = pageRecord();
    turned.page_rotate = 1;
    lists.SetPageThumbRotation(7, turned);
    EXPECT_EQ(lists.GetPageList().at(7)->GetRotation(), 90);
}

TEST(SortThumbItemsTest, AreasInOutputOrderWithLabelsAndClips) {
    frame_test::ensureApp();
    CGleanerPage page = pageRecord();
    page.range_areas.append(area(1, -1, 9, GleanerRect(0, 0, kPageW, 3000)));
    page.exclude_areas.append(area(1, -1, 10, GleanerRect(0, 2000, kPageW, 2600)));
    page.text_areas = {
        area(1, 3, 0, GleanerRect(100, 100, 900, 300)),
        area(2, 1, 1, GleanerRect(100, 400, 900, 600)),
        area(3, 2, 0, GleanerRect(100, 3200, 900, 3400)), // outside the range
        area(4, 2, 0, GleanerRect(100, 2100, 900, 2300)), // wholly excluded
        area(5, 5, 0, GleanerRect(100, 1900, 900, 2100)), // partly excluded: kept
    };
    page.image_areas = {
        area(1, 4, 7, GleanerRect(1000, 2800, 2000, 3200)), // reaches out of the range
        area(2, 3, 7, GleanerRect(1000, 100, 1800, 900)),   // same order as text area 1
    };
    FakeTexts texts;
    const QList<CKTSrcSortThumbItem> items = MakeSortThumbItems(6, page, kTextDpi, 96, 96, texts);
    ASSERT_EQ(items.size(), 5);
    struct Expect {
        int id, textFlag, imageIndex;
        QString text;
    };
    const Expect expect[] = {
        {2, 1, 0, QStringLiteral("あいうえおか・・・")},
        {1, 1, 0, QStringLiteral("area 1")},
        {2, 0, 1, QString()}, // text before image at the same order
        {1, 0, 0, QString()},
        {5, 1, 0, QStringLiteral("area 5")},
    };
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(items[k].areaId, expect[k].id) << k;
        EXPECT_EQ(items[k].textFlag, expect[k].textFlag) << k;
        EXPECT_EQ(items[k].imageIndex, expect[k].imageIndex) << k;
        EXPECT_EQ(items[k].text, expect[k].text) << k;
        EXPECT_EQ(items[k].pageNo, 7) << k;
        if (expect[k].textFlag) {
            EXPECT_EQ(items[k].thumbSize, QSize(100, 15)) << k;
        }
    }
    EXPECT_EQ(texts.pages, QList<int>({6, 6, 6}));
    EXPECT_EQ(texts.cleared, 1);
    // The square image: 100 × 100; the one cut by the range: only its part inside (1000 × 200).
    EXPECT_EQ(items[2].thumbSize, QSize(100, 100));
    EXPECT_EQ(items[3].thumbSize, QSize(100, 19));
    // Clip in twips up from the page bottom: 3.6 twips a display unit at 400 dpi.
    EXPECT_EQ(items[3].clip.left, 3600);
    EXPECT_EQ(items[3].clip.right, 7200);
    EXPECT_EQ(items[3].clip.top, long(kPageH * 3.6f - 3000 * 3.6f));
    EXPECT_EQ(items[3].clip.bottom, long(kPageH * 3.6f - 2800 * 3.6f));

    EXPECT_EQ(SortThumbLabel(QStringLiteral("0123456789")), QStringLiteral("0123456789"));
    EXPECT_EQ(SortThumbLabel(QStringLiteral("0123456789a")), QStringLiteral("012345・・・"));
}

TEST(SortThumbWorkerTest, TextAreasGetTheirLabelsWithoutRendering) {
    int rendered = 0;
    auto render = [&](const CKTSrcSortThumbItem& item) {
        ++rendered;
        QImage image(item.thumbSize, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    CKTSrcSortThumbItem text;
    text.pageNo = 3;
    text.areaId = 4;
    text.textFlag = 1;
    text.text = QStringLiteral("label");
    text.rect = GleanerRect(1, 2, 30, 40);
    text.thumbSize = QSize(100, 15);
    CRVThumbRequest request;
    request.requestNo = 77;
    request.data = QVariant::fromValue(text);
    auto result = CKTMakeSortThumbThread::MakeResult(request, render);
    auto* sorted = dynamic_cast<CRVSortThumbItem*>(result.get());
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(sorted->requestNo, 77u);
    EXPECT_EQ(sorted->strText, QStringLiteral("label"));
    EXPECT_EQ(sorted->nTextFlag, 1);
    EXPECT_EQ(sorted->nValue, 4);
    EXPECT_EQ(sorted->rcRect, QRect(1, 2, 29, 38));
    EXPECT_TRUE(sorted->image.isNull());
    EXPECT_FALSE(sorted->notDrawn);
    EXPECT_EQ(rendered, 0);

    CKTSrcSortThumbItem image = text;
    image.textFlag = 0;
    image.thumbSize = QSize(50, 40);
    request.data = QVariant::fromValue(image);
    // No part inside the range: nothing to draw, which the thumbnail shows.
    result = CKTMakeSortThumbThread::MakeResult(request, render);
    EXPECT_TRUE(result->image.isNull());
    EXPECT_TRUE(result->notDrawn);
    image.clip = {0, 2000, 1000, 1000};
    request.data = QVariant::fromValue(image);
    result = CKTMakeSortThumbThread::MakeResult(request, render);
    EXPECT_EQ(result->image.size(), QSize(50, 40));
    EXPECT_FALSE(result->notDrawn);
    EXPECT_EQ(static_cast<CRVSortThumbItem*>(result.get())->strText, QString());
    EXPECT_EQ(rendered, 1);
    // A drawing that fails.
    result = CKTMakeSortThumbThread::MakeResult(request, [](const CKTSrcSortThumbItem&) { return QImage(); });
    EXPECT_TRUE(result->image.isNull());
    EXPECT_TRUE(result->notDrawn);
}

TEST(SortThumbPaneTest, DraggingTheFourthToTheFrontOrdersOneToFourAndOneUndoRestores) {
    frame_test::ensureApp();
    TestDocument& doc = document300();
    CSortThumbPane pane;
    pane.resize(200, 700);
    pane.show();
    CKTSortThumbWnd* ctrl = pane.GetSortThumbWnd();
    FakeView view;
    view.page = pageRecord();
    for (int i = 1; i <= 3; ++i)
        view.page.text_areas.append(area(i, i, 0, GleanerRect(100, 400 * i, 900, 400 * i + 200)));
    view.page.image_areas.append(area(1, 4, 7, GleanerRect(1000, 1000, 2000, 2000)));
    ctrl->SetTarget(&view);

    CThumbnailLists lists(doc.renderer);
    FakeTexts texts;
    lists.StartSortThumbThread(*ctrl, 0, view.page, kTextDpi, texts);
    ASSERT_TRUE(lists.IsSortWorkerRunning());
    ASSERT_EQ(lists.GetSortList().size(), 4);
    EXPECT_EQ(listedIds(lists.GetSortList()), QList<int>({1, 2, 3, 1}));
    auto* image = static_cast<CKTSortData*>(lists.GetSortList().at(3));
    ASSERT_TRUE(waitFor([&] { return image->HasBitmap(); }));
    EXPECT_EQ(image->GetBitmap().size(), QSize(100, 100));
    // The crop of a blue page inside its margin.
    EXPECT_EQ(image->GetBitmap().pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(static_cast<CKTSortData*>(lists.GetSortList().at(1))->strText, QStringLiteral("あいうえおか・・・"));

    // The image area moves to the front; the view gets the new order as one step.
    ASSERT_EQ(ctrl->GetColumns(), 1);
    drag(ctrl, pictureAt(*ctrl, 3), QPoint(7, pictureAt(*ctrl, 0).y()));
    ASSERT_EQ(view.orders.size(), 4);
    QList<int> orderIds;
    for (const CSortOrderRecord& r : view.orders) orderIds.append(r.id);
    EXPECT_EQ(orderIds, QList<int>({1, 1, 2, 3}));
    EXPECT_EQ(view.orders[0].rect, GleanerRect(1000, 1000, 2000, 2000));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(view.orders[p].position, p);
    EXPECT_EQ(outputOrders(view.page), QList<int>({2, 3, 4}));
    ASSERT_TRUE(view.undo.CanUndo());
    Tallowin::CGleanerTemplate tmpl;
    view.undo.Undo(view.page, tmpl);
    EXPECT_EQ(outputOrders(view.page), QList<int>({1, 2, 3}));
    lists.StopSortThumbThread();
}

TEST(SortThumbPaneTest, SelectionMarksAreasAndTheMenuDeletes) {
    frame_test::ensureApp();
    CSortThumbPane pane;
    pane.resize(200, 700);
    pane.show();
    CKTSortThumbWnd* ctrl = pane.GetSortThumbWnd();
    FakeView view;
    CGleanerPage page = pageRecord();
    for (int i = 1; i <= 4; ++i) page.text_areas.append(area(i, i, 0, GleanerRect(100, 400 * i, 900, 400 * i + 200)));
    ctrl->SetTarget(&view);
    CSharedRenderer none;
    CThumbnailLists lists(none); // no renderer document: text areas need none
    FakeTexts texts;
    lists.StartSortThumbThread(*ctrl, 0, page, kTextDpi, texts);
    EXPECT_EQ(listedIds(lists.GetSortList()), QList<int>({1, 2, 3, 4}));
    // Before any result came in, every thumbnail already names its area, so an order applied
    // now (or with thumbnails never drawn, out of view) moves every area.
    const QList<CSortOrderRecord> early = ctrl->MakeOrderRecords();
    ASSERT_EQ(early.size(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(early[p].id, p + 1);
        EXPECT_EQ(early[p].rect, page.text_areas[p].rect);
    }

    click(ctrl, pictureAt(*ctrl, 1));
    EXPECT_EQ(view.marked, QList<int>({2}));
    EXPECT_EQ(view.markCalls, 1);
    click(ctrl, pictureAt(*ctrl, 3), Qt::ControlModifier);
    EXPECT_EQ(view.marked, QList<int>({2, 4}));
    // Ctrl-clicking a selected one unmarks only its area.
    click(ctrl, pictureAt(*ctrl, 1), Qt::ControlModifier);
    EXPECT_EQ(view.marked, QList<int>({4}));

    // The right button on an unselected thumbnail does nothing; on a selected one the menu
    // offers the deletion.
    click(ctrl, pictureAt(*ctrl, 0), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(ctrl->GetContextMenu(), nullptr);
    click(ctrl, pictureAt(*ctrl, 3), Qt::NoModifier, Qt::RightButton);
    QMenu* menu = ctrl->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("削除"));
    EXPECT_EQ(view.marked, QList<int>({4})); // the selection stayed
    menu->actions().at(0)->trigger();
    EXPECT_EQ(view.deletes, 1);
    menu->close();

    lists.StopSortThumbThread();
    EXPECT_EQ(view.clears, 1);
    EXPECT_TRUE(lists.GetSortList().isEmpty());
    EXPECT_EQ(ctrl->GetThumbDataLst(), nullptr);
    EXPECT_FALSE(lists.IsSortWorkerRunning());
}
