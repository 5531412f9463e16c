// The pages the current page's objects are copied to, and which kinds of objects. After OK
// the caller copies to every marked page but the current one.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CPageChoiceDlg.h"

class CORVANE_FRAME_EXPORT CSettingCopyDlg : public CPageChoiceDlg {
    Q_OBJECT
public:
    // currentPage: the 0-based page copied from, shown without a mark box.
    CSettingCopyDlg(CFrameHost& host, const QList<CPageThumbInfo>& pages, int currentPage,
                    CKTMakeThumbThread::RenderFn render, QWidget* parent = nullptr);

    // The kinds of objects copied (1) or left (0); all 1 at first.
    int m_nText = 1;
    int m_nImage = 1;
    int m_nBreak = 1;
    int m_nExtract = 1;
    int m_nExclude = 1;
};
