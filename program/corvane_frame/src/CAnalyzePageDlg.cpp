/*
 * Asks which pages to recognise, whether the other pages lose their recognition data, and whether
 * to work by layout analysis or OCR. The check box and radios start from m_nClearOther and
 * m_nUseOcr and write back at each toggle, while the page choice is collected only in accept.
 */
#include "corvane_frame/CAnalyzePageDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "corvane_frame/DialogControls.h"

CAnalyzePageDlg::CAnalyzePageDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages,
                                 CKTMakeThumbThread::RenderFn render, QWidget* parent)
    : CPageChoiceDlg(host, 450, QStringLiteral("範囲を指定して認識"), pages, std::move(render), 0, parent) {
    QGroupBox* group = MakePagesGroup(QStringLiteral("自動認識するページ"));
    auto* clear = NameControl(new QCheckBox(QStringLiteral("自動認識しないページの認識データをクリアする"), this), 1101);
    clear->setChecked(m_nClearOther != 0);
    connect(clear, &QCheckBox::toggled, this, [this](bool on) { m_nClearOther = on ? 1 : 0; });
    // How the pages are recognised: by layout analysis, or by OCR of the page image.
    auto* how = new QGroupBox(QStringLiteral("認識の方法"), this);
    auto* analysis = NameControl(new QRadioButton(QStringLiteral("ページを解析して認識"), how), 1143);
    m_ocr = NameControl(new QRadioButton(QStringLiteral("ページを画像化して認識 (OCR)"), how), 1144);
    analysis->setChecked(m_nUseOcr == 0);
    m_ocr->setChecked(m_nUseOcr != 0);
    // One connection is enough: the two radios share a parent and exclude each other, so choosing
    // analysis also toggles this one off.
    connect(m_ocr, &QRadioButton::toggled, this, [this](bool on) { m_nUseOcr = on ? 1 : 0; });
    auto* howLayout = new QHBoxLayout(how);
    howLayout->addWidget(analysis);
    howLayout->addWidget(m_ocr);
    howLayout->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(group, 1);
    left->addWidget(how);
    left->addWidget(clear);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical, &m_host, m_helpTopic));
}

void CAnalyzePageDlg::EnableOcr(bool available) {
    m_ocr->setEnabled(available);
    m_ocr->setToolTip(available ? QString() : QStringLiteral("OCR エンジンがないため、画像化して認識できません。"));
    // An exclusive radio can't simply be unchecked, so the analysis radio, found by its control
    // number, is checked instead. That toggles m_ocr off and sets m_nUseOcr to 0.
    if (!available && m_ocr->isChecked()) findChild<QRadioButton*>(QStringLiteral("1143"))->setChecked(true);
}

void CAnalyzePageDlg::accept() {
    // The worker is stopped and the marks are read before the base class accepts the dialog.
    StopWorker();
    m_chosen = GetMarkedPages();
    CPageChoiceDlg::accept();
}
