// Opening and closing the document, passwords, and the page services of the open document: the
// document jobs with the application's questions, undo records and view around them.
#include "corvane_core/CCorvaneApp.h"

#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_recognition/COcrRecognizer.h"
#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"
#include "corvane_docsvc/KeldTool.h"

using namespace Corvane;
using Tallowin::CGleanerPage;

// Returns false so that a caller can show the message and fail in one statement.
bool CCorvaneApp::OpenFailed(const QString& message) {
    MessageBoxText(message);
    return false;
}

// Answers IDCANCEL without asking anyone, which CheckPdfPassword takes as no password given.
int CCorvaneApp::PromptPassword(const QString&, const QString&, QString&) { return IDCANCEL; }

// Returns 0 when opening may go on and kPasswordNotGiven when the prompt was not confirmed. It
// tries the password it was handed first, then asks until one gives owner authority. For a file
// with user password "u" and owner password "o", an empty password is refused and prompts; "u"
// opens the file but prompts again, now for the owner password; "o" ends the loop.
int CCorvaneApp::CheckPdfPassword(const QString& name, const QString& path, QString& password) {
    // A command line run has nobody to ask, so its password is passed on untested and a wrong one
    // shows up when the document is loaded.
    if (IsCommandLineMode()) {
        password = m_commandLine.Password();
        return 0;
    }
    Keld::KeldTool tool;
    tool.SetPath(path);
    for (;;) {
        try {
            tool.SetPassword(password);
            tool.Open();
            auto& document = tool.GetDocument();
            const auto* encrypt = document.getEncrypt();
            // Besides deciding who needs no prompt, the filter test is what makes the static_cast
            // below valid.
            if (!document.isEncrypted() || !encrypt || encrypt->getFilterType() != QXToolkitNS::PtlEncrypt::FilterStandard ||
                document.hasOwnerAuthority())
                return 0;
            const auto* standard = static_cast<const QXToolkitNS::PtlEncryptStandard*>(encrypt);
            const char* reason = standard->hasOwnerPassword() ? CorvaneText::kOwnerPasswordSet : CorvaneText::kPasswordSet;
            if (PromptPassword(name, QString::fromUtf8(reason), password) != IDOK) return CorvaneJobs::kPasswordNotGiven;
        } catch (const Keld::PtlException& e) {
            if (!e.isPasswordRefusal()) return 0; // the caller's own load reports it
            if (PromptPassword(name, QString::fromUtf8(CorvaneText::kPasswordSet), password) != IDOK) return CorvaneJobs::kPasswordNotGiven;
        }
    }
}

bool CCorvaneApp::OpenDocument(const QString& path) {
    // Keeping the current document is the user's choice and not a failure, so this returns true. A
    // true result therefore does not prove that path is now open.
    if (m_document.Data().doc_open && !CloseDocument()) return true;

    m_currentPage = 0;
    m_fitMode = 0;
    m_zoom = 100;
    CorvaneJobs::OpenRequest request;
    request.path = path;
    request.profile = m_profile.get();
    request.tempFilePath = [this](const QString& suffix) { return GetTempFilePath(suffix); };
    request.checkPassword = [this](const QString& name, const QString& file, QString& password) {
        return CheckPdfPassword(name, file, password);
    };
    const CorvaneJobs::JobResult opened = CorvaneJobs::OpenDocument(m_document, request);
    // By now the former document is closed. The return comes before AddRecentFile, so a path that
    // failed to open does not enter the recent files.
    if (!opened) return OpenFailed(opened.message);

    AddRecentFile(path);
    m_toolMode = Tallowin::ToolModeSelect;
    OnDocumentOpened();
    SetCurrentPage(0, false);
    return true;
}

// Returns false only if the user cancels or a requested save does not succeed; the document then
// stays open and unchanged by this method.
bool CCorvaneApp::CloseDocument() {
    if (m_document.Data().modified) {
        const int answer = MessageBoxText(QString::fromUtf8(CorvaneText::kAskSaveChanges),
                                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDCANCEL) return false;
        // The work is dropped only when it was saved or the user said so.
        if (answer == IDYES && !SavePackageAs()) return false;
    }
    // Called while the document's data is still there, unlike OnDocumentClosed, which runs after
    // the data, undo list and view history are gone.
    OnDocumentClosing();
    CorvaneJobs::CloseDocument(m_document, *m_profile);

    m_fitMode = 0;
    m_zoom = 0;
    m_currentPage = 0;
    // Undo and Redo apply their records to whatever page is current, so records left over would be
    // applied to the next document.
    m_undo.Clear();
    m_viewHistory.Clear();
    OnDocumentClosed();
    RefreshViews();
    return true;
}

// This and the page services that follow hand their arguments unchanged to m_document and return
// its answer.
std::shared_ptr<const std::string> CCorvaneApp::GetPageCopy(int pageIndex, int rotation) {
    return m_document.GetPageCopy(pageIndex, rotation);
}

bool CCorvaneApp::WritePageCopy(int pageIndex, int rotation, std::ostream& out) {
    return m_document.WritePageCopy(pageIndex, rotation, out);
}

bool CCorvaneApp::IsPageRenderable(int pageNo, int dpi, int colorType) {
    return m_document.IsPageRenderable(pageNo, dpi, colorType);
}

bool CCorvaneApp::GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                              QList<Tallowin::GleanerRect>& boxes, bool applyRange) {
    return m_document.GetAreaText(page, area, text, boxes, applyRange);
}

bool CCorvaneApp::GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                                Tallowin::GleanerTableText& cells) {
    return m_document.GetTableCells(page, area, applyRange, cells);
}

bool CCorvaneApp::ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                  int useOcr, const Tallowin::GleanerRect& rect, QString& text,
                                  QList<Tallowin::GleanerRect>& boxes, bool applyRange, bool applyExclusion) {
    return m_document.ExtractAreaText(page, percent, omitRatio, overlapRatio, excludeRatio, useOcr, rect, text, boxes,
                                      applyRange, applyExclusion);
}

bool CCorvaneApp::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    return m_document.SaveAreaImage(page, area, fileName);
}

bool CCorvaneApp::SaveAreaImageById(int page, int id, const QString& fileName) {
    return m_document.SaveAreaImageById(page, id, fileName);
}

// Must run before a recognition. False means the user declined, in which case no undo record is
// made. The question comes up only for text or image areas; break, range and exclude areas alone
// do not trigger it.
bool CCorvaneApp::PrepareRecognition(bool confirm) {
    CGleanerPage& page = m_document.Page(m_currentPage);
    if (confirm && PageHasAreas(false, page) &&
        MessageBoxById(CorvaneRes::IDS_CONFIRM_CLEAR_AREAS, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // The page is saved before recognition changes it, since this is the state that Undo has to
    // bring back.
    AddUndoRecord()->SavePageBefore(m_currentPage, page);
    return true;
}

// Shows the outcome and passes the status through. The views are refreshed only after success; a
// failed analysis gets a warning box, other failures the default one.
int CCorvaneApp::RecognitionDone(const CorvaneJobs::RecognizeResult& result) {
    switch (result.status) {
    case CorvaneJobs::RecognizeDone:
        RefreshViews();
        break;
    case CorvaneJobs::RecognizeAnalysisFailed:
        MessageBoxText(result.message, MB_OK | MB_ICONWARNING);
        break;
    default:
        MessageBoxText(result.message);
        break;
    }
    return result.status;
}

int CCorvaneApp::RecognizePageByAnalysis(bool confirm) {
    // Declining is reported as RecognizeDone, so the caller sees no error although nothing ran.
    if (!PrepareRecognition(confirm)) return CorvaneJobs::RecognizeDone;
    return RecognitionDone(CorvaneJobs::RecognizePageByAnalysis(m_document, m_currentPage));
}

int CCorvaneApp::RecognizePageByOcr(bool confirm) {
    if (!PrepareRecognition(confirm)) return CorvaneJobs::RecognizeDone;
    return RecognitionDone(CorvaneJobs::RecognizePageByOcr(m_document, m_currentPage, *m_ocr, GetTempFolder()));
}

void CCorvaneApp::RemoveOcrPageImage(int pageIndex) {
    // A recognizer made for this one call is enough, because the image paths it works on come from
    // the document.
    COcrRecognizer(*m_ocr, m_document.Data().gleaner_template.option, m_document.OcrImagePaths(), GetTempFolder())
        .RemoveOcrPageImage(pageIndex);
}

void CCorvaneApp::RemoveAllOcrPageImages() {
    COcrRecognizer(*m_ocr, m_document.Data().gleaner_template.option, m_document.OcrImagePaths(), GetTempFolder())
        .RemoveAllOcrPageImages();
}
