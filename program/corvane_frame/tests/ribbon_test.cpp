/*
 * Checks the finished ribbon, file menu, status bar and key table against the layout, texts and
 * command numbers written out here. A ribbon test first calls ensureApp, since widgets need an
 * application object, then fills an empty CRVRibbonBar with CreateRibbon, which also returns the
 * zoom box. The tests then walk the real widgets: a command button in a tab has a default action
 * whose data is the command number, and menus are read through their actions. Icons are compared
 * pixel by pixel, and the arrow test shows the ribbon and grabs its buttons as images.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

#include "FrameTestSupport.h"
#include "brasken/CRVCommandBars.h"
#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVRibbonButton.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_frame/CColorGallery.h"
#include "corvane_frame/CQuickAccessPage.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/MainRibbon.h"

using namespace Corvane;

namespace {

// The caption is UTF-8 and is converted before comparing. The numbers name controls that must lie
// in the group; their order and further controls are not checked.
struct GroupLayout {
    const char* caption;
    QList<int> ids;
};

struct TabLayout {
    const char* caption;
    const char* keyTip;
    QList<GroupLayout> groups;
};

// A separator becomes "-" so that a position in the returned list is also the position in
// actions(), which the tests rely on when they pick an item by index.
QStringList actionTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// An icon as a control shows it.
struct Shown {
    int id;
    QString where;
    QString text; // the control's caption
    QImage image;
};

// One pixel format for all images, so that comparing two of them compares pixels and not storage.
// A null icon gives a null image, which the icon test rejects first.
QImage iconImage(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Goes down into a submenu before adding the entry itself. An action without data has no command
// number and adds no icon of its own, though its submenu is still searched; the growing path in
// where serves the failure messages.
void collectMenu(const QMenu* menu, const QString& where, QList<Shown>& shown) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) collectMenu(a->menu(), where + QStringLiteral(" › ") + a->text(), shown);
        if (a->data().isValid())
            shown.append({a->data().toInt(), where + QStringLiteral(" › ") + a->text(), a->text(), iconImage(a->icon(), 16)});
    }
}

// Every icon of the ribbon: its buttons at their own sizes, the items of their menus and of
// the file menu, and the quick-access toolbar holding every command it may hold.
QList<Shown> shownIcons(CRVRibbonBar& ribbon) {
    // This changes the ribbon: the quick-access commands it was created with are replaced by those
    // of all categories.
    QList<int> quick;
    for (const auto& category : CCustomizePageQuickAccessToolbar::Categories()) quick += category.commands;
    ribbon.SetQuickAccessCommands(quick);
    QList<Shown> shown;
    for (int t = 0; t < ribbon.GetTabCount(); ++t) {
        for (QToolButton* button : ribbon.GetTab(t)->findChildren<QToolButton*>()) {
            if (!button->defaultAction()) continue;
            const int id = button->defaultAction()->data().toInt();
            shown.append({id, ribbon.GetTab(t)->GetCaption() + QStringLiteral(" › ") + ribbon.GetCommandCaption(id),
                          button->text(), iconImage(button->icon(), button->iconSize().width())});
            if (button->menu()) collectMenu(button->menu(), ribbon.GetCommandCaption(id), shown);
        }
    }
    collectMenu(ribbon.GetSystemButton()->menu(), QStringLiteral("ファイル"), shown);
    for (QToolButton* button : ribbon.GetQuickAccessBar()->findChildren<QToolButton*>())
        shown.append({button->defaultAction()->data().toInt(), QStringLiteral("クイック アクセス › ") + button->text(),
                      button->text(), iconImage(button->icon(), button->iconSize().width())});
    return shown;
}

} // namespace

TEST(MainRibbonTest, EveryCommandShowsADrawnIconOfItsOwn) {
    frame_test::ensureApp();
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    const QList<Shown> shown = shownIcons(ribbon);
    // The checks below run over what was collected, so an almost empty list would pass them; this
    // stops the test first.
    ASSERT_GT(shown.size(), 120);
    QSet<int> ids;
    for (const Shown& s : shown) {
        ids.insert(s.id);
        const QString where = s.where;
        ASSERT_FALSE(s.image.isNull()) << where.toStdString();
        const int size = s.image.width();
        EXPECT_TRUE(size == 16 || size == 32) << where.toStdString() << " " << size;
        // Not the stand-in of a command without a drawing: a letter on a coloured tile.
        EXPECT_NE(s.image, iconImage(CRVRibbonBar::MakeBadgeIcon(s.id, ribbon.GetCommandCaption(s.id)), size))
            << where.toStdString();
        EXPECT_NE(s.image, iconImage(CRVRibbonBar::MakeBadgeIcon(s.id, s.text), size)) << where.toStdString();
        // Something is drawn.
        int opaque = 0;
        // A pixel counts when its alpha is above 128. More than a tenth must count: for 16 × 16
        // that is 256 / 10 = 25, so at least 26 pixels, and for 32 × 32 at least 103.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) opaque += qAlpha(s.image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, size * size / 10) << where.toStdString();
    }
    // Two commands never look alike, at either size; one command looks the same everywhere.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown.at(i);
            const Shown& b = shown.at(j);
            // Images of different size are unequal anyway, which would fail the same-command check
            // and make the other one worthless.
            if (a.image.size() != b.image.size()) continue;
            if (a.id == b.id)
                EXPECT_EQ(a.image, b.image) << a.where.toStdString() << " / " << b.where.toStdString();
            else
                EXPECT_NE(a.image, b.image) << a.where.toStdString() << " / " << b.where.toStdString();
        }
    // Both sizes are drawn for every command of the table too (those without a control of
    // their own included), not one scaled from the other, and no two alike.
    const CRVCommandTable& table = ribbon.GetCommandTable();
    for (int i = 0; i < table.GetCount(); ++i) ids.insert(table.At(i).id);
    for (int size : {16, 32}) {
        // Starts empty for each size, so an image is compared only with the earlier ones of its
        // own size.
        QHash<int, QImage> images;
        for (int id : ids) {
            const QIcon icon = ribbon.GetCommandIcon(id);
            // QIcon may answer with a smaller size than asked but not with a larger one, so an
            // icon that holds only a 16-pixel drawing fails at 32.
            EXPECT_EQ(icon.actualSize(QSize(size, size)), QSize(size, size)) << id;
            const QImage image = iconImage(icon, size);
            EXPECT_NE(image, iconImage(CRVRibbonBar::MakeBadgeIcon(id, ribbon.GetCommandCaption(id)), size)) << id;
            for (auto other = images.cbegin(); other != images.cend(); ++other)
                EXPECT_NE(image, other.value()) << id << " / " << other.key() << " at " << size;
            images.insert(id, image);
        }
    }
}

TEST(MainRibbonTest, ButtonsThatOpenAMenuShowADropDownArrow) {
    frame_test::ensureApp();
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    ribbon.resize(1600, ribbon.sizeHint().height());
    ribbon.show();
    QList<int> popups = {ID_RECOGNIZE_AUTO, ID_AREA_HEADING_MENU, ID_IMAGE_FORMAT_MENU, ID_SAVE_FORMAT_MENU, ID_ROTATE_MENU};
    popups += ColorPopupIds();
    int checked = 0;
    for (int t = 0; t < ribbon.GetTabCount(); ++t) {
        ribbon.SetCurrentTab(t);
        // Runs pending layout work after the switch, so that the buttons of the tab now shown have
        // their geometry before they are measured and drawn.
        QApplication::processEvents();
        for (QToolButton* plain : ribbon.GetTab(t)->findChildren<QToolButton*>()) {
            if (!plain->defaultAction()) continue;
            const int id = plain->defaultAction()->data().toInt();
            const std::string name = ribbon.GetCommandCaption(id).toStdString();
            auto* button = qobject_cast<CRVRibbonButton*>(plain);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->menu() != nullptr, popups.contains(id)) << name;
            const QRect arrow = button->GetArrowRect();
            if (!button->menu()) {
                EXPECT_TRUE(arrow.isEmpty()) << name;
                continue;
            }
            ++checked;
            ASSERT_FALSE(arrow.isEmpty()) << name;
            EXPECT_TRUE(button->rect().contains(arrow)) << name;
            const QImage image = button->grab().toImage();
            const qreal scale = image.devicePixelRatio();
            // Button coordinates are logical while the grabbed image has device pixels: at a ratio
            // of 2, point (10, 5) reads pixel (20, 10). Grey values under 140 count as dark.
            auto dark = [&](int x, int y) { return qGray(image.pixel(int(x * scale), int(y * scale))) < 140; };
            // The arrow is drawn, clear of the icon and of the caption.
            int inArrow = 0;
            for (int y = arrow.top(); y <= arrow.bottom(); ++y)
                for (int x = arrow.left(); x <= arrow.right(); ++x) inArrow += dark(x, y);
            EXPECT_GE(inArrow, 6) << name;
            if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                // With the caption under the icon, the arrow must start no higher than the icon's
                // height, and the row just above it must hold nothing dark, so the caption cannot
                // touch it.
                EXPECT_GE(arrow.top(), button->iconSize().height()) << name;
                for (int x = arrow.left(); x <= arrow.right(); ++x) EXPECT_FALSE(dark(x, arrow.top() - 1)) << name;
            } else {
                // Icon width plus text width, without margins, is the least the content can take:
                // a 16-pixel icon and 40 pixels of text put the arrow beyond 56. The column to the
                // left of the arrow must be clear over the full height.
                const int captionEnd = button->iconSize().width() + button->fontMetrics().horizontalAdvance(button->text());
                EXPECT_GT(arrow.left(), captionEnd) << name;
                for (int y = 0; y < button->height(); ++y) EXPECT_FALSE(dark(arrow.left() - 1, y)) << name;
            }
        }
    }
    // Five fixed menu buttons and fourteen colours, each met once. Without this count a popup
    // button absent from all tabs would go unnoticed, since the loop judges only the buttons it
    // finds.
    EXPECT_EQ(checked, 5 + 14);
}

TEST(MainRibbonTest, TabsGroupsAndControlsInTheirPlaces) {
    frame_test::ensureApp();
    CRVRibbonBar ribbon;
    QComboBox* zoom = CreateRibbon(ribbon, 96);
    const TabLayout tabs[] = {
        {"ホーム", "H", {{"ファイル", {ID_FILE_OPEN_DOCUMENT, ID_FILE_SAVE_INFO}}, {"ツール", {ID_TOOL_SELECT, ID_TOOL_HAND, ID_TOOL_ZOOM, ID_VIEW_BACK}}, {"編集", {ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR}}, {"認識", {ID_RECOGNIZE_AUTO}}, {"枠の作成", {ID_AREA_BODY, ID_AREA_HEADING_MENU, ID_AREA_BREAK, ID_AREA_IMAGE, ID_IMAGE_FORMAT_MENU, ID_IMAGE_SAVE_TEXT}}, {"抽出順序指定", {ID_OUTPUT_ORDER_AUTO, ID_OUTPUT_ORDER_MANUAL}}, {"テキスト抽出", {ID_OMISSION_CHECK, ID_SAVE_FORMAT_MENU, ID_SAVE_PAGE_RANGE}}}},
        {"表示", "V", {{"表示", {ID_VIEW_THUMBNAIL, ID_VIEW_STATUS_BAR}}, {"ページ移動", {ID_PAGE_FIRST, ID_PAGE_PREV, ID_PAGE_NUMBER, ID_PAGE_NEXT, ID_PAGE_LAST}}, {"ズーム", {ID_ZOOM_OUT, ID_ZOOM_COMBO, ID_ZOOM_IN, ID_ZOOM_FIT_PAGE, ID_ZOOM_FIT_WIDTH}}, {"枠の色", {ID_COLOR_BODY, ID_COLOR_IMAGE, ID_COLOR_HEADING1, ID_COLOR_HEADING2, ID_COLOR_HEADING3, ID_COLOR_HEADING4, ID_COLOR_HEADING5, ID_COLOR_HEADING6, ID_COLOR_NUMBER, ID_COLOR_EXTRACT_RANGE, ID_COLOR_EXCLUDE_RANGE, ID_COLOR_HIGHLIGHT, ID_COLOR_ORDER_SELECT, ID_COLOR_TABLE}}}},
        {"ツール", "T", {{"ページ", {ID_AREA_EXTRACT_RANGE, ID_AREA_EXCLUDE_RANGE, ID_ROTATE_MENU}}, {"適用", {ID_APPLY_OTHER_PAGES}}, {"オフセット", {ID_PAGE_OFFSET_X, ID_PAGE_OFFSET_Y}}, {"テンプレート", {ID_TEMPLATE_OPEN, ID_TEMPLATE_SAVE}}}},
    };
    ASSERT_EQ(ribbon.GetTabCount(), 3);
    for (int t = 0; t < 3; ++t) {
        CRVRibbonTab* tab = ribbon.GetTab(t);
        EXPECT_EQ(tab->GetCaption(), QString::fromUtf8(tabs[t].caption));
        EXPECT_EQ(tab->GetKeyTip(), QString::fromUtf8(tabs[t].keyTip));
        const QList<CRVRibbonGroup*> groups = tab->GetGroups();
        ASSERT_EQ(groups.size(), tabs[t].groups.size()) << tabs[t].caption;
        for (int g = 0; g < groups.size(); ++g) {
            const GroupLayout& want = tabs[t].groups.at(g);
            EXPECT_EQ(groups.at(g)->GetCaption(), QString::fromUtf8(want.caption));
            for (int id : want.ids) {
                // FindControls can return more than one widget for a command, so one of them
                // inside this group is enough.
                const QList<QWidget*> controls = ribbon.FindControls(id);
                const bool inGroup = std::any_of(controls.begin(), controls.end(),
                                                 [&](QWidget* w) { return groups.at(g)->isAncestorOf(w); });
                EXPECT_TRUE(inGroup) << want.caption << " " << id;
            }
        }
    }
    // Captions come from the command table; the popups carry their menus.
    auto* open = qobject_cast<QToolButton*>(ribbon.FindControls(ID_FILE_OPEN_DOCUMENT).value(0));
    // On an empty list value(0) gives null and qobject_cast passes null on, so a control that was
    // not created is reported here, before the pointer is used.
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("開く"));
    auto* headings = qobject_cast<QToolButton*>(ribbon.FindControls(ID_AREA_HEADING_MENU).value(0));
    ASSERT_NE(headings, nullptr);
    ASSERT_NE(headings->menu(), nullptr);
    EXPECT_EQ(actionTexts(headings->menu()),
              QStringList({"見出し１", "見出し２", "見出し３", "見出し４", "見出し５", "見出し６"}));
    auto* recognise = qobject_cast<QToolButton*>(ribbon.FindControls(ID_RECOGNIZE_AUTO).value(0));
    EXPECT_EQ(actionTexts(recognise->menu()),
              QStringList({"ページを解析して認識", "ページを画像化して認識", "-", "範囲を指定して認識"}));
    // Menu items send their own commands, those without a table entry too.
    QSignalSpy commands(&ribbon, &CRVRibbonBar::commandTriggered);
    // Indexes count the separator: item 3 is the last entry, after the "-" at 2. The spy is read
    // without running events, so a command must be sent within trigger() itself.
    recognise->menu()->actions().at(3)->trigger();
    headings->menu()->actions().at(4)->trigger();
    recognise->menu()->actions().at(1)->trigger();
    ASSERT_EQ(commands.count(), 3);
    EXPECT_EQ(commands.at(0).at(0).toInt(), ID_RECOGNIZE_RANGE);
    EXPECT_EQ(commands.at(1).at(0).toInt(), ID_AREA_HEADING5);
    EXPECT_EQ(commands.at(2).at(0).toInt(), ID_RECOGNIZE_OCR);
    auto* rotate = qobject_cast<QToolButton*>(ribbon.FindControls(ID_ROTATE_MENU).value(0));
    EXPECT_EQ(actionTexts(rotate->menu()), QStringList({"0度", "右90度", "左90度", "180度"}));

    // The zoom box: the ten presets as bare numbers, 70 pixels at 96 dpi.
    ASSERT_NE(zoom, nullptr);
    QStringList items;
    for (int i = 0; i < zoom->count(); ++i) items << zoom->itemText(i);
    EXPECT_EQ(items, QStringList({"25", "50", "75", "100", "125", "150", "200", "400", "800", "1600"}));
    EXPECT_EQ(zoom->width(), 70);

    // The tagged-PDF command has no control; the close button waits for a document.
    EXPECT_TRUE(ribbon.FindControls(ID_SAVE_TAGGED_PDF).isEmpty());
    ASSERT_NE(ribbon.GetCloseButton(), nullptr);
    // The ribbon is not shown in this test, so isVisible() would be false in any case; isVisibleTo
    // asks whether the button would appear if the ribbon did.
    EXPECT_FALSE(ribbon.GetCloseButton()->isVisibleTo(&ribbon));
    EXPECT_EQ(ribbon.GetCloseButton()->toolTip(), QStringLiteral("作業中のファイルを閉じる"));
}

TEST(MainRibbonTest, ZoomBoxWidthFollowsTheScreen) {
    frame_test::ensureApp();
    struct Case {
        int dpi;
        int width;
    };
    // The width does not follow one ratio. At 96 and 72 dpi it fits 70/96 of the resolution, where
    // 72 × 70 / 96 = 52.5 is cut to 52; at 120 and 192 it fits 80/96, which gives 100 and 160.
    for (const Case& c : {Case{96, 70}, Case{72, 52}, Case{120, 100}, Case{192, 160}}) {
        CRVRibbonBar ribbon;
        EXPECT_EQ(CreateRibbon(ribbon, c.dpi)->width(), c.width) << c.dpi;
    }
}

TEST(MainRibbonTest, FileMenuUnderTheSystemButton) {
    frame_test::ensureApp();
    CRVRibbonBar ribbon;
    CreateRibbon(ribbon, 96);
    QToolButton* system = ribbon.GetSystemButton();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->text(), QStringLiteral("ファイル"));
    QMenu* menu = system->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actionTexts(menu), QStringList({"開く", "保存", "名前をつけて保存", "閉じる", "-", "ファイル履歴から開く", "-",
                                              "テキスト保存", "-", "オプション", "ヘルプ", "バージョン情報", "-", "終了"}));
    // Separators take an index too: the history entry is item 5, after the "-" at 4, and the text
    // menu is item 7.
    QMenu* recent = menu->actions().at(5)->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(actionTexts(recent), QStringList({"履歴1", "履歴2", "履歴3", "履歴4", "履歴5", "履歴6", "履歴7", "履歴8",
                                                "履歴9", "-", "ファイル履歴のクリア"}));
    QMenu* save = menu->actions().at(7)->menu();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(actionTexts(save), QStringList({"HTML保存", "TEXT保存"}));
    // Alt shows the tips of the system button and the tabs.
    ribbon.ShowKeyTips(1);
    const QStringList tips = ribbon.GetShownKeyTips();
    for (const char* tip : {"F", "H", "V", "T"}) EXPECT_TRUE(tips.contains(QString::fromUtf8(tip))) << tip;
}

TEST(MainStatusBarTest, PanesInOrderWithTheirButtons) {
    frame_test::ensureApp();
    CRVStatusBar bar;
    CreateStatusBar(bar);
    const QList<int> ids = {0, ID_INDICATOR_POSITION, ID_INDICATOR_SIZE, ID_INDICATOR_DPI, ID_PAGE_FIRST,
                            ID_PAGE_PREV, ID_INDICATOR_PAGE, ID_PAGE_NEXT, ID_PAGE_LAST, ID_ZOOM_OUT,
                            ID_INDICATOR_ZOOM, ID_ZOOM_IN, ID_ZOOM_FIT_PAGE, ID_ZOOM_FIT_WIDTH};
    ASSERT_EQ(bar.GetPaneCount(), ids.size());
    for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(bar.GetItemID(i), ids.at(i)) << i;
    auto* zoomIn = qobject_cast<QAbstractButton*>(bar.GetPane(bar.CommandToIndex(ID_ZOOM_IN)));
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_EQ(zoomIn->text(), QStringLiteral("+"));
    EXPECT_EQ(zoomIn->toolTip(), QStringLiteral("表示を拡大します"));
    // The position pane starts with 19 spaces, not with an empty text.
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_POSITION)), QString(19, u' '));
}

TEST(MainAcceleratorsTest, KeysSendTheirCommandsOnce) {
    struct Case {
        QKeySequence key;
        int command;
    };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_EDIT_SELECT_ALL},
        {QKeySequence(Qt::SHIFT | Qt::Key_A), ID_TOOL_SELECT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace), ID_EDIT_REDO},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Slash), ID_CHANGE_TO_TABLE},
        {QKeySequence(Qt::Key_Escape), ID_INTERNAL_SELECT_MODE},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_PAGE_FIRST},
        {QKeySequence(Qt::Key_F5), ID_INTERNAL_RELOAD_PAGE},
    };
    const QList<Accelerator>& keys = MainAccelerators();
    for (const Case& c : cases) {
        // Compares whole key sequences, modifiers included, so the slash of the number pad is not
        // the plain slash.
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const Accelerator& a) { return a.key == c.key; });
        ASSERT_NE(it, keys.end()) << c.key.toString().toStdString();
        EXPECT_EQ(it->command, c.command) << c.key.toString().toStdString();
    }
    QSet<QString> seen;
    // The comma expression inserts the key and yields true; a key already in the set stops at the
    // first operand and fails. A repeated key is thus caught even when both entries send the same
    // command.
    for (const Accelerator& a : keys) EXPECT_TRUE(!seen.contains(a.key.toString()) && (seen.insert(a.key.toString()), true));
    // The table's length is fixed here, so adding or removing a key means changing this number as
    // well.
    EXPECT_EQ(keys.size(), 34);
}
