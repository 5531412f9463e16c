// Asks for the new output number of one area, between 1 and the last number in use.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CBaseDialog.h"

class QLineEdit;
class CFrameHost;

class CORVANE_FRAME_EXPORT CDlgIndexSelect : public CBaseDialog {
    Q_OBJECT
public:
    CDlgIndexSelect(CFrameHost& host, QWidget* parent, int lastNumber, int currentNumber, int newNumber);

    // The new number, after OK.
    int GetIndex() const { return m_nNew; }

public slots:
    void accept() override;

private:
    CFrameHost& m_host;
    int m_nLast;
    int m_nCurrent;
    int m_nNew;
    QLineEdit* m_last;
    QLineEdit* m_current;
    QLineEdit* m_new;
};
