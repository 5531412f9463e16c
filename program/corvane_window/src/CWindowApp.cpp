/*
 * Runs the program with a window: it owns the main frame, the thumbnail lists and the channel for
 * files from later starts, and answers the view's questions about the open document. The base
 * class does the document work and the overrides here add the window's share, mostly skipping it
 * when there is no frame. Drawing and closing share the render mutex and a ready flag, so a page
 * is never drawn from a document that is going away. InitInstance has to come before
 * CreateMainWindow, which starts the channel made there.
 */
#include "corvane_window/CWindowApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include "corvane_batch/COpenDocument.h"
#include "corvane_core/CSingleInstanceLock.h"
#include "corvane_res/StringTable.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_frame/CBorderProperty.h"
#include "corvane_frame/CDlgInput.h"
#include "corvane_window/CInstanceChannel.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_frame/CKTSortThumbWnd.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_frame/CThumbnailLists.h"
#include "corvane_window/FrameFlowCommands.h"
#include "corvane_frame/QtTranslations.h"
#include "qxrender/PDFDocument.h"
#include "corvane_view/CCorvaneView.h"

using namespace Corvane;

CWindowApp::CWindowApp(CConsole& console, const QString& profilePath)
    : CCorvaneApp(console, profilePath), m_folders(&GetProfile()), m_files(&m_folders) {}

// Covers a run that ended without ExitInstance; after it, these pointers are already empty and the
// resets do nothing.
CWindowApp::~CWindowApp() {
    // The workers that draw from the document go before it.
    m_channel.reset();
    m_frame.reset();
    m_thumbs.reset();
}

// The running program and a later start both build the name here; they meet only if both get the
// same path.
QString CWindowApp::InstanceChannelName() {
    return CSingleInstanceLock::LockFilePath(QStringLiteral("ExtractApplication100.channel"));
}

// Only creates the channel. It starts listening at the end of CreateMainWindow, when there is a
// frame to bring forward.
bool CWindowApp::InitInstance(const QStringList& arguments) {
    // Named before start-up moves the temporary folder into the run's work folder.
    const QString channelName = InstanceChannelName();
    m_channel = std::make_unique<CInstanceChannel>(channelName, [this](const QString& path) {
        // Opened once the hand-over has been answered: opening may ask questions.
        QTimer::singleShot(0, m_frame.get(), [this, path] {
            if (!m_frame) return;
            m_frame->showNormal();
            m_frame->raise();
            m_frame->activateWindow();
            OpenDocument(path);
        });
    });
    return CCorvaneApp::InitInstance(arguments);
}

// False means this start should carry on by itself: no file was named, or nobody answered "ok".
// The path is made absolute because the running program may have another working directory:
// "docs/a.pdf" given in /work is sent as /work/docs/a.pdf.
bool CWindowApp::HandOverToRunningInstance() {
    const QString file = CommandLine().FileName();
    if (file.isEmpty()) return false;
    return CInstanceChannel::Send(InstanceChannelName(), QFileInfo(file).absoluteFilePath());
}

// The channel goes first so that no new file arrives during the shutdown, then the frame and the
// thumbnails, and last the base class's own exit.
int CWindowApp::ExitInstance() {
    m_channel.reset();
    if (m_frame) {
        m_frame->hide();
        m_frame.reset();
    }
    m_thumbs.reset();
    return CCorvaneApp::ExitInstance();
}

bool CWindowApp::CreateMainWindow() {
    // Qt's own texts (file dialogs, standard buttons) in the window's language, once a process.
    static bool translated = false;
    if (!translated && QCoreApplication::instance())
        translated = InstallQtTranslations(*QCoreApplication::instance()) != nullptr;
    // Must be settled before the frame is made, since its constructor sizes the ribbon by this
    // value.
    if (QScreen* screen = QGuiApplication::primaryScreen()) m_screenDpi = qRound(screen->logicalDotsPerInchX());
    if (m_screenDpi <= 0) m_screenDpi = 96;
    m_frame = std::make_unique<CMainFrame>(*this);
    // Comes after the frame's constructor, so that these commands replace the empty placeholders
    // registered there.
    Corvane::InstallFlowCommands(*m_frame);
    m_frame->setWindowTitle(LoadResString(CorvaneRes::IDS_PRODUCT_NAME));
    m_frame->LoadWindowPlacement();
    // Another start of the program hands its file over through the channel; without it each
    // start would refuse the next.
    m_channel->Listen();
    return true;
}

bool CWindowApp::RunAreaProperties(QWidget* parent, Tallowin::CGleanerArea& area) {
    return Corvane::ShowAreaProperties(*this, area, parent);
}

void CWindowApp::RefreshViews() {
    if (m_frame) m_frame->RefreshViews();
}

bool CWindowApp::SavePackageAs() { return m_frame && m_frame->OnFileSaveInfoAs(); }

// A name "report" with extension ".PDF" gives the product name followed by "[ report.pdf ]". The
// three texts go in with a single arg call, so a "%1" inside a file name is not taken for a
// placeholder.
void CWindowApp::SetTitle(const QString& name, const QString& extension) {
    if (!m_frame) return;
    const QString product = LoadResString(CorvaneRes::IDS_PRODUCT_NAME);
    if (name.isEmpty())
        m_frame->setWindowTitle(product);
    else
        m_frame->setWindowTitle(QStringLiteral(" %1 [ %2%3 ]").arg(product, name, extension.toLower()));
}

void CWindowApp::OnDocumentOpened() {
    {
        std::lock_guard<std::mutex> lock(RenderMutex());
        m_renderReady = true;
    }
    // Steps on opening and on closing alike, so a number kept from before either no longer
    // matches.
    ++m_documentSerial;
    if (!m_frame) return;
    COpenDocument& doc = Document();
    m_thumbs = std::make_unique<CThumbnailLists>(doc.Renderer(), doc.RenderMutex());
    // Without this tool there is no document to take page thumbnails from, and the pane is not set
    // up.
    if (doc.KeldTool())
        m_thumbs->SetupPageThumbnails(*m_frame->GetPageThumbWnd(), doc.KeldTool()->GetDocument(),
                                      doc.Data().gleaner_template.pages);
    QString path = doc.Data().pdf_path, folder, name, extension;
    // A package keeps its own name; a PDF is shown by its file name.
    const QString opened = GeneralSettings().recentFiles.value(0);
    if (!opened.isEmpty()) path = opened;
    SplitPath(path, folder, name, extension);
    SetTitle(doc.Data().pdf_name.isEmpty() ? name : doc.Data().pdf_name, extension);
    m_frame->ShowCloseControl(true);
    if (CorvaneView::CCorvaneView* view = m_frame->GetView()) {
        view->OnDocumentChanged();
        view->ReloadPage();
    }
}

// Taking the lock waits for a page being drawn to finish, and with the flag down RenderPage then
// refuses new ones. The thumbnail work is stopped before its lists are freed.
void CWindowApp::OnDocumentClosing() {
    {
        std::lock_guard<std::mutex> lock(RenderMutex());
        m_renderReady = false;
    }
    ++m_documentSerial;
    if (!m_frame) return;
    if (CorvaneView::CCorvaneView* view = m_frame->GetView()) view->OnDocumentChanged();
    if (m_thumbs) {
        m_thumbs->StopSortThumbThread();
        m_thumbs->ClearPageThumbnails();
    }
    m_thumbs.reset();
}

// Puts the window back to its empty look; the empty name makes SetTitle show the product name
// alone.
void CWindowApp::OnDocumentClosed() {
    if (!m_frame) return;
    m_frame->ShowSortThumbPane(false);
    m_frame->ShowCloseControl(false);
    SetTitle(QString(), QString());
    if (CorvaneView::CCorvaneView* view = m_frame->GetView()) {
        view->ClearAreaTrackers();
        view->ReloadPage();
    }
}

// A negative page skips the thumbnails but still reaches the base class. The marks are set before
// that call, so its redraw already shows them.
void CWindowApp::SetCurrentPage(int page, bool record) {
    if (m_frame)
        if (CKTPageThumbWnd* thumbs = m_frame->GetPageThumbWnd(); thumbs && page >= 0) {
            thumbs->SelectThumb(page);
            // The page shown has its number marked in the pane.
            if (CRVThumbDataLst* list = thumbs->GetThumbDataLst())
                for (int i = 0; i < list->size(); ++i)
                    if (CRVThumbData* entry = list->at(i)) entry->Point(i == page ? 1 : 0);
        }
    // Redraws the views.
    CCorvaneApp::SetCurrentPage(page, record);
}

double CWindowApp::GetDisplayScale() const {
    if (m_frame && m_frame->GetView()) return m_frame->GetView()->GetDisplayScale();
    return 1.0;
}

int CWindowApp::MessageBoxText(const QString& text, int style) { return MessageBoxText(nullptr, text, style); }

// In command-line mode the text goes to the base class and no dialog opens. Otherwise a missing
// owner is replaced by the main window.
int CWindowApp::MessageBoxText(QWidget* owner, const QString& text, int style) {
    if (IsCommandLineMode()) return CCorvaneApp::MessageBoxText(text, style);
    return ShowMessageBox(owner ? owner : GetMainWindow(), LoadResString(CorvaneRes::IDS_PRODUCT_NAME), text, style);
}

int CWindowApp::PromptPassword(const QString& path, const QString& reason, QString& password) {
    const QString message =
        LoadResString(CorvaneRes::IDS_PASSWORD_PROMPT).replace(QStringLiteral("%s"), QFileInfo(path).fileName());
    CDlgInput dlg(GetMainWindow(), reason, message, LoadResString(CorvaneRes::IDS_PASSWORD_LABEL));
    // On cancel the caller's password is left as it was.
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    password = dlg.GetInputText();
    return IDOK;
}

QWidget* CWindowApp::GetMainWindow() { return m_frame.get(); }

// --- The view's host.

bool CWindowApp::IsDocumentOpen() const {
    COpenDocument& doc = const_cast<CWindowApp*>(this)->Document();
    return doc.Data().doc_open && doc.Renderer() != nullptr;
}

int CWindowApp::GetPageCount() const { return IsDocumentOpen() ? const_cast<CWindowApp*>(this)->Document().PageCount() : 0; }

int CWindowApp::GetCurrentPageIndex() const { return GetPageCount() > 0 ? CCorvaneApp::GetCurrentPage() : -1; }

// Needs an open document with pages, as the index is -1 otherwise; callers check GetPageCount
// first, as CMainFrame::CurrentState does.
Tallowin::CGleanerPage& CWindowApp::GetCurrentPage() { return Document().Page(GetCurrentPageIndex()); }

Tallowin::CGleanerOption& CWindowApp::GetOptions() { return Document().Data().gleaner_template.option; }

Tallowin::COLORREF CWindowApp::GetAreaTypeColor(int index) {
    return Document().Data().gleaner_template.color.GetColor(index);
}

void CWindowApp::SetModified(bool modified) { Document().Data().modified = modified ? 1 : 0; }

// Holds the lock for the whole drawing, which is what OnDocumentClosing waits for. On an early
// false the image has not been touched.
bool CWindowApp::RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) {
    std::lock_guard<std::mutex> lock(RenderMutex());
    // The document may have been closed (or be opening) since the drawing was asked for.
    QXRenderNS::PDFDocument* renderer = Document().Renderer();
    if (!renderer || !m_renderReady) return false;
    return CorvaneView::RenderPageImage(*renderer, pageIndex, degrees, dpi, clip, image);
}

bool CWindowApp::GetAreaText(const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes) {
    if (!IsDocumentOpen()) return false;
    return CCorvaneApp::GetAreaText(GetCurrentPageIndex(), area, text, boxes, true);
}

bool CWindowApp::ExtractAreaText(int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                                 const Tallowin::GleanerRect& rect, QString& text,
                                 QList<Tallowin::GleanerRect>& boxes) {
    if (!IsDocumentOpen()) return false;
    return CCorvaneApp::ExtractAreaText(GetCurrentPageIndex(), percent, omitRatio, overlapRatio, excludeRatio, useOcr,
                                        rect, text, boxes, true, true);
}

bool CWindowApp::GetCheckText(const Tallowin::CGleanerArea& area, QString& text) {
    QList<Tallowin::GleanerRect> boxes;
    if (!GetAreaText(area, text, boxes)) return false;
    // Goes by way of plain line feeds so that mixed endings come out alike: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc". Without the first step an existing "\r\n" would turn into
    // "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return true;
}

bool CWindowApp::SaveAreaImage(const Tallowin::CGleanerArea& area, const QString& path) {
    if (!IsDocumentOpen()) return false;
    return CCorvaneApp::SaveAreaImage(GetCurrentPageIndex(), area, path);
}

// Looks through all pages, not just the current one; the frame allows export by it when no other
// check is installed.
bool CWindowApp::HasTextAreas() const {
    if (!IsDocumentOpen()) return false;
    for (const Tallowin::CGleanerPage& page : const_cast<CWindowApp*>(this)->Document().Data().gleaner_template.pages)
        if (!page.text_areas.isEmpty()) return true;
    return false;
}

// Null for an index out of range, and so for any index while no document is open.
Tallowin::CGleanerPage* CWindowApp::GetPage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    return &Document().Page(pageIndex);
}

COpenDocument* CWindowApp::GetOpenDocument() { return IsDocumentOpen() ? &Document() : nullptr; }

void CWindowApp::ShowSortThumbnails(bool show) {
    if (!m_frame || !m_frame->GetSortThumbWnd()) return;
    CKTSortThumbWnd& control = *m_frame->GetSortThumbWnd();
    if (!show) {
        // The worker stops before its pane is hidden.
        if (m_thumbs) m_thumbs->StopSortThumbThread();
        m_frame->ShowSortThumbPane(false);
        return;
    }
    if (!m_thumbs || GetPageCount() <= 0) return;
    // The labels of text areas: their text on the page.
    struct Texts : CAreaTextSource {
        explicit Texts(CWindowApp& app) : app(app) {}
        QString GetAreaText(int pageIndex, const Tallowin::CGleanerArea& area) override {
            QString text;
            QList<Tallowin::GleanerRect> boxes;
            // The base version takes a page index, while this class's own works on the current
            // page.
            app.CCorvaneApp::GetAreaText(pageIndex, area, text, boxes, true);
            return text;
        }
        void ClearPageCache() override { app.ClearPageCache(); }
        CWindowApp& app;
    } texts(*this);
    control.SetTarget(m_frame->GetView());
    m_frame->ShowSortThumbPane(true);
    m_thumbs->StartSortThumbThread(control, GetCurrentPageIndex(), GetCurrentPage(), GetOptions().text_dpi, texts);
}

void CWindowApp::EndManualOrder() {
    // With a window the view ends the order; otherwise the base class does.
    if (m_frame && m_frame->GetView())
        m_frame->GetView()->EndManualOrder();
    else
        CCorvaneApp::EndManualOrder();
}
