// A one-line input whose characters show as asterisks: the password of an encrypted PDF.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CBaseDialog.h"

class QLabel;
class QLineEdit;

class CORVANE_FRAME_EXPORT CDlgInput : public CBaseDialog {
    Q_OBJECT
public:
    CDlgInput(QWidget* parent, const QString& title, const QString& message, const QString& label,
              const QString& text = QString());
    ~CDlgInput() override;

    // The text typed, after OK.
    QString GetInputText() const { return m_input; }

public slots:
    void accept() override;

private:
    QString m_title;
    QString m_message;
    QString m_label;
    QString m_input;
    QLineEdit* m_edit;
};
