// Pieces the program's dialogs share: the reading of a number typed into a field, an edit
// field with spin arrows, and how dialogs name their controls and help buttons.
#pragma once

#include "corvane_frame_export.h"

#include <QAbstractSpinBox>
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;
class CFrameHost;

// A typed number as the dialogs read it: leading blanks skipped, an optional sign, then digits
// up to the first other character; no digits gives 0. Values beyond the int range saturate.
CORVANE_FRAME_EXPORT int ReadDecimal(const QString& text);

// A number field with spin arrows. The field takes any text (the dialog checks it when it is
// saved); the arrows step the number read from it within the range.
class CORVANE_FRAME_EXPORT CEditSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit CEditSpin(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // Shows the number, limited to the range.
    void SetPos(int value);
    // The number the field holds, limited to the range (the last good one when the text
    // names none).
    int GetPos() const;
    // The number read from the text as it stands (ReadDecimal).
    int ReadValue() const { return ReadDecimal(text()); }
    void SetText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_min = 0;
    int m_max = 100;
    mutable int m_last = 0;
};

// Controls are found by their old numeric ids: each gets the id as its object name.
template <class W>
W* NameControl(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}
template <class W>
W* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<W*>(QString::number(id));
}

// The help button (id 9, "ヘルプ(&H)") that opens the dialog's help topic through the host.
CORVANE_FRAME_EXPORT QPushButton* MakeHelpButton(QWidget* dialog, CFrameHost& host, int topic);

// The OK (id 1, default) and キャンセル (id 2) buttons of a dialog, wired to accept and reject,
// with the help button of topic under them when a host is given; in a column at the dialog's
// right, or in a row at its bottom.
CORVANE_FRAME_EXPORT QBoxLayout* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation, CFrameHost* host = nullptr,
                                                   int helpTopic = 0);
