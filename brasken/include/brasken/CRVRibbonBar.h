// A compact ribbon: a system button with its menu, tabs of captioned groups of controls
// (large and small tool buttons, popup buttons, check boxes, edit fields and combo boxes),
// a close button at the right end, and key tips.
//
// Every control carries a command id; its caption, key tip and icon come from the command
// table and the icon provider. Controls of one id share one QAction, so enabling or
// checking a command shows on all of them; commandTriggered(id) reports each use.
//
// Key tips: Alt (pressed and released alone) shows the tabs' and the system button's tips;
// typing a tab's tip opens that tab and shows its controls' tips; typing a control's tip
// runs it. Escape goes back one level; a click or any other key leaves.
//
// Edit fields and combo boxes take the keyboard focus only when clicked (or chosen by key
// tip), and give it back to the focus home (the document's view) when they are done: Return,
// Escape, or a click anywhere else in the window.
#pragma once

#include "brasken_export.h"

#include <functional>

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "brasken/CRVCommand.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;
class CRVControlCloseButton;
class CRVRibbonBar;

class BRASKEN_EXPORT CRVRibbonGroup : public QWidget {
    Q_OBJECT
public:
    // Automatic: a large button (32-pixel icon, caption below); IconAndCaption: a small one
    // (16-pixel icon, caption beside), three to a column; IconOnly: a small one without caption.
    enum ButtonStyle {
        Automatic,
        IconAndCaption,
        IconOnly
    };

    CRVRibbonGroup(CRVRibbonBar* ribbon, const QString& caption, QWidget* parent);
    QString GetCaption() const { return m_caption; }

    QToolButton* AddButton(int id, ButtonStyle style = Automatic);
    // A button whose menu drops down (the menu is the group's from then on).
    QToolButton* AddPopupButton(int id, QMenu* menu, ButtonStyle style = Automatic);
    QCheckBox* AddCheckBox(int id);
    // An edit field of the given width; with caption, its caption stands left of it.
    QLineEdit* AddEdit(int id, int width, bool caption = false);
    QSpinBox* AddSpinEdit(int id, int width, int minimum, int maximum, bool caption = true);
    QComboBox* AddComboBox(int id, const QStringList& items, int width, bool caption = false);
    // Space of the given width between controls of a row.
    void AddSpace(int width);
    // Controls added between these stand in one row (three rows to a column).
    void BeginRow();
    void EndRow();

private:
    void place(QWidget* control, bool large);
    // An edit or combo field, with its caption beside it when asked.
    void placeField(int id, QWidget* field, bool caption);
    QToolButton* makeButton(int id, ButtonStyle style);

    CRVRibbonBar* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_columns;
    QWidget* m_column = nullptr; // the column of small controls being filled
    int m_columnRows = 0;
    QHBoxLayout* m_row = nullptr;
};

class BRASKEN_EXPORT CRVRibbonTab : public QWidget {
    Q_OBJECT
public:
    CRVRibbonTab(CRVRibbonBar* ribbon, const QString& caption, const QString& keyTip, QWidget* parent);
    CRVRibbonGroup* AddGroup(const QString& caption);
    QString GetCaption() const { return m_caption; }
    QString GetKeyTip() const { return m_keyTip; }
    QList<CRVRibbonGroup*> GetGroups() const { return m_groups; }

private:
    CRVRibbonBar* m_ribbon;
    QString m_caption;
    QString m_keyTip;
    QHBoxLayout* m_layout;
    QList<CRVRibbonGroup*> m_groups;
};

class BRASKEN_EXPORT CRVRibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit CRVRibbonBar(QWidget* parent = nullptr);
    ~CRVRibbonBar() override;

    // The captions and key tips of every control; set before adding controls.
    void SetCommandTable(const CRVCommandTable& table) { m_table = table; }
    const CRVCommandTable& GetCommandTable() const { return m_table; }
    QString GetCommandCaption(int id) const { return m_table.GetCommandCaption(id); }
    QString GetCommandKeyTip(int id) const { return m_table.GetCommandKeyTip(id); }
    // The icon of a command; without one (or without a provider) a drawn badge stands in.
    void SetIconProvider(std::function<QIcon(int id)> provider) { m_iconProvider = std::move(provider); }
    QIcon GetCommandIcon(int id) const;
    // A plain badge: the caption's first character on a colour chosen by the id.
    static QIcon MakeBadgeIcon(int id, const QString& caption);

    // The action of a command, made on first use with the table's caption and icon.
    QAction* GetAction(int id);
    // A menu of the commands' actions; 0 stands for a separator.
    QMenu* CreateMenu(const QList<int>& ids, QWidget* parent = nullptr);

    QToolButton* SetSystemButton(int id, QMenu* menu);
    QToolButton* GetSystemButton() const { return m_systemButton; }
    CRVRibbonTab* AddTab(const QString& caption, const QString& keyTip);
    int GetTabCount() const { return int(m_tabs.size()); }
    CRVRibbonTab* GetTab(int index) const { return m_tabs.value(index); }
    int GetCurrentTab() const;
    void SetCurrentTab(int index);
    CRVControlCloseButton* AddCloseButton(int id, const QString& caption, const QString& toolTip);
    // The quick-access toolbar beside the system button: a small icon button per command, in
    // order (0 and repeated ids are skipped). The buttons share the commands' actions.
    void SetQuickAccessCommands(const QList<int>& ids);
    QList<int> GetQuickAccessCommands() const { return m_quickAccess; }
    QWidget* GetQuickAccessBar() const { return m_quickAccessBar; }
    void ShowCloseControl(bool show);
    CRVControlCloseButton* GetCloseButton() const { return m_closeButton; }

    void SetCommandEnabled(int id, bool enabled);
    void SetCommandChecked(int id, bool checked);
    // Every control that carries the id, in the order added.
    QList<QWidget*> FindControls(int id) const { return m_controls.values(id); }

    // --- Key tips.
    bool IsKeyTipMode() const { return m_keyTipLevel > 0; }
    // Level 1: tabs and system button; level 2: the current tab's controls; 0: none.
    void ShowKeyTips(int level);
    // One typed character in key-tip mode; false when it matched nothing.
    bool HandleKeyTip(const QString& text);
    // The tips on screen, in the order of their controls.
    QStringList GetShownKeyTips() const;

    // Registers a control made outside the group helpers.
    void RegisterControl(int id, QWidget* control);
    // Where the focus goes when an edit field or combo box is done with.
    void SetFocusHome(QWidget* home) { m_focusHome = home; }
    QWidget* GetFocusHome() const { return m_focusHome; }

signals:
    void commandTriggered(int id);
    // An edit field or combo box of a command got a new text (Return or a choice).
    void commandTextChanged(int id, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CRVRibbonGroup;
    struct Tip {
        QString text;
        QPointer<QWidget> widget;
        int tab; // the tab a level-1 tip opens; −1 for the system button and controls
    };
    void addTip(const QString& text, QWidget* widget, int tab, QPoint at);
    void clearTips();
    void runTip(const Tip& tip);
    // An edit field or combo box of the ribbon: only the focus of a click, and given back.
    void registerField(int id, QWidget* field);
    // The ribbon field widget is part of (a spin box's or combo box's own line edit), or null.
    QWidget* fieldOf(QWidget* widget) const;
    void returnFocus();

    CRVCommandTable m_table;
    std::function<QIcon(int)> m_iconProvider;
    QHash<int, QAction*> m_actions;
    QMultiHash<int, QWidget*> m_controls;
    QList<QWidget*> m_controlOrder;
    QHBoxLayout* m_topRow;
    QToolButton* m_systemButton = nullptr;
    QTabBar* m_tabBar;
    QStackedWidget* m_pages;
    QList<CRVRibbonTab*> m_tabs;
    CRVControlCloseButton* m_closeButton = nullptr;
    QWidget* m_quickAccessBar = nullptr;
    QList<int> m_quickAccess;
    int m_keyTipLevel = 0;
    QString m_typed;
    QList<Tip> m_tips;
    QList<QLabel*> m_tipLabels;
    bool m_altAlone = false;
    QList<QWidget*> m_fields;
    QPointer<QWidget> m_focusHome;
};
