// The pages the exports write: all, the current one, or a range. OK stores the choice in the
// options (exp_pageno_mode, exp_pageno_top, exp_pageno_end; a range typed backwards is stored
// the right way round).
#pragma once

#include "corvane_frame_export.h"

#include <QDialog>

#include "gleaner/CGleanerOption.h"

class QRadioButton;
class CEditSpin;
class CFrameHost;

class CORVANE_FRAME_EXPORT CExpPagenoDlg : public QDialog {
    Q_OBJECT
public:
    CExpPagenoDlg(CFrameHost& host, Tallowin::CGleanerOption& options, int pageCount, QWidget* parent = nullptr);

    int GetMode() const { return m_nMode; }
    void SetMode(int mode);

public slots:
    void accept() override;

private:
    void enableRange();

    CFrameHost& m_host;
    Tallowin::CGleanerOption& m_options;
    int m_pageCount;
    int m_nMode = 0;
    QRadioButton* m_all;
    QRadioButton* m_current;
    QRadioButton* m_range;
    CEditSpin* m_first;
    CEditSpin* m_last;
};
