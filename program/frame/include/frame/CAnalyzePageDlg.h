// The pages that automatic recognition runs on, and whether the recognition data of the other
// pages is cleared. After OK the caller recognises the chosen pages in order.
#pragma once

#include "corvane_frame_export.h"

#include "frame/CPageChoiceDlg.h"

class CORVANE_FRAME_EXPORT CAnalyzePageDlg : public CPageChoiceDlg {
    Q_OBJECT
public:
    CAnalyzePageDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages, CKTMakeThumbThread::RenderFn render,
                    QWidget* parent = nullptr);

    // After OK: the marked page indexes, ascending (empty when none was marked).
    const QList<int>& GetChosenPages() const { return m_chosen; }
    // 1: clear the recognition data of the pages not chosen.
    int m_nClearOther = 0;

public slots:
    void accept() override;

private:
    QList<int> m_chosen;
};
