/*
 * Builds the main window's command surfaces: the ribbon with its file menu, the status bar and the
 * keyboard shortcuts. The three are tied together by command ids, so one command can be reached
 * from several places. CreateRibbon first gives the ribbon its command table and icon provider,
 * then makes the menus and tabs that look up captions, icons and actions by id. It returns the
 * zoom combo box, the one control the caller gets directly. Nothing here carries out a command.
 */
#include "corvane_frame/MainRibbon.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_frame/CommandIcons.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/CommandTable.h"

namespace Corvane {

namespace {

using Style = CRVRibbonGroup::ButtonStyle;

// Menu items whose commands have no entry of their own in the command table.
QString menuCaption(int id) {
    // The six heading ids must be consecutive, because the digit comes from the distance to the
    // first. ID_AREA_HEADING3 gives 0xFF11 + 2 = 0xFF13, the full-width 3.
    if (id >= ID_AREA_HEADING1 && id <= ID_AREA_HEADING6)
        return QStringLiteral("見出し") + QChar(0xFF11 + (id - ID_AREA_HEADING1)); // full-width digit
    return QString();
}

// The lists may hold 0 between commands. It has no caption of its own here, so no action is looked
// up for it.
QMenu* makeMenu(CRVRibbonBar& ribbon, const QList<int>& ids) {
    QMenu* menu = ribbon.CreateMenu(ids, &ribbon);
    for (int id : ids) {
        const QString caption = menuCaption(id);
        // Set on the ribbon's action and not on the menu, since menuCaption covers commands the
        // table leaves without text.
        if (!caption.isEmpty()) ribbon.GetAction(id)->setText(caption);
    }
    return menu;
}

// The file menu under the system button, with the recent files and the text export as
// sub-menus named by their commands.
QMenu* makeFileMenu(CRVRibbonBar& ribbon) {
    // Owned by the ribbon, as are the sub-menus: QMenu::addMenu does not take ownership of the
    // menu it is given.
    auto* menu = new QMenu(&ribbon);
    auto add = [&](int id) { menu->addAction(ribbon.GetAction(id)); };
    // The id here names the sub-menu and supplies its title and icon; it is not added as an item
    // that can be chosen. The ids in the list become the items.
    auto sub = [&](int id, const QList<int>& ids) {
        QMenu* popup = makeMenu(ribbon, ids);
        popup->setTitle(ribbon.GetCommandCaption(id));
        popup->setIcon(ribbon.GetCommandIcon(id));
        menu->addMenu(popup);
    };
    add(ID_FILE_OPEN_DOCUMENT);
    add(ID_FILE_SAVE_INFO);
    add(ID_FILE_SAVE_INFO_AS);
    add(ID_FILE_CLOSE_DOCUMENT);
    menu->addSeparator();
    sub(ID_FILE_MRU_MENU, {ID_FILE_MRU1, ID_FILE_MRU2, ID_FILE_MRU3, ID_FILE_MRU4, ID_FILE_MRU5, ID_FILE_MRU6,
                           ID_FILE_MRU7, ID_FILE_MRU8, ID_FILE_MRU9, 0, ID_FILE_MRU_CLEAR});
    menu->addSeparator();
    sub(ID_SAVE_FORMAT_MENU, {ID_SAVE_HTML, ID_SAVE_TEXT});
    menu->addSeparator();
    add(ID_APP_OPTIONS);
    add(ID_APP_HELP);
    add(ID_APP_VERSION);
    menu->addSeparator();
    add(ID_FILE_EXIT);
    return menu;
}

// Converts a width meant for 96 dpi. 80 pixels become 100 at 120 dpi and 120 at 144 dpi; fractions
// are cut off, so 80 at 100 dpi gives 83.
int scaled(int pixels, int screenDpi) { return pixels * screenDpi / 96; }

} // namespace

// Public so that other code can show the same words; CreateRibbon puts them on the action of
// ID_RECOGNIZE_OCR.
QString RecognizeOcrCaption() { return QStringLiteral("ページを画像化して認識"); }

const QList<int>& ZoomPresets() {
    // Plain numbers without a percent sign. CreateRibbon turns them into the combo box entries in
    // this order.
    static const QList<int> presets = {25, 50, 75, 100, 125, 150, 200, 400, 800, 1600};
    return presets;
}

QComboBox* CreateRibbon(CRVRibbonBar& ribbon, int screenDpi) {
    // An unknown resolution counts as 96 dpi; a zero would otherwise scale the edit fields to no
    // width at all.
    if (screenDpi <= 0) screenDpi = 96;
    // The table and the icon provider come before the first menu, because makeFileMenu already
    // asks the ribbon for captions and icons.
    ribbon.SetCommandTable(CommandTable());
    LoadCommandIcons(ribbon);
    ribbon.SetSystemButton(ID_FILE_MENU, makeFileMenu(ribbon));

    CRVRibbonTab* home = ribbon.AddTab(QStringLiteral("ホーム"), QStringLiteral("H"));
    // g is reused for the group being filled, so each button goes to the group added last. Moving
    // a line past the next AddGroup moves its button too.
    CRVRibbonGroup* g = home->AddGroup(QStringLiteral("ファイル"));
    g->AddButton(ID_FILE_OPEN_DOCUMENT);
    g->AddButton(ID_FILE_SAVE_INFO);
    g = home->AddGroup(QStringLiteral("ツール"));
    g->AddButton(ID_TOOL_SELECT);
    for (int id : {ID_TOOL_HAND, ID_TOOL_ZOOM, ID_VIEW_BACK}) g->AddButton(id, Style::IconAndCaption);
    g = home->AddGroup(QStringLiteral("編集"));
    g->AddButton(ID_EDIT_PASTE);
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR}) g->AddButton(id, Style::IconAndCaption);
    g = home->AddGroup(QStringLiteral("認識"));
    // The command table has no row for this command, so its text is set here before the menu that
    // lists it is built.
    ribbon.GetAction(ID_RECOGNIZE_OCR)->setText(RecognizeOcrCaption());
    g->AddPopupButton(ID_RECOGNIZE_AUTO,
                      makeMenu(ribbon, {ID_RECOGNIZE_ANALYZE, ID_RECOGNIZE_OCR, 0, ID_RECOGNIZE_RANGE}));
    g = home->AddGroup(QStringLiteral("枠の作成"));
    g->AddButton(ID_AREA_BODY);
    g->AddPopupButton(ID_AREA_HEADING_MENU,
                      makeMenu(ribbon, {ID_AREA_HEADING1, ID_AREA_HEADING2, ID_AREA_HEADING3, ID_AREA_HEADING4,
                                        ID_AREA_HEADING5, ID_AREA_HEADING6}));
    g->AddButton(ID_AREA_BREAK);
    g->AddButton(ID_AREA_IMAGE);
    g->AddPopupButton(ID_IMAGE_FORMAT_MENU,
                      makeMenu(ribbon, {ID_IMAGE_FORMAT_PNG, ID_IMAGE_FORMAT_JPEG, ID_IMAGE_FORMAT_SVG}),
                      Style::IconAndCaption);
    g->AddButton(ID_IMAGE_SAVE_TEXT, Style::IconAndCaption);
    g = home->AddGroup(QStringLiteral("抽出順序指定"));
    // Both show the output order's drawing, each with a mark of its own.
    for (int id : {ID_OUTPUT_ORDER_AUTO, ID_OUTPUT_ORDER_MANUAL}) g->AddButton(id, Style::IconAndCaption);
    g = home->AddGroup(QStringLiteral("テキスト抽出"));
    g->AddButton(ID_OMISSION_CHECK);
    // The same two commands as in the file menu, but through a separate makeMenu call, as that
    // other popup has the file menu's title and icon set on it.
    g->AddPopupButton(ID_SAVE_FORMAT_MENU, makeMenu(ribbon, {ID_SAVE_HTML, ID_SAVE_TEXT}));
    g->AddButton(ID_SAVE_PAGE_RANGE);

    CRVRibbonTab* view = ribbon.AddTab(QStringLiteral("表示"), QStringLiteral("V"));
    g = view->AddGroup(QStringLiteral("表示"));
    g->AddCheckBox(ID_VIEW_THUMBNAIL);
    g->AddCheckBox(ID_VIEW_STATUS_BAR);
    g = view->AddGroup(QStringLiteral("ページ移動"));
    // Rows are opened and closed in pairs; the controls up to EndRow belong to this one, with the
    // page number between the backward and forward buttons.
    g->BeginRow();
    g->AddButton(ID_PAGE_FIRST, Style::IconOnly);
    g->AddButton(ID_PAGE_PREV, Style::IconOnly);
    g->AddEdit(ID_PAGE_NUMBER, scaled(80, screenDpi))->setAlignment(Qt::AlignCenter);
    g->AddSpace(2);
    g->AddButton(ID_PAGE_NEXT, Style::IconOnly);
    g->AddButton(ID_PAGE_LAST, Style::IconOnly);
    g->EndRow();
    g = view->AddGroup(QStringLiteral("ズーム"));
    g->BeginRow();
    g->AddButton(ID_ZOOM_OUT, Style::IconAndCaption);
    QStringList presets;
    for (int p : ZoomPresets()) presets << QString::number(p);
    // The base width itself depends on the resolution: 70 pixels up to 96 dpi, 80 above. At 96 dpi
    // the box is 70 wide, at 120 dpi 80 * 120 / 96 = 100.
    QComboBox* zoom = g->AddComboBox(ID_ZOOM_COMBO, presets, scaled(screenDpi <= 96 ? 70 : 80, screenDpi));
    // Makes the list tall enough for every preset, as Qt would otherwise scroll it when there are
    // more than its default number of items.
    zoom->setMaxVisibleItems(int(presets.size()));
    g->AddSpace(2);
    for (int id : {ID_ZOOM_IN, ID_ZOOM_FIT_PAGE, ID_ZOOM_FIT_WIDTH}) g->AddButton(id, Style::IconAndCaption);
    g->EndRow();
    g = view->AddGroup(QStringLiteral("枠の色"));
    // The colour galleries fill these popups.
    for (int id : {ID_COLOR_BODY, ID_COLOR_IMAGE, ID_COLOR_HEADING1, ID_COLOR_HEADING2, ID_COLOR_HEADING3,
                   ID_COLOR_HEADING4, ID_COLOR_HEADING5, ID_COLOR_HEADING6, ID_COLOR_NUMBER, ID_COLOR_EXTRACT_RANGE,
                   ID_COLOR_EXCLUDE_RANGE, ID_COLOR_HIGHLIGHT, ID_COLOR_ORDER_SELECT, ID_COLOR_TABLE})
        g->AddPopupButton(id, new QMenu(&ribbon), Style::IconAndCaption);

    CRVRibbonTab* tools = ribbon.AddTab(QStringLiteral("ツール"), QStringLiteral("T"));
    g = tools->AddGroup(QStringLiteral("ページ"));
    g->AddButton(ID_AREA_EXTRACT_RANGE);
    g->AddButton(ID_AREA_EXCLUDE_RANGE);
    g->AddPopupButton(ID_ROTATE_MENU, makeMenu(ribbon, {ID_ROTATE_0, ID_ROTATE_RIGHT90, ID_ROTATE_LEFT90, ID_ROTATE_180}));
    g = tools->AddGroup(QStringLiteral("適用"));
    g->AddButton(ID_APPLY_OTHER_PAGES);
    g = tools->AddGroup(QStringLiteral("オフセット"));
    // Negative offsets are allowed, so the start value is set to 0 explicitly and does not depend
    // on the lower limit.
    for (int id : {ID_PAGE_OFFSET_X, ID_PAGE_OFFSET_Y}) g->AddSpinEdit(id, scaled(80, screenDpi), -100000, 100000)->setValue(0);
    g = tools->AddGroup(QStringLiteral("テンプレート"));
    g->AddButton(ID_TEMPLATE_OPEN);
    g->AddButton(ID_TEMPLATE_SAVE);

    ribbon.AddCloseButton(ID_FILE_CLOSE_DOCUMENT, QStringLiteral("×"), QStringLiteral("作業中のファイルを閉じる"));
    // Hidden at first; the close control appears only after a later ShowCloseControl(true).
    ribbon.ShowCloseControl(false);
    return zoom;
}

// The order of the calls is the order of the panes. The page and zoom indicators are each added
// between the two buttons that change them.
void CreateStatusBar(CRVStatusBar& bar) {
    bar.AddPane(0, QString(), {}, true);
    bar.AddPane(ID_INDICATOR_POSITION, QString(19, u' '), {4, 0, 6, 0});
    bar.AddPane(ID_INDICATOR_SIZE, QString(18, u' '), {4, 0, 6, 0});
    bar.AddPane(ID_INDICATOR_DPI, QString(7, u' '), {4, 0, 6, 0});
    // Button panes share their ids with ribbon commands but bring their own short captions and
    // tips, so a changed caption in the command table does not reach them.
    bar.AddButtonPane(ID_PAGE_FIRST, QStringLiteral("<<"), QStringLiteral("先頭ページに移動します"), {4, 0, 4, 0});
    bar.AddButtonPane(ID_PAGE_PREV, QStringLiteral("<"), QStringLiteral("一つ前のページに移動します"), {4, 0, 4, 0});
    bar.AddPane(ID_INDICATOR_PAGE, QString(11, u' '), {8, 0, 8, 0});
    bar.AddButtonPane(ID_PAGE_NEXT, QStringLiteral(">"), QStringLiteral("次のページに移動します"), {4, 0, 4, 0});
    bar.AddButtonPane(ID_PAGE_LAST, QStringLiteral(">>"), QStringLiteral("最後のページに移動します"), {4, 0, 6, 0});
    bar.AddButtonPane(ID_ZOOM_OUT, QStringLiteral("-"), QStringLiteral("表示を縮小します"), {4, 0, 4, 0});
    bar.AddPane(ID_INDICATOR_ZOOM, QString(19, u' '), {8, 0, 8, 0});
    bar.AddButtonPane(ID_ZOOM_IN, QStringLiteral("+"), QStringLiteral("表示を拡大します"), {4, 0, 6, 0});
    bar.AddButtonPane(ID_ZOOM_FIT_PAGE, QStringLiteral("ロ"), QStringLiteral("ページ全体を表示します"), {4, 0, 6, 0});
    bar.AddButtonPane(ID_ZOOM_FIT_WIDTH, QStringLiteral("日"), QStringLiteral("ページの幅に合わせて表示します"),
                      {4, 0, 6, 0});
}

// Only pairs of key and command; connecting them is left to the caller. Tab, Delete and the
// Shift+letter keys are also used while typing in edit fields, which matters when choosing where
// the shortcuts apply.
const QList<Accelerator>& MainAccelerators() {
    // A command may have several keys, such as Ctrl+C and Ctrl+Insert for copying, but a key
    // should appear once, since Qt treats a doubled shortcut as ambiguous. KeypadModifier keeps
    // the keypad digits apart from the digit row. Shift+Tab is written with Key_Backtab because Qt
    // reports it that way.
    static const QList<Accelerator> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_EDIT_SELECT_ALL},
        {QKeySequence(Qt::SHIFT | Qt::Key_A), ID_TOOL_SELECT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE_INFO},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::Key_Delete), ID_EDIT_CLEAR},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_EDIT_REDO},
        {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace), ID_EDIT_REDO},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), ID_AREA_MERGE},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_0), ID_CHANGE_TO_BODY},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_1), ID_CHANGE_TO_HEADING1},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_2), ID_CHANGE_TO_HEADING2},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_3), ID_CHANGE_TO_HEADING3},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_4), ID_CHANGE_TO_HEADING4},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_5), ID_CHANGE_TO_HEADING5},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_6), ID_CHANGE_TO_HEADING6},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Slash), ID_CHANGE_TO_TABLE},
        {QKeySequence(Qt::Key_Escape), ID_INTERNAL_SELECT_MODE},
        {QKeySequence(Qt::Key_F1), ID_APP_MANUAL},
        {QKeySequence(Qt::Key_F5), ID_INTERNAL_RELOAD_PAGE},
        {QKeySequence(Qt::Key_PageDown), ID_PAGE_NEXT},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ID_PAGE_LAST},
        {QKeySequence(Qt::Key_PageUp), ID_PAGE_PREV},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_PAGE_FIRST},
        {QKeySequence(Qt::Key_Tab), ID_AREA_NEXT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Backtab), ID_AREA_PREV},
        {QKeySequence(Qt::SHIFT | Qt::Key_X), ID_TOOL_ZOOM},
        {QKeySequence(Qt::SHIFT | Qt::Key_Z), ID_TOOL_HAND},
    };
    return keys;
}

} // namespace Corvane
