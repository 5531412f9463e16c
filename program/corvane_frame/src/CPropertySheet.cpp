/*
 * Implements a dialog of option pages chosen from a list at the left, and two variants that differ
 * in their help topics. The list, the stack and m_pages share one index, so a row number names the
 * same page in each. A choice in the list goes through SetActivePage, which asks the page being
 * left to save and stays on it when that fails. Pages are to be added before exec, which picks the
 * first one to show.
 */
#include "corvane_frame/CPropertySheet.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

CPropertyPage::CPropertyPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {}

CPropertySheet::CPropertySheet(CFrameHost& host, const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), m_host(host), m_startPage(startPage) {
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    m_navigator = new QListWidget(this);
    m_navigator->setFixedWidth(110);
    m_stack = new QStackedWidget(this);
    QBoxLayout* buttons = MakeDialogButtons(this, Qt::Horizontal);
    m_help = NameControl(new QPushButton(QStringLiteral("ヘルプ(&H)"), this), 9);
    m_help->setAutoDefault(false);
    buttons->addWidget(m_help);
    connect(m_help, &QPushButton::clicked, this, [this] { m_host.OpenHelp(this, HelpTopic(GetActiveIndex())); });
    // A page is left only when it agrees.
    connect(m_navigator, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item; a row equal to the stack's index needs
        // no change.
        if (row < 0 || row == m_stack->currentIndex()) return;
        if (!SetActivePage(row)) {
            // The list has already moved to the refused row. It is put back with signals blocked,
            // so that this handler does not run again.
            const QSignalBlocker block(m_navigator);
            m_navigator->setCurrentRow(m_stack->currentIndex());
        }
    });
    auto* top = new QHBoxLayout;
    top->addWidget(m_navigator);
    top->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Append to the three containers together and in this order of pages; a page missing from one
    // would shift the index of those after it.
    m_pages.append(page);
    m_stack->addWidget(page);
    m_navigator->addItem(page->GetTitle());
    // A single page needs no list to choose it from.
    m_navigator->setVisible(m_pages.size() > 1);
}

int CPropertySheet::GetActiveIndex() const { return m_stack->currentIndex(); }

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= m_pages.size()) return false;
    if (index == m_stack->currentIndex()) return true;
    // value() gives null for an index outside the list, such as -1 for an empty stack, so no page
    // is asked to save then.
    if (CPropertyPage* current = m_pages.value(m_stack->currentIndex()); current && !current->SaveData()) return false;
    m_stack->setCurrentIndex(index);
    const QSignalBlocker block(m_navigator);
    m_navigator->setCurrentRow(index);
    return true;
}

int CPropertySheet::exec() {
    // A start page outside the list falls back to 0: with three pages, 2 is kept while 3 or -1
    // gives 0.
    const int start = m_startPage >= 0 && m_startPage < m_pages.size() ? m_startPage : 0;
    // Set directly and not through SetActivePage, since no page has been edited yet and none has
    // to save.
    m_stack->setCurrentIndex(start);
    {
        const QSignalBlocker block(m_navigator);
        m_navigator->setCurrentRow(start);
    }
    m_help->setFocus();
    return QDialog::exec();
}

// A page that refuses to save keeps the dialog open.
void CPropertySheet::accept() {
    // The pages left before have saved their data; the active one saves it now.
    if (CPropertyPage* page = m_pages.value(GetActiveIndex()); page && !page->SaveData()) return;
    QDialog::accept();
}

CCustomizeOptionSheet::CCustomizeOptionSheet(CFrameHost& host, const QString& caption, QWidget* parent, int startPage)
    : CPropertySheet(host, caption, parent, startPage) {}

int CCustomizeOptionSheet::HelpTopic(int pageIndex) const {
    switch (pageIndex) {
    case 1: return 1054;
    case 2: return 0;
    default: return 353;
    }
}

CCustomizePropertySheet::CCustomizePropertySheet(CFrameHost& host, const QString& caption, QWidget* parent,
                                                 int startPage)
    : CPropertySheet(host, caption, parent, startPage) {}

int CCustomizePropertySheet::HelpTopic(int pageIndex) const { return pageIndex == 0 ? 463 : 0; }
