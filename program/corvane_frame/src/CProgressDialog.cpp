/*
 * Shows a small window that does not block the program while work runs, with a text, a bar from 0
 * to 100 and a cancel button. The working code calls Create once, then sets text and position
 * between its steps. PumpDialogMessages lets a click arrive during that work, and cancelling only
 * raises a flag and hides the window.
 */
#include "corvane_frame/CProgressDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_frame/DialogControls.h"

CProgressDialog::CProgressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("進捗状況"));
    setModal(false);
    m_message = NameControl(new QLabel(QStringLiteral("テキスト"), this), 1001);
    m_bar = NameControl(new QProgressBar(this), 1000);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    auto* cancel = NameControl(new QPushButton(QStringLiteral("キャンセル"), this), 2);
    connect(cancel, &QPushButton::clicked, this, &CProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    resize(sizeHint().expandedTo(QSize(460, 0)));
}

void CProgressDialog::Create() {
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    // Shown before it is measured, because the frame geometry includes the window's frame only
    // once the window is on screen.
    show();
    if (main) {
        const QRect m = main->frameGeometry();
        const QRect d = frameGeometry();
        move(m.left() + (m.width() / 2 - d.width() / 2), m.top() + (m.height() / 2 - d.height() / 2));
    }
    // Draws at once, without waiting for the event loop, which busy work may not reach soon.
    repaint();
}

void CProgressDialog::SetMessage(const QString& text) { m_message->setText(text); }

void CProgressDialog::SetProgress(int position) { m_bar->setValue(position); }

QString CProgressDialog::GetMessage() const { return m_message->text(); }

int CProgressDialog::GetProgress() const { return m_bar->value(); }

// The cancel button, the Escape key and the window's close box all end here.
void CProgressDialog::reject() {
    m_bCancel = true;
    hide();
}

void PumpDialogMessages(QWidget*) {
    // Events posted while these are handled wait for the next call, so this never loops on
    // a window that keeps posting to itself.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
