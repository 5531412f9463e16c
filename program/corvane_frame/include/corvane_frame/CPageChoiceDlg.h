// The base of the dialogs that choose pages on thumbnails: every page of the document as a
// thumbnail with a mark box, drawn by a worker of the dialog's own, and the buttons that mark
// all, odd or even pages or clear the marks. A page is chosen when its mark is set.
#pragma once

#include "corvane_frame_export.h"

#include <memory>
#include <vector>

#include <QDialog>
#include <QList>

#include "corvane_frame/CKTMakeThumbThread.h"
#include "corvane_frame/CKTPageData.h"

class QGroupBox;
class CFrameHost;

class CORVANE_FRAME_EXPORT CPageChoiceDlg : public QDialog {
    Q_OBJECT
public:
    ~CPageChoiceDlg() override;

    // The dialog's pages, one per page in page order; their marks tell the choice and stay
    // readable after the dialog has closed.
    const CKTPageDataLst& GetPageList() const { return m_list; }
    // The page indexes whose mark is set, ascending.
    QList<int> GetMarkedPages() const;
    CKTPageThumbWnd* GetThumbnails() const { return m_thumbs; }
    bool IsWorkerRunning() const { return m_worker && m_worker->IsRunning(); }

    void MarkAll();
    void MarkOdd();  // page numbers 1, 3, 5 …
    void MarkEven(); // page numbers 2, 4, 6 …
    void ClearMarks();

    // OK, Cancel, Escape and the close box all end here: the worker stops first.
    void done(int result) override;

protected:
    // pages: the thumbnails in page order; render draws a page on the worker's thread;
    // sourcePage: the 1-based page shown without a mark box (0: none).
    CPageChoiceDlg(CFrameHost& host, int helpTopic, const QString& title, const QList<CPageThumbInfo>& pages,
                   CKTMakeThumbThread::RenderFn render, int sourcePage, QWidget* parent);
    // The group of the thumbnails and the four marking buttons.
    QGroupBox* MakePagesGroup(const QString& caption);
    void StopWorker();

    CFrameHost& m_host;
    int m_helpTopic;

private:
    void setMarks(int (*mark)(int pageIndex));

    std::vector<std::unique_ptr<CKTPageData>> m_entries;
    CKTPageDataLst m_list;
    CKTPageThumbWnd* m_thumbs;
    std::unique_ptr<CKTMakeThumbThread> m_worker;
};
