/*
 * A dialog for choosing pages by marking their thumbnails, which a worker thread draws while it is
 * open. The constructor makes the entries, hands them to the control and then starts the worker on
 * the control's channel.
 */
#include "corvane_frame/CPageChoiceDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_frame/DialogControls.h"

CPageChoiceDlg::CPageChoiceDlg(CFrameHost& host, int helpTopic, const QString& title,
                               const QList<CPageThumbInfo>& pages, CKTMakeThumbThread::RenderFn render,
                               int sourcePage, QWidget* parent)
    : QDialog(parent), m_host(host), m_helpTopic(helpTopic) {
    setWindowTitle(title);
    MakePageEntries(pages, m_entries, m_list);
    m_thumbs = NameControl(new CKTPageThumbWnd(this), 101);
    m_thumbs->SetThumbSize(QSize(100, 100));
    m_thumbs->SetDrawMark(true);
    // Anything below 1 means there is no source page and is passed on as -1.
    m_thumbs->SetSrcPage(sourcePage > 0 ? sourcePage : -1);
    m_thumbs->SetThumbDataLst(&m_list);
    m_thumbs->setMinimumSize(QSize(3 * 122 + 24, 2 * 137));
    m_thumbs->Setup();
    m_worker = std::make_unique<CKTMakeThumbThread>(m_thumbs->GetChannel(), std::move(render));
}

// Stopping the worker again after done() does nothing. Left to Qt, the control would be deleted in
// the base destructor, when m_entries is already gone.
CPageChoiceDlg::~CPageChoiceDlg() {
    StopWorker();
    // The control goes before the entries it shows.
    delete m_thumbs;
    m_list.clear();
}

// Moves the thumbnail control into the new group, so it can serve one group at a time.
QGroupBox* CPageChoiceDlg::MakePagesGroup(const QString& caption) {
    auto* group = new QGroupBox(caption, this);
    m_thumbs->setParent(group);
    struct Button {
        int id;
        const char* text;
        void (CPageChoiceDlg::*handler)();
    };
    const Button buttons[] = {
        {1082, "すべてのページ(&A)", &CPageChoiceDlg::MarkAll},
        {1083, "奇数ページ(&O)", &CPageChoiceDlg::MarkOdd},
        {1084, "偶数ページ(&E)", &CPageChoiceDlg::MarkEven},
        {1085, "選択を解除(&R)", &CPageChoiceDlg::ClearMarks},
    };
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        auto* button = NameControl(new QPushButton(QString::fromUtf8(b.text), group), b.id);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        row->addWidget(button);
    }
    row->addStretch();
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_thumbs, 1);
    layout->addLayout(row);
    return group;
}

// Returns zero-based page indexes in list order. The cast relies on MakePageEntries, which puts
// nothing but CKTPageData into the list.
QList<int> CPageChoiceDlg::GetMarkedPages() const {
    QList<int> pages;
    for (const CRVThumbData* entry : m_list)
        if (entry->GetMark() != 0) pages.append(static_cast<const CKTPageData*>(entry)->GetPageIndex());
    return pages;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The marks are
// replaced, not added to.
void CPageChoiceDlg::setMarks(int (*mark)(int pageIndex)) {
    for (CRVThumbData* entry : m_list) entry->SetMark(mark(static_cast<CKTPageData*>(entry)->GetPageIndex()));
    m_thumbs->InvalidateWnd();
}

void CPageChoiceDlg::MarkAll() {
    setMarks([](int) { return 1; });
}

// Indexes start at 0, so page 1 has index 0 and odd pages have even indexes.
void CPageChoiceDlg::MarkOdd() {
    setMarks([](int index) { return index % 2 == 0 ? 1 : 0; });
}

void CPageChoiceDlg::MarkEven() {
    setMarks([](int index) { return index % 2 == 1 ? 1 : 0; });
}

void CPageChoiceDlg::ClearMarks() {
    setMarks([](int) { return 0; });
}

void CPageChoiceDlg::StopWorker() {
    if (m_worker) m_worker->Stop();
}

// Accepting and rejecting both arrive here. The worker is joined before the dialog closes and is
// not started again.
void CPageChoiceDlg::done(int result) {
    StopWorker();
    QDialog::done(result);
}
