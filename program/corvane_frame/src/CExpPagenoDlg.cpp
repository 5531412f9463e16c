/*
 * Lets the user choose which pages an export covers: all of them, the current one, or a range.
 * SetMode keeps the mode, the radio buttons and the range fields in step, both at the start and on
 * each click. The options are held by reference and written only at the end of accept, so a
 * cancelled or refused dialog leaves them untouched.
 */
#include "corvane_frame/CExpPagenoDlg.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "corvane_res/AppTexts.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

CExpPagenoDlg::CExpPagenoDlg(CFrameHost& host, Tallowin::CGleanerOption& options, int pageCount, QWidget* parent)
    : QDialog(parent), m_host(host), m_options(options), m_pageCount(std::max(1, pageCount)) {
    setWindowTitle(QStringLiteral("ページ範囲"));
    m_all = NameControl(new QRadioButton(QStringLiteral("すべてのページ"), this), 1034);
    m_current = NameControl(new QRadioButton(QStringLiteral("このページ"), this), 1036);
    m_range = NameControl(new QRadioButton(QStringLiteral("指定"), this), 1038);
    auto* group = new QButtonGroup(this);
    // The ids are the mode numbers themselves, handed by idClicked to SetMode.
    group->addButton(m_all, 0);
    group->addButton(m_current, 1);
    group->addButton(m_range, 2);
    connect(group, &QButtonGroup::idClicked, this, &CExpPagenoDlg::SetMode);
    m_first = NameControl(new CEditSpin(this), 1040);
    m_last = NameControl(new CEditSpin(this), 1043);
    for (CEditSpin* spin : {m_first, m_last}) {
        spin->SetRange(1, m_pageCount);
        spin->setMinimumWidth(80);
    }
    m_first->SetPos(m_options.exp_pageno_top);
    m_last->SetPos(m_options.exp_pageno_end);

    auto* grid = new QGridLayout;
    grid->addWidget(m_all, 0, 0, 1, 4);
    grid->addWidget(m_current, 1, 0, 1, 4);
    grid->addWidget(m_range, 2, 0);
    grid->addWidget(m_first, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), this), 2, 2);
    grid->addWidget(m_last, 2, 3);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical));

    const int mode = m_options.exp_pageno_mode;
    // A stored mode other than 1 or 2 falls back to all pages.
    SetMode(mode == 1 || mode == 2 ? mode : 0);
}

void CExpPagenoDlg::SetMode(int mode) {
    m_nMode = mode;
    (mode == 2 ? m_range : mode == 1 ? m_current
                                     : m_all)
        ->setChecked(true);
    enableRange();
}

void CExpPagenoDlg::enableRange() {
    m_first->setEnabled(m_nMode == 2);
    m_last->setEnabled(m_nMode == 2);
}

void CExpPagenoDlg::accept() {
    int first = 0;
    int last = 0;
    if (m_nMode == 2) {
        first = m_first->ReadValue();
        last = m_last->ReadValue();
        const bool firstOk = first >= 1 && first <= m_pageCount;
        if (!firstOk || last < 1 || last > m_pageCount) {
            m_host.MessageBoxText(this,
                                  QStringLiteral("ページ範囲が正しくありません。") + u'\n' +
                                      QString::fromUtf8(CorvaneText::kPageRangeOfDocument).arg(m_pageCount),
                                  Corvane::MB_OK);
            (firstOk ? m_last : m_first)->setFocus();
            return;
        }
    } else {
        first = m_first->GetPos();
        last = m_last->GetPos();
    }
    // A range typed backwards is accepted: 7 to 3 is stored as 3 to 7.
    if (last < first) std::swap(first, last);
    m_options.exp_pageno_mode = m_nMode;
    m_options.exp_pageno_top = first;
    m_options.exp_pageno_end = last;
    QDialog::accept();
}
