// Property sheets: pages listed at the left, the chosen page at the right, OK, キャンセル and
// ヘルプ below (no Apply). A page checks its values when it is left and when the sheet is
// confirmed; a page that refuses keeps the sheet open on it. The options sheet and the area
// properties sheet are the two the program opens.
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class QListWidget;
class QPushButton;
class QStackedWidget;
class CFrameHost;

class CORVANE_FRAME_EXPORT CPropertyPage : public QWidget {
    Q_OBJECT
public:
    CPropertyPage(const QString& title, QWidget* parent = nullptr);
    QString GetTitle() const { return m_title; }
    // Checks the page's values and stores them; false (told, the focus on the field at fault)
    // keeps the page.
    virtual bool SaveData() { return true; }

private:
    QString m_title;
};

class CORVANE_FRAME_EXPORT CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(CFrameHost& host, const QString& caption, QWidget* parent, int startPage);

    // Pages are shown in the order added; the sheet takes them.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.value(index); }
    int GetActiveIndex() const;
    // Leaves the active page (which must agree) for another.
    bool SetActivePage(int index);
    QPushButton* GetHelpButton() const { return m_help; }
    // The help topic of the active page.
    virtual int HelpTopic(int pageIndex) const = 0;

    int exec() override;

public slots:
    void accept() override;

protected:
    CFrameHost& m_host;

private:
    QListWidget* m_navigator;
    QStackedWidget* m_stack;
    QPushButton* m_help;
    QList<CPropertyPage*> m_pages;
    int m_startPage;
};

// "オプション": the general page and the quick-access toolbar page.
class CORVANE_FRAME_EXPORT CCustomizeOptionSheet : public CPropertySheet {
    Q_OBJECT
public:
    CCustomizeOptionSheet(CFrameHost& host, const QString& caption, QWidget* parent, int startPage);
    int HelpTopic(int pageIndex) const override;
};

// "プロパティ": the page of one area.
class CORVANE_FRAME_EXPORT CCustomizePropertySheet : public CPropertySheet {
    Q_OBJECT
public:
    CCustomizePropertySheet(CFrameHost& host, const QString& caption, QWidget* parent, int startPage);
    int HelpTopic(int pageIndex) const override;
};
