/*
 * Builds a page-choosing dialog with an extra check box for clearing the other pages, and on OK
 * stops the worker and copies the marked pages before the dialog closes.
 */
#include "frame/CAnalyzePageDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "frame/DialogControls.h"

CAnalyzePageDlg::CAnalyzePageDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages,
                                 CKTMakeThumbThread::RenderFn render, QWidget* parent)
    : CPageChoiceDlg(host, 450, QStringLiteral("範囲を指定して認識"), pages, std::move(render), 0, parent) {
    QGroupBox* group = MakePagesGroup(QStringLiteral("自動認識するページ"));
    auto* clear = NameControl(new QCheckBox(QStringLiteral("自動認識しないページの認識データをクリアする"), this), 1101);
    // The box takes the field's value only here; later changes flow from box to field, so
    // assigning m_nClearOther afterwards does not move the box.
    clear->setChecked(m_nClearOther != 0);
    connect(clear, &QCheckBox::toggled, this, [this](bool on) { m_nClearOther = on ? 1 : 0; });
    auto* left = new QVBoxLayout;
    left->addWidget(group, 1);
    left->addWidget(clear);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical, &m_host, m_helpTopic));
}

void CAnalyzePageDlg::accept() {
    StopWorker();
    m_chosen = GetMarkedPages();
    CPageChoiceDlg::accept();
}
