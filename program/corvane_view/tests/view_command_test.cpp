// The view's keys and commands: tools, arrows, Tab, clipboard, paste between pages, merge,
// renumbering, table commands, the text check, automatic output order and command states.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include "ViewFixture.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_view/ViewCommandIds.h"

using namespace CorvaneView;
using namespace Corvane;
using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace view_test {
namespace {

// Adds a fixed set of areas and a way to select one by mouse, so the commands run on a selection
// made as a user makes it.
class ViewCommandTest : public ViewTest {
protected:
    // Three body areas and one image area on the first page, numbered in list order.
    void addFour() {
        addAreas({makeArea(0, GleanerRect(400, 400, 1400, 800)), makeArea(0, GleanerRect(400, 1000, 1400, 1400)),
                  makeArea(0, GleanerRect(1600, 400, 2600, 800))});
        // It is the first of its list and the fourth in output, so it gets id 1 and output order
        // 4.
        CGleanerArea image = makeArea(7, GleanerRect(1600, 1000, 2600, 1400));
        addAreas({image});
    }
    // Clicks halfway down the left border, because a click inside an area does not hit it. The
    // index counts within the list of that type and must exist there.
    void select(int type, int index) {
        view->ClearSelection();
        auto it = view->GetTrackerList(type).begin();
        std::advance(it, index);
        const GleanerRect r = it->m_rect;
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(r.left, (r.top + r.bottom) / 2));
    }
};

TEST_F(ViewCommandTest, ToolCommandsToggleAndEmptyTheCopyBuffer) {
    addFour();
    select(0, 0);
    // Fills the copy buffer first, so that the disabled paste command below can only come from
    // choosing a tool.
    view->OnCommand(ID_EDIT_COPY);
    EXPECT_TRUE(view->GetCommandState(ID_EDIT_PASTE).enabled);
    view->OnCommand(ID_AREA_BODY);
    EXPECT_EQ(host->toolMode, ToolBody);
    EXPECT_FALSE(view->HasCopiedAreas());
    EXPECT_FALSE(view->GetCommandState(ID_EDIT_PASTE).enabled);
    EXPECT_EQ(view->GetCommandState(ID_AREA_BODY), (CommandState{true, true}));
    // The command of the active tool switches back to selecting.
    view->OnCommand(ID_AREA_BODY);
    EXPECT_EQ(host->toolMode, ToolSelect);
    view->OnCommand(ID_AREA_HEADING2);
    // Going from one heading level to another is a change of tool, not a toggle, so heading 4 ends
    // up active.
    view->OnCommand(ID_AREA_HEADING4);
    EXPECT_EQ(host->toolMode, ToolHeading1 + 3);
    EXPECT_TRUE(view->GetCommandState(ID_AREA_HEADING_MENU).checked);
    QTest::keyClick(view, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(host->toolMode, ToolHand);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(host->toolMode, ToolSelect);
    // In manual output order the tools are disabled.
    host->toolMode = ToolManualOrder;
    EXPECT_FALSE(view->GetCommandState(ID_TOOL_HAND).enabled);
    EXPECT_EQ(view->GetCommandState(ID_OUTPUT_ORDER_MANUAL), (CommandState{true, true}));
}

TEST_F(ViewCommandTest, ArrowKeysMoveTheSelectionOnThePage) {
    addFour();
    select(0, 0);
    // Drops the steps made while setting up, so the size below counts the key press alone.
    host->undo.Clear();
    // One scroll line is a hundredth of the page: 7 pixels, 29 display units at 0.24.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(page().text_areas[0].rect, GleanerRect(429, 400, 1429, 800));
    EXPECT_EQ(host->undo.size(), 1u);
    QTest::keyClick(view, Qt::Key_Up);
    // Vertically the step is a hundredth of the page's height: 11 pixels, which at 0.24 are 45.8
    // units, rounded to 46.
    EXPECT_EQ(page().text_areas[0].rect.top, 400 - 46);
    // At the page's right edge it stays, and still records a step.
    view->GetTrackerList(0).front().m_rect = GleanerRect(2307, 400, 3307, 800);
    // The line above changed only the tracker. This writes the trackers back to the page, which
    // the checks read.
    view->StoreAreaTrackers(false);
    // Taken after the store, so a step recorded by it would not be counted for the key.
    const size_t steps = host->undo.size();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(page().text_areas[0].rect, GleanerRect(2307, 400, 3307, 800));
    EXPECT_EQ(host->undo.size(), steps + 1);
}

TEST_F(ViewCommandTest, TabCyclesThroughTheListsAndShiftTabBack) {
    addFour();
    // With an exclusion range there are five stops: three text areas, the image, then this one.
    // The sixth Tab is back at the first.
    addAreas({makeArea(10, GleanerRect(100, 4000, 3000, 4500))});
    QTest::keyClick(view, Qt::Key_Tab);
    // Checked before front() is used, which must not be called on an empty list.
    ASSERT_EQ(view->Selection().size(), 1);
    EXPECT_EQ(view->Selection().front()->m_area.id, 1);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Tab);
    // The fourth press leaves the text list for the image list.
    EXPECT_EQ(view->Selection().front()->m_area.area_type, 7);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->Selection().front()->m_area.area_type, 10);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->Selection().front()->m_area.area_type, 0);
    EXPECT_EQ(view->Selection().front()->m_area.id, 1);
    // Shift+Tab on text area 1: the last area of the exclusion ranges.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->Selection().front()->m_area.area_type, 10);
    // Tab on the last heading of the text list ends with nothing selected.
    view->GetTrackerList(0).back().m_area.area_type = 3;
    // Selects the third text area, whose tracker now has a heading type although it still sits in
    // the text list.
    select(0, 2);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(view->Selection().isEmpty());
}

TEST_F(ViewCommandTest, CopyAndPasteOnTheSamePageAndOnAnother) {
    addFour();
    select(0, 0);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The copied area ends at 800, exactly where the letters begin. Touching is not overlapping,
    // so the copied text is empty.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page().text_areas.size(), 4);
    // On the page it was copied from, a paste lands 50 units right and down, so it does not cover
    // the original.
    EXPECT_EQ(page().text_areas[3].rect, GleanerRect(450, 450, 1450, 850));
    EXPECT_EQ(page().text_areas[3].id, 4);
    // Three text areas and the image hold 1 to 4, so the pasted area is fifth in output although
    // its id is 4.
    EXPECT_EQ(page().text_areas[3].output_order, 5);
    // The pasted areas are the copy buffer now: the next paste goes another 50 further.
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page().text_areas[4].rect, GleanerRect(500, 500, 1500, 900));
    // Undo removes a paste at once.
    view->OnCommand(ID_EDIT_UNDO);
    // Two pastes made five areas, and one undo takes back the second.
    EXPECT_EQ(page().text_areas.size(), 4);
    // Cut and paste on the second page.
    select(7, 0);
    view->OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(page().image_areas.size(), 0);
    // Cutting an image area leaves its picture on the clipboard.
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    host->currentPage = 1;
    // The test sets the host's page directly, so the view has to be told to load it before the
    // paste.
    view->RefreshPage();
    view->OnCommand(ID_EDIT_PASTE);
    ASSERT_EQ(page().image_areas.size(), 1);
    // On another page the area keeps its position; the shift of 50 applies to the page it came
    // from.
    EXPECT_EQ(page().image_areas[0].rect, GleanerRect(1600, 1000, 2600, 1400));
    // Numbers are given anew for the receiving page, which is empty, so both start at 1.
    EXPECT_EQ(page().image_areas[0].id, 1);
    EXPECT_EQ(page().image_areas[0].output_order, 1);
    // page() now means the second page, so the first is read from the template to show that the
    // paste did not go there.
    EXPECT_EQ(host->tmpl.pages[0].image_areas.size(), 0);
}

TEST_F(ViewCommandTest, CopyPutsTheFocusedAreasTextOnTheClipboard) {
    // The rectangle encloses all seven letters, which span 800 to 1640 across and 800 to 1000
    // down.
    addAreas({makeArea(0, GleanerRect(700, 700, 1800, 1100))});
    select(0, 0);
    view->OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Corvane"));
}

TEST_F(ViewCommandTest, PasteMovesAnAreaThatDoesNotFitAndKeepsRangesToOne) {
    addAreas({makeArea(0, GleanerRect(2800, 400, 3300, 800)), makeArea(9, GleanerRect(100, 100, 3000, 4000))});
    select(0, 0);
    view->OnCommand(ID_EDIT_COPY);
    view->OnCommand(ID_EDIT_PASTE);
    // 50 to the right would pass the page's width (3307): it goes to the left edge.
    EXPECT_EQ(page().text_areas[1].rect, GleanerRect(0, 450, 500, 850));
    // A page keeps one extraction range: pasting one where there is one adds nothing; on a page
    // without one it is added.
    select(9, 0);
    view->OnCommand(ID_EDIT_COPY);
    view->OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(page().range_areas.size(), 1);
    select(9, 0);
    view->OnCommand(ID_EDIT_COPY);
    host->currentPage = 1;
    view->RefreshPage();
    view->OnCommand(ID_EDIT_PASTE);
    // The page had no range, so the first paste adds one. The second finds it there and leaves the
    // count at one.
    EXPECT_EQ(page().range_areas.size(), 1);
    view->OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(page().range_areas.size(), 1);
}

TEST_F(ViewCommandTest, MergeKeepsTheTemplateAndUndoesInOneStep) {
    addFour();
    // The area clicked last is the template of the merged one.
    CAreaTracker& second = *std::next(view->GetTrackerList(0).begin());
    // Gives only the second area a table, so the result shows which of the two served as template.
    second.m_area.is_table = 1;
    second.m_area.table.x = {300};
    view->StoreAreaTrackers(false);
    select(0, 0);
    // Ctrl adds to the selection and makes this the area clicked last.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, clientOf(400, 1200));
    ASSERT_EQ(view->Selection().size(), 2);
    host->undo.Clear();
    view->OnCommand(ID_AREA_MERGE);
    ASSERT_EQ(page().text_areas.size(), 2);
    // The merged area is appended, so the untouched third area now comes first.
    const CGleanerArea& merged = page().text_areas.back();
    // The smallest rectangle around both: tops 400 and 1000, bottoms 800 and 1400 give 400 to
    // 1400.
    EXPECT_EQ(merged.rect, GleanerRect(400, 400, 1400, 1400));
    EXPECT_EQ(merged.is_table, 1);
    EXPECT_EQ(merged.table.x, QList<float>({300}));
    // Merging leaves two records, yet the single undo below brings all three areas back, so the
    // two are undone together.
    EXPECT_EQ(host->undo.size(), 2u);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(page().text_areas.size(), 3);
}

TEST_F(ViewCommandTest, RenumberMovesTheOthersAlong) {
    QList<CGleanerArea> areas;
    for (int i = 0; i < 8; ++i) areas.append(makeArea(0, GleanerRect(200, 200 + i * 400, 1000, 500 + i * 400)));
    // Numbers are set explicitly, which addAreas respects, so the expected orders do not depend on
    // its numbering.
    for (int i = 0; i < 8; ++i) {
        areas[i].id = i + 1;
        areas[i].output_order = i + 1;
    }
    addAreas(areas);
    // Index 4 is the area numbered 5, with its top at 1800. The number dialog will answer 2.
    select(0, 4);
    host->indexAnswer = 2;
    view->OnCommand(ID_AREA_NUMBER);
    // Collected by position on the page, because renumbering also changes the places in the list.
    QList<int> orderByTop;
    for (int i = 0; i < 8; ++i)
        for (const CGleanerArea& a : page().text_areas)
            if (a.rect.top == 200 + i * 400) orderByTop.append(a.output_order);
    // The fifth area takes 2, the former 2, 3 and 4 move up to 3, 4 and 5, and 6 to 8 stay as they
    // were.
    EXPECT_EQ(orderByTop, QList<int>({1, 3, 4, 5, 2, 6, 7, 8}));
    // The list follows the new numbers, so the moved area is now second in it, with matching id
    // and order.
    EXPECT_EQ(page().text_areas[1].output_order, 2);
    EXPECT_EQ(page().text_areas[1].id, 2);
}

TEST_F(ViewCommandTest, MakeTableOpensTheTableSettingsForOneArea) {
    addFour();
    select(0, 1);
    // The columns the table settings dialog will answer with; an empty list would mean cancel.
    host->tableColumns = {250, 500};
    QTest::keyClick(view, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(page().text_areas[1].is_table, 1);
    EXPECT_EQ(page().text_areas[1].table.x, QList<float>({250, 500}));
    // Two selected areas become tables without a dialog.
    host->tableColumns = {100};
    view->OnCommand(ID_EDIT_SELECT_ALL);
    view->OnCommand(ID_CHANGE_TO_TABLE);
    EXPECT_EQ(page().text_areas[0].is_table, 1);
    // Had a dialog opened, its column 100 would be here.
    EXPECT_TRUE(page().text_areas[0].table.x.isEmpty());
    // The image was selected along with the text areas but does not become a table.
    EXPECT_EQ(page().image_areas[0].is_table, 0);
}

TEST_F(ViewCommandTest, DividersAreAddedAndRemovedFromTheContextMenuPoint) {
    CGleanerArea table = makeArea(0, GleanerRect(400, 400, 1400, 1400));
    table.is_table = 1;
    addAreas({table});
    select(0, 0);
    // A right click on the top border adds a column divider at its x.
    EXPECT_EQ(view->ContextMenuIndexAt(clientOf(900, 400)), 0);
    // The command takes no position. It uses the point of the context menu query just made, so the
    // two must stay in this order.
    view->OnCommand(ID_SPLIT_LINE_ADD);
    ASSERT_EQ(page().text_areas[0].table.x.size(), 1);
    // Dividers are stored relative to the table: 900 minus the left edge 400 is 500. A pixel is
    // about 4.2 units here, hence the tolerance of 5.
    EXPECT_NEAR(page().text_areas[0].table.x[0], 500, 5);
    // On its left border: a row divider.
    EXPECT_EQ(view->ContextMenuIndexAt(clientOf(400, 1000)), 0);
    view->OnCommand(ID_SPLIT_LINE_ADD);
    ASSERT_EQ(page().text_areas[0].table.y.size(), 1);
    // Measured from the top edge: 1000 minus 400.
    EXPECT_NEAR(page().text_areas[0].table.y[0], 600, 5);
    // On the column divider: removing it.
    select(0, 0);
    EXPECT_EQ(view->ContextMenuIndexAt(clientOf(900, 700)), 0);
    // The point 900, 700 lies on the column divider and well away from the row divider at 1000, so
    // it is clear which one goes.
    EXPECT_TRUE(view->GetCommandState(ID_SPLIT_LINE_REMOVE).enabled);
    view->OnCommand(ID_SPLIT_LINE_REMOVE);
    EXPECT_TRUE(page().text_areas[0].table.x.isEmpty());
    EXPECT_EQ(page().text_areas[0].table.y.size(), 1);
}

TEST_F(ViewCommandTest, CheckTextStoresTheEditedText) {
    addAreas({makeArea(0, GleanerRect(700, 700, 1800, 1100))});
    select(0, 0);
    // Mode 1 means the dialog is accepted with the edited text; a negative value would cancel it.
    host->modeAnswer = 1;
    host->editedAnswer = QStringLiteral("Corvane!");
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, clientOf(700, 900));
    // The dialog was offered the text extracted from the area, before any edit.
    EXPECT_EQ(host->checkedText, QStringLiteral("Corvane"));
    EXPECT_EQ(page().text_areas[0].use_edited_text, 1);
    EXPECT_EQ(page().text_areas[0].edited_text, QStringLiteral("Corvane!"));
}

TEST_F(ViewCommandTest, AutomaticOrderReadsDownThePageAndKeepsEveryField) {
    // One column, stored bottom up.
    addAreas({makeArea(0, GleanerRect(200, 2600, 3000, 3000)), makeArea(0, GleanerRect(200, 1500, 3000, 1900)),
              makeArea(0, GleanerRect(200, 400, 3000, 800))});
    auto& trackers = view->GetTrackerList(0);
    // The first tracker is the lowest area on the page. It gets values in several fields, so a
    // sort that rebuilt areas from rectangles alone would lose them.
    trackers.front().m_area.is_table = 1;
    trackers.front().m_area.table.x = {400};
    trackers.front().m_area.use_edited_text = 1;
    trackers.front().m_area.edited_text = QStringLiteral("kept");
    trackers.front().m_area.text_overlap_ratio = 70;
    view->StoreAreaTrackers(false);
    host->undo.Clear();
    EXPECT_TRUE(view->OnCommand(ID_OUTPUT_ORDER_AUTO));
    ASSERT_EQ(page().text_areas.size(), 3);
    EXPECT_EQ(page().text_areas[0].rect.top, 400);
    EXPECT_EQ(page().text_areas[1].rect.top, 1500);
    EXPECT_EQ(page().text_areas[2].rect.top, 2600);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page().text_areas[i].id, i + 1);
        EXPECT_EQ(page().text_areas[i].output_order, i + 1);
    }
    // The marked area went from first to last, and its table, edited text and ratio went with it.
    EXPECT_EQ(page().text_areas[2].is_table, 1);
    EXPECT_EQ(page().text_areas[2].table.x, QList<float>({400}));
    EXPECT_EQ(page().text_areas[2].edited_text, QStringLiteral("kept"));
    EXPECT_EQ(page().text_areas[2].text_overlap_ratio, 70);
    EXPECT_EQ(host->undo.size(), 1u);
    view->OnCommand(ID_EDIT_UNDO);
    // Undo restores the stored order as well as the numbers, so the lowest area is first again.
    EXPECT_EQ(page().text_areas[0].rect.top, 2600);
}

TEST_F(ViewCommandTest, CommandStatesFollowTheSelection) {
    addFour();
    // One row sets up a selection and names a command. With both flags false nothing is selected.
    struct Case {
        const char* what;
        int command;
        bool withText;
        bool withTwoImages;
        bool enabled;
    };
    const Case cases[] = {
        {"delete without selection", ID_EDIT_CLEAR, false, false, false},
        {"delete with a text area", ID_EDIT_CLEAR, true, false, true},
        {"merge needs two text areas", ID_AREA_MERGE, true, false, false},
        {"image format with a text area", ID_IMAGE_FORMAT_PNG, true, false, false},
        {"image format with two images", ID_IMAGE_FORMAT_PNG, false, true, false},
        {"check text with a text area", ID_CHECK_RESULT, true, false, true},
        {"number with a text area", CorvaneView::ID_AREA_NUMBER, true, false, true},
        {"table settings with a body area", ID_TABLE_SETTINGS, true, false, false},
        {"select all with areas", ID_EDIT_SELECT_ALL, false, false, true},
    };
    // A second image, so that the rows with two images really select more than one.
    addAreas({makeArea(7, GleanerRect(100, 3000, 600, 3500))});
    for (const Case& c : cases) {
        // Each row starts from no selection, so the result does not depend on the rows before it.
        view->ClearSelection();
        if (c.withText) select(0, 0);
        if (c.withTwoImages) {
            view->ClearSelection();
            view->SelectAllOfType(7);
        }
        EXPECT_EQ(view->GetCommandState(c.command).enabled, c.enabled) << c.what;
    }
    select(7, 0);
    // With exactly one image selected the command is enabled, and checked because PNG is the
    // format the new area has.
    EXPECT_EQ(view->GetCommandState(ID_IMAGE_FORMAT_PNG), (CommandState{true, true}));
    view->OnCommand(ID_IMAGE_FORMAT_JPEG);
    EXPECT_EQ(page().image_areas[0].image_type, 1);
}

TEST_F(ViewCommandTest, ContextMenusCarryTheirTexts) {
    addFour();
    // Created without a parent, so the test owns the menu and has to delete it.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu(0, nullptr));
    EXPECT_EQ(menu->title(), QStringLiteral("テキスト領域"));
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts.append(action->text());
    EXPECT_EQ(texts, QStringList({"元に戻す(&U)", "やり直し(&R)", "貼り付け(&P)", "コピー(&C)", "切り取り(&X)",
                                  "削除(&D)", "「本文」", "「見出し」", "枠の番号の変更(&O)", "抽出結果を確認(&E)",
                                  "表の設定(&T)", "分割線を追加(&I)", "分割線を削除(&L)", "結合(&J)", "プロパティ(&S)"}));
    // A right click on an area that is not selected opens nothing.
    EXPECT_EQ(view->ContextMenuIndexAt(clientOf(400, 600)), -1);
    // With the image selected the same query answers 1, the image menu, where text areas gave 0.
    select(7, 0);
    EXPECT_EQ(view->ContextMenuIndexAt(clientOf(1600, 1200)), 1);
}

} // namespace
} // namespace view_test
