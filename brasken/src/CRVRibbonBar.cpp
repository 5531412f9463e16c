/*
 * Builds a ribbon from a tab bar over a stack of pages, each page holding groups of buttons, check
 * boxes and input fields. A command id has one shared QAction, so its enabled and checked state
 * shows wherever the command appears. Use by the user leaves the ribbon as commandTriggered or
 * commandTextChanged with that id. An event filter on the whole application adds the key tips
 * started with Alt and takes the focus back out of the fields. Controls have to be registered to
 * take part in key tips and enabling.
 */
#include "brasken/CRVRibbonBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "brasken/CRVCommandBars.h"
#include "brasken/CRVRibbonButton.h"

namespace {

constexpr int kSmallRows = 3;
constexpr int kPageHeight = 92;

// Long captions of large buttons go on two lines.
QString wrapped(const QString& caption) {
    if (caption.size() <= 5) return caption;
    // Rounds up, so the first line gets the extra character: 7 characters split into 4 and 3. The
    // cut goes by count and not by words.
    const int half = int(caption.size() + 1) / 2;
    return caption.left(half) + u'\n' + caption.mid(half);
}

} // namespace

// --- Group ----------------------------------------------------------------------------

CRVRibbonGroup::CRVRibbonGroup(CRVRibbonBar* ribbon, const QString& caption, QWidget* parent)
    : QWidget(parent), m_ribbon(ribbon), m_caption(caption) {
    // The controls stand above the caption and take all spare height. Each entry of m_columns is
    // either a large control or a column of small ones.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 3, 1);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    m_columns = new QHBoxLayout(body);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(2);
    m_columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(body, 1);
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("ribbonGroupCaption"));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x5A, 0x60, 0x6B));
    label->setPalette(pal);
    outer->addWidget(label);
}

void CRVRibbonGroup::place(QWidget* control, bool large) {
    // While a row is open, everything goes into it side by side, and the large flag has no effect.
    if (m_row) {
        m_row->addWidget(control);
        return;
    }
    if (large) {
        m_columns->addWidget(control, 0, Qt::AlignTop);
        // Ends the current column, so that the next small control starts a new one to the right of
        // this large one and does not go back to the left of it.
        m_column = nullptr;
        return;
    }
    // The first small control, and each one after three in a column, opens a new column. A fourth
    // check box in a row thus stands at the top of the second column.
    if (!m_column || m_columnRows == kSmallRows) {
        m_column = new QWidget(this);
        auto* v = new QVBoxLayout(m_column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        v->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_columns->addWidget(m_column, 0, Qt::AlignTop);
        m_columnRows = 0;
    }
    // The cast holds because m_column is created only above, with a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_column->layout())->addWidget(control, 0, Qt::AlignLeft);
    ++m_columnRows;
}

QToolButton* CRVRibbonGroup::makeButton(int id, ButtonStyle style) {
    auto* button = new CRVRibbonButton(this);
    // Brings text, icon, tool tip and state from the shared action, and a click triggers that
    // action. It must come before the settings below, as it would overwrite the text.
    button->setDefaultAction(m_ribbon->GetAction(id));
    button->setAutoRaise(true);
    // A click must not take the focus away from the document or the field the user is working in.
    button->setFocusPolicy(Qt::NoFocus);
    switch (style) {
    case Automatic:
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setText(wrapped(m_ribbon->GetCommandCaption(id)));
        button->setMinimumWidth(44);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        break;
    case IconAndCaption:
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        break;
    case IconOnly:
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        button->setToolTip(m_ribbon->GetCommandCaption(id));
        break;
    }
    // Makes the button known to the key tips.
    m_ribbon->RegisterControl(id, button);
    return button;
}

QToolButton* CRVRibbonGroup::AddButton(int id, ButtonStyle style) {
    QToolButton* button = makeButton(id, style);
    place(button, style == Automatic);
    return button;
}

QToolButton* CRVRibbonGroup::AddPopupButton(int id, QMenu* menu, ButtonStyle style) {
    QToolButton* button = makeButton(id, style);
    if (menu) {
        // setParent without flags would turn the menu from a popup window into an embedded child.
        // From here on the button owns the menu.
        menu->setParent(button, menu->windowFlags());
        button->setMenu(menu);
    }
    // A click opens the menu and does not trigger the action.
    button->setPopupMode(QToolButton::InstantPopup);
    place(button, style == Automatic);
    return button;
}

QCheckBox* CRVRibbonGroup::AddCheckBox(int id) {
    QAction* action = m_ribbon->GetAction(id);
    action->setCheckable(true);
    auto* box = new QCheckBox(m_ribbon->GetCommandCaption(id), this);
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(action->isChecked());
    // Listens to clicked, which setChecked does not emit. The box can therefore follow the action
    // below without starting a loop. Setting the action does not emit triggered either, so the
    // command is reported by hand.
    connect(box, &QCheckBox::clicked, m_ribbon, [this, action, id](bool on) {
        action->setChecked(on);
        emit m_ribbon->commandTriggered(id);
    });
    connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
    connect(action, &QAction::enabledChanged, box, &QCheckBox::setEnabled);
    m_ribbon->RegisterControl(id, box);
    place(box, false);
    return box;
}

void CRVRibbonGroup::placeField(int id, QWidget* field, bool caption) {
    // The field itself is registered and not the holder with its label, so that key tips and focus
    // handling reach the widget that takes input.
    m_ribbon->registerField(id, field);
    if (!caption) {
        place(field, false);
        return;
    }
    auto* holder = new QWidget(this);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(m_ribbon->GetCommandCaption(id), holder));
    field->setParent(holder);
    h->addWidget(field);
    place(holder, false);
}

QLineEdit* CRVRibbonGroup::AddEdit(int id, int width, bool caption) {
    auto* edit = new CRVVistaControlEdit(this);
    edit->setFixedWidth(width);
    edit->setToolTip(m_ribbon->GetCommandCaption(id));
    // The text is reported on Return only, not while it is being typed.
    connect(edit, &QLineEdit::returnPressed, m_ribbon,
            [this, id, edit] { emit m_ribbon->commandTextChanged(id, edit->text()); });
    placeField(id, edit, caption);
    return edit;
}

QSpinBox* CRVRibbonGroup::AddSpinEdit(int id, int width, int minimum, int maximum, bool caption) {
    auto* spin = new QSpinBox(this);
    spin->setRange(minimum, maximum);
    // Set before the connection below, so building the field reports nothing. Later on every
    // change of the value is reported, including those made by code.
    spin->setValue(0);
    spin->setFixedWidth(width);
    connect(spin, &QSpinBox::valueChanged, m_ribbon,
            [this, id](int v) { emit m_ribbon->commandTextChanged(id, QString::number(v)); });
    placeField(id, spin, caption);
    return spin;
}

QComboBox* CRVRibbonGroup::AddComboBox(int id, const QStringList& items, int width, bool caption) {
    auto* combo = new CRVVistaControlComboBox(this);
    combo->addItems(items);
    combo->setFixedWidth(width);
    combo->setToolTip(m_ribbon->GetCommandCaption(id));
    // textActivated comes only from the user's choice, so code may change the selection without a
    // report.
    connect(combo, &QComboBox::textActivated, m_ribbon,
            [this, id](const QString& text) { emit m_ribbon->commandTextChanged(id, text); });
    placeField(id, combo, caption);
    return combo;
}

// Counts as a small control: in an open row it separates neighbours, otherwise it takes one of the
// three places in a column.
void CRVRibbonGroup::AddSpace(int width) {
    auto* space = new QWidget(this);
    space->setFixedWidth(width);
    place(space, false);
}

void CRVRibbonGroup::BeginRow() {
    auto* row = new QWidget(this);
    // Done before m_row is set, otherwise the row would be placed inside itself. For the same
    // reason an open row needs EndRow before the next BeginRow, or the new one is nested in it.
    // The whole row takes one place in the column.
    place(row, false);
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(1);
    m_row->setAlignment(Qt::AlignLeft);
}

void CRVRibbonGroup::EndRow() { m_row = nullptr; }

// --- Tab ------------------------------------------------------------------------------

CRVRibbonTab::CRVRibbonTab(CRVRibbonBar* ribbon, const QString& caption, const QString& keyTip, QWidget* parent)
    : QWidget(parent), m_ribbon(ribbon), m_caption(caption), m_keyTip(keyTip) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->setSpacing(0);
    // The stretch stays last and pushes the groups to the left. AddGroup counts on it.
    m_layout->addStretch(1);
}

CRVRibbonGroup* CRVRibbonTab::AddGroup(const QString& caption) {
    auto* group = new CRVRibbonGroup(m_ribbon, caption, this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, QColor(0xD5, 0xD9, 0xDF));
    line->setPalette(pal);
    // For the first group this is 0: the group goes to 0, its line to 1, and the stretch moves to
    // 2. The second group then starts at 2.
    const int at = m_layout->count() - 1; // before the stretch
    m_layout->insertWidget(at, group);
    m_layout->insertWidget(at + 1, line);
    m_groups.append(group);
    return group;
}

// --- Ribbon ---------------------------------------------------------------------------

CRVRibbonBar::CRVRibbonBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF6, 0xF7));
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* top = new QWidget(this);
    top->setAutoFillBackground(true);
    QPalette topPal = top->palette();
    topPal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    top->setPalette(topPal);
    m_topRow = new QHBoxLayout(top);
    m_topRow->setContentsMargins(0, 0, 4, 0);
    m_topRow->setSpacing(2);
    m_tabBar = new QTabBar(top);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_tabBar->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 14px; border: 1px solid transparent; margin-top: 2px; }"
        "QTabBar::tab:selected { background: #F5F6F7; border: 1px solid #D5D9DF; border-bottom-color: #F5F6F7; }"
        "QTabBar::tab:hover:!selected { color: #2B579A; }"));
    m_quickAccessBar = new QWidget(top);
    auto* quick = new QHBoxLayout(m_quickAccessBar);
    quick->setContentsMargins(4, 0, 4, 0);
    quick->setSpacing(0);
    // Stays hidden until SetQuickAccessCommands supplies at least one command.
    m_quickAccessBar->hide();
    m_topRow->addWidget(m_quickAccessBar, 0, Qt::AlignVCenter);
    m_topRow->addWidget(m_tabBar, 0, Qt::AlignBottom);
    m_topRow->addStretch(1);
    v->addWidget(top);
    m_pages = new QStackedWidget(this);
    m_pages->setFixedHeight(kPageHeight);
    v->addWidget(m_pages);
    auto* bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::HLine);
    bottom->setFrameShadow(QFrame::Plain);
    QPalette linePal = bottom->palette();
    linePal.setColor(QPalette::WindowText, QColor(0xD5, 0xD9, 0xDF));
    bottom->setPalette(linePal);
    v->addWidget(bottom);
    // Tab and page are matched by index alone, so both must be added in the same order, as AddTab
    // does.
    connect(m_tabBar, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // Watches the whole application, because Alt and the tip keys have to work while the focus is
    // in the document.
    qApp->installEventFilter(this);
}

// Needs the application object, so the ribbon must be destroyed before it.
CRVRibbonBar::~CRVRibbonBar() { qApp->removeEventFilter(this); }

QIcon CRVRibbonBar::MakeBadgeIcon(int id, const QString& caption) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The hue depends only on the id, so a command keeps its colour: id 10 gives 470 % 360 =
        // 110. Unsigned arithmetic keeps the remainder from being negative.
        const QColor base = QColor::fromHsv(int((unsigned(id) * 47u) % 360u), 120, 200);
        p.setPen(base.darker(130));
        p.setBrush(base);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont f = QApplication::font();
        // Gives 10 pixels on the small tile and 20 on the large one.
        f.setPixelSize(size * 5 / 8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
        // Painting has to be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CRVRibbonBar::GetCommandIcon(int id) const {
    QIcon icon = m_iconProvider ? m_iconProvider(id) : QIcon();
    // The badge is used when there is no provider and also when the provider returns a null icon.
    return icon.isNull() ? MakeBadgeIcon(id, m_table.GetCommandCaption(id)) : icon;
}

// Creates the action on first use and returns the same one from then on. Enabling, checking and
// triggering stay in step across all buttons and menus because of this.
QAction* CRVRibbonBar::GetAction(int id) {
    if (QAction* a = m_actions.value(id)) return a;
    auto* action = new QAction(GetCommandIcon(id), m_table.GetCommandCaption(id), this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
    m_actions.insert(id, action);
    return action;
}

QMenu* CRVRibbonBar::CreateMenu(const QList<int>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent ? parent : this);
    for (int id : ids) {
        // An id of 0 stands for a separator.
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(GetAction(id));
    }
    return menu;
}

QToolButton* CRVRibbonBar::SetSystemButton(int id, QMenu* menu) {
    // Created only once. A later call changes the caption, and the menu if one is given.
    if (!m_systemButton) {
        m_systemButton = new QToolButton(this);
        m_systemButton->setPopupMode(QToolButton::InstantPopup);
        m_systemButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_systemButton->setFocusPolicy(Qt::NoFocus);
        m_systemButton->setStyleSheet(QStringLiteral(
            "QToolButton { background: #2B579A; color: white; padding: 3px 14px; border: none; }"
            "QToolButton:hover { background: #3C6EB4; } QToolButton::menu-indicator { image: none; }"));
        m_topRow->insertWidget(0, m_systemButton, 0, Qt::AlignBottom);
    }
    m_systemButton->setText(m_table.GetCommandCaption(id));
    if (menu) {
        menu->setParent(m_systemButton, menu->windowFlags());
        m_systemButton->setMenu(menu);
    }
    RegisterControl(id, m_systemButton);
    return m_systemButton;
}

CRVRibbonTab* CRVRibbonBar::AddTab(const QString& caption, const QString& keyTip) {
    auto* tab = new CRVRibbonTab(this, caption, keyTip, m_pages);
    // The page must be there before the tab. Adding the first tab makes it current at once, and
    // the signal selects the page with that index.
    m_pages->addWidget(tab);
    m_tabBar->addTab(caption);
    m_tabs.append(tab);
    return tab;
}

int CRVRibbonBar::GetCurrentTab() const { return m_tabBar->currentIndex(); }

void CRVRibbonBar::SetCurrentTab(int index) { m_tabBar->setCurrentIndex(index); }

CRVControlCloseButton* CRVRibbonBar::AddCloseButton(int id, const QString& caption, const QString& toolTip) {
    if (!m_closeButton) {
        m_closeButton = new CRVControlCloseButton(this);
        m_topRow->addWidget(m_closeButton, 0, Qt::AlignVCenter);
        // The button reports its own command id, which the ribbon passes on like any other
        // command.
        connect(m_closeButton, &CRVControlCloseButton::commandTriggered, this, &CRVRibbonBar::commandTriggered);
    }
    m_closeButton->SetCommandId(id);
    m_closeButton->setText(caption);
    m_closeButton->setToolTip(toolTip);
    return m_closeButton;
}

void CRVRibbonBar::SetQuickAccessCommands(const QList<int>& ids) {
    m_quickAccess.clear();
    // Drops separators and repeated ids but keeps the order: 5, 0, 7, 5 leaves 5 and 7.
    for (int id : ids)
        if (id != 0 && !m_quickAccess.contains(id)) m_quickAccess.append(id);
    QLayout* row = m_quickAccessBar->layout();
    // Taking an item out of the layout does not delete its widget, so both are deleted here. These
    // buttons are not registered, hence no pointer to them remains in m_controls.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int id : m_quickAccess) {
        auto* button = new QToolButton(m_quickAccessBar);
        button->setDefaultAction(GetAction(id));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
    }
    m_quickAccessBar->setVisible(!m_quickAccess.isEmpty());
}

void CRVRibbonBar::ShowCloseControl(bool show) {
    if (m_closeButton) m_closeButton->setVisible(show);
}

// Tool buttons and check boxes follow the action. Input fields have no link to it and are switched
// directly.
void CRVRibbonBar::SetCommandEnabled(int id, bool enabled) {
    if (QAction* a = m_actions.value(id)) a->setEnabled(enabled);
    for (QWidget* w : m_controls.values(id))
        if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QCheckBox*>(w)) w->setEnabled(enabled);
}

void CRVRibbonBar::SetCommandChecked(int id, bool checked) {
    // Creates the action if needed, so the checked state is kept for controls that are added
    // later.
    QAction* a = GetAction(id);
    a->setCheckable(true);
    a->setChecked(checked);
}

// One id may have several controls. The separate list keeps the order of adding, in which the key
// tips are laid out.
void CRVRibbonBar::RegisterControl(int id, QWidget* control) {
    m_controls.insert(id, control);
    m_controlOrder.append(control);
}

void CRVRibbonBar::registerField(int id, QWidget* field) {
    RegisterControl(id, field);
    // Never reached by Tab, nor by the focus moving on when a tab page is hidden: page keys
    // typed after a click on a tab go to the document, not into a field.
    field->setFocusPolicy(Qt::ClickFocus);
    // A spin box or an editable combo box has an inner line edit with a focus policy of its own,
    // which needs the same setting.
    for (QWidget* child : field->findChildren<QWidget*>()) child->setFocusPolicy(Qt::ClickFocus);
    m_fields.append(field);
}

// Focus usually sits in an inner widget such as a spin box's line edit, so the parents are
// searched up to the ribbon. Returns null for anything outside the registered fields.
QWidget* CRVRibbonBar::fieldOf(QWidget* widget) const {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (m_fields.contains(w)) return w;
    return nullptr;
}

// Does nothing unless a ribbon field has the focus, so it may be called late or twice. If the home
// widget is gone, hidden or disabled, the field just loses the focus.
void CRVRibbonBar::returnFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !fieldOf(focus)) return;
    if (m_focusHome && m_focusHome->isVisible() && m_focusHome->isEnabled())
        m_focusHome->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}

// --- Key tips -------------------------------------------------------------------------

void CRVRibbonBar::clearTips() {
    // Labels and tips belong together by index, so both lists are emptied together, along with the
    // characters typed so far.
    qDeleteAll(m_tipLabels);
    m_tipLabels.clear();
    m_tips.clear();
    m_typed.clear();
}

void CRVRibbonBar::addTip(const QString& text, QWidget* widget, int tab, QPoint at) {
    // Commands without a key tip show no label and cannot be reached by keys.
    if (text.isEmpty()) return;
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("ribbonKeyTip"));
    label->setStyleSheet(QStringLiteral(
        "QLabel { background: #FDFDE8; color: #202020; border: 1px solid #767676; padding: 0px 2px; font-size: 8pt; }"));
    label->adjustSize();
    const QPoint topLeft(at.x() - label->width() / 2, at.y() - label->height() / 2);
    // Keeps the label inside the ribbon, even for controls at its edge. The inner max covers a
    // label that is larger than the ribbon.
    label->move(QPoint(qBound(0, topLeft.x(), std::max(0, width() - label->width())),
                       qBound(0, topLeft.y(), std::max(0, height() - label->height()))));
    label->show();
    label->raise();
    // Both lists must grow together, as HandleKeyTip uses one index for label and tip.
    m_tipLabels.append(label);
    m_tips.append({text, widget, tab});
}

void CRVRibbonBar::ShowKeyTips(int level) {
    clearTips();
    // Level 0 shows nothing, level 1 the system button and the tabs, level 2 the controls on the
    // current page.
    m_keyTipLevel = level;
    if (level == 1) {
        if (m_systemButton) {
            const int id = m_controls.key(m_systemButton, 0);
            // The -1 marks a tip that does not belong to a tab.
            addTip(GetCommandKeyTip(id), m_systemButton, -1,
                   m_systemButton->mapTo(this, m_systemButton->rect().center() + QPoint(0, m_systemButton->height() / 2)));
        }
        for (int i = 0; i < m_tabs.size(); ++i) {
            const QRect r = m_tabBar->tabRect(i);
            addTip(m_tabs[i]->GetKeyTip(), m_tabBar, i, m_tabBar->mapTo(this, QPoint(r.center().x(), r.bottom())));
        }
    } else if (level == 2) {
        CRVRibbonTab* tab = m_tabs.value(GetCurrentTab());
        if (!tab) return;
        for (QWidget* w : m_controlOrder) {
            // Leaves out controls of other pages and of the top row, and those hidden within this
            // page.
            if (!tab->isAncestorOf(w) || !w->isVisibleTo(tab)) continue;
            const int id = m_controls.key(w, 0);
            addTip(GetCommandKeyTip(id), w, -1, w->mapTo(this, QPoint(w->width() / 2, w->height() - 4)));
        }
    }
}

QStringList CRVRibbonBar::GetShownKeyTips() const {
    QStringList out;
    for (const Tip& t : m_tips) out.append(t.text);
    return out;
}

void CRVRibbonBar::runTip(const Tip& tip) {
    if (m_keyTipLevel == 1 && tip.tab >= 0) {
        // The tab is switched first, because level 2 takes its tips from the current page.
        SetCurrentTab(tip.tab);
        ShowKeyTips(2);
        return;
    }
    // The widget is read before ShowKeyTips(0), which empties the list of tips.
    QWidget* w = tip.widget;
    ShowKeyTips(0);
    if (!w) return;
    if (auto* button = qobject_cast<QToolButton*>(w)) {
        // showMenu returns only after the menu has closed. Queuing it lets the key event finish
        // first.
        if (button->menu())
            QMetaObject::invokeMethod(button, &QToolButton::showMenu, Qt::QueuedConnection);
        else
            button->click();
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->click();
    } else {
        // Fields accept focus by click only, but setting it directly still works.
        w->setFocus(Qt::ShortcutFocusReason);
    }
}

bool CRVRibbonBar::HandleKeyTip(const QString& text) {
    if (!IsKeyTipMode() || text.isEmpty()) return false;
    // Characters are collected for tips longer than one. With a tip "FS", typing F leaves it
    // waiting for S.
    m_typed += text.toUpper();
    bool partial = false;
    for (const Tip& t : m_tips) {
        // An exact match runs at once, so a tip must not be the beginning of another one: with "F"
        // and "FS", the second could not be reached.
        if (t.text.compare(m_typed, Qt::CaseInsensitive) == 0) {
            // A copy is needed, since running the tip clears the list that t refers to.
            const Tip chosen = t;
            runTip(chosen);
            return true;
        }
        if (t.text.startsWith(m_typed, Qt::CaseInsensitive)) partial = true;
    }
    if (partial) {
        // Only the tips that can still be completed stay on screen.
        for (int i = 0; i < m_tips.size(); ++i)
            m_tipLabels[i]->setVisible(m_tips[i].text.startsWith(m_typed, Qt::CaseInsensitive));
        return true;
    }
    // After a wrong key the input starts over with all tips shown, and key tip mode stays on.
    m_typed.clear();
    for (QLabel* l : m_tipLabels) l->show();
    QApplication::beep();
    return false;
}

bool CRVRibbonBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees every event of the application, so the unrelated ones are let through as
    // early as possible.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Other windows, such as dialogs, keep their keys and clicks for themselves.
    if (!widget || widget->window() != window() || !isVisible()) return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        if (IsKeyTipMode()) ShowKeyTips(0);
        // A click outside the field being typed in ends the typing (the click itself goes on).
        // (The press also reaches the filter for each parent it is passed on to.)
        QWidget* focus = QApplication::focusWidget();
        QWidget* field = focus ? fieldOf(focus) : nullptr;
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        // Compared in global coordinates, because the click may have gone to any widget in the
        // window.
        if (field && !field->rect().contains(field->mapFromGlobal(at.toPoint()))) returnFocus();
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // While tips are shown, keys belong to them, even if a field has the focus.
    if (type == QEvent::KeyPress && !IsKeyTipMode() && fieldOf(widget)) {
        switch (key->key()) {
        case Qt::Key_Escape:
            returnFocus();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The field takes its text first.
            QMetaObject::invokeMethod(this, &CRVRibbonBar::returnFocus, Qt::QueuedConnection);
            return false;
        default: break;
        }
    }
    if (type == QEvent::KeyRelease) {
        // m_altAlone is set by pressing Alt and cleared by any other key, so Alt+F does not bring
        // up the tips. A further Alt hides them again.
        if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
            m_altAlone = false;
            ShowKeyTips(IsKeyTipMode() ? 0 : 1);
            return true;
        }
        return false;
    }
    // Key press; the same event reaches the filter once per receiver on its way up.
    if (key->key() == Qt::Key_Alt) {
        // Alt together with Ctrl or Shift does not count. Both values are accepted, as the
        // modifier may or may not already include the key being pressed.
        m_altAlone = key->modifiers() == Qt::AltModifier || key->modifiers() == Qt::NoModifier;
        return false;
    }
    m_altAlone = false;
    if (!IsKeyTipMode()) return false;
    if (key->key() == Qt::Key_Escape) {
        // Goes back one step: from the controls to the tabs, from the tabs to no tips.
        ShowKeyTips(m_keyTipLevel - 1);
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isLetterOrNumber()) {
        // The key is consumed even if no tip matches, so it does not end up as text in the
        // document.
        HandleKeyTip(text);
        return true;
    }
    // Any other key, such as an arrow, ends the tips and still reaches its receiver.
    ShowKeyTips(0);
    return false;
}
