/*
 * Asks for a new number for one item in an extraction order. The last and current numbers are
 * shown in disabled fields, so only the new one can be typed. The value reaches m_nNew in accept,
 * after it has passed both checks there; a refused entry leaves the dialog open with the text
 * selected for retyping.
 */
#include "corvane_frame/CDlgIndexSelect.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "corvane_res/StringTable.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

namespace {

QLineEdit* digitField(QWidget* parent, int id, int value) {
    auto* edit = NameControl(new QLineEdit(QString::number(value), parent), id);
    // The pattern lets the field be empty, so accept still has to check. The field owns its
    // validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

CDlgIndexSelect::CDlgIndexSelect(CFrameHost& host, QWidget* parent, int lastNumber, int currentNumber, int newNumber)
    : CBaseDialog(1045, parent), m_host(host), m_nLast(lastNumber), m_nCurrent(currentNumber), m_nNew(newNumber) {
    setWindowTitle(CorvaneRes::LoadResString(CorvaneRes::IDS_RENUMBER_AREAS));
    auto* frame = new QGroupBox(QStringLiteral("変更後の抽出順序を入力してください"), this);
    m_last = digitField(frame, 1051, m_nLast);
    m_current = digitField(frame, 1052, m_nCurrent);
    m_new = digitField(frame, 1042, m_nNew);
    m_last->setEnabled(false);
    m_current->setEnabled(false);
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("抽出順序の終了:"), m_last);
    form->addRow(QStringLiteral("現在の抽出順序:"), m_current);
    form->addRow(QStringLiteral("変更後の抽出順序:"), m_new);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(MakeDialogButtons(this, Qt::Vertical, &m_host, 1045));
    m_new->setFocus();
    m_new->selectAll();
}

void CDlgIndexSelect::accept() {
    using namespace Corvane;
    bool ok = false;
    const int value = m_new->text().trimmed().toInt(&ok);
    // Fails for an empty field and also for digits too large for an int, such as 99999999999.
    if (!ok) {
        m_host.MessageBoxText(this, QStringLiteral("整数を入力してください。"), MB_OK | MB_ICONWARNING);
        m_new->setFocus();
        m_new->selectAll();
        return;
    }
    // With a last number of 5, 1 to 5 pass, while 0 and 6 are refused.
    if (value < 1 || value > m_nLast) {
        m_host.MessageBoxText(this, QStringLiteral("範囲が正しくありません"), MB_OK | MB_ICONWARNING);
        m_new->setFocus();
        m_new->selectAll();
        return;
    }
    m_nNew = value;
    CBaseDialog::accept();
}
