/*
 * Warns that text areas overlap and asks whether to go on, with a check box to stop further
 * questions. The constructor reads that choice from the options and done writes it back.
 */
#include "corvane_frame/CCheckOverlapTextAreaDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_res/AppTexts.h"
#include "corvane_frame/DialogControls.h"

// Each arg call fills the lowest-numbered marker left, so the order is page, first area, second
// area.
QString OverlapDetailText(int pageNumber, int firstId, int secondId) {
    return QString::fromUtf8(CorvaneText::kOverlapDescription).arg(pageNumber).arg(firstId).arg(secondId);
}

CCheckOverlapTextAreaDlg::CCheckOverlapTextAreaDlg(Tallowin::CGleanerOption& options, const QString& detail,
                                                   QWidget* parent)
    : QDialog(parent), m_options(options) {
    setWindowTitle(QStringLiteral("抽出の実行"));
    // The option says "ask" and the box says "don't ask", so the value is inverted here and again
    // in done: option 0 ticks the box.
    m_nDontAsk = m_options.overlap_textarea == 0 ? 1 : 0;
    m_strMessage = QString::fromUtf8(CorvaneText::kOverlapWarning) + detail;
    auto* message = NameControl(new QLabel(m_strMessage, this), 1033);
    message->setWordWrap(true);
    message->setMinimumWidth(380);
    m_dontAsk = NameControl(new QCheckBox(QStringLiteral("次回からこの問い合わせを表示しない"), this), 1018);
    m_dontAsk->setChecked(m_nDontAsk != 0);
    connect(m_dontAsk, &QCheckBox::toggled, this, [this](bool on) { m_nDontAsk = on ? 1 : 0; });
    QBoxLayout* buttons = MakeDialogButtons(this, Qt::Horizontal);
    // Buttons 1 and 2 exist only after MakeDialogButtons has run.
    FindControl<QPushButton>(this, 1)->setText(QStringLiteral("はい"));
    FindControl<QPushButton>(this, 2)->setText(QStringLiteral("いいえ"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message, 1);
    layout->addWidget(m_dontAsk);
    layout->addLayout(buttons);
}

// Accept and reject both pass through here, so the choice is kept even when the answer is No.
void CCheckOverlapTextAreaDlg::done(int result) {
    m_options.overlap_textarea = m_nDontAsk == 0 ? 1 : 0;
    QDialog::done(result);
}
