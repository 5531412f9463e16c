// The command line's check and its batch jobs.
#include "corvane/CCorvaneApp.h"

#include <csignal>
#include <filesystem>
#include <sstream>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "export/COutputHtml.h"
#include "corvane/CPasswordSource.h"
#include "corvane/StaleOutputFiles.h"
#include "corvane/CTemplateApplier.h"
#include "corvres/AppTexts.h"
#include "corvres/StringTable.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerMessages.h"

using CorvaneText::FormatText;
using Flag = CKTCommandLineInfo::Flag;

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    if (first.absoluteFilePath() == second.absoluteFilePath()) return true;
    // Links, symbolic or hard, to one file.
    std::error_code ec;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), ec) && !ec;
}
} // namespace

void CCorvaneApp::WriteUsage() {
    for (const QString& line : CorvaneText::UsageLines()) m_console.Write(line + u'\n');
    m_console.WriteLine();
}

bool CCorvaneApp::CheckCommandLine() {
    CKTCommandLineInfo& cl = m_commandLine;
    if (!cl.Has(CKTCommandLineInfo::FlagHelp) && cl.Error() == 0 &&
        (cl.Flags() & ~uint32_t(CKTCommandLineInfo::FlagPlain)) != 0) {
        if (!cl.Has(CKTCommandLineInfo::FlagPdf) || !cl.Has(CKTCommandLineInfo::FlagOutput))
            cl.RecordError(CKTCommandLineInfo::ErrorBadSwitch);
        if (cl.Has(CKTCommandLineInfo::FlagTemplate)) {
            if (!cl.Has(CKTCommandLineInfo::FlagFormat)) cl.RecordError(CKTCommandLineInfo::ErrorBadSwitch);
            const QString& format = cl.Format();
            if (!format.isEmpty() && format != QStringLiteral("@TEXT") && format != QStringLiteral("@HTML"))
                cl.RecordError(CKTCommandLineInfo::ErrorBadUse);
            const QString wanted = format == QStringLiteral("@TEXT") ? QStringLiteral(".txt") : QStringLiteral(".html");
            if (OutputExtension() != wanted) cl.RecordError(CKTCommandLineInfo::ErrorBadUse);
        }
        // Without a template a format asks for the export of the analysed pages, unless the
        // output is a package: its name must then fit the format as with a template.
        if (!cl.Has(CKTCommandLineInfo::FlagTemplate) && WantsDirectExport()) {
            const QString& format = cl.Format();
            if (!format.isEmpty() && format != QStringLiteral("@TEXT") && format != QStringLiteral("@HTML"))
                cl.RecordError(CKTCommandLineInfo::ErrorBadUse);
            else if (OutputExtension() != (format == QStringLiteral("@TEXT") ? QStringLiteral(".txt") : QStringLiteral(".html")))
                cl.RecordError(CKTCommandLineInfo::ErrorBadUse);
        }
        // The output never replaces the document it is made from.
        if (cl.Has(CKTCommandLineInfo::FlagPdf) && cl.Has(CKTCommandLineInfo::FlagOutput) &&
            SameFile(cl.PdfPath(), cl.OutputPath()))
            cl.RecordError(CKTCommandLineInfo::ErrorBadUse);
        for (Flag needsTemplate : {CKTCommandLineInfo::FlagRepeat, CKTCommandLineInfo::FlagApplyOptions,
                                   CKTCommandLineInfo::FlagApplyEdits})
            if (cl.Has(needsTemplate) && !cl.Has(CKTCommandLineInfo::FlagTemplate))
                cl.RecordError(CKTCommandLineInfo::ErrorBadSwitch);
    }
    if (cl.Has(CKTCommandLineInfo::FlagVersion)) {
        m_console.Write(text(CorvaneText::kConsoleName) + u'\n');
        m_console.Write(text(CorvaneText::kVersionLabel) + m_versionText + u'\n');
        m_console.WriteLine();
        m_exitCode = ExitOk;
        return false;
    }
    if (!cl.Has(CKTCommandLineInfo::FlagHelp) && cl.Error() == 0) return true;
    if (cl.Error() != 0) {
        m_console.WriteErrorLine(LoadResString(CorvaneRes::IDS_ERROR_PREFIX) + LoadResString(CorvaneRes::IDS_BAD_ARGUMENTS));
        m_exitCode = ExitBadArguments;
        return false;
    }
    WriteUsage();
    m_exitCode = ExitOk;
    return false;
}

QString CCorvaneApp::OutputExtension() const {
    QString path = m_commandLine.OutputPath(), folder, name, extension;
    SplitPath(path, folder, name, extension);
    return extension.toLower();
}

bool CCorvaneApp::WantsDirectExport() const {
    return m_commandLine.Has(CKTCommandLineInfo::FlagFormat) && OutputExtension() != QStringLiteral(".ivor");
}

void CCorvaneApp::RequestBatchStop() { g_stopRequested = 1; }

bool CCorvaneApp::ResolvePassword() {
    CKTCommandLineInfo& cl = m_commandLine;
    const int descriptor = CPasswordSource::TakeDescriptorFromEnvironment();
    int fd = -1;
    if (cl.Has(CKTCommandLineInfo::FlagPassword)) {
        if (cl.Password() != QStringLiteral("-")) return true;
        fd = STDIN_FILENO;
    } else if (descriptor == -1) {
        return true;
    } else {
        fd = descriptor;
    }
    QString password;
    const bool read = fd >= 0 && CPasswordSource::ReadLine(fd, password, text(CorvaneText::kPasswordPrompt));
    if (fd > STDERR_FILENO) ::close(fd);
    if (!read) {
        m_console.WriteErrorLine(LoadResString(CorvaneRes::IDS_ERROR_PREFIX) + text(CorvaneText::kPasswordReadFailed));
        m_exitCode = ExitBadArguments;
        return false;
    }
    cl.SetPassword(password);
    password.fill(QChar(u'\0'));
    return true;
}

bool CCorvaneApp::CheckOutputPlace() {
    const QFileInfo output(m_commandLine.OutputPath());
    const QFileInfo folder(output.absolutePath());
    if (!folder.isDir()) {
        m_console.WriteErrorLine(LoadResString(CorvaneRes::IDS_ERROR_PREFIX) +
                                 FormatText(CorvaneText::kOutputFolderMissing, output.absolutePath()));
        m_exitCode = ExitBadArguments;
        return false;
    }
    // Files of an earlier run to the same output that was killed half way: this run is the
    // only one of this user (the single-instance lock), so none of them is in use.
    CorvaneStale::RemoveStaleOutputFiles(output.absoluteFilePath());
    return true;
}

void CCorvaneApp::StopBatch() {
    // The output file is not touched: every writer replaces its target only once complete, so
    // a failed job leaves whatever was there before.
    m_exitCode = ExitJobFailed;
}

void CCorvaneApp::RunCommandLine() {
    // A place the output cannot go is found before any work is done.
    if (!CheckOutputPlace()) return;
    if (m_commandLine.Has(CKTCommandLineInfo::FlagTemplate))
        RunTemplateJob();
    else if (WantsDirectExport() && InputIsPackage())
        RunPackageExportJob();
    else
        RunAnalysisJob();
}

bool CCorvaneApp::InputIsPackage() const {
    QString path = m_commandLine.PdfPath(), folder, name, extension;
    SplitPath(path, folder, name, extension);
    return extension.toLower() == QStringLiteral(".ivor");
}

void CCorvaneApp::RunPackageExportJob() {
    // A package keeps the areas its user made or corrected: they are exported as they are.
    if (!OpenDocument(m_commandLine.PdfPath())) {
        m_console.WriteLine(LoadResString(CorvaneRes::IDS_PDF_OPEN_FAILED));
        StopBatch();
        return;
    }
    const bool saved = ExportToOutput({});
    CloseDocument();
    if (m_exitCode != ExitInterrupted) m_exitCode = saved ? ExitOk : ExitJobFailed;
}

void CCorvaneApp::RunTemplateJob() {
    const CKTCommandLineInfo& cl = m_commandLine;
    if (!OpenDocument(cl.PdfPath())) {
        m_console.WriteLine(LoadResString(CorvaneRes::IDS_PDF_OPEN_FAILED));
        StopBatch();
        return;
    }
    if (!CTemplateApplier::ApplyTemplateFile(m_data, cl.TemplatePath(), cl.RepeatTemplate() != 0,
                                             cl.ApplyTemplateOptions() != 0, cl.ApplyEditedTexts() != 0, m_console)) {
        StopBatch();
        return;
    }
    const bool saved = ExportToOutput({});
    CloseDocument();
    if (m_exitCode != ExitInterrupted) m_exitCode = saved ? ExitOk : ExitJobFailed;
}

bool CCorvaneApp::ExportToOutput(const std::function<bool(int page)>& prepare) {
    const CKTCommandLineInfo& cl = m_commandLine;
    const bool plainText = cl.Format() == QStringLiteral("@TEXT");
    const QString heading = FormatText(plainText ? CorvaneText::kSavingText : CorvaneText::kSavingHtml, cl.PdfPath()) +
                            u'\n' + FormatText(CorvaneText::kTotalPages, Tallowin::GetPageDataCount());
    bool saved = false;
    if (!prepare) {
        m_console.Write(heading);
        m_console.Flush();
        saved = SaveConsoleExport(plainText ? 0 : 1, cl.OutputPath(), m_console.OutStream());
    } else {
        // The pages are prepared (and told on the console) as the export reaches them; the
        // export's own page numbers follow once it is done, as after a separate analysis.
        std::ostringstream pages;
        saved = SaveConsoleExport(plainText ? 0 : 1, cl.OutputPath(), pages, prepare);
        // Stopped: the caller tells why.
        if (m_exitCode == ExitInterrupted) return false;
        m_console.WriteLine();
        m_console.Write(heading + QString::fromStdString(pages.str()));
    }
    m_console.WriteLine();
    if (plainText)
        m_console.WriteLine(text(saved ? CorvaneText::kTextSaved : CorvaneText::kTextSaveFailed));
    else
        m_console.WriteLine(text(saved ? CorvaneText::kHtmlSaved : CorvaneText::kHtmlSaveFailed));
    if (saved) m_console.WriteLine(FormatText(CorvaneText::kExportSaved, cl.OutputPath()));
    return saved;
}

void CCorvaneApp::RunAnalysisJob() {
    const CKTCommandLineInfo& cl = m_commandLine;
    m_console.WriteLine(FormatText(CorvaneText::kAnalysingPdf, cl.PdfPath()));
    if (!OpenDocument(cl.PdfPath())) {
        m_console.WriteLine(LoadResString(CorvaneRes::IDS_PDF_OPEN_FAILED));
        StopBatch();
        return;
    }
    const int pageCount = Tallowin::GetPageDataCount();
    m_console.Write(FormatText(CorvaneText::kTotalPages, pageCount));
    m_console.Flush();
    int pageError = 0;
    // Analyses page i. The pages after one that could not be analysed stay without areas.
    const auto analysePage = [&](int i) {
        if (pageError != 0) return;
        // The job has moved on: what was kept of the pages before goes.
        ReleasePagesBut(i);
        SetCurrentPage(i, false);
        PumpMessages();
        const int result = RecognizePageByAnalysis(false);
        m_console.Write(FormatText(CorvaneText::kPageDone, i + 1));
        m_console.Flush();
        if (result != 0) {
            m_console.Write(FormatText(CorvaneText::kPageError, result));
            m_console.Flush();
            pageError = result;
        }
    };
    const auto interrupted = [&] {
        // Nothing half done is written; the work folder goes at exit as always.
        m_console.WriteLine();
        m_console.WriteErrorLine(text(CorvaneText::kInterrupted));
        StopBatch();
        m_exitCode = ExitInterrupted;
    };

    if (WantsDirectExport()) {
        // Each page is analysed as the export reaches it and written at once: its one-page
        // copy is made once, and nothing of the pages behind is kept. Ctrl+C stops the export
        // before the next page.
        const bool saved = ExportToOutput([&](int i) {
            analysePage(i);
            return true;
        });
        if (m_exitCode == ExitInterrupted) return interrupted();
        m_data.modified = 0;
        CloseDocument();
        m_exitCode = !saved ? ExitJobFailed : pageError != 0 ? ExitPageErrors : ExitOk;
        return;
    }
    for (int i = 0; i < pageCount && pageError == 0; ++i) {
        if (g_stopRequested) return interrupted();
        analysePage(i);
    }
    m_console.WriteLine();
    ReleasePagesBut(-1);
    if (g_stopRequested) {
        m_console.WriteErrorLine(text(CorvaneText::kInterrupted));
        StopBatch();
        m_exitCode = ExitInterrupted;
        return;
    }
    QString why;
    if (!m_data.SavePackage(cl.OutputPath(), &why)) {
        MessageBoxText(why.isEmpty() ? LoadResString(CorvaneRes::IDS_PACKAGE_SAVE_FAILED)
                                     : LoadResString(CorvaneRes::IDS_PACKAGE_SAVE_FAILED) + u'\n' + why);
        StopBatch();
        return;
    }
    m_console.WriteLine(FormatText(CorvaneText::kPackageSaved, cl.OutputPath()));
    m_data.modified = 0;
    CloseDocument();
    m_exitCode = pageError != 0 ? ExitPageErrors : ExitOk;
}

bool CCorvaneApp::SaveTextConsole(const QString& path) { return SaveConsoleExport(0, path, m_console.OutStream()); }

bool CCorvaneApp::SaveHtmlConsole(const QString& path) { return SaveConsoleExport(1, path, m_console.OutStream()); }

bool CCorvaneApp::SaveConsoleExport(int html, const QString& path, std::ostream& pages,
                                    const std::function<bool(int page)>& prepare) {
    COutputHtml output(html, m_data.text_encoding, path, 1, *this);
    // Ctrl+C stops the export before its next file; the old output stays as it was.
    output.SetStopCheck([] { return g_stopRequested != 0; });
    output.SetPagePreparer(prepare);
    const bool ok = output.OutputFileConsole(pages);
    m_console.Flush();
    // Why it failed, for the console's reader.
    for (const QString& line : output.GetErrors()) m_console.WriteErrorLine(line);
    if (output.WasStopped()) m_exitCode = ExitInterrupted;
    return ok;
}
