#include "corvane_frame/CExportFlow.h"

#include <cerrno>
#include <memory>

#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include "corvane_batch/COpenDocument.h"
#include "corvane_batch/DocumentJobs.h"
#include "corvane_res/AppTexts.h"
#include "corvane_export/ExportChecks.h"
#include "corvane_export/ExportProgress.h"
#include "corvane_frame/CCheckOverlapTextAreaDlg.h"
#include "corvane_frame/CExpPagenoDlg.h"
#include "corvane_frame/CFileChooser.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CProgressDialog.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerMessages.h"
#include "corvane_tagged/CTaggedPdfExport.h"
#include "corvane_tagged/CTaggedPdfMaker.h"

namespace {

// The export's progress in the progress window, whose Cancel stops it before the next page.
class CProgressWindowReport : public CExportProgress {
public:
    explicit CProgressWindowReport(QWidget* parent) : m_parent(parent) {}
    void Begin() override {
        m_dialog = std::make_unique<CProgressDialog>(m_parent);
        m_dialog->Create();
        // A window of its own: it stays usable while its parent is disabled.
        m_dialog->setEnabled(true);
    }
    void End() override {
        if (m_dialog) m_dialog->hide();
        m_dialog.reset();
    }
    void SetProgress(int percent, const QString& message) override {
        if (!m_dialog) return;
        m_dialog->SetMessage(message);
        m_dialog->SetProgress(percent);
    }
    bool IsCancelled() override {
        if (!m_dialog) return false;
        PumpDialogMessages(m_dialog.get());
        return m_dialog->m_bCancel;
    }

private:
    QWidget* m_parent;
    std::unique_ptr<CProgressDialog> m_dialog;
};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// While it lives, what the document warns of (a picture left out as larger than any page can
// show, an OCR area that kept its text layer) is gathered instead of going where it went before,
// so that the export goes on and the warnings are told once it is done.
class CGatheredWarnings {
public:
    explicit CGatheredWarnings(COpenDocument& document) : m_document(document), m_previous(document.GetWarningSink()) {
        m_document.SetWarningSink([this](const QString& warning) { m_warnings.append(warning); });
    }
    ~CGatheredWarnings() { m_document.SetWarningSink(m_previous); }
    CGatheredWarnings(const CGatheredWarnings&) = delete;
    CGatheredWarnings& operator=(const CGatheredWarnings&) = delete;
    const QStringList& Warnings() const { return m_warnings; }

private:
    COpenDocument& m_document;
    const COpenDocument::WarningSink m_previous;
    QStringList m_warnings;
};

// Why the tagged-PDF writer wrote nothing to path, from its result.
QString taggedFailure(int result, const QString& path) {
    switch (result) {
    case CTaggedPdfMaker::SourceUnreadable: return text(CorvaneText::kTaggedSourceUnreadable);
    case CTaggedPdfMaker::NoCatalog: return text(CorvaneText::kTaggedNoCatalog);
    case CTaggedPdfMaker::Failed: return text(CorvaneText::kTaggedNotMarked);
    case CTaggedPdfMaker::OutputUnwritable: {
        // The writer tells only that the file failed: the place it was to go says why.
        const QFileInfo target(path);
        const QString why = target.isDir() ? Tallowin::FileErrorText(EISDIR) : Tallowin::FolderWriteProblem(target.absolutePath());
        return text(CorvaneText::kTaggedOutputUnwritable).arg(path) + (why.isEmpty() ? QString() : u' ' + why);
    }
    default: return text(CorvaneText::kTaggedFailedCode).arg(result);
    }
}

} // namespace

CExportFlow::CExportFlow(CFrameHost& host, COpenDocument& document, QWidget* parent, CFileChooser& files)
    : m_host(host), m_document(document), m_parent(parent), m_files(files) {}

bool CExportFlow::IsExportAllowed(const Tallowin::CGleanerTemplate& model, int currentPage) {
    return ExportChecks::HasTextAreasInOutputRange(model, currentPage);
}

bool CExportFlow::ConfirmOverlappingAreas(int currentPage) {
    QString description;
    if (!ExportChecks::CheckOverlappingAreas(m_document.Data().gleaner_template, currentPage, description)) return true;
    Tallowin::CGleanerOption& options = m_document.Data().gleaner_template.option;
    if (!options.overlap_textarea) return true;
    CCheckOverlapTextAreaDlg dialog(options, description, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool CExportFlow::runExport(bool html, const QString& path, bool csvEncoding, int currentPage) {
    CorvaneJobs::ExportRequest request;
    request.html = html;
    request.path = path;
    request.csvEncoding = csvEncoding;
    request.currentPage = currentPage;
    CProgressWindowReport progress(m_parent);
    request.progress = &progress;
    CGatheredWarnings warnings(m_document);
    if (m_parent) m_parent->setEnabled(false);
    const CorvaneJobs::ExportResult result = CorvaneJobs::ExportDocument(m_document, request);
    if (m_parent) m_parent->setEnabled(true);
    if (result.ok) {
        QString message = text(html ? CorvaneText::kHtmlSaved : CorvaneText::kTextSaved);
        if (warnings.Warnings().isEmpty()) {
            m_host.MessageBoxText(m_parent, message);
        } else {
            // What the files written leave out, each with its PDF, page and why.
            message += u'\n' + warnings.Warnings().join(u'\n');
            m_host.MessageBoxText(m_parent, message, Corvane::MB_OK | Corvane::MB_ICONWARNING);
        }
        return true;
    }
    QString message = text(html ? CorvaneText::kHtmlSaveFailed : CorvaneText::kTextSaveFailed);
    // Why, when the exporter knows; a cancel has nothing more to say.
    if (!result.stopped && !result.errors.isEmpty()) message += u'\n' + result.errors.join(u'\n');
    m_host.MessageBoxText(m_parent, message);
    return false;
}

bool CExportFlow::SaveHtml(int currentPage) {
    if (!ConfirmOverlappingAreas(currentPage)) return false;
    const QString path =
        m_files.ChooseSavePath(m_parent, QStringLiteral("HTMLタグ付きテキスト(*.html)|*.html||"), QStringLiteral("html"),
                               Tallowin::GetPdfNameWithExtension(m_document.Data(), QStringLiteral(".html")));
    if (path.isEmpty() || !ConfirmOverwrite(m_host, m_parent, path)) return false;
    return runExport(true, path, true, currentPage);
}

bool CExportFlow::SaveText(int currentPage) {
    if (!ConfirmOverlappingAreas(currentPage)) return false;
    Tallowin::CGleanerAppData& data = m_document.Data();
    int encoding = data.text_encoding;
    int applyCsv = data.gleaner_template.option.specify_charcode;
    const QString path =
        m_files.ChooseTextPath(m_parent, Tallowin::GetPdfNameWithExtension(m_document.Data(), QStringLiteral(".txt")),
                               encoding, applyCsv);
    if (path.isEmpty()) return false;
    // The encoding chosen stays the document's, whether or not the file is written; the box
    // holds for this export only.
    data.text_encoding = encoding;
    if (!ConfirmOverwrite(m_host, m_parent, path)) return false;
    return runExport(false, path, applyCsv != 0, currentPage);
}

bool CExportFlow::SaveTaggedPdf(int currentPage) {
    if (!ConfirmOverlappingAreas(currentPage)) return false;
    const QString path =
        m_files.ChooseSavePath(m_parent, QStringLiteral("タグ付きPDF(*.tag.pdf)|*.tag.pdf||"), QStringLiteral("tag.pdf"),
                               Tallowin::GetPdfNameWithExtension(m_document.Data(), QStringLiteral(".tag.pdf")));
    if (path.isEmpty() || !ConfirmOverwrite(m_host, m_parent, path)) return false;
    QString message;
    const int result = CTaggedPdfExport::SaveTaggedPdf(m_document, path, currentPage, message);
    if (result != CTaggedPdfMaker::Done) message += u'\n' + taggedFailure(result, path);
    m_host.MessageBoxText(m_parent, message);
    return result == CTaggedPdfMaker::Done;
}

bool CExportFlow::SavePageRange() {
    CExpPagenoDlg dialog(m_host, m_document.Data().gleaner_template.option, m_document.PageCount(), m_parent);
    return dialog.exec() == QDialog::Accepted;
}
