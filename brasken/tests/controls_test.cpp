/*
 * Exercises the user interface controls by building real widgets, sending them values, mouse and
 * key events, and reading back their state and signals. Signals are recorded with QSignalSpy, so a
 * test can tell both that a control changed and that its owner was told. The tree and ribbon tests
 * each start from a helper struct that builds and shows a ready-made control. The theme tests
 * render widgets to images and compare single pixels. Expected captions are Japanese because they
 * are compared with the texts the controls show.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "brasken/CRVCommandBars.h"
#include "brasken_common/CRVProfile.h"
#include "brasken/CRVProgress.h"
#include "brasken/CRVPropertyGrid.h"
#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "brasken/CRVTreeCtrl.h"
#include "brasken/CRVVistaTheme.h"
#include "widget_test_support.h"

namespace {

using namespace brasken_test;

// --- Property grid --------------------------------------------------------------------

TEST(CRVPropertyGridTest, NumbersStayInTheirRange) {
    // Widgets can only be created once a QApplication exists, so this comes before the grid.
    ensureApp();
    CRVPropertyGrid grid;
    auto* n = grid.AddItem(new CRVPropertyGridItemNumber("n", 5));
    n->SetRange(1, 10);
    struct Case {
        QString typed;
        bool emptyStyle;
        QString shown;
    };
    // Input is cut to the range 1 to 10: "25" becomes 10 and "0" becomes 1. "7x" keeps its leading
    // number 7, and text without a number ends at the lower limit. An empty text stays empty only
    // when the empty style is on.
    const Case cases[] = {
        {"25", false, "10"},
        {"0", false, "1"},
        {"7x", false, "7"},
        {"abc", false, "1"},
        {"", true, ""},
        {"", false, "1"},
        {"-3", false, "1"},
    };
    for (const Case& c : cases) {
        // Set before the value, because the style decides how an empty text is treated when it
        // arrives.
        n->SetEmptyStyle(c.emptyStyle);
        n->OnValueChanged(c.typed);
        EXPECT_EQ(n->GetValue(), c.shown) << c.typed.toStdString();
    }
    // An item that was given no range is held between 0 and 1000000.
    CRVPropertyGridItemNumber fresh("f", 0);
    fresh.SetNumber(-5);
    EXPECT_EQ(fresh.GetNumber(), 0);
    fresh.SetNumber(2000000);
    EXPECT_EQ(fresh.GetNumber(), 1000000);
}

TEST(CRVPropertyGridTest, TypingInPlaceCommitsAndNotifies) {
    ensureApp();
    CRVPropertyGrid grid;
    grid.resize(300, 200);
    auto* n = grid.AddItem(new CRVPropertyGridItemNumber("n", 5));
    n->SetRange(1, 10);
    grid.show();
    // A widget can hold keyboard focus only inside the active window, and the in-place editor
    // needs that focus.
    QApplication::setActiveWindow(&grid);
    QSignalSpy changed(&grid, &CRVPropertyGrid::itemValueChanged);
    grid.EditItem(n);
    QWidget* editor = grid.GetInplaceEditor(n);
    ASSERT_NE(editor, nullptr);
    // The in-place editor may be a container, so the line edit that takes the keys is looked up
    // among its children.
    auto* line = editor->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // With the old text selected, typing replaces it. Otherwise "25" would be added to the "5"
    // already there.
    line->selectAll();
    QTest::keyClicks(line, "25");
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the commit is queued
    EXPECT_EQ(n->GetValue(), "10");
    // Asks for at least one signal rather than exactly one; the last one must carry the edited
    // item as its argument.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<CRVPropertyGridItem*>(), n);
}

TEST(CRVPropertyGridTest, ColourTexts) {
    ensureApp();
    // The number holds red in its lowest byte, while the text is written red, green, blue. So
    // 0x0000FF shows as "FF0000", and 0xFF8000 has red 00, green 80 and blue FF, giving "0080FF".
    CRVPropertyGridItemColor item("c", 0x0000FF);
    EXPECT_EQ(item.GetValue(), "FF0000");
    struct Case {
        uint32_t color;
        const char* text;
    };
    for (const Case c : {Case{0xFF8000, "0080FF"}, Case{0x0A0B0C, "0C0B0A"}, Case{0x0000FF, "FF0000"}}) {
        EXPECT_EQ(CRVPropertyGridItemColor::RGBToString(c.color), c.text);
        EXPECT_EQ(item.StringToRGB(c.text), c.color);
    }
    EXPECT_EQ(CRVPropertyGridItemColor::RGBToString(CRVPropertyGridItemColor::noColor), "色なし");
    // Reading accepts lower case, while a value shown again is upper case, as the "00ff00" case
    // further down confirms.
    EXPECT_EQ(item.StringToRGB("ff0000"), 0xFFu);
    EXPECT_EQ(item.StringToRGB("色なし"), CRVPropertyGridItemColor::noColor);
    EXPECT_EQ(item.StringToRGB(""), CRVPropertyGridItemColor::noColor);
    // Unreadable text gives 0, which is black. Only an empty text or the no-colour caption gives
    // noColor, so the two outcomes must not be mixed up.
    EXPECT_EQ(item.StringToRGB("xyz"), 0u);
    item.OnValueChanged("00ff00");
    EXPECT_EQ(item.GetColor(), 0x00FF00u);
    EXPECT_EQ(item.GetValue(), "00FF00");
}

TEST(CRVPropertyGridTest, RectangleEditedThroughItsChildren) {
    ensureApp();
    CRVPropertyGrid grid;
    // Safe before the item is in a grid (no children yet).
    auto* rect = new CRVPropertyGridItemRect("r", {10, 20, 30, 40});
    rect->SetRect({10, 20, 30, 40});
    rect->SetRange(0, 500);
    EXPECT_EQ(rect->GetValue(), "10; 20; 30; 40");
    grid.AddItem(rect);
    // The child items come into being when the rectangle joins a grid, so they can be fetched only
    // from here on.
    ASSERT_NE(rect->GetAllItem(), nullptr);
    // One item for all sides together plus four for the single sides. The left side is child 1,
    // whereas GetSideItem counts the sides from 0 in the order of the rectangle's values.
    EXPECT_EQ(rect->childCount(), 5);
    EXPECT_EQ(rect->child(1)->text(0), "左 (mm)");
    EXPECT_EQ(rect->GetSideItem(3)->GetNumber(), 40);
    QSignalSpy changed(&grid, &CRVPropertyGrid::itemValueChanged);

    // A value typed into the all-sides item is copied to the four sides, to the rectangle and to
    // the parent's own text.
    rect->GetAllItem()->OnValueChanged("5");
    EXPECT_EQ(rect->GetRect(), (CRVRectMm{5, 5, 5, 5}));
    for (int side = 0; side < 4; ++side) EXPECT_EQ(rect->GetSideItem(side)->GetNumber(), 5);
    EXPECT_EQ(rect->GetValue(), "5; 5; 5; 5");

    rect->GetSideItem(1)->OnValueChanged("7");
    EXPECT_EQ(rect->GetRect(), (CRVRectMm{5, 7, 5, 5}));
    // Once the sides differ there is no common value to show, so the all-sides item falls back to
    // 0.
    EXPECT_EQ(rect->GetAllItem()->GetNumber(), 0);
    rect->GetSideItem(2)->OnValueChanged("1500");
    EXPECT_EQ(rect->GetRect().right, 1000);
    // The owner hears of the rectangle itself each time.
    bool rectReported = false;
    // Other items may report changes too, so the whole list is searched for the rectangle rather
    // than a fixed position in it.
    for (const auto& args : changed) rectReported |= args.at(0).value<CRVPropertyGridItem*>() == rect;
    EXPECT_TRUE(rectReported);
}

TEST(CRVPropertyGridTest, FontFillsItsCompanionItems) {
    ensureApp();
    CRVPropertyGrid grid;
    auto* name = grid.AddItem(new CRVPropertyGridItem("name"));
    auto* size = grid.AddItem(new CRVPropertyGridItemNumber("size", 10));
    auto* bold = grid.AddItem(new CRVPropertyGridItemBool("bold", false));
    auto* italic = grid.AddItem(new CRVPropertyGridItemBool("italic", false));
    auto* font = grid.AddItem(new CRVPropertyGridItemFont("font", QFont("Noto Sans CJK JP", 10)));
    EXPECT_EQ(font->GetValue(), "Noto Sans CJK JP");
    // Without companions the prepared font is the item's own.
    EXPECT_EQ(font->PreparedFont().pointSize(), 10);
    // From here the companions supply the attributes. Size 12 and bold set on them override the 10
    // point regular font the item was made with.
    font->SetNameItem(name);
    font->SetSizeItem(size);
    font->SetBoldItem(bold);
    font->SetItalicItem(italic);
    size->SetNumber(12);
    bold->SetBool(true);
    EXPECT_EQ(font->PreparedFont().pointSize(), 12);
    EXPECT_TRUE(font->PreparedFont().bold());

    // Italic but not bold, so applying it has to switch one flag on and the other, set to true
    // above, off.
    QFont chosen("IPAGothic", 14);
    chosen.setItalic(true);
    // Data now flows the other way: the chosen font is spread over the companions and its family
    // becomes the item's own value.
    font->ApplyChosenFont(chosen);
    EXPECT_EQ(name->GetValue(), "IPAGothic");
    EXPECT_EQ(size->GetNumber(), 14);
    EXPECT_FALSE(bold->GetBool());
    EXPECT_TRUE(italic->GetBool());
    EXPECT_EQ(font->GetValue(), "IPAGothic");
}

// --- Status bar and progress ----------------------------------------------------------

TEST(CRVStatusBarTest, PanesAndProgress) {
    ensureApp();
    QMainWindow window;
    auto* bar = new CRVStatusBar(&window);
    window.setStatusBar(bar);
    // Adding a pane returns its index. The checks below address panes by that index, so the order
    // of these calls matters.
    EXPECT_EQ(bar->AddPane(0, QString(), {}, true), 0);
    EXPECT_EQ(bar->AddPane(34010, QString(19, u' '), {4, 0, 6, 0}), 1);
    EXPECT_EQ(bar->AddButtonPane(33840, ">", "次のページに移動します", {4, 0, 4, 0}), 2);
    EXPECT_EQ(bar->AddPane(34009, "100%", {8, 0, 8, 0}), 3);
    window.resize(600, 200);
    window.show();
    // Translates a command id into a pane index, with -1 for an id that no pane has.
    EXPECT_EQ(bar->CommandToIndex(34009), 3);
    EXPECT_EQ(bar->CommandToIndex(12345), -1);
    bar->SetPaneText(1, "x: 10 mm");
    EXPECT_EQ(bar->GetPaneText(1), "x: 10 mm");
    QSignalSpy command(bar, &CRVStatusBar::commandTriggered);
    // The click goes to the pane's own widget, and the bar passes it on as the command id 33840.
    QTest::mouseClick(bar->GetPane(2), Qt::LeftButton);
    ASSERT_EQ(command.count(), 1);
    EXPECT_EQ(command.first().at(0).toInt(), 33840);

    // No pane chosen yet: the progress bar stays where it is.
    bar->SetProgressBarIndex(-1);
    EXPECT_EQ(bar->GetProgressBarIndex(), -1);
    bar->SetProgressBarIndex(3);
    // The progress bar is not a pane of its own; it is laid exactly over the rectangle of the
    // chosen one.
    EXPECT_EQ(bar->GetProgressCtrl()->geometry(), bar->GetItemRect(3));
    EXPECT_EQ(bar->GetPos(), 0);
    // Showing the bar also moves it to position 1. Hiding it below leaves the position untouched.
    bar->ShowProgressBar(1);
    EXPECT_TRUE(bar->GetProgressCtrl()->isVisible());
    EXPECT_EQ(bar->GetPos(), 1);
    bar->ShowProgressBar(0);
    EXPECT_FALSE(bar->GetProgressCtrl()->isVisible());
    EXPECT_EQ(bar->GetPos(), 1);

    bar->SetRange32(0, 25);
    bar->SetPos(20);
    bar->SetStep(10);
    // Both calls return the position before the move. A step wraps: 20 + 10 = 30 lies past 25, so
    // the bar restarts at 0. An offset stops at the end instead: 0 + 40 is cut to 25.
    EXPECT_EQ(bar->StepIt(), 20);
    EXPECT_EQ(bar->GetPos(), 0); // past the end it starts again
    EXPECT_EQ(bar->OffsetPos(40), 0);
    EXPECT_EQ(bar->GetPos(), 25);
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 25);
}

TEST(CRVProgressTest, ReportersAndKeeper) {
    ensureApp();
    std::ostringstream out;
    CRVProgressCmd cmd(out);
    cmd.SetStatus("Page 1");
    for (int i = 0; i < 3; ++i) cmd.OffsetPos(1);
    cmd.SetStatus("Done");
    // Each status stands between two line breaks and each step adds one dot. The break before
    // "Done" therefore also ends the row of dots.
    EXPECT_EQ(out.str(), "\nPage 1\n...\nDone\n");
    EXPECT_EQ(cmd.CheckCancelButton(), 0);

    QProgressBar bar;
    CRVProgressCtrl ctrl(&bar);
    // Setting a range also puts the bar at its lower end, so the position is 10 before the offset
    // of 3 is added.
    ctrl.SetRange(10, 20);
    EXPECT_EQ(bar.value(), 10);
    EXPECT_EQ(ctrl.OffsetPos(3), 10);
    EXPECT_EQ(bar.value(), 13);
    // Long documents keep their whole range.
    ctrl.SetRange(0, 100000);
    EXPECT_EQ(bar.maximum(), 100000);

    {
        // Works by scope: the constructor shows the bar and sets it to 1, and leaving the block
        // hides it again.
        CRVProgressKeeper keeper(&bar);
        EXPECT_TRUE(bar.isVisibleTo(nullptr) || !bar.isHidden());
        EXPECT_EQ(bar.value(), 1);
    }
    EXPECT_TRUE(bar.isHidden());
    // Both helpers accept a missing bar, and an offset then reports position 0.
    CRVProgressKeeper none(nullptr);
    CRVProgressCtrl noBar(nullptr);
    EXPECT_EQ(noBar.OffsetPos(1), 0);
}

// --- Tree -----------------------------------------------------------------------------

struct Tree {
    Tree() {
        ensureApp();
        tree.resize(300, 300);
        a = new QTreeWidgetItem(&tree, {"A"});
        a1 = new QTreeWidgetItem(a, {"A1"});
        b = new QTreeWidgetItem(&tree, {"B"});
        c = new QTreeWidgetItem(&tree, {"C"});
        c1 = new QTreeWidgetItem(c, {"C1"});
        for (QTreeWidgetItem* i : {a, a1, b, c, c1}) i->setCheckState(0, Qt::Unchecked);
        tree.expandAll();
        tree.show();
    }
    QPoint at(QTreeWidgetItem* item) const { return tree.visualItemRect(item).center(); }
    // Imitates a drag by hand: press on one item, move far enough for a drag to begin, go to the
    // centre of the target and let go. Both points are worked out first, while the layout is still
    // the original one.
    void drag(QTreeWidgetItem* from, QTreeWidgetItem* to) {
        QWidget* vp = tree.viewport();
        const QPoint start = at(from), end = at(to);
        press(vp, start);
        // A press turns into a drag only after the pointer has travelled the start distance; one
        // pixel more makes sure of it.
        moveHeld(vp, start + QPoint(0, QApplication::startDragDistance() + 1));
        moveHeld(vp, end);
        release(vp, end);
    }
    CRVTreeCtrl tree;
    QTreeWidgetItem *a, *a1, *b, *c, *c1;
};

QStringList texts(const QList<QTreeWidgetItem*>& items) {
    QStringList out;
    for (auto* i : items) out << i->text(0);
    return out;
}

TEST(CRVTreeCtrlTest, DraggingTheSelectionMovesWholeBranches) {
    Tree t;
    t.a->setCheckState(0, Qt::Checked);
    // The drag below grips only A, yet B must travel too because it belongs to the selection.
    t.tree.SelectItems({t.a, t.b});
    QSignalSpy moved(&t.tree, &CRVTreeCtrl::itemsMoved);
    t.drag(t.a, t.c);
    ASSERT_EQ(moved.count(), 1);
    // A and B have left the top level, so C is the only branch there and has index 0.
    ASSERT_EQ(t.tree.topLevelItemCount(), 1);
    QTreeWidgetItem* c = t.tree.topLevelItem(0);
    // Dropped items go in front of the existing child and keep their order: A, B, then C1.
    ASSERT_EQ(c->childCount(), 3);
    EXPECT_EQ(c->child(0)->text(0), "A");
    EXPECT_EQ(c->child(1)->text(0), "B");
    EXPECT_EQ(c->child(2)->text(0), "C1");
    // The moved branch brings its child along, and below also its check mark and the selection.
    EXPECT_EQ(c->child(0)->child(0)->text(0), "A1");
    EXPECT_EQ(c->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(texts(t.tree.GetSelectedItems()), QStringList({"A", "B"}));
}

TEST(CRVTreeCtrlTest, RefusedDrops) {
    {
        // Onto itself: nothing moves.
        Tree t;
        t.tree.SelectItems({t.b});
        t.drag(t.b, t.b);
        EXPECT_EQ(t.tree.topLevelItemCount(), 3);
    }
    {
        // Onto its own branch.
        Tree t;
        t.tree.SelectItems({t.a});
        t.drag(t.a, t.a1);
        EXPECT_EQ(t.tree.topLevelItem(0)->child(0), t.a1);
    }
    {
        // The owner says no.
        Tree t;
        // The filter receives the target as its second argument, and returning false refuses the
        // drop. Here only C is refused.
        t.tree.SetDropFilter([&](QTreeWidgetItem*, QTreeWidgetItem* target) { return target != t.c; });
        t.tree.SelectItems({t.b});
        t.drag(t.b, t.c);
        EXPECT_EQ(t.tree.topLevelItemCount(), 3);
    }
    {
        // An item that may not be dragged starts nothing.
        Tree t;
        t.tree.SetDisableDragItem(t.b);
        t.tree.SelectItems({t.b});
        t.drag(t.b, t.c);
        // C still has just its own C1, so B was not added.
        EXPECT_EQ(t.c->childCount(), 1);
        EXPECT_FALSE(t.tree.IsDragging());
    }
    {
        // A selected item inside another selected branch goes along with it, once.
        Tree t;
        t.tree.SelectItems({t.a, t.a1});
        t.drag(t.a, t.c);
        // With A gone the top level is B, C, which puts C at index 1.
        QTreeWidgetItem* c = t.tree.topLevelItem(1);
        ASSERT_EQ(c->text(0), "C");
        // A and C1. Had A1 been moved separately as well, C would have three children and A none.
        ASSERT_EQ(c->childCount(), 2);
        EXPECT_EQ(c->child(0)->childCount(), 1);
    }
}

TEST(CRVTreeCtrlTest, StateSavedAndRestored) {
    ensureApp();
    QTemporaryDir dir;
    CRVProfile profile(dir.filePath("Corvane.ini"));
    CRVTreeCtrl tree;
    auto* top = new QTreeWidgetItem(&tree, {"top"});
    auto* child = new QTreeWidgetItem(top, {"child"});
    top->setCheckState(0, Qt::Checked);
    child->setCheckState(0, Qt::Unchecked);
    top->setExpanded(true);
    tree.SelectItems({child});
    tree.SaveState(profile, "Tree", "State");
    // One number per item in tree order, each followed by a comma. The numbers are sums of flags:
    // the top item is checked and expanded, which makes 3, and the child is only selected, which
    // makes 4.
    EXPECT_EQ(profile.GetProfileString("Tree", "State", {}), "3,4,");

    CRVTreeCtrl again;
    // Built in the same shape as the saved tree, since the stored numbers carry no names and can
    // only be matched by order. The check marks start out cleared so that a restored one is
    // noticeable.
    auto* top2 = new QTreeWidgetItem(&again, {"top"});
    auto* child2 = new QTreeWidgetItem(top2, {"child"});
    top2->setCheckState(0, Qt::Unchecked);
    child2->setCheckState(0, Qt::Unchecked);
    again.LoadState(profile, "Tree", "State");
    EXPECT_TRUE(top2->isExpanded());
    EXPECT_EQ(top2->checkState(0), Qt::Checked);
    EXPECT_EQ(again.GetSelectedItems(), QList<QTreeWidgetItem*>({child2}));

    CRVTreeCtrl empty;
    // A tree without items writes no entry at all, so reading it back yields the default "none".
    empty.SaveState(profile, "Tree", "Empty");
    EXPECT_EQ(profile.GetProfileString("Tree", "Empty", "none"), "none");
    // More saved numbers than items: loading must cope with the two left over.
    empty.LoadState(profile, "Tree", "State");

    // Despite the name, the given item is changed together with its children: top was checked
    // before the call.
    tree.SetCheckChildItems(top, false);
    EXPECT_EQ(child->checkState(0), Qt::Unchecked);
    EXPECT_EQ(top->checkState(0), Qt::Unchecked);
}

// --- Command bars and theme -----------------------------------------------------------

TEST(CRVCommandBarsTest, SizesAndCopies) {
    ensureApp();
    CRVControlCloseButton close;
    close.setText("a much longer caption");
    // The size is fixed, so the long caption must not widen the button.
    EXPECT_EQ(close.sizeHint(), QSize(16, 16));
    QSignalSpy closed(&close, &CRVControlCloseButton::commandTriggered);
    close.click();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().at(0).toInt(), CRVControlCloseButton::closeCommand);

    // The expected sizes are taken from a plain Qt control of the same style rather than written
    // as numbers. Only the height differs, by 3 pixels.
    QLineEdit plain;
    CRVVistaControlEdit edit("12");
    EXPECT_EQ(edit.sizeHint(), plain.sizeHint() - QSize(0, 3));
    QComboBox plainCombo;
    CRVVistaControlComboBox combo;
    EXPECT_EQ(combo.sizeHint().height(), plainCombo.sizeHint().height() - 3);
    combo.addItems({"25", "50", "100"});
    combo.setCurrentIndex(2);
    // The clone carries over both the entries and the current choice. The caller owns it, hence
    // the unique_ptr.
    std::unique_ptr<CRVVistaControlComboBox> copy(combo.Clone());
    EXPECT_EQ(copy->count(), 3);
    EXPECT_EQ(copy->currentText(), "100");
    CRVVistaControlSizeComboBox sizes;
    EXPECT_GT(sizes.count(), 5);
}

TEST(CRVVistaThemeTest, BordersAndEditFrame) {
    ensureApp();
    // QMargins takes left, top, right, bottom, so a toolbar pulls in 2 pixels above and 1 below,
    // while a menu adds 1 on both.
    EXPECT_EQ(CRVVistaTheme::GetCommandBarBorders(CRVVistaTheme::Toolbar), QMargins(0, -2, 0, -1));
    EXPECT_EQ(CRVVistaTheme::GetCommandBarBorders(CRVVistaTheme::Menu), QMargins(0, 1, 0, 1));
    // Declared before the widgets because setStyle does not take ownership. Locals are destroyed
    // in reverse order, so the style outlives the controls that use it.
    CRVVistaTheme theme;
    QLineEdit edit;
    edit.setStyle(&theme);
    // At 24 pixels high, row 12 is mid-height, well away from the corners, so the samples meet
    // only the left edge and the field.
    edit.resize(120, 24);
    const QImage image = edit.grab().toImage();
    // One line of the frame colour down the left edge, the field's base inside.
    EXPECT_EQ(image.pixelColor(0, 12), CRVVistaTheme::EditBorderColor(true));
    EXPECT_EQ(image.pixelColor(1, 12), edit.palette().color(QPalette::Base));
    edit.setEnabled(false);
    EXPECT_EQ(edit.grab().toImage().pixelColor(0, 12), CRVVistaTheme::EditBorderColor(false));

    CRVVistaControlComboBox combo;
    combo.setStyle(&theme);
    combo.addItem("100");
    // Again the sample is taken halfway down, at row 11 of 22.
    combo.resize(80, 22);
    const QImage comboImage = combo.grab().toImage();
    EXPECT_EQ(comboImage.pixelColor(0, 11), CRVVistaTheme::EditBorderColor(true));
}

// --- Ribbon ---------------------------------------------------------------------------

CRVCommandTable smallTable() {
    return {
        {34039, "開く", "FO"},
        {33792, "保存", "FA"},
        {34051, "自動認識", "AA"},
        {34053, "ページを解析して認識", "AX"},
        {34073, "範囲を指定して認識", "AP"},
        {33837, "サムネイル", "TH"},
        {33838, "先頭ページ", "PF"},
        {33842, "ページ番号", "PC"},
        {33840, "次ページ", "PN"},
        {33947, "倍率", "ZC"},
        {33781, "ファイル", "F"},
        {34034, "閉じる", "C"},
        {33985, "履歴1", "H1"},
        {33985, "履歴1 (again)", "H9"},
    };
}

// A small but complete ribbon: a system button, two tabs with groups, and a close button that
// starts hidden. It keeps pointers to the controls the tests operate, while the ribbon is a child
// of the window and goes with it.
struct Ribbon {
    Ribbon() {
        ensureApp();
        ribbon = new CRVRibbonBar(&window);
        // Comes before any control is made, because captions and key tips are looked up by command
        // id in this table.
        ribbon->SetCommandTable(smallTable());
        // An id of 0 in the list makes a separator.
        ribbon->SetSystemButton(33781, ribbon->CreateMenu({34039, 33792, 0, 34034}));
        home = ribbon->AddTab("ホーム", "H");
        auto* file = home->AddGroup("ファイル");
        open = file->AddButton(34039);
        save = file->AddButton(33792);
        auto* recognise = home->AddGroup("認識");
        // The trailing underscore is there because auto is a C++ keyword.
        auto_ = recognise->AddPopupButton(34051, ribbon->CreateMenu({34053, 0, 34073}));
        view = ribbon->AddTab("表示", "V");
        auto* show = view->AddGroup("表示");
        thumbs = show->AddCheckBox(33837);
        auto* move = view->AddGroup("ページ移動");
        // Controls added between BeginRow and EndRow belong to one row; the combo box added after
        // it stands outside.
        move->BeginRow();
        move->AddButton(33838, CRVRibbonGroup::IconOnly);
        page = move->AddEdit(33842, 80);
        move->AddSpace(2);
        move->AddButton(33840, CRVRibbonGroup::IconOnly);
        move->EndRow();
        zoom = move->AddComboBox(33947, {"25", "50", "100"}, 70);
        close = ribbon->AddCloseButton(34034, "×", "作業中のファイルを閉じる");
        ribbon->ShowCloseControl(false);
        window.setMenuWidget(ribbon);
        window.resize(800, 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QMainWindow window;
    CRVRibbonBar* ribbon;
    CRVRibbonTab *home, *view;
    QToolButton *open, *save, *auto_;
    QCheckBox* thumbs;
    QLineEdit* page;
    QComboBox* zoom;
    CRVControlCloseButton* close;
};

TEST(CRVRibbonBarTest, BuiltFromTheCommandTable) {
    Ribbon r;
    EXPECT_EQ(r.ribbon->GetTabCount(), 2);
    EXPECT_EQ(r.ribbon->GetSystemButton()->text(), "ファイル");
    EXPECT_EQ(r.open->defaultAction()->text(), "開く");
    EXPECT_EQ(r.thumbs->text(), "サムネイル");
    // Two commands and the separator between them, since a separator is an action too.
    EXPECT_EQ(r.auto_->menu()->actions().size(), 3);
    EXPECT_EQ(r.auto_->menu()->actions().at(0)->text(), "ページを解析して認識");
    // The first entry of a repeated id answers; an unknown id has no caption or tip.
    EXPECT_EQ(r.ribbon->GetCommandKeyTip(33985), "H1");
    EXPECT_EQ(r.ribbon->GetCommandCaption(34006), "");
    EXPECT_EQ(r.ribbon->GetCommandKeyTip(34006), "");
    EXPECT_EQ(r.ribbon->FindControls(33842), QList<QWidget*>({r.page}));
    EXPECT_FALSE(r.ribbon->GetCommandIcon(34039).isNull());

    QSignalSpy used(r.ribbon, &CRVRibbonBar::commandTriggered);
    r.save->click();
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used.first().at(0).toInt(), 33792);

    // One action per command: disabling it disables every control of the command.
    r.ribbon->SetCommandEnabled(34039, false);
    EXPECT_FALSE(r.open->isEnabled());
    EXPECT_FALSE(r.ribbon->GetAction(34039)->isEnabled());
    // The same call has to work for an edit box, not only for buttons and menus.
    r.ribbon->SetCommandEnabled(33842, false);
    EXPECT_FALSE(r.page->isEnabled());
    r.ribbon->SetCommandChecked(33837, true);
    EXPECT_TRUE(r.thumbs->isChecked());

    QSignalSpy texts(r.ribbon, &CRVRibbonBar::commandTextChanged);
    // Enabled again first, because a disabled edit would not react to the Return key.
    r.ribbon->SetCommandEnabled(33842, true);
    r.page->setText("7");
    // Return is what reports the text. The signal carries the command id and then the text.
    QTest::keyClick(r.page, Qt::Key_Return);
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.first().at(0).toInt(), 33842);
    EXPECT_EQ(texts.first().at(1).toString(), "7");

    // The close button waits for a document.
    EXPECT_FALSE(r.close->isVisible());
    r.ribbon->ShowCloseControl(true);
    EXPECT_TRUE(r.close->isVisible());
    r.close->click();
    EXPECT_EQ(used.last().at(0).toInt(), 34034);
}

TEST(CRVRibbonBarTest, KeyTips) {
    Ribbon r;
    QSignalSpy used(r.ribbon, &CRVRibbonBar::commandTriggered);
    // Alt alone shows the first level.
    QTest::keyClick(&r.window, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(r.ribbon->IsKeyTipMode());
    // The first level offers the system button's tip and those of the two tabs.
    EXPECT_EQ(r.ribbon->GetShownKeyTips(), QStringList({"F", "H", "V"}));
    // A tab's tip opens it and shows its controls' tips.
    QTest::keyClick(&r.window, Qt::Key_V);
    EXPECT_EQ(r.ribbon->GetCurrentTab(), 1);
    // Tips are listed in the order in which the controls were added to the tab, across its groups.
    EXPECT_EQ(r.ribbon->GetShownKeyTips(), QStringList({"TH", "PF", "PC", "PN", "ZC"}));
    // Escape goes back one level.
    QTest::keyClick(&r.window, Qt::Key_Escape);
    EXPECT_EQ(r.ribbon->GetShownKeyTips(), QStringList({"F", "H", "V"}));
    QTest::keyClick(&r.window, Qt::Key_H);
    // The popup button shows only its own tip AA; the tips of its menu entries, AX and AP, are not
    // listed at this level.
    EXPECT_EQ(r.ribbon->GetShownKeyTips(), QStringList({"FO", "FA", "AA"}));
    // Two letters: the first narrows, the second runs.
    QTest::keyClick(&r.window, Qt::Key_F);
    // F fits both FO and FA, so nothing runs yet. The A that follows leaves only FA, the save
    // command 33792, and running it ends the mode.
    EXPECT_TRUE(r.ribbon->IsKeyTipMode());
    EXPECT_EQ(used.count(), 0);
    QTest::keyClick(&r.window, Qt::Key_A);
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used.first().at(0).toInt(), 33792);
    EXPECT_FALSE(r.ribbon->IsKeyTipMode());

    // A check box by its tip.
    r.ribbon->ShowKeyTips(1);
    // Letters are accepted in lower case although the table holds them in capitals. V opens the
    // second tab, then T and H together select the check box.
    EXPECT_TRUE(r.ribbon->HandleKeyTip("v"));
    EXPECT_TRUE(r.ribbon->HandleKeyTip("t"));
    EXPECT_TRUE(r.ribbon->HandleKeyTip("h"));
    EXPECT_TRUE(r.thumbs->isChecked());
    EXPECT_EQ(used.last().at(0).toInt(), 33837);
    // A tip that matches nothing is refused and the mode stays.
    r.ribbon->ShowKeyTips(1);
    EXPECT_FALSE(r.ribbon->HandleKeyTip("Q"));
    EXPECT_TRUE(r.ribbon->IsKeyTipMode());
    // A click leaves the mode.
    QTest::mouseClick(r.page, Qt::LeftButton);
    EXPECT_FALSE(r.ribbon->IsKeyTipMode());
}

} // namespace
