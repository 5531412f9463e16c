// The pages that automatic recognition runs on, how (layout analysis or OCR of the page
// image), and whether the recognition data of the other pages is cleared. After OK the caller
// recognises the chosen pages in order.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CPageChoiceDlg.h"

class QRadioButton;

class CORVANE_FRAME_EXPORT CAnalyzePageDlg : public CPageChoiceDlg {
    Q_OBJECT
public:
    CAnalyzePageDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages, CKTMakeThumbThread::RenderFn render,
                    QWidget* parent = nullptr);

    // After OK: the marked page indexes, ascending (empty when none was marked).
    const QList<int>& GetChosenPages() const { return m_chosen; }
    // 1: clear the recognition data of the pages not chosen.
    int m_nClearOther = 0;
    // 1: recognise by OCR of the page image, 0: by layout analysis.
    int m_nUseOcr = 0;
    // Whether OCR can be chosen (an OCR engine runs); without, the choice says why it is off.
    void EnableOcr(bool available);

public slots:
    void accept() override;

private:
    QList<int> m_chosen;
    QRadioButton* m_ocr;
};
