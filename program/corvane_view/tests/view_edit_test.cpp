// Editing with the mouse and the tracker lists: drawing, moving and resizing areas, selection
// rectangles, table dividers, paragraph-break markers, and the list operations behind them.
#include <QTest>

#include "ViewFixture.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_view/ViewCommandIds.h"

using namespace CorvaneView;
using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace view_test {
namespace {

// Moves in two steps, so the view sees a drag under way before it reaches the end point. The
// modifiers go with the press and the release only.
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
}

TEST_F(ViewTest, DrawingWithTheBodyToolCreatesAnAreaInDisplayUnits) {
    host->toolMode = ToolBody;
    // At scale 0.24 these corners fall on whole pixels, 192, 384 and 288, so converting back gives
    // the exact units.
    drag(viewport(), clientOf(800, 800), clientOf(1600, 1200));
    ASSERT_EQ(page().text_areas.size(), 1);
    const CGleanerArea& area = page().text_areas.front();
    EXPECT_EQ(area.rect, GleanerRect(800, 800, 1600, 1200));
    EXPECT_EQ(area.area_type, 0);
    EXPECT_EQ(area.id, 1);
    EXPECT_EQ(area.output_order, 1);
    EXPECT_TRUE(host->modified);
    EXPECT_TRUE(host->undo.CanUndo());
    ASSERT_EQ(view->Selection().size(), 1);
    // Drawn upwards from the bottom right it is the same rectangle; the image tool numbers on.
    host->toolMode = ToolImage;
    drag(viewport(), clientOf(2400, 2400), clientOf(2000, 2000));
    ASSERT_EQ(page().image_areas.size(), 1);
    EXPECT_EQ(page().image_areas.front().rect, GleanerRect(2000, 2000, 2400, 2400));
    // The image follows the text area in the shared output sequence, so it gets 2 although it is
    // the first image.
    EXPECT_EQ(page().image_areas.front().output_order, 2);
    // A click draws nothing.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(3000, 3000));
    EXPECT_EQ(page().image_areas.size(), 1);
}

TEST_F(ViewTest, OneExtractionRangePerPage) {
    host->toolMode = ToolExtractRange;
    drag(viewport(), clientOf(100, 100), clientOf(3000, 4000));
    drag(viewport(), clientOf(200, 200), clientOf(1000, 1000));
    // The second drag adds nothing and does not replace the range. The range already there is
    // selected instead.
    ASSERT_EQ(page().range_areas.size(), 1);
    EXPECT_EQ(page().range_areas.front().rect, GleanerRect(100, 100, 3000, 4000));
    ASSERT_EQ(view->Selection().size(), 1);
    EXPECT_EQ(view->Selection().front()->m_rect, GleanerRect(100, 100, 3000, 4000));
}

TEST_F(ViewTest, MovingAnAreaByItsBorderAndUndoingIt) {
    addAreas({makeArea(0, GleanerRect(800, 800, 1600, 1200))});
    // The middle of the left border, since only the border can be grabbed.
    const QPoint border = clientOf(800, 1000);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, border);
    ASSERT_EQ(view->Selection().size(), 1);
    // Clears earlier steps, so that the undo below can only take back the move.
    host->undo.Clear();
    // 24 pixels at scale 0.24 are 100 display units.
    drag(viewport(), border, border + QPoint(24, 48));
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(900, 1000, 1700, 1400));
    // The inside of an area is transparent to the mouse: a press there draws no selection move.
    view->OnCommand(Corvane::ID_EDIT_UNDO);
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(800, 800, 1600, 1200));
    view->OnCommand(Corvane::ID_EDIT_REDO);
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(900, 1000, 1700, 1400));
}

TEST_F(ViewTest, MovingStopsAtThePageEdgeAndKeepsRelativePositions) {
    addAreas({makeArea(0, GleanerRect(100, 800, 600, 1200)), makeArea(0, GleanerRect(1000, 800, 1600, 1200))});
    view->OnCommand(Corvane::ID_EDIT_SELECT_ALL);
    // Grabs the second area, although the first is the one that will meet the page's edge.
    const QPoint border = clientOf(1000, 1000);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, border);
    // 100 pixels are about 417 units, but the first area has only 100 to its left.
    QTest::mouseMove(viewport(), border - QPoint(100, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, border - QPoint(100, 0));
    // Both areas move by the 100 units the first one had. Stopping each on its own would have
    // changed the distance between them.
    EXPECT_EQ(page().text_areas[0].rect, GleanerRect(0, 800, 500, 1200));
    EXPECT_EQ(page().text_areas[1].rect, GleanerRect(900, 800, 1500, 1200));
}

TEST_F(ViewTest, SmallMovesAtLowZoomCarryTheRest) {
    host->zoom = 25;
    // Has to follow the zoom change, because the click points below are computed from the view's
    // scale.
    view->RefreshPage();
    addAreas({makeArea(0, GleanerRect(800, 800, 1600, 1200))});
    QPoint p = clientOf(800, 1000);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // Pressed and moved by hand instead of through drag, so that each move is a single pixel.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // Scale 0.06: one pixel is 16.67 display units; three moves of one pixel make 50.
    for (int i = 0; i < 3; ++i) {
        p += QPoint(1, 0);
        QTest::mouseMove(viewport(), p);
    }
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // Dropping the fraction at every move would give 848 and rounding each move 851. Only carrying
    // the rest gives 850.
    EXPECT_EQ(page().text_areas.front().rect.left, 850);
}

TEST_F(ViewTest, ResizingByAHandle) {
    addAreas({makeArea(0, GleanerRect(800, 800, 1600, 1200))});
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(800, 1000));
    // The bottom-right handle lies outside the corner.
    const QPoint handle = clientOf(1600, 1200) + QPoint(4, 4);
    // 48 and 24 pixels are 200 and 100 units. The right and bottom edges move, the top left corner
    // stays.
    drag(viewport(), handle, handle + QPoint(48, 24));
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(800, 800, 1800, 1300));
    // Past the page's edge the rectangle stops.
    const QPoint left = clientOf(800, 1000) - QPoint(4, 0);
    drag(viewport(), left, left - QPoint(400, 0));
    // 400 pixels are about 1667 units, more than twice the 800 the area has to its left.
    EXPECT_GE(page().text_areas.front().rect.left, 0);
}

TEST_F(ViewTest, SelectionRectangleSelectsWhatLiesWhollyInside) {
    addAreas({makeArea(0, GleanerRect(800, 800, 1600, 1200)), makeArea(0, GleanerRect(2000, 800, 3000, 1200)),
              makeArea(7, GleanerRect(900, 1500, 1500, 2000))});
    host->toolMode = ToolSelect;
    // The rectangle runs from 700 to 1700 across and 700 to 2100 down. The first text area and the
    // image fit inside; the second text area starts at 2000.
    drag(viewport(), clientOf(700, 700), clientOf(1700, 2100));
    ASSERT_EQ(view->Selection().size(), 2);
    // The selection lists text areas before images.
    EXPECT_EQ(view->Selection()[0]->m_area.area_type, 0);
    EXPECT_EQ(view->Selection()[1]->m_area.area_type, 7);
    // Nothing was created.
    EXPECT_EQ(page().image_areas.size(), 1);
}

TEST_F(ViewTest, TableDividerDragIsKeptInsideTheTable) {
    CGleanerArea table = makeArea(0, GleanerRect(800, 800, 1800, 1400));
    table.is_table = 1;
    // Relative to the table's left edge, so the divider stands at 1300 on the page.
    table.table.x = {500};
    addAreas({table});
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(800, 1000));
    ASSERT_EQ(view->Selection().size(), 1);
    // Press on the divider (its border strip), drag it far to the right.
    const QPoint divider = clientOf(1300, 800);
    QTest::mouseMove(viewport(), divider);
    // 600 pixels are 2500 units, far beyond the table's right edge at 1800.
    drag(viewport(), divider, divider + QPoint(600, 0));
    const float margin = view->TrackerMargin();
    ASSERT_EQ(page().text_areas.front().table.x.size(), 1);
    // The divider stops at the table's width of 1000 less the margin, cut to a whole number.
    EXPECT_EQ(page().text_areas.front().table.x.front(), float(int(1000 - margin)));
    // The drag started on the border, where it could also have moved the table, so this shows that
    // only the divider went.
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(800, 800, 1800, 1400));
}

TEST_F(ViewTest, AHandlePressedAfterPassingADividerResizes) {
    CGleanerArea table = makeArea(0, GleanerRect(800, 800, 1800, 1400));
    table.is_table = 1;
    table.table.x = {500};
    addAreas({table});
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(800, 1000));
    // Passes over the divider without pressing, so the view has just had a hit on it when the
    // pointer goes on to the handle.
    QTest::mouseMove(viewport(), clientOf(1300, 800));
    const QPoint handle = clientOf(1800, 1400) + QPoint(4, 4);
    QTest::mouseMove(viewport(), handle);
    drag(viewport(), handle, handle + QPoint(24, 24));
    // 24 pixels are 100 units, added at the right and the bottom. What was hit on the way must not
    // decide what the press does.
    EXPECT_EQ(page().text_areas.front().rect, GleanerRect(800, 800, 1900, 1500));
    // Resizing does not scale the columns; the divider keeps its distance from the left edge.
    EXPECT_EQ(page().text_areas.front().table.x, QList<float>({500}));
}

TEST_F(ViewTest, ParagraphBreakSnapsToACharacterOrBecomesASquare) {
    host->toolMode = ToolBreak;
    // On the second letter of "Corvane" (920 to 1040, 800 to 1000).
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(930, 850));
    ASSERT_EQ(page().break_areas.size(), 1);
    EXPECT_EQ(page().break_areas[0].is_break, 1);
    // On white paper: a 9-point square at the click, not a break.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(2500, 3000));
    ASSERT_EQ(page().break_areas.size(), 2);
    EXPECT_EQ(page().break_areas[1].is_break, 0);
    // 9 points at 400 DPI are 9 / 72 × 400 = 50 units.
    EXPECT_EQ(page().break_areas[1].rect.Width(), 50);
    EXPECT_EQ(page().break_areas[1].rect.left, 2500);
}

TEST_F(ViewTest, CtrlClickRenumbersWithoutDuplicateIds) {
    QList<CGleanerArea> areas;
    for (int i = 0; i < 10; ++i) {
        CGleanerArea a = makeArea(0, GleanerRect(200, 200 + i * 400, 1000, 500 + i * 400));
        // Numbered by hand from 1 to 10 down the page, so an area's number also tells where it
        // lies.
        a.id = i + 1;
        a.output_order = i + 1;
        areas.append(a);
    }
    addAreas(areas);
    // Takes the number an area had at the start and gives a point on its left border, 100 units
    // below its top. It still finds the place after the numbers have changed.
    auto border = [this](int id) { return clientOf(200, 300 + (id - 1) * 400); };
    // The plain click sets the starting number 3; each Ctrl click gives the next number to the
    // area it hits.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, border(3));
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, border(7));
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, border(9));
    QList<int> ids;
    for (const CGleanerArea& a : page().text_areas) ids.append(a.id);
    // Sorted, because only the set matters here: every number from 1 to 10 must still occur
    // exactly once.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The areas clicked second and third now carry 4 and 5.
    auto idAt = [this](int top) {
        for (const CGleanerArea& a : page().text_areas)
            if (a.rect.top == top) return a.id;
        return -1;
    };
    // Tops 2600 and 3400 belonged to the areas numbered 7 and 9.
    EXPECT_EQ(idAt(200 + 6 * 400), 4);
    EXPECT_EQ(idAt(200 + 8 * 400), 5);
}

TEST_F(ViewTest, ClampTableDividers) {
    CGleanerArea area;
    area.table.x = {3, 50, 97};
    // With margins of 8 in a width of 100 the dividers have to lie from 8 to 92: 3 rises to 8, 97
    // falls to 92, and 50 stays.
    CCorvaneView::ClampTableDividers(area, GleanerRect(0, 0, 100, 100), 8, 8);
    EXPECT_EQ(area.table.x, QList<float>({8, 50, 92}));
    area.table.x = {1, 9};
    CCorvaneView::ClampTableDividers(area, GleanerRect(0, 0, 10, 10), 8, 8);
    // In a width of 10 the two margins of 8 leave no room, the lower limit 8 being above the upper
    // limit 2, so both dividers go to the middle.
    EXPECT_EQ(area.table.x, QList<float>({5, 5}));
}

TEST_F(ViewTest, DeletingRenumbersIdsAndOutputOrders) {
    QList<CGleanerArea> areas;
    // Output orders differ from the ids, so the checks can tell the two numberings apart.
    const int orders[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        CGleanerArea a = makeArea(0, GleanerRect(200, 200 + i * 400, 1000, 500 + i * 400));
        a.id = i + 1;
        a.output_order = orders[i];
        areas.append(a);
    }
    addAreas(areas);
    // On the left border of the second area, which spans 600 to 900.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(200, 700));
    ASSERT_EQ(view->Selection().size(), 1);
    ASSERT_EQ(view->Selection().front()->m_area.id, 2);
    host->undo.Clear();
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(page().text_areas.size(), 2);
    EXPECT_EQ(page().text_areas[0].id, 1);
    // The deleted area had output order 3, the highest, so orders 2 and 1 need no change. The ids
    // close up from 1 and 3 to 1 and 2.
    EXPECT_EQ(page().text_areas[0].output_order, 2);
    EXPECT_EQ(page().text_areas[1].id, 2);
    EXPECT_EQ(page().text_areas[1].output_order, 1);
    // One undo brings it back.
    EXPECT_EQ(host->undo.size(), 1u);
    view->OnCommand(Corvane::ID_EDIT_UNDO);
    ASSERT_EQ(page().text_areas.size(), 3);
    EXPECT_EQ(page().text_areas[1].rect, GleanerRect(200, 600, 1000, 900));
    // The trackers have to follow the page after an undo, otherwise the view would go on with two
    // areas.
    EXPECT_EQ(view->GetTrackerList(0).size(), 3u);
}

TEST_F(ViewTest, SortTrackersByIdKeepsTheFirstOfEachId) {
    TrackerList list;
    // Out of order and with 3 twice, so that sorting and dropping duplicates both show: 1 and 3
    // remain.
    for (int id : {3, 1, 3}) {
        CGleanerArea a;
        a.id = id;
        a.rect = GleanerRect(id, 0, id + 1, 1);
        list.emplace_back(a);
    }
    CCorvaneView::SortTrackersById(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().m_area.id, 1);
    EXPECT_EQ(list.back().m_area.id, 3);
}

TEST_F(ViewTest, HitTestOfBordersHandlesAndDividers) {
    CGleanerArea table = makeArea(0, GleanerRect(400, 400, 1400, 1400));
    table.is_table = 1;
    table.table.x = {500};
    addAreas({table});
    CAreaTracker& tracker = view->GetTrackerList(0).front();
    const CViewTransform t = view->Transform();
    // Three pixels inside the left edge still belong to the border strip, which moves the area.
    EXPECT_EQ(tracker.HitTestArea(clientOf(400, 900) + QPoint(3, 0), t, false), HitMiddle);
    // The point lies on the column divider, at 400 + 500, but inside the table. It is found only
    // when the last argument is true.
    EXPECT_EQ(tracker.HitTestArea(clientOf(900, 900), t, false), HitNothing);
    EXPECT_EQ(tracker.HitTestArea(clientOf(900, 900), t, true), HitRight);
    // The hit test returns the kind of hit and leaves the details in the tracker's area, so these
    // are read after the call.
    EXPECT_EQ(tracker.m_area.hit_part, DividerColumn);
    // The low 16 bits hold the index of the divider within its list, here the first column.
    EXPECT_EQ(tracker.m_area.hit_divider & 0xFFFF, 0);
    EXPECT_EQ(tracker.HitTestArea(clientOf(1400, 1400) + QPoint(4, 4), t, false), HitBottomRight);
    // 20 units wide: corners only; 29 wide: top and bottom too.
    CAreaTracker narrow(makeArea(0, GleanerRect(0, 0, 20, 20)));
    EXPECT_EQ(narrow.HandleMask(), 0x0Fu);
    CAreaTracker wider(makeArea(0, GleanerRect(0, 0, 29, 20)));
    // 0x5F is the four corners, 0x0F, with two more handles for top and bottom. The height of 20
    // is still too small for handles at the sides.
    EXPECT_EQ(wider.HandleMask(), 0x5Fu);
}

} // namespace
} // namespace view_test
