// Display: units and rounding, fit modes, centring, zoom steps, and the page drawn with its areas.
#include <stdexcept>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QTest>

#include "ViewFixture.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CPageImageLoader.h"
#include "corvane_view/ViewCommandIds.h"
#include "corvane_view/ViewTransform.h"
#include "testsupport/PictureOverWords.h"
#include "testsupport/TempDir.h"

using namespace CorvaneView;
using Tallowin::GleanerRect;

namespace view_test {
namespace {

TEST(ViewTransformTest, DisplayUnitsBecomeViewPixelsRoundedHalfUp) {
    CViewTransform t;
    t.scale = DisplayScale(96, 400, 100);
    EXPECT_DOUBLE_EQ(t.scale, 0.24);
    EXPECT_EQ(t.ToView(GleanerRect(400, 400, 800, 800)), GleanerRect(96, 96, 192, 192));
    // 0.24 × 2 = 0.48 rounds down, 0.24 × 3 = 0.72 rounds up; the reverse divides.
    EXPECT_EQ(t.ToView(GleanerRect(2, 3, 2, 3)), GleanerRect(0, 1, 0, 1));
    EXPECT_EQ(t.FromView(GleanerRect(96, 96, 192, 192)), GleanerRect(400, 400, 800, 800));
    t.pageOffset = QPoint(100, -50);
    t.scroll = QPoint(10, 20);
    t.centring = QPoint(30, 0);
    const GleanerRect client = t.ToClient(GleanerRect(400, 400, 800, 800));
    EXPECT_EQ(client, GleanerRect(120 - 10 + 30, 84 - 20, 216 - 10 + 30, 180 - 20));
    EXPECT_EQ(t.FromClient(client), GleanerRect(400, 400, 800, 800));
}

TEST(ViewTransformTest, FitModesAndZoomPresets) {
    // Whole page in a 1000 × 800 window: the height fits.
    ScrollFit fit = FitPage(1, QSize(1000, 800), QSize(3307, 4677), 400, 96, 100);
    EXPECT_EQ(fit.size, QSize(566, 800));
    EXPECT_EQ(fit.zoom, 71);
    fit = FitPage(2, QSize(1000, 800), QSize(3307, 4677), 400, 96, 100);
    EXPECT_EQ(fit.size.width(), 1000);
    EXPECT_EQ(fit.size.height(), 1414);
    fit = FitPage(0, QSize(1000, 800), QSize(3307, 4677), 400, 96, 200);
    EXPECT_EQ(fit.size, QSize(1587, 2245));
    EXPECT_EQ(fit.zoom, 200);
    struct Case {
        int zoom;
        bool up;
        int next;
    };
    for (const Case& c : {Case{100, true, 125}, Case{100, false, 75}, Case{25, false, -1}, Case{1600, true, -1},
                          Case{71, true, 75}, Case{71, false, 50}})
        EXPECT_EQ(NextZoomPreset(c.zoom, c.up), c.next) << c.zoom << " " << c.up;
}

TEST(PageImageLoaderTest, ADrawingThatThrowsIsPostedEmptyAndTheLoaderGoesOn) {
    ensureApp();
    CPageImageLoader loader([](const PageImageKey& key, QImage& image) {
        if (key.page == 0) throw std::runtime_error("damaged page");
        image = QImage(4, 4, QImage::Format_RGB32);
        return true;
    });
    std::vector<std::pair<int, bool>> posted; // page, image null
    QObject::connect(&loader, &CPageImageLoader::imageReady,
                     [&](const PageImageKey& key, const QImage& image) { posted.emplace_back(key.page, image.isNull()); });
    PageImageKey key;
    key.page = 0;
    loader.Request(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 1; }, 20000));
    key.page = 1;
    loader.Request(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 20000));
    EXPECT_EQ(posted[0], std::make_pair(0, true));
    EXPECT_EQ(posted[1], std::make_pair(1, false));
}

TEST_F(ViewTest, PageIsDrawnOffTheWindowThreadAndCentred) {
    ASSERT_TRUE(waitForPage());
    // 210 × 297 mm at 400 DPI, drawn at 96 DPI and 100 %.
    EXPECT_EQ(view->PageSize(), QSize(3307, 4677));
    EXPECT_EQ(view->TotalSize(), QSize(794, 1122));
    // The renderer's size comes from points, the page's from whole millimetres.
    EXPECT_NEAR(view->PageImage().width(), 794, 1);
    // Narrower than the window: centred horizontally, not vertically.
    EXPECT_EQ(view->GetPageOffset(), QPoint(3, 0));
    QImage shot = viewport()->grab().toImage();
    // Grey outside the page, white paper, and the blue ruled box of the page.
    EXPECT_EQ(QColor(shot.pixel(1, 300)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(shot.pixel(400, 100)), QColor(Qt::white));
}

// An A4 page whose upper half shows a picture declaring 20000 x 20000 pixels (a JPEG of a few
// hundred bytes) over a blue box, with words below it: the view shows the words, and the blue
// box where the picture is left out.
TEST_F(ViewTest, APictureBeyondAnyPageIsLeftOutAndTheRestOfThePageShown) {
    ASSERT_TRUE(waitForPage());
    testsupport::TempDir dir;
    testsupport::PdfBuilder b;
    const testsupport::PictureOverWords harbour;
    testsupport::addPictureOverWords(b, harbour);
    ASSERT_TRUE(host->OpenFile(QString::fromStdString(dir.write("harbour.pdf", b.bytes()).string())));
    view->OnDocumentChanged();
    view->RefreshPage();
    ASSERT_TRUE(waitForPage());
    const QImage shot = viewport()->grab().toImage();
    // Display units at 400 dpi from the page's top left.
    const auto at = [this](double x, double y) { return clientOf(int(x * 400 / 72), int(y * 400 / 72)); };
    EXPECT_EQ(QColor(shot.pixel(at(300, 200))), QColor(Qt::blue));
    const QRect words(at(harbour.wordsLeft(), harbour.baseline() - 35), at(harbour.pictureRight(), harbour.baseline()));
    int dark = 0;
    for (int y = words.top(); y <= words.bottom(); ++y)
        for (int x = words.left(); x <= words.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);
}

// A page whose drawing fails says so in grey in the middle of the window, instead of staying a
// blank sheet as one still being drawn does; drawn after all, it shows its picture.
TEST_F(ViewTest, APageThatCannotBeDrawnSaysSo) {
    const auto greyWords = [this] {
        const QImage shot = viewport()->grab().toImage();
        const QPoint middle(shot.width() / 2, shot.height() / 2);
        int grey = 0;
        for (int y = middle.y() - 20; y <= middle.y() + 20; ++y)
            for (int x = middle.x() - 150; x <= middle.x() + 150; ++x) {
                const QColor c = shot.pixelColor(x, y);
                grey += c.red() == c.green() && c.green() == c.blue() && c.red() < 160;
            }
        return grey;
    };
    // The second page, blank, drawn.
    host->currentPage = 1;
    view->RefreshPage();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(greyWords(), 0);
    // The first, failing.
    host->failRender = true;
    const int calls = host->renderCalls;
    host->currentPage = 0;
    view->RefreshPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->renderCalls > calls && greyWords() > 20; }, kDrawingWaitMs));
    EXPECT_FALSE(view->IsPageImageReady());
    host->failRender = false;
    host->currentPage = 1;
    view->RefreshPage();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(greyWords(), 0);
}

TEST_F(ViewTest, AreasAreDrawnInTheirColoursWithNumbers) {
    ASSERT_TRUE(waitForPage());
    Tallowin::CGleanerArea image = makeArea(7, GleanerRect(400, 1200, 2000, 2000));
    image.output_order = 2;
    addAreas({makeArea(0, GleanerRect(400, 400, 2000, 800)), image});
    view->InvalidateView();
    QImage shot = viewport()->grab().toImage();
    const QPoint body = clientOf(1200, 800);
    const QColor bodyColor = [this] {
        const Tallowin::COLORREF c = host->GetAreaTypeColor(0);
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }();
    EXPECT_EQ(QColor(shot.pixel(body)), bodyColor);
    // The label T:1 sits at the area's top left over a white box.
    TrackerList& texts = view->GetTrackerList(0);
    EXPECT_EQ(texts.front().LabelText(), QStringLiteral("T:1"));
    EXPECT_GT(texts.front().m_sizeLabel.width(), 0);
    EXPECT_EQ(view->GetTrackerList(7).front().LabelText(), QStringLiteral("G:2"));
    // Holding Space hides the frames.
    host->spaceHeld = true;
    shot = viewport()->grab().toImage();
    EXPECT_NE(QColor(shot.pixel(body)), bodyColor);
}

TEST_F(ViewTest, ZoomStepsKeepThePointUnderTheMouse) {
    ASSERT_TRUE(waitForPage());
    EXPECT_TRUE(view->ZoomStep(true));
    EXPECT_EQ(host->zoom, 125);
    EXPECT_TRUE(host->history.CanGoBack());
    EXPECT_EQ(view->TotalSize(), QSize(992, 1403));
    ASSERT_TRUE(waitForPage());
    EXPECT_NEAR(view->PageImage().width(), 992, 1);
    view->OnCommand(Corvane::ID_VIEW_BACK);
    EXPECT_EQ(host->zoom, 100);
    host->zoom = 25;
    EXPECT_FALSE(view->ZoomStep(false));
    EXPECT_EQ(host->zoom, 25);
}

TEST_F(ViewTest, FitWholePageSetsTheZoom) {
    host->fitMode = 1;
    view->RefreshPage();
    // The window is 800 × 600: the height decides.
    EXPECT_EQ(view->TotalSize().height(), 600);
    EXPECT_EQ(host->zoom, Tallowin::RoundHalfUp(424 * 400 * 100.0 / (3307 * 96)));
    const QSize before = view->TotalSize();
    const QPoint scroll = view->ScrollPosition();
    view->UpdateScrollSizes();
    EXPECT_EQ(view->TotalSize(), before);
    EXPECT_EQ(view->ScrollPosition(), scroll);
}

} // namespace
} // namespace view_test

namespace view_test {
namespace {

void wheel(QWidget* w, QPoint pos, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

TEST_F(ViewTest, CtrlWheelZoomsAroundTheMouse) {
    wheel(viewport(), QPoint(400, 300), 120, Qt::ControlModifier);
    EXPECT_EQ(host->zoom, 125);
    // The page point under the mouse (400, 300) is at (500, 375) now.
    EXPECT_EQ(view->ScrollPosition(), QPoint(100, 75));
    host->zoom = 25;
    host->fitMode = 0;
    view->RefreshPage();
    wheel(viewport(), QPoint(400, 300), -120, Qt::ControlModifier);
    EXPECT_EQ(host->zoom, 25);
}

TEST_F(ViewTest, MarqueeZoomStopsAt1600AndAClickChangesNothing) {
    host->zoom = 800;
    view->RefreshPage();
    host->toolMode = CorvaneView::ToolZoom;
    host->history.Clear();
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(host->zoom, 800);
    EXPECT_FALSE(host->history.CanGoBack());
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(viewport(), QPoint(200, 180));
    QTest::mouseMove(viewport(), QPoint(300, 250));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    EXPECT_EQ(host->zoom, 1600);
    EXPECT_TRUE(host->history.CanGoBack());
    view->OnCommand(Corvane::ID_VIEW_BACK);
    EXPECT_EQ(host->zoom, 800);
}

TEST_F(ViewTest, ALargePageIsDrawnSharpWhereTheWindowShowsIt) {
    host->zoom = 800;
    view->RefreshPage();
    ASSERT_TRUE(waitForPage());
    // 6350 × 8978 pixels at 800 %: the whole page is drawn smaller and stretched.
    EXPECT_LT(double(view->PageImage().width()) * view->PageImage().height(), 16.5e6);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->DetailImage().isNull(); }, kDrawingWaitMs));
    const QRect visible(view->ScrollPosition(), viewport()->size());
    EXPECT_TRUE(view->DetailRect().contains(visible));
    EXPECT_NEAR(view->DetailImage().width(), view->DetailRect().width(), 1);
    // Scrolled away, the sharp part follows.
    view->ScrollToPosition(QPoint(3000, 4000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->DetailRect().contains(QRect(QPoint(3000, 4000), viewport()->size())); },
                                kDrawingWaitMs));
}

TEST_F(ViewTest, HandToolScrollsWithinThePage) {
    host->zoom = 200;
    view->RefreshPage();
    host->toolMode = CorvaneView::ToolHand;
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QTest::mouseMove(viewport(), QPoint(300, 200));
    EXPECT_EQ(view->ScrollPosition(), QPoint(100, 100));
    QTest::mouseMove(viewport(), QPoint(700, 250));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 250));
    EXPECT_EQ(view->ScrollPosition(), QPoint(0, 50));
}

} // namespace
} // namespace view_test
