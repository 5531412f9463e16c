/*
 * Gives dialogs a tolerant number reader, a spin box on a free-form edit, and standard button
 * rows. The spin box lets the user type anything and applies its range only when the value is read
 * or stepped, falling back on the last good number.
 */
#include "corvane_frame/DialogControls.h"

#include <algorithm>
#include <climits>

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "corvane_frame/CFrameHost.h"

int ReadDecimal(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
    // One sign at most; "  -12abc" reads as -12, and text without digits as 0.
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Capped one above INT_MAX, so long input cannot overflow and a negated cap is exactly
        // INT_MIN.
        if (value > INT_MAX) value = INT_MAX + 1LL;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

CEditSpin::CEditSpin(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(true);
}

void CEditSpin::SetRange(int minimum, int maximum) {
    m_min = minimum;
    // std::clamp needs ordered bounds; a reversed range shrinks to the minimum.
    m_max = std::max(minimum, maximum);
}

void CEditSpin::SetPos(int value) {
    m_last = std::clamp(value, m_min, m_max);
    lineEdit()->setText(QString::number(m_last));
}

int CEditSpin::GetPos() const {
    const QString t = text().trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    // With a range of 0 to 100, "250" returns 100 while the edit still shows 250. Unreadable text
    // returns the last good value.
    if (ok) m_last = std::clamp(v, m_min, m_max);
    return m_last;
}

void CEditSpin::SetText(const QString& text) { lineEdit()->setText(text); }

void CEditSpin::stepBy(int steps) {
    // Added as long long, since the sum may exceed int before it is clamped.
    const long long next = std::clamp<long long>((long long)GetPos() + steps, m_min, m_max);
    SetPos(int(next));
    lineEdit()->selectAll();
}

// Lets any text through; GetPos does the checking.
QValidator::State CEditSpin::validate(QString&, int&) const { return QValidator::Acceptable; }

QAbstractSpinBox::StepEnabled CEditSpin::stepEnabled() const {
    if (!isEnabled()) return StepNone;
    // Both arrows stay active at the limits, where stepBy's clamp holds the value.
    return StepUpEnabled | StepDownEnabled;
}

QPushButton* MakeHelpButton(QWidget* dialog, CFrameHost& host, int topic) {
    auto* button = NameControl(new QPushButton(QStringLiteral("ヘルプ(&H)"), dialog), 9);
    button->setAutoDefault(false);
    // The host is captured by reference and must outlive the dialog.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, &host, topic] { host.OpenHelp(dialog, topic); });
    return button;
}

QBoxLayout* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation, CFrameHost* host, int helpTopic) {
    auto* ok = NameControl(new QPushButton(QStringLiteral("OK"), dialog), 1);
    ok->setDefault(true);
    auto* cancel = NameControl(new QPushButton(QStringLiteral("キャンセル"), dialog), 2);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Has no parent yet: the caller must add it to a layout.
    auto* box = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (orientation == Qt::Horizontal) box->addStretch();
    box->addWidget(ok);
    box->addWidget(cancel);
    if (host) box->addWidget(MakeHelpButton(dialog, *host, helpTopic));
    if (orientation == Qt::Vertical) box->addStretch();
    return box;
}
