/*
 * Lets the user choose the commands of the ribbon's quick access toolbar. The left list shows the
 * commands of one category, the right list the toolbar as it stands. The ribbon holds the only
 * real copy of the toolbar: each edit reads its command ids, changes that list and hands it to
 * apply, which writes it back and rebuilds the right list. Edits therefore take effect at once and
 * not when the dialog is accepted. Rows of the right list follow the ribbon's order, so a row
 * number serves as an index into the ids.
 */
#include "corvane_frame/CQuickAccessPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "brasken/CRVRibbonBar.h"
#include "corvane_res/AppMessageBox.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/DialogControls.h"
#include "corvane_frame/QuickAccessSettings.h"

using namespace Corvane;

// The table is built on the first call and shared afterwards. Its order is that of the combo box,
// whose index SelectCategory uses to look up the commands, so captions and command lists have to
// stay paired here.
const QList<CCustomizePageQuickAccessToolbar::Category>& CCustomizePageQuickAccessToolbar::Categories() {
    static const QList<Category> categories = {
        {QStringLiteral("ファイル"),
         {ID_FILE_OPEN_DOCUMENT, ID_FILE_SAVE_INFO, ID_FILE_SAVE_INFO_AS, ID_FILE_CLOSE_DOCUMENT, ID_APP_OPTIONS,
          ID_APP_HELP, ID_APP_VERSION, ID_FILE_EXIT}},
        {QStringLiteral("ツール"), {ID_TOOL_SELECT, ID_TOOL_HAND, ID_TOOL_ZOOM, ID_VIEW_BACK}},
        {QStringLiteral("編集"), {ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR, ID_EDIT_UNDO, ID_EDIT_REDO}},
        {QStringLiteral("認識"), {ID_RECOGNIZE_AUTO, ID_RECOGNIZE_ANALYZE, ID_RECOGNIZE_RANGE}},
        {QStringLiteral("枠の作成"),
         {ID_AREA_BODY, ID_AREA_BREAK, ID_AREA_IMAGE, ID_IMAGE_FORMAT_PNG, ID_IMAGE_FORMAT_JPEG, ID_IMAGE_FORMAT_SVG,
          ID_IMAGE_SAVE_TEXT}},
        {QStringLiteral("テキスト抽出"),
         {ID_OMISSION_CHECK, ID_SAVE_HTML, ID_SAVE_TEXT, ID_SAVE_TAGGED_PDF, ID_SAVE_PAGE_RANGE}},
        {QStringLiteral("表示"), {ID_VIEW_THUMBNAIL, ID_VIEW_STATUS_BAR}},
        {QStringLiteral("ページ移動"), {ID_PAGE_FIRST, ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_LAST}},
        {QStringLiteral("ズーム"), {ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT_PAGE, ID_ZOOM_FIT_WIDTH}},
        {QStringLiteral("ページ"),
         {ID_AREA_EXTRACT_RANGE, ID_AREA_EXCLUDE_RANGE, ID_ROTATE_0, ID_ROTATE_RIGHT90, ID_ROTATE_LEFT90, ID_ROTATE_180}},
        {QStringLiteral("適用"), {ID_APPLY_OTHER_PAGES}},
        {QStringLiteral("テンプレート"), {ID_TEMPLATE_OPEN, ID_TEMPLATE_SAVE}},
    };
    return categories;
}

namespace {

QListWidgetItem* commandItem(CRVRibbonBar& ribbon, int id) {
    auto* item = new QListWidgetItem(ribbon.GetCommandIcon(id), ribbon.GetCommandCaption(id));
    // The id travels with the item, so AddSelected can read it back without knowing the category
    // or the row it came from.
    item->setData(Qt::UserRole, id);
    return item;
}

QPushButton* button(const QString& text, int id, QWidget* parent) {
    auto* b = NameControl(new QPushButton(text, parent), id);
    // A push button in a dialog is otherwise an auto default one, and Enter could press it instead
    // of the dialog's own default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CCustomizePageQuickAccessToolbar::CCustomizePageQuickAccessToolbar(CFrameHost& host, CRVRibbonBar& ribbon,
                                                                   const QString& defaultPath, QWidget* parent)
    : CPropertyPage(QStringLiteral("クイック アクセス"), parent), m_host(host), m_ribbon(ribbon),
      m_defaultPath(defaultPath) {
    m_categories = NameControl(new QComboBox(this), 5000);
    for (const Category& c : Categories()) m_categories->addItem(c.caption);
    m_commands = NameControl(new QListWidget(this), 5001);
    m_toolbar = NameControl(new QListWidget(this), 5002);
    QPushButton* add = button(QStringLiteral("追加(&A) >>"), 5003, this);
    QPushButton* remove = button(QStringLiteral("<< 削除(&R)"), 5004, this);
    QPushButton* up = button(QStringLiteral("▲"), 5005, this);
    QPushButton* down = button(QStringLiteral("▼"), 5006, this);
    QPushButton* reset = button(QStringLiteral("リセット(&S)"), 5007, this);
    // Connected after the box is filled: the first addItem makes index 0 current and would already
    // call SelectCategory, before m_commands has been created.
    connect(m_categories, &QComboBox::currentIndexChanged, this, &CCustomizePageQuickAccessToolbar::SelectCategory);
    connect(add, &QPushButton::clicked, this, &CCustomizePageQuickAccessToolbar::AddSelected);
    connect(m_commands, &QListWidget::itemDoubleClicked, this, &CCustomizePageQuickAccessToolbar::AddSelected);
    connect(remove, &QPushButton::clicked, this, &CCustomizePageQuickAccessToolbar::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(reset, &QPushButton::clicked, this, &CCustomizePageQuickAccessToolbar::OnReset);

    auto* commandsLabel = new QLabel(QStringLiteral("コマンドの選択(&C):"), this);
    commandsLabel->setBuddy(m_categories);
    auto* toolbarLabel = new QLabel(QStringLiteral("クイック アクセス ツール バー(&Q):"), this);
    toolbarLabel->setBuddy(m_toolbar);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(commandsLabel, 0, 0);
    grid->addWidget(toolbarLabel, 0, 2);
    grid->addWidget(m_categories, 1, 0);
    grid->addWidget(m_commands, 2, 0);
    // The toolbar list spans rows 1 and 2, so it stands beside both the category box and the
    // command list.
    grid->addWidget(m_toolbar, 1, 2, 2, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1, 2, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    grid->addLayout(moves, 1, 3, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(reset);
    grid->addLayout(bottom, 3, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    // The signal for the first category went by before the connection was made, so both lists are
    // filled by hand here.
    SelectCategory(0);
    RefreshToolbarList();
}

// Works for the combo box's signal and for a direct call. An index outside the table, such as -1
// for no choice, leaves the command list as it is.
void CCustomizePageQuickAccessToolbar::SelectCategory(int index) {
    if (index < 0 || index >= Categories().size()) return;
    // On a direct call this sets off the signal and enters the method again. The inner call finds
    // the index equal and goes on to fill the list, so the recursion ends after one step; the
    // outer call then fills it again with the same commands.
    if (m_categories->currentIndex() != index) m_categories->setCurrentIndex(index);
    m_commands->clear();
    for (int id : Categories().at(index).commands) m_commands->addItem(commandItem(m_ribbon, id));
    // Selecting the first command gives the add button something to work on straight away.
    m_commands->setCurrentRow(0);
}

void CCustomizePageQuickAccessToolbar::RefreshToolbarList() {
    // Read before clear(), which drops the current row.
    const int row = m_toolbar->currentRow();
    m_toolbar->clear();
    for (int id : m_ribbon.GetQuickAccessCommands()) m_toolbar->addItem(commandItem(m_ribbon, id));
    // The old row is kept where it still exists. Row 4 in a list that now has 4 entries becomes 3,
    // and an empty list gives -1, which means no selection.
    m_toolbar->setCurrentRow(std::min(row, m_toolbar->count() - 1));
}

// Every edit ends here. The list is read back from the ribbon and not filled from ids, so it shows
// what the ribbon really holds.
void CCustomizePageQuickAccessToolbar::apply(const QList<int>& ids, int select) {
    m_ribbon.SetQuickAccessCommands(ids);
    RefreshToolbarList();
    // Replaces the row restored by the refresh. After the last of five entries, row 4, is removed,
    // select is 4 and the count 4, so row 3 becomes current.
    m_toolbar->setCurrentRow(std::min(select, m_toolbar->count() - 1));
}

void CCustomizePageQuickAccessToolbar::AddSelected() {
    QListWidgetItem* item = m_commands->currentItem();
    if (!item) return;
    const int id = item->data(Qt::UserRole).toInt();
    QList<int> ids = m_ribbon.GetQuickAccessCommands();
    // A command stands in the toolbar once at most; adding it again changes neither the order nor
    // the selection.
    if (ids.contains(id)) return;
    ids.append(id);
    // The new command is the last one, so its row is the size less one.
    apply(ids, int(ids.size()) - 1);
}

void CCustomizePageQuickAccessToolbar::RemoveSelected() {
    const int row = m_toolbar->currentRow();
    QList<int> ids = m_ribbon.GetQuickAccessCommands();
    // Without a selected row there is nothing to remove; the upper check keeps the index valid if
    // the ribbon's list is shorter than the one on screen.
    if (row < 0 || row >= ids.size()) return;
    ids.removeAt(row);
    apply(ids, row);
}

// The delta is -1 for up and 1 for down. The first entry moved up would go to -1 and the last one
// moved down to ids.size(); both are ignored, so an entry does not wrap round to the other end.
void CCustomizePageQuickAccessToolbar::MoveSelected(int delta) {
    const int row = m_toolbar->currentRow();
    QList<int> ids = m_ribbon.GetQuickAccessCommands();
    const int to = row + delta;
    if (row < 0 || row >= ids.size() || to < 0 || to >= ids.size()) return;
    ids.move(row, to);
    // Selecting the target row keeps the moved command current, so repeated clicks carry the same
    // command further.
    apply(ids, to);
}

void CCustomizePageQuickAccessToolbar::OnReset() {
    // Any answer but yes, closing the box included, leaves the toolbar unchanged.
    if (m_host.MessageBoxText(this, QStringLiteral("クイック アクセス ツール バーを既定の状態に戻しますか?"),
                              MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The settings are loaded into the ribbon itself, so the list only has to be read again
    // afterwards.
    LoadQuickAccessSettings(m_ribbon, m_defaultPath);
    RefreshToolbarList();
}
