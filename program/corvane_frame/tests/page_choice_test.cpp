/*
 * Tests the thumbnail size calculation and the two dialogs in which pages are marked by their
 * thumbnails. A dialog gets a RecordingHost, a list of page sizes and a function that draws a
 * page; the tests find its controls by number, click them and read back marks, chosen pages and
 * flags. The draw function runs on a worker thread, so closing a dialog must also stop that
 * worker. The thumbnail control is tried inside a dialog and alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "FrameTestSupport.h"
#include "corvane_frame/CAnalyzePageDlg.h"
#include "corvane_frame/CSettingCopyDlg.h"
#include "corvane_frame/DialogControls.h"

using frame_test::RecordingHost;

namespace {

QList<CPageThumbInfo> portraitPages(int n) {
    QList<CPageThumbInfo> pages;
    for (int i = 0; i < n; ++i) pages.append({QSize(70, 100), 0, 0});
    return pages;
}

// Pages drawn grey, so no picture has the mark box's colour.
QImage greyPage(const CRVThumbRequest& r) {
    QImage image(r.size, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    return image;
}

// Events are processed while waiting so that results the worker passes to the window thread can
// arrive. The condition is asked once more at the end, so one that turns true just at the
// ten-second limit still counts.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return done();
}

// Only the exact colour counts, so blended edge pixels are left out. Counts are comparable between
// images drawn in the same way.
int countMarkRed(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(192, 64, 64)) ++n;
    return n;
}

// Where the mark box of the entry at index lies in the control (three columns of 122 × 137
// cells, pictures 70 wide centred in a 100 box).
QPoint markBoxAt(CRVThumbnailCtrl& ctrl, int index) {
    const CRVThumbData* entry = ctrl.GetThumbDataLst()->at(index);
    const QPoint start = entry->GetImageStartPos(ctrl.GetThumbSize());
    const int columns = ctrl.GetColumns();
    const QSize cell = ctrl.GetCellSize();
    // For index 4 with three columns, 4 % 3 = 1 and 4 / 3 = 1, so the cell begins at (122, 137)
    // before the offsets are added. The scroll position is subtracted because a click needs a
    // point in the visible control, not in the scrolled content.
    return QPoint((index % columns) * cell.width() + 17 + start.x() + 5,
                  (index / columns) * cell.height() + 32 + start.y() + 5 - ctrl.GetScrollPos());
}

} // namespace

TEST(PageThumbSizeTest, FitsThePageIntoTheBox) {
    struct Case {
        const char* name;
        QSizeF points;
        int dpi;
        QSize size;
    };
    // The longer side becomes 100 and the shorter is cut, not rounded: 595.276 / 841.89 × 100 is
    // 70.7 and gives 70. A zero width drops the height of 500 too and takes 612 × 792 points,
    // where 77.3 gives 77. A page below one pixel both ways ends as a square.
    const Case cases[] = {
        {"A4 portrait", {595.276, 841.89}, 96, {70, 100}},
        {"A4 landscape", {841.89, 595.276}, 96, {100, 70}},
        {"no width: a letter page", {0, 500}, 96, {77, 100}},
        {"smaller than a pixel", {0.01, 0.01}, 96, {100, 100}},
        {"no screen resolution: 96 dpi", {595.276, 841.89}, 0, {70, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(PageThumbSize(c.points, c.dpi, c.dpi), c.size) << c.name;
}

TEST(CAnalyzePageDlgTest, MarkingButtonsChooseThePages) {
    struct Case {
        const char* name;
        int pages;
        QList<int> buttons; // clicked in turn
        QList<int> chosen;
    };
    // Pages are numbered from 1 but listed from 0, so odd page numbers are the indexes 0, 2 and 4.
    // The second row shows that 1083 replaces earlier marks instead of adding to them: after 1082
    // has marked all five, only three stay.
    const Case cases[] = {
        {"all", 5, {1082}, {0, 1, 2, 3, 4}},
        {"odd page numbers", 5, {1082, 1083}, {0, 2, 4}},
        {"even page numbers", 5, {1084}, {1, 3}},
        {"cleared", 5, {1082, 1085}, {}},
        {"one page, even", 1, {1084}, {}},
        {"one page, odd", 1, {1083}, {0}},
        {"nothing marked", 3, {}, {}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        CAnalyzePageDlg dlg(host, portraitPages(c.pages), greyPage);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("範囲を指定して認識"));
        for (int id : c.buttons) FindControl<QPushButton>(&dlg, id)->click();
        FindControl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dlg.GetChosenPages(), c.chosen) << c.name;
        EXPECT_FALSE(dlg.IsWorkerRunning()) << c.name;
        // The marks stay readable after the dialog closed.
        EXPECT_EQ(dlg.GetMarkedPages(), c.chosen) << c.name;
    }
}

TEST(CAnalyzePageDlgTest, ClearBoxAndCancel) {
    RecordingHost host;
    CAnalyzePageDlg dlg(host, portraitPages(4), greyPage);
    auto* clear = FindControl<QCheckBox>(&dlg, 1101);
    EXPECT_EQ(clear->text(), QStringLiteral("自動認識しないページの認識データをクリアする"));
    EXPECT_FALSE(clear->isChecked());
    EXPECT_EQ(dlg.m_nClearOther, 0);
    clear->click();
    EXPECT_EQ(dlg.m_nClearOther, 1);
    FindControl<QPushButton>(&dlg, 1083)->click();
    FindControl<QPushButton>(&dlg, 9)->click();
    EXPECT_EQ(host.helpTopics, QList<int>({450}));
    // Odd pages are marked at this point, yet cancelling must leave no chosen pages.
    dlg.reject();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.GetChosenPages().isEmpty());
    EXPECT_FALSE(dlg.IsWorkerRunning());
}

TEST(CSettingCopyDlgTest, ObjectKindsAndTheSourcePageWithoutMarkBox) {
    RecordingHost host;
    CSettingCopyDlg dlg(host, portraitPages(3), 1, greyPage);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("他ページに適用"));
    struct Box {
        int id;
        const char* text;
        int CSettingCopyDlg::*flag;
    };
    const Box boxes[] = {
        {1094, "テキスト", &CSettingCopyDlg::m_nText},
        {1095, "画像", &CSettingCopyDlg::m_nImage},
        {1096, "段落区切り", &CSettingCopyDlg::m_nBreak},
        {1097, "抽出範囲", &CSettingCopyDlg::m_nExtract},
        {34102, "除外範囲", &CSettingCopyDlg::m_nExclude},
    };
    for (const Box& b : boxes) {
        auto* box = FindControl<QCheckBox>(&dlg, b.id);
        ASSERT_NE(box, nullptr) << b.id;
        EXPECT_EQ(box->text(), QString::fromUtf8(b.text));
        EXPECT_TRUE(box->isChecked()) << b.id;
        EXPECT_EQ(dlg.*b.flag, 1) << b.id;
    }
    FindControl<QCheckBox>(&dlg, 1095)->click();
    FindControl<QCheckBox>(&dlg, 34102)->click();
    EXPECT_EQ(dlg.m_nImage, 0);
    EXPECT_EQ(dlg.m_nExclude, 0);
    EXPECT_EQ(dlg.m_nText, 1);

    // Every page marked, yet only the two other pages show a box.
    dlg.resize(700, 560);
    dlg.show();
    FindControl<QPushButton>(&dlg, 1082)->click();
    EXPECT_EQ(dlg.GetMarkedPages(), QList<int>({0, 1, 2}));
    // One marked entry is drawn alone to learn how many red pixels a single box has, so the
    // comparison with the whole control does not depend on how thick the box is drawn.
    QImage one(40, 40, QImage::Format_RGB32);
    one.fill(Qt::white);
    {
        CKTPageData entry;
        entry.SetMark(1);
        // The painter lives only in this block: it must end before the image is read.
        QPainter p(&one);
        entry.Draw(p, QPoint(10, 10), true);
    }
    const int perBox = countMarkRed(one);
    // With no red pixels here the comparison below could pass as 0 = 0.
    ASSERT_GT(perBox, 0);
    EXPECT_EQ(countMarkRed(dlg.GetThumbnails()->grab().toImage()), 2 * perBox);

    FindControl<QPushButton>(&dlg, 9)->click();
    EXPECT_EQ(host.helpTopics, QList<int>({449}));
    FindControl<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.IsWorkerRunning());
}

TEST(PageChoiceThumbnailsTest, ClickTogglesTheMarkAndKeepsTheWindowsPage) {
    RecordingHost host;
    CAnalyzePageDlg dlg(host, portraitPages(6), greyPage);
    dlg.resize(700, 560);
    dlg.show();
    CKTPageThumbWnd* thumbs = dlg.GetThumbnails();
    QSignalSpy pageChanges(thumbs, &CKTPageThumbWnd::pageSelected);
    QTest::mouseClick(thumbs, Qt::LeftButton, {}, markBoxAt(*thumbs, 1));
    EXPECT_EQ(dlg.GetMarkedPages(), QList<int>({1}));
    QTest::mouseClick(thumbs, Qt::LeftButton, {}, markBoxAt(*thumbs, 1) + QPoint(0, 1));
    EXPECT_TRUE(dlg.GetMarkedPages().isEmpty());
    EXPECT_EQ(pageChanges.count(), 0);

    // Without marks the control is the window's page pane: a click names the page.
    CKTPageData a, b;
    a.SetImageSize({70, 100});
    b.SetImageSize({70, 100});
    b.SetPageIndex(1);
    // The list takes the addresses of a and b, and the pane that of the list; all are declared
    // before the pane so that they are destroyed after it.
    CKTPageDataLst list;
    list << &a << &b;
    CKTPageThumbWnd pane;
    pane.resize(400, 300);
    pane.SetThumbDataLst(&list);
    pane.Setup();
    pane.show();
    QSignalSpy paneChanges(&pane, &CKTPageThumbWnd::pageSelected);
    QTest::mouseClick(&pane, Qt::LeftButton, {}, markBoxAt(pane, 1) + QPoint(20, 20));
    ASSERT_EQ(paneChanges.count(), 1);
    EXPECT_EQ(paneChanges.first().first().toInt(), 1);
    EXPECT_EQ(b.GetMark(), 0);
}

TEST(PageChoiceThumbnailsTest, WorkerDrawsShownPagesAndStopsOnClose) {
    RecordingHost host;
    std::atomic<int> drawn{0};
    std::atomic<bool> onWindowThread{false};
    const auto windowThread = std::this_thread::get_id();
    // The lambda refers to locals and is called on the worker, so what it changes is atomic, and
    // those locals are declared before the dialog, which is destroyed first. At 30 ms a page, 200
    // pages take about six seconds, so many still wait when the dialog closes.
    auto slowPage = [&](const CRVThumbRequest& r) {
        if (std::this_thread::get_id() == windowThread) onWindowThread = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++drawn;
        return greyPage(r);
    };
    CSettingCopyDlg dlg(host, portraitPages(200), 0, slowPage);
    dlg.resize(700, 560);
    dlg.show();
    const CKTPageDataLst& list = dlg.GetPageList();
    EXPECT_TRUE(waitFor([&] { return list.at(0)->HasBitmap(); }));
    EXPECT_FALSE(onWindowThread);
    // Closing while pages are still waiting: the worker stops after the page it draws.
    dlg.reject();
    EXPECT_FALSE(dlg.IsWorkerRunning());
    const int atClose = drawn;
    // Longer than three pages of 30 ms, so a worker still running would raise the count.
    QTest::qWait(100);
    EXPECT_EQ(drawn, atClose);
    EXPECT_LT(atClose, 200);
    EXPECT_FALSE(list.at(199)->HasBitmap());
}
