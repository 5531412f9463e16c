#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "brasken/CRVSortThumbnailCtrl.h"
#include "brasken/CRVThumbnailCtrl.h"
#include "widget_test_support.h"

namespace {

using namespace brasken_test;
using TD = CRVThumbData;

// The base control with its protected parts reachable.
class Ctrl : public CRVThumbnailCtrl {
public:
    using CRVThumbnailCtrl::CRVThumbnailCtrl;
    using CRVThumbnailCtrl::OnAutoScrollTimer;
    using CRVThumbnailCtrl::IsAutoScrolling;
};

// The sort control with the base selection on presses, as the program's area pane has it.
class SortCtrl : public CRVSortThumbnailCtrl {
public:
    using CRVSortThumbnailCtrl::CRVSortThumbnailCtrl;
    using CRVThumbnailCtrl::OnAutoScrollTimer;
    using CRVThumbnailCtrl::IsAutoScrolling;
    int reflected = 0;
    CRVThumbDataLst orderSeen;
    void ReflectOutputOrder() override {
        ++reflected;
        orderSeen = *GetThumbDataLst();
    }

protected:
    void ButtonDown(Qt::KeyboardModifiers m, QPoint p, int mayDrag) override {
        CRVThumbnailCtrl::ButtonDown(m, p, mayDrag);
    }
};

// Entries with square pictures that fill the box, so a picture starts at the cell's margins.
struct Entries {
    explicit Entries(int n, bool sort = false) {
        for (int i = 0; i < n; ++i) {
            TD* e = sort ? new CRVSortThumbData : new TD;
            e->SetImageSize({100, 100});
            list.append(e);
            all.push_back(e);
        }
    }
    ~Entries() {
        for (TD* e : all) delete e;
    }
    // The entries as made, whatever their order in the list now.
    TD* operator[](int i) const { return all[size_t(i)]; }
    CRVThumbDataLst list;
    std::vector<TD*> all;
};

template <class C>
void setUp(C& ctrl, Entries& entries, QSize size = {400, 300}) {
    ensureApp();
    ctrl.resize(size);
    ctrl.SetThumbDataLst(&entries.list);
    ctrl.Setup();
    ctrl.show();
    QApplication::setActiveWindow(&ctrl);
    ctrl.setFocus();
}

// The middle of entry i's picture, with the control scrolled to the top.
QPoint pictureAt(const CRVThumbnailCtrl& ctrl, int i, QPoint offset = {50, 50}) {
    const int col = i % ctrl.GetColumns();
    const int row = i / ctrl.GetColumns();
    return QPoint(col * 122 + 17 + 1, row * 137 + 32 + 1 - ctrl.GetScrollPos()) + offset;
}

// The gap left of entry i's picture.
QPoint gapBefore(const CRVThumbnailCtrl& ctrl, int i) { return pictureAt(ctrl, i, {-10, 50}); }

std::vector<uint32_t> states(const Entries& e) {
    std::vector<uint32_t> out;
    for (TD* d : e.list) out.push_back(d->GetSelect());
    return out;
}

std::vector<int> order(const CRVThumbDataLst& list, const Entries& original) {
    std::vector<int> out;
    for (TD* d : list) out.push_back(int(std::find(original.all.begin(), original.all.end(), d) - original.all.begin()) + 1);
    return out;
}

bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(CRVThumbnailCtrlTest, LayoutAndScrollRange) {
    struct Case {
        QSize client;
        int entries;
        int columns, rows, visibleRows;
        bool bar;
    };
    const int barWidth = [] {
        ensureApp();
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }();
    ASSERT_LT(barWidth, 400 - 3 * 122);
    const Case cases[] = {
        {{400, 300}, 10, 3, 4, 3, true},
        {{400, 100}, 10, 3, 4, 2, true},
        {{400, 600}, 10, 3, 4, 5, false},
        {{100, 300}, 2, 1, 2, 3, false},
        {{400, 300}, 0, 3, 0, 3, false},
    };
    for (const Case& c : cases) {
        Entries e(c.entries);
        Ctrl ctrl;
        setUp(ctrl, e, c.client);
        EXPECT_EQ(ctrl.GetColumns(), c.columns) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(ctrl.GetRows(), c.rows);
        EXPECT_EQ(ctrl.GetVisibleRows(), c.visibleRows);
        EXPECT_EQ(ctrl.IsScrollBarShown(), c.bar);
        EXPECT_EQ(ctrl.GetScrollLimit(), std::max(0, c.rows * 137 - c.client.height()));
    }
    Ctrl ctrl;
    ctrl.SetThumbSize({80, 60});
    EXPECT_EQ(ctrl.GetCellSize(), QSize(102, 97));
}

TEST(CRVThumbnailCtrlTest, HitTesting) {
    Entries e(5);
    Ctrl ctrl;
    setUp(ctrl, e, {400, 400});
    ASSERT_EQ(ctrl.GetColumns(), 3);
    struct Case {
        QPoint point;
        int dragMode;
        int entry;
        uint32_t code;
    };
    const Case cases[] = {
        {pictureAt(ctrl, 1), 0, 1, 3},             // on a picture
        {gapBefore(ctrl, 1), 0, 1, 4},             // the left margin: before that entry
        {QPoint(3 * 122 + 5, 60), 0, 3, 4},        // right of the last column: the next row's first
        {QPoint(2 * 122 + 60, 137 + 60), 0, 4, 8}, // the empty cell after the last entry
        {pictureAt(ctrl, 1), 1, 2, 4},             // dragging over a picture: after it
        {pictureAt(ctrl, 4), 1, 4, 8},             // ... the last one
        {pictureAt(ctrl, 0, {50, 103}), 0, 1, 4},  // below the picture (frame and slack past)
    };
    for (const Case& c : cases) {
        uint32_t code = 0;
        TD* hit = ctrl.SearchThumbByAp(c.point, &code, c.dragMode);
        EXPECT_EQ(hit, e[c.entry]) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(code, c.code) << c.point.x() << "," << c.point.y();
    }

    // A gap inside a group is a press on the entry; in drag mode the drop goes after the group.
    e[0]->SetGroupID(5);
    e[1]->SetGroupID(5);
    uint32_t code = 0;
    EXPECT_EQ(ctrl.SearchThumbByAp(gapBefore(ctrl, 1), &code, 0), e[1]);
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(ctrl.SearchThumbByAp(gapBefore(ctrl, 1), &code, 1), e[2]);
    EXPECT_EQ(code, 4u);
}

TEST(CRVThumbnailCtrlTest, ResultsAreMatchedByRequestNumberNotAddress) {
    Entries e(3);
    Ctrl ctrl;
    setUp(ctrl, e);
    QSignalSpy installed(&ctrl, &CRVThumbnailCtrl::pictureInstalled);
    auto channel = ctrl.GetChannel();

    // The entry's memory is freed and a new entry made in the same place: a result rendered
    // for the old one must not land on it.
    const uint64_t old = e[1]->GetRequestNo();
    TD* place = e[1];
    place->~TD();
    new (place) TD;
    place->SetImageSize({100, 100});
    channel->Post(std::make_unique<CRVThumbItem>(old, 2, solidImage(10, 10, Qt::red)));
    // A result for an entry that left the list altogether.
    channel->Post(std::make_unique<CRVThumbItem>(0xFFFFFFFFull, 9, solidImage(10, 10, Qt::red)));
    // The new entry's own result, and one for the first entry.
    channel->Post(std::make_unique<CRVThumbItem>(place->GetRequestNo(), 2, solidImage(10, 10, Qt::green)));
    channel->Post(std::make_unique<CRVThumbItem>(e[0]->GetRequestNo(), 1, solidImage(10, 10, Qt::blue)));
    QCoreApplication::processEvents();

    ASSERT_EQ(installed.count(), 2);
    EXPECT_EQ(e[1]->GetBitmap().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(e[0]->GetBitmap().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(e[2]->HasBitmap());
}

// A result saying the picture could not be drawn crosses the entry's sheet, where an entry still
// waiting keeps its plain one; the entry is not asked for again, a copy keeps the state, and a
// picture set ends it.
TEST(CRVThumbnailCtrlTest, AnEntryWhosePictureCouldNotBeDrawnIsCrossedAndNotAskedAgain) {
    Entries e(2);
    Ctrl ctrl;
    setUp(ctrl, e);
    const QImage waiting = ctrl.grab().toImage();
    auto channel = ctrl.GetChannel();
    CRVThumbRequest r;
    while (channel->TryRequest(r)) {
    }
    auto failed = std::make_unique<CRVThumbItem>(e[1]->GetRequestNo(), 2, QImage());
    failed->notDrawn = true;
    channel->Post(std::move(failed));
    QCoreApplication::processEvents();
    EXPECT_TRUE(e[1]->IsNotDrawn());
    EXPECT_FALSE(e[0]->IsNotDrawn());
    const QImage shown = ctrl.grab().toImage();
    const auto differs = [&](int i) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint at = pictureAt(ctrl, i) + QPoint(dx, dy);
                if (shown.pixelColor(at) != waiting.pixelColor(at)) return true;
            }
        return false;
    };
    EXPECT_FALSE(differs(0));
    EXPECT_TRUE(differs(1));
    ctrl.SchorollToPos(e[1]);
    bool asked = false;
    while (channel->TryRequest(r)) asked |= r.requestNo == e[1]->GetRequestNo();
    EXPECT_FALSE(asked);
    const TD copy(*e[1]);
    EXPECT_TRUE(copy.IsNotDrawn());
    e[1]->SetBitmap(solidImage(10, 10, Qt::red));
    EXPECT_FALSE(e[1]->IsNotDrawn());
}

TEST(CRVThumbnailCtrlTest, DestroyingOneControlDropsOnlyItsOwnResults) {
    Entries ea(2), eb(2);
    auto a = std::make_unique<Ctrl>();
    Ctrl b;
    setUp(*a, ea);
    setUp(b, eb);
    auto channelA = a->GetChannel();
    auto channelB = b.GetChannel();
    channelA->Post(std::make_unique<CRVThumbItem>(ea[0]->GetRequestNo(), 1, solidImage(4, 4, Qt::red)));
    channelB->Post(std::make_unique<CRVThumbItem>(eb[0]->GetRequestNo(), 1, solidImage(4, 4, Qt::green)));
    a.reset();
    // A worker still holding the closed channel is refused; its record is freed.
    channelA->Post(std::make_unique<CRVThumbItem>(ea[1]->GetRequestNo(), 2, solidImage(4, 4, Qt::red)));
    EXPECT_TRUE(channelA->IsClosed());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ea[0]->HasBitmap());
    EXPECT_EQ(eb[0]->GetBitmap().pixelColor(0, 0), QColor(Qt::green));
}

// A worker as the program runs one: takes requests (shown ones first), renders a copy of
// what the request carries, posts the result.
class TestWorker {
public:
    explicit TestWorker(std::shared_ptr<CRVThumbChannel> channel) : m_channel(std::move(channel)) {
        m_thread = std::thread([this] { run(); });
    }
    ~TestWorker() {
        m_channel->Stop();
        m_thread.join();
    }
    std::vector<int> taken() {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    void run() {
        CRVThumbRequest r;
        while (m_channel->WaitRequest(r)) {
            {
                std::lock_guard lock(m_mutex);
                m_taken.push_back(r.index);
            }
            int first = 0, last = 0;
            m_channel->GetShowThumb(first, last);
            const QColor color = QColor::fromHsv((r.page * 37) % 360, 200, 220);
            m_channel->Post(std::make_unique<CRVThumbItem>(r.requestNo, r.page,
                                                           solidImage(r.size.width(), r.size.height(), color)));
        }
    }

    std::shared_ptr<CRVThumbChannel> m_channel;
    std::mutex m_mutex;
    std::vector<int> m_taken;
    std::thread m_thread;
};

TEST(CRVThumbnailCtrlTest, WorkerFillsShownEntriesFirstAndPlaceholdersWaitForThem) {
    Entries e(300);
    Ctrl ctrl;
    setUp(ctrl, e);
    ctrl.SetPrefetchRows(2);
    // Before any result, the pictures in view are placeholders.
    const QImage before = ctrl.grab().toImage();
    const QColor placeholder = before.pixelColor(pictureAt(ctrl, 0));

    // 300 entries in 3 columns make 100 rows; go to row 50.
    int first = 0, last = 0;
    ctrl.SetVScrollPos(50 * 137);
    ctrl.GetShowThumb(first, last);
    ASSERT_EQ(first, 150);

    TestWorker worker(ctrl.GetChannel());
    ASSERT_TRUE(waitFor([&] {
        for (int i = first; i <= last && i < 300; ++i)
            if (!e[i]->HasBitmap()) return false;
        return true;
    }));
    const std::vector<int> taken = worker.taken();
    ASSERT_GE(taken.size(), size_t(last - first + 1));
    for (int k = 0; k <= last - first; ++k) {
        EXPECT_GE(taken[k], first);
        EXPECT_LE(taken[k], last);
    }
    // Only the view and two rows either side were asked for, not the whole document.
    EXPECT_FALSE(e[0]->HasBitmap());
    EXPECT_FALSE(e[299]->HasBitmap());

    const QImage after = ctrl.grab().toImage();
    EXPECT_NE(after.pixelColor(pictureAt(ctrl, first)), placeholder);
    EXPECT_EQ(after.pixelColor(pictureAt(ctrl, first)), e[first]->GetBitmap().pixelColor(50, 50));
}

TEST(CRVThumbnailCtrlTest, InstalledPicturesStayWithinTheCacheLimit) {
    Entries e(60);
    Ctrl ctrl;
    setUp(ctrl, e);
    const qint64 one = solidImage(100, 100, Qt::red).sizeInBytes();
    ctrl.SetCacheLimit(12 * one);
    auto channel = ctrl.GetChannel();
    for (int i = 0; i < 60; ++i)
        channel->Post(std::make_unique<CRVThumbItem>(e[i]->GetRequestNo(), i + 1, solidImage(100, 100, Qt::red)));
    QCoreApplication::processEvents();
    EXPECT_LE(ctrl.GetCacheBytes(), 12 * one);
    int first = 0, last = 0;
    ctrl.GetShowThumb(first, last);
    int kept = 0;
    for (int i = 0; i < 60; ++i) kept += e[i]->HasBitmap();
    EXPECT_EQ(kept, 12);
    for (int i = first; i <= last; ++i) EXPECT_TRUE(e[i]->HasBitmap()) << i;

    // A dropped picture is asked for again once it is scrolled into view.
    ASSERT_FALSE(e[40]->HasBitmap());
    ctrl.SchorollToPos(e[40]);
    CRVThumbRequest r;
    bool asked = false;
    while (channel->TryRequest(r)) asked |= r.requestNo == e[40]->GetRequestNo();
    EXPECT_TRUE(asked);
}

TEST(CRVThumbnailCtrlTest, SelectionByMouse) {
    Entries e(8);
    Ctrl ctrl;
    setUp(ctrl, e, {400, 500});
    QSignalSpy focused(&ctrl, &CRVThumbnailCtrl::thumbFocused);

    // A plain click: that entry only, selected, focused and anchor.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 2));
    EXPECT_EQ(states(e), (std::vector<uint32_t>{0, 0, 0x83, 0, 0, 0, 0, 0}));
    EXPECT_EQ(focused.count(), 1);

    // Shift-click from the anchor at 2 to 5: 2 to 5 selected, 5 the range end.
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ShiftModifier, pictureAt(ctrl, 5));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e[i]->IsSelected(), i >= 2 && i <= 5) << i;
    EXPECT_TRUE(e[5]->GetSelect() & TD::SEL_END);
    EXPECT_TRUE(e[2]->IsStarted());

    // Shift-click on the gap before 6 stops at 5.
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ShiftModifier, gapBefore(ctrl, 6));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e[i]->IsSelected(), i >= 2 && i <= 5) << i;

    // Ctrl-click on a selected picture while another is focused: deselected, focused, anchor.
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ControlModifier, pictureAt(ctrl, 4));
    EXPECT_EQ(e[4]->GetSelect() & 0x83, 0x82u);
    EXPECT_FALSE(e[2]->IsPointed());
    EXPECT_TRUE(e[3]->IsSelected());

    // A press on an entry of a multi-selection keeps it (for a drag); the release without a
    // drag reduces it to that entry.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 0));
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ShiftModifier, pictureAt(ctrl, 3));
    press(&ctrl, pictureAt(ctrl, 1));
    for (int i = 0; i <= 3; ++i) EXPECT_TRUE(e[i]->IsSelected()) << i;
    release(&ctrl, pictureAt(ctrl, 1));
    EXPECT_EQ(states(e), (std::vector<uint32_t>{0, 0x83, 0, 0, 0, 0, 0, 0}));

    // A press outside every cell leaves the selection alone; the gap sets the caret.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, gapBefore(ctrl, 3));
    EXPECT_TRUE(e[3]->IsInserted());
    EXPECT_FALSE(e[3]->IsSelected());
}

TEST(CRVThumbnailCtrlTest, MarkBoxTogglesAndReports) {
    Entries e(3);
    Ctrl ctrl;
    setUp(ctrl, e);
    QSignalSpy modified(&ctrl, &CRVThumbnailCtrl::contentsModified);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1, {4, 4}));
    EXPECT_EQ(e[1]->GetMark(), 1);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1, {4, 4}));
    EXPECT_EQ(e[1]->GetMark(), 0);
    EXPECT_EQ(modified.count(), 2);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1, {30, 30}));
    EXPECT_EQ(e[1]->GetMark(), 0);
}

TEST(CRVThumbnailCtrlTest, ArrowKeysMoveTheFocusAndTheCaret) {
    Entries e(5);
    Ctrl ctrl;
    setUp(ctrl, e, {400, 500});
    ASSERT_EQ(ctrl.GetColumns(), 3);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int focus;      // entry that has the focus afterwards
        uint32_t state; // its state word
    };
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1));
    const Step steps[] = {
        {Qt::Key_Left, {}, 0, 0x83},
        {Qt::Key_Left, {}, 0, 0x86},  // caret before the first entry
        {Qt::Key_Right, {}, 0, 0x83}, // the entry next to the caret, no further
        {Qt::Key_Down, {}, 3, 0x83},
        {Qt::Key_Down, {}, 3, 0x83}, // the last row: nothing
        {Qt::Key_Right, {}, 4, 0x83},
        {Qt::Key_Right, {}, 4, 0x8A}, // caret after the last entry
        {Qt::Key_Up, {}, 1, 0x83},
    };
    for (const Step& s : steps) {
        QTest::keyClick(&ctrl, Qt::Key(s.key), s.modifiers);
        int index = -1;
        TD* f = e.list.GetPointedThumb(&index);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(index, s.focus) << s.key;
        EXPECT_EQ(f->GetSelect(), s.state) << s.key;
    }
    // Shift grows a range from the anchor.
    QTest::keyClick(&ctrl, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&ctrl, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.list.GetSelectedThumbNums(), QList<int>({2, 3, 4}));
    EXPECT_TRUE(e[1]->IsPointed());
}

TEST(CRVThumbnailCtrlTest, WheelScrollsFixedSteps) {
    Entries e(30);
    Ctrl ctrl;
    setUp(ctrl, e);
    QWheelEvent down(QPointF(50, 50), ctrl.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -360), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ctrl, &down);
    EXPECT_EQ(ctrl.GetScrollPos(), 48);
    QWheelEvent up(QPointF(50, 50), ctrl.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ctrl, &up);
    QApplication::sendEvent(&ctrl, &up);
    EXPECT_EQ(ctrl.GetScrollPos(), 0);
}

// Press on a picture, pass the drag threshold, move to the drop point, release.
void drag(CRVThumbnailCtrl& ctrl, QPoint from, QPoint to) {
    press(&ctrl, from);
    moveHeld(&ctrl, from + QPoint(9, 0));
    moveHeld(&ctrl, to);
    release(&ctrl, to);
}

TEST(CRVSortThumbnailCtrlTest, DraggingTheFourthToTheFrontGivesOneToFour) {
    Entries e(4, true);
    SortCtrl ctrl;
    setUp(ctrl, e, {600, 300});
    QSignalSpy modified(&ctrl, &CRVThumbnailCtrl::contentsModified);
    drag(ctrl, pictureAt(ctrl, 3), gapBefore(ctrl, 0));
    EXPECT_EQ(order(e.list, e), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(order(ctrl.orderSeen, e), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(ctrl.reflected, 1);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(*ctrl.GetModifyMapLst(), (CRVPosMap{{1, 2}, {2, 3}, {3, 4}, {4, 1}}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(e.list[i]->IsDragging());
    EXPECT_TRUE(e[3]->IsSelected());
    EXPECT_FALSE(ctrl.IsDragging());
}

TEST(CRVSortThumbnailCtrlTest, DropsMoveTheWholeSelectionInItsOrder) {
    Entries e(5, true);
    SortCtrl ctrl;
    setUp(ctrl, e, {700, 300});
    ASSERT_EQ(ctrl.GetColumns(), 5);
    QSignalSpy modified(&ctrl, &CRVThumbnailCtrl::contentsModified);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1));
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ShiftModifier, pictureAt(ctrl, 2));
    // Pressing the focused picture of the selection keeps both for the drag.
    drag(ctrl, pictureAt(ctrl, 1), pictureAt(ctrl, 4, {60, 50}));
    EXPECT_EQ(order(e.list, e), (std::vector<int>{1, 4, 5, 2, 3}));
    EXPECT_EQ(*ctrl.GetModifyMapLst(), (CRVPosMap{{2, 4}, {3, 5}, {4, 2}, {5, 3}}));
    EXPECT_EQ(modified.count(), 1);

    // Dropped back where it stands: the owner hears of the order, not of a change.
    const int before = ctrl.reflected;
    drag(ctrl, pictureAt(ctrl, 3), gapBefore(ctrl, 3));
    EXPECT_EQ(ctrl.reflected, before + 1);
    EXPECT_TRUE(ctrl.GetModifyMapLst()->isEmpty());
    EXPECT_EQ(modified.count(), 1);
}

TEST(CRVSortThumbnailCtrlTest, DragStartsBeyondEightPixelsAndEscapeCancels) {
    Entries e(3, true);
    SortCtrl ctrl;
    setUp(ctrl, e, {600, 300});
    const QPoint at = pictureAt(ctrl, 0);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, at);
    press(&ctrl, at);
    moveHeld(&ctrl, at + QPoint(0, 8));
    EXPECT_FALSE(ctrl.IsDragging());
    moveHeld(&ctrl, at + QPoint(0, -9));
    EXPECT_TRUE(ctrl.IsDragging());
    moveHeld(&ctrl, gapBefore(ctrl, 2));
    QTest::keyClick(&ctrl, Qt::Key_Escape);
    EXPECT_FALSE(ctrl.IsDragging());
    release(&ctrl, gapBefore(ctrl, 2));
    EXPECT_EQ(order(e.list, e), (std::vector<int>{1, 2, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e[i]->GetSelect() & 0x70, 0u);

    // Without a derived press handler nothing is selected and no drag starts.
    CRVSortThumbnailCtrl plain;
    Entries f(3, true);
    setUp(plain, f, {600, 300});
    drag(plain, pictureAt(plain, 0), gapBefore(plain, 2));
    EXPECT_EQ(order(f.list, f), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f[0]->GetSelect(), 0u);
}

TEST(CRVSortThumbnailCtrlTest, DraggingBelowTheAreaScrollsFasterFartherOut) {
    Entries e(30, true);
    SortCtrl ctrl;
    setUp(ctrl, e, {400, 300});
    struct Case {
        int below;
        int step;
    };
    for (const Case c : {Case{30, 9}, Case{5, 1}, Case{50, 25}}) {
        ctrl.SetVScrollPos(0);
        const QPoint at = pictureAt(ctrl, 0);
        QTest::mouseClick(&ctrl, Qt::LeftButton, {}, at);
        press(&ctrl, at);
        moveHeld(&ctrl, at + QPoint(0, 20));
        moveHeld(&ctrl, QPoint(50, ctrl.height() - 1 + c.below));
        EXPECT_TRUE(ctrl.IsAutoScrolling());
        ctrl.OnAutoScrollTimer();
        EXPECT_EQ(ctrl.GetScrollPos(), c.step) << c.below;
        QTest::keyClick(&ctrl, Qt::Key_Escape);
        EXPECT_FALSE(ctrl.IsAutoScrolling());
        release(&ctrl, QPoint(50, ctrl.height() - 1 + c.below));
    }
}

TEST(CRVThumbnailCtrlTest, CutAndPaste) {
    Entries e(5);
    Ctrl ctrl;
    setUp(ctrl, e, {700, 300});
    // Select 2 and 3 (focus on 3): the cut moves the focus to the first unselected one back.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 1));
    QTest::mouseClick(&ctrl, Qt::LeftButton, Qt::ControlModifier, pictureAt(ctrl, 2));
    CRVThumbDataLst clip;
    CRVPosMap map;
    ASSERT_EQ(ctrl.CutThumbs(&clip, &map), 1);
    EXPECT_EQ(order(clip, e), (std::vector<int>{2, 3}));
    EXPECT_EQ(order(e.list, e), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(map, (CRVPosMap{{2, 0}, {3, 0}}));
    EXPECT_TRUE(e[0]->IsPointed());

    // The caret after the last entry: pasted there, in order.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, pictureAt(ctrl, 2));
    QTest::keyClick(&ctrl, Qt::Key_Right);
    ASSERT_TRUE(e[4]->IsInsertedB());
    ASSERT_EQ(ctrl.PasteThumbs(&clip, 0), 1);
    EXPECT_EQ(order(e.list, e), (std::vector<int>{1, 4, 5, 2, 3}));

    // Copies come from the control's factory and leave the source alone.
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, gapBefore(ctrl, 0));
    ASSERT_EQ(ctrl.PasteThumbs(&clip, 1), 1);
    ASSERT_EQ(e.list.size(), 7);
    EXPECT_EQ(e.list.indexOf(e[0]), 2);
    EXPECT_FALSE(clip.contains(e.list[0]));
    // The copies are this test's to free.
    delete e.list.takeAt(0);
    delete e.list.takeAt(0);

    // Nothing to paste, or everything selected for a cut: refused.
    CRVThumbDataLst empty;
    EXPECT_EQ(ctrl.PasteThumbs(&empty, 0), 0);
    ctrl.SelectedThumbAll(TD::SEL_SELECTED);
    CRVThumbDataLst all;
    EXPECT_EQ(ctrl.CutThumbs(&all, nullptr), 0);
    EXPECT_TRUE(all.isEmpty());
}

} // namespace
