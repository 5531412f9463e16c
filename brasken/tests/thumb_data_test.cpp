/*
 * Checks the data side of the thumbnail control without showing any widget. The first tests cover
 * single entries and the pointer lists that hold them: geometry, copying, selection, and the maps
 * from old to new positions. The rest drive a channel as the control and its workers would:
 * requests are queued, taken with the shown range first, answered by posted results, and freed for
 * asking again once those results are collected. Only the closing test uses a second thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <QObject>

#include "brasken/CRVThumbChannel.h"
#include "brasken/CRVThumbData.h"
#include "widget_test_support.h"

namespace {

using TD = CRVThumbData;

// shown is the image size after rotation but before fitting; start is the top left corner of the
// fitted picture inside box.
struct StartCase {
    QSize image;
    int rotation;
    QSize box;
    QSize shown;
    QPoint start;
};

TEST(CRVThumbDataTest, DisplayedSizeAndStartPosition) {
    const StartCase cases[] = {
        {{200, 100}, 90, {100, 100}, {100, 200}, {25, 0}},
        {{100, 50}, 0, {100, 100}, {100, 50}, {0, 25}},
        {{80, 80}, 0, {100, 100}, {80, 80}, {0, 0}},
        {{80, 60}, 180, {100, 100}, {80, 60}, {0, 12}},
        {{80, 60}, 270, {100, 100}, {60, 80}, {12, 0}},
    };
    for (const StartCase& c : cases) {
        TD e;
        e.SetImageSize(c.image);
        e.SetRotation(c.rotation);
        EXPECT_EQ(e.GetImageRotSize(), c.shown) << c.rotation;
        // The picture is scaled to fit, up as well as down, then centred. For 80x60 turned by 180,
        // the factor is 1.25, giving 100x75, and the spare 25 halves to 12 in whole pixels.
        EXPECT_EQ(e.GetImageStartPos(c.box), c.start) << c.image.width() << "x" << c.image.height();
    }
}

TEST(CRVThumbDataTest, AssignmentCopiesContentsButNotStateAndSurvivesItself) {
    brasken_test::ensureApp();
    TD source;
    source.SetBitmap(brasken_test::solidImage(4, 3, Qt::red));
    source.SetImageSize({40, 30});
    source.SetRotation(90);
    source.SetMark(1);
    source.SetGroupID(7);
    source.SetSelect(TD::SEL_SELECTED | TD::SEL_POINTED);

    TD copy;
    const uint64_t before = copy.GetRequestNo();
    copy = source;
    EXPECT_EQ(copy.GetSelect(), 0u);
    EXPECT_EQ(copy.GetBitmap().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(copy.GetImageSize(), QSize(40, 30));
    EXPECT_EQ(copy.GetRotation(), 90);
    EXPECT_EQ(copy.GetMark(), 1);
    EXPECT_EQ(copy.GetGroupID(), 7);
    // New contents: results rendered for the old ones no longer match.
    EXPECT_NE(copy.GetRequestNo(), before);
    // The copy gets a number of its own, so a result rendered for the source cannot match it
    // either.
    EXPECT_NE(copy.GetRequestNo(), source.GetRequestNo());

    // Assigning an entry to itself keeps everything, the picture included.
    TD& alias = source;
    const uint64_t number = source.GetRequestNo();
    source = alias;
    EXPECT_EQ(source.GetBitmap().pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(source.GetSelect(), TD::SEL_SELECTED | TD::SEL_POINTED);
    EXPECT_EQ(source.GetRequestNo(), number);

    // An entry without a picture leaves the target without one.
    TD empty;
    // The target still holds the red picture here, so the assignment has to clear it, not merely
    // skip copying.
    copy = empty;
    EXPECT_FALSE(copy.HasBitmap());

    CRVSortThumbData a, b;
    a.strText = "abc";
    a.rcRect = QRect(1, 2, 3, 4);
    b = a;
    EXPECT_EQ(b.strText, "abc");
    EXPECT_EQ(b.rcRect, QRect(1, 2, 3, 4));
    CRVSortThumbData c;
    c.CopyContents(&a); // the base part only
    EXPECT_TRUE(c.strText.isEmpty());
    a = static_cast<CRVSortThumbData&>(a);
    EXPECT_EQ(a.strText, "abc");
}

TEST(CRVThumbDataTest, ListCutsSelectionAndMapsMoves) {
    TD a, b, c, d;
    CRVThumbDataLst list;
    list << &a << &b << &c << &d;
    b.Select(1);
    d.Select(1);
    // Selected entries are reported as positions counted from 1, whereas GetPointedIndex counts
    // from 0 and gives -1 when no entry is pointed.
    EXPECT_EQ(list.GetSelectedThumbNums(), QList<int>({2, 4}));
    EXPECT_EQ(list.GetPointedIndex(), -1);

    CRVThumbDataLst earlier;
    // Keeps the order from before the cut, as the reference for MakeMoveMap below.
    earlier.CopyAll(list);
    CRVThumbDataLst cut;
    CRVPosMap map;
    list.CutSelectedThumbs(&cut, &map);
    EXPECT_EQ(cut, CRVThumbDataLst() << &b << &d);
    EXPECT_EQ(list, CRVThumbDataLst() << &a << &c);
    // Keys are positions before the cut, counted from 1; the value 0 means the entry is gone.
    EXPECT_EQ(map, (CRVPosMap{{2, 0}, {4, 0}}));

    CRVPosMap moves;
    EXPECT_TRUE(list.MakeMoveMap(earlier, &moves));
    // From a b c d to a c: b and d map to 0, c moves from 3 to 2, and a is left out because it
    // stays at 1.
    EXPECT_EQ(moves, (CRVPosMap{{2, 0}, {3, 2}, {4, 0}}));

    CRVThumbDataLst swapped;
    swapped << &b << &a << &c;
    CRVThumbDataLst order;
    order << &a << &b << &c;
    CRVPosMap swapMap;
    EXPECT_TRUE(swapped.MakeMoveMap(order, &swapMap));
    EXPECT_EQ(swapMap, (CRVPosMap{{1, 2}, {2, 1}}));
    CRVPosMap none;
    // With no entry moved, the result is false and the map stays empty.
    EXPECT_FALSE(order.MakeMoveMap(order, &none));
    EXPECT_TRUE(none.isEmpty());

    c.Point(1);
    EXPECT_EQ(order.GetPointedIndex(), 2);

    CRVThumbDataLst owned;
    owned << new TD << nullptr << new TD;
    // DeleteAll frees the entries, so it suits only lists of heap objects like this one; the lists
    // above point at locals. A null element is tolerated.
    owned.DeleteAll();
    EXPECT_TRUE(owned.isEmpty());
}

CRVThumbRequest request(uint64_t no, int index) {
    CRVThumbRequest r;
    r.requestNo = no;
    r.index = index;
    return r;
}

TEST(CRVThumbChannelTest, ShownRequestsGoFirstThenTheRestInOrder) {
    QObject receiver;
    CRVThumbChannel channel(&receiver);
    std::vector<CRVThumbRequest> requests;
    for (int i = 0; i < 10; ++i) requests.push_back(request(100 + i, i));
    channel.SetRequests(requests);
    // Both ends of the shown range count, so 6 and 7 are served before the others.
    channel.SetShowThumb(6, 7);
    std::vector<int> order;
    CRVThumbRequest r;
    while (channel.TryRequest(r)) order.push_back(r.index);
    EXPECT_EQ(order, (std::vector<int>{6, 7, 0, 1, 2, 3, 4, 5, 8, 9}));

    // Taken requests are not handed out again until their results are collected.
    channel.SetRequests(requests);
    EXPECT_EQ(channel.PendingCount(), 0u);
    // Number 106 belongs to index 6. Collecting its result releases that one request, so the next
    // SetRequests queues it alone while the other nine stay taken.
    channel.Post(std::make_unique<CRVThumbItem>(106, 7, QImage()));
    EXPECT_EQ(channel.TakeResults().size(), 1u);
    channel.SetRequests(requests);
    EXPECT_EQ(channel.PendingCount(), 1u);

    // Paused: nothing is handed out; a purge drops what waits.
    channel.SetRunning(false, false);
    EXPECT_FALSE(channel.TryRequest(r));
    // Running again, so the refusal that follows comes from the purged queue, not from the pause.
    channel.SetRunning(true, true);
    EXPECT_FALSE(channel.TryRequest(r));
}

TEST(CRVThumbChannelTest, ClosingReleasesWaitingWorkersAndRefusesResults) {
    QObject receiver;
    auto channel = std::make_shared<CRVThumbChannel>(&receiver);
    bool answered = true;
    std::thread worker([channel, &answered] {
        CRVThumbRequest r;
        answered = channel->WaitRequest(r); // sleeps: there is nothing to do
    });
    // Close may run before or after the worker starts waiting; WaitRequest must return false in
    // both cases, or join would hang.
    channel->Close();
    worker.join();
    EXPECT_FALSE(answered);
    // Freed on the spot (the leak checker would see it otherwise).
    channel->Post(std::make_unique<CRVThumbItem>(1, 1, brasken_test::solidImage(2, 2, Qt::blue)));
    EXPECT_TRUE(channel->TakeResults().empty());
}

TEST(CRVThumbChannelTest, DrainingALongQueueVisitsEachRequestOnce) {
    QObject receiver;
    CRVThumbChannel channel(&receiver);
    const int n = 20000;
    std::vector<CRVThumbRequest> requests;
    for (int i = 0; i < n; ++i) requests.push_back(request(i + 1, i));
    channel.SetRequests(std::move(requests));
    channel.SetShowThumb(n - 5, n - 1);
    CRVThumbRequest r;
    int count = 0;
    std::vector<bool> seen(n, false);
    while (channel.TryRequest(r)) {
        ASSERT_FALSE(seen[r.index]);
        seen[r.index] = true;
        if (count < 5) {
            EXPECT_GE(r.index, n - 5);
        }
        ++count;
    }
    // No index was repeated, so a count of n also proves that none was missed.
    EXPECT_EQ(count, n);
}

} // namespace
