/*
 * Asks for one line of hidden text under a title, a message and a field label that the caller
 * supplies. The field starts with the caller's text, and m_input takes what was typed only in
 * accept, so a cancelled dialog leaves m_input as it was given.
 */
#include "corvane_frame/CDlgInput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_frame/DialogControls.h"

CDlgInput::CDlgInput(QWidget* parent, const QString& title, const QString& message, const QString& label,
                     const QString& text)
    : CBaseDialog(41, parent), m_title(title), m_message(message), m_label(label), m_input(text) {
    setWindowTitle(m_title);
    auto* frame = new QGroupBox(this);
    auto* messageLabel = NameControl(new QLabel(m_message, frame), 42);
    messageLabel->setWordWrap(true);
    // Room for two lines is kept even when the message is shorter.
    messageLabel->setMinimumHeight(messageLabel->fontMetrics().lineSpacing() * 2);
    auto* fieldLabel = NameControl(new QLabel(m_label, frame), 43);
    m_edit = NameControl(new QLineEdit(m_input, frame), 44);
    m_edit->setEchoMode(QLineEdit::Password);
    // Each typed character shows as an asterisk.
    m_edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Nothing typed here may leave the field: no copy, no drag, no input method history.
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->setDragEnabled(false);
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    fieldLabel->setBuddy(m_edit);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(messageLabel, 0, 0, 1, 2);
    grid->addWidget(fieldLabel, 1, 0);
    grid->addWidget(m_edit, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(MakeDialogButtons(this, Qt::Horizontal));
    // Only the width is raised: a hint of 300 by 160 becomes 420 by 160, and a wider one stays.
    resize(sizeHint().expandedTo(QSize(420, 0)));
    m_edit->setFocus();
}

CDlgInput::~CDlgInput() {
    // The password lives no longer than it must.
    m_edit->clear();
}

void CDlgInput::accept() {
    m_input = m_edit->text();
    CBaseDialog::accept();
}
