/*
 * Checks undo and redo of page edits, and going back and forward through views. The fixture puts
 * three pages in the shared template, and its helpers save a page, change it, then step the list
 * against the current page and the template. Some tests drive a single record directly, without
 * the list. The view history test needs no model and passes plain values.
 */
#include "ModelFixture.h"

#include <stdexcept>

#include "gleaner/CUndoHistory.h"

namespace Tallowin::test {
namespace {

class UndoRecords : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        CGleanerTemplate& t = GetGleanerTemplate();
        // Indexes 0 to 2 become real pages. GetPageData gives the default page for other indexes,
        // so an edit there would miss the list.
        for (int i = 0; i < 3; ++i) {
            CGleanerPage page;
            page.page_width = 100 + i;
            t.pages.append(page);
        }
        host->currentPage = 1;
    }
    // Records an edit of page index that sets its offset.
    void edit(int index, int offset) {
        // The snapshot must come before the assignment; afterwards it would hold the new offset
        // and undo would change nothing.
        list.AddUndoRecord()->SavePageBefore(index, GetPageData(index));
        GetPageData(index).page_offset_x = offset;
    }
    // The result tells whether the record held a before page, not whether anything was undone, so
    // loops test CanUndo instead.
    bool undo() { return list.Undo(GetCurrentPageData(), GetGleanerTemplate()); }
    bool redo() { return list.Redo(GetCurrentPageData(), GetGleanerTemplate()); }
    int offset(int index) { return GetPageData(index).page_offset_x; }

    CUndoList list;
};

TEST_F(UndoRecords, IndexedPagesUndoAndRedo) {
    edit(1, 5);
    edit(2, 7);
    EXPECT_FALSE(undo()); // indexed pages only: no before page
    EXPECT_EQ(offset(2), 0);
    EXPECT_FALSE(undo());
    EXPECT_EQ(offset(1), 0);
    EXPECT_FALSE(list.CanUndo());
    // Redo runs oldest first: page 1 gets its 5 back before page 2 gets its 7.
    redo();
    EXPECT_EQ(offset(1), 5);
    redo();
    EXPECT_EQ(offset(2), 7);
    EXPECT_FALSE(list.CanRedo());
}

TEST_F(UndoRecords, UndoRedoUndoGivesTheSamePages) {
    edit(0, 3);
    undo();
    redo();
    undo();
    EXPECT_EQ(offset(0), 0);
    redo();
    EXPECT_EQ(offset(0), 3);
}

TEST_F(UndoRecords, RecordingAfterUndoDropsTheUndoneRecords) {
    edit(0, 1);
    edit(0, 2);
    edit(0, 3);
    undo();
    undo();
    EXPECT_EQ(offset(0), 1);
    // Edits 2 and 3 are undone here, so this record replaces both, leaving edits 1 and 9.
    edit(0, 9);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(list.CanRedo());
    undo();
    EXPECT_EQ(offset(0), 1);
}

TEST_F(UndoRecords, TheListKeepsTheNewestRecordsUpToItsLimit) {
    EXPECT_EQ(list.limit(), CUndoList::kDefaultLimit);
    for (int i = 1; i <= 130; ++i) edit(0, i);
    // Edits 31 to 130 remain, and the record of edit 31 holds offset 30.
    EXPECT_EQ(list.size(), 100u);
    // The oldest went: undoing every record kept stops at the offset the 30th edit left.
    while (list.CanUndo()) undo();
    EXPECT_EQ(offset(0), 30);
    // Redo still reaches the newest, and a smaller limit drops the oldest at once.
    while (list.CanRedo()) redo();
    EXPECT_EQ(offset(0), 130);
    list.SetLimit(3);
    EXPECT_EQ(list.size(), 3u);
    // The limit kept edits 128 to 130; this one pushes out 128, so three undos end at the offset
    // 128 left before edit 129.
    edit(0, 131);
    EXPECT_EQ(list.size(), 3u);
    undo();
    undo();
    undo();
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(offset(0), 128);
    // A limit of 0 keeps one record.
    list.SetLimit(0);
    EXPECT_EQ(list.limit(), 1u);
}

TEST_F(UndoRecords, TheSecondSnapshotOfAnIndexWins) {
    CDataDiff diff;
    CGleanerPage a, b;
    a.tate = 1;
    b.tate = 2;
    diff.SavePageBefore(0, a);
    diff.SavePageBefore(0, b);
    diff.Undo(GetCurrentPageData(), GetGleanerTemplate());
    EXPECT_EQ(GetPageData(0).tate, 2);
}

TEST_F(UndoRecords, BeforePageOfTheCurrentPage) {
    CDataDiff diff;
    diff.SaveBefore(GetCurrentPageData());
    GetCurrentPageData().tate = 1;
    EXPECT_TRUE(diff.Undo(GetCurrentPageData(), GetGleanerTemplate()));
    EXPECT_EQ(GetCurrentPageData().tate, 0);
    EXPECT_TRUE(diff.Redo(GetCurrentPageData(), GetGleanerTemplate()));
    EXPECT_EQ(GetCurrentPageData().tate, 1);
    // Copies of records are independent of the template and of each other.
    CDataDiff copy = diff;
    GetCurrentPageData().tate = 5;
    // The copy's undo runs while the page holds 5, yet the redo of diff below still gives 1: each
    // record keeps its own redo state.
    copy.Undo(GetCurrentPageData(), GetGleanerTemplate());
    EXPECT_EQ(GetCurrentPageData().tate, 0);
    diff.Redo(GetCurrentPageData(), GetGleanerTemplate());
    EXPECT_EQ(GetCurrentPageData().tate, 1);
}

TEST_F(UndoRecords, AnIndexOutsideTheTemplateIsAnError) {
    CDataDiff diff;
    diff.SavePageBefore(0, CGleanerPage());
    diff.SavePageBefore(8, CGleanerPage());
    GetPageData(0).tate = 1;
    EXPECT_THROW(diff.Undo(GetCurrentPageData(), GetGleanerTemplate()), std::out_of_range);
    EXPECT_EQ(GetPageData(0).tate, 0); // lower indexes were restored first
    // A record that was never undone has nothing to redo, so Redo returns false.
    CDataDiff never;
    EXPECT_FALSE(never.Redo(GetCurrentPageData(), GetGleanerTemplate()));
}

TEST(ViewHistoryTest, BackAndForward) {
    CViewHistory history;
    EXPECT_FALSE(history.CanGoBack());
    CViewData present(0, 100, 0);
    // Go to page 3, then zoom to 200.
    history.AddViewHistory(present);
    present = CViewData(3, 100, 0);
    history.AddViewHistory(present);
    present = CViewData(3, 200, 0);

    // GoBack takes the present view so that GoForward, which has no argument, can later return to
    // zoom 200.
    present = history.GoBack(present);
    EXPECT_EQ(present, CViewData(3, 100, 0));
    present = history.GoBack(present);
    EXPECT_EQ(present, CViewData(0, 100, 0));
    EXPECT_FALSE(history.CanGoBack());
    present = history.GoForward();
    EXPECT_EQ(present, CViewData(3, 100, 0));
    present = history.GoForward();
    EXPECT_EQ(present, CViewData(3, 200, 0));
    EXPECT_FALSE(history.CanGoForward());

    // A new change after going back drops the entries gone back through.
    present = history.GoBack(present);
    // The view at zoom 200 was ahead and is dropped; pages 0 and 3 at zoom 100 remain.
    history.AddViewHistory(present);
    EXPECT_EQ(history.size(), 2u);
    EXPECT_FALSE(history.CanGoForward());

    // A diff with nothing recorded leaves the view unchanged both ways.
    CViewDiff empty;
    CViewData s(1, 2, 1);
    empty.Undo(s);
    empty.Redo(s);
    EXPECT_EQ(s, CViewData(1, 2, 1));
}

} // namespace
} // namespace Tallowin::test
