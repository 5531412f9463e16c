#include "corvane_batch/CBatchRun.h"

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

#include <QFileInfo>

#include "corvane_batch/AnalysisAhead.h"
#include "qxcommon/QXProcessMemory.h"
#include "corvane_cmdline/AppPaths.h"
#include "corvane_cmdline/StaleOutputFiles.h"
#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"

using CorvaneText::FormatText;

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QString lowerExtension(const QString& pathIn) {
    QString path = pathIn, folder, name, extension;
    CorvanePaths::SplitPath(path, folder, name, extension);
    return extension.toLower();
}

// A page analysed ahead holds its copy and the analyser's work, about 15 MB for a page of text,
// and its thread's memory pool keeps that much afterwards: pages are analysed several at once
// only while the process holds at most this, so that the pictures written beside them keep
// their room and the batch stays under 150 MB.
bool MayAnalyseFurther() {
    constexpr uint64_t kAheadResidentLimit = uint64_t(100) << 20;
    const uint64_t resident = QXCommonNS::residentBytes();
    return resident != 0 && resident <= kAheadResidentLimit;
}

// Page numbers in ascending order as runs: "1, 3-5".
QString PageRuns(const QList<int>& pages) {
    QStringList runs;
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
        runs << (j == i ? QString::number(pages[i]) : QStringLiteral("%1-%2").arg(pages[i]).arg(pages[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// The package job draws no pictures beside its analyses: a thread a core but the caller's, up to
// four (two took a 93-page manual 2.4 to 3.0 s, four 1.5 s, its peak 74 to 100 MB).
int PackageJobWorkers() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4); }
} // namespace

CBatchRun::CBatchRun(CConsole& console, const CKTCommandLineInfo& commandLine, COpenDocument& document,
                     CRVProfile& profile, CorvaneJobs::TempFilePath tempFilePath)
    : m_console(console), m_commandLine(commandLine), m_document(document), m_profile(profile),
      m_tempFilePath(std::move(tempFilePath)) {}

void CBatchRun::RequestStop() { g_stopRequested = 1; }

bool CBatchRun::StopRequested() { return g_stopRequested != 0; }

QString CBatchRun::OutputExtension(const CKTCommandLineInfo& commandLine) { return lowerExtension(commandLine.OutputPath()); }

bool CBatchRun::WantsDirectExport(const CKTCommandLineInfo& commandLine) {
    return commandLine.Has(CKTCommandLineInfo::FlagFormat) && OutputExtension(commandLine) != QStringLiteral(".ivor");
}

bool CBatchRun::InputIsPackage(const CKTCommandLineInfo& commandLine) {
    return lowerExtension(commandLine.PdfPath()) == QStringLiteral(".ivor");
}

int CBatchRun::Run() {
    m_exitCode = ExitOk;
    // A run of its own keeps its pictures' drawings within its memory goal.
    m_document.LimitImageMemory();
    // A place the output cannot go is found before any work is done.
    if (!CheckOutputPlace()) return m_exitCode;
    // What the document warns of while it is read goes to standard error, as every message of
    // the batch.
    const COpenDocument::WarningSink previous = m_document.GetWarningSink();
    CConsole& console = m_console;
    bool warned = false;
    m_document.SetWarningSink([&console, &warned](const QString& warning) {
        console.WriteErrorLine(warning);
        warned = true;
    });
    if (m_commandLine.Has(CKTCommandLineInfo::FlagTemplate))
        RunTemplateJob();
    else if (WantsDirectExport(m_commandLine) && InputIsPackage(m_commandLine))
        RunPackageExportJob();
    else
        RunAnalysisJob();
    m_document.SetWarningSink(previous);
    // The output was written, but not all of it as asked (an area kept its text layer where its
    // OCR failed): the caller must be able to tell that from a clean run.
    if (warned && m_exitCode == ExitOk) m_exitCode = ExitPageErrors;
    return m_exitCode;
}

bool CBatchRun::CheckOutputPlace() {
    const QFileInfo output(m_commandLine.OutputPath());
    const QFileInfo folder(output.absolutePath());
    if (!folder.isDir()) {
        m_console.WriteErrorLine(CorvaneRes::LoadResString(CorvaneRes::IDS_ERROR_PREFIX) +
                                 FormatText(CorvaneText::kOutputFolderMissing, output.absolutePath()));
        m_exitCode = ExitBadArguments;
        return false;
    }
    // Files of an earlier run to the same output that was killed half way: this run is the
    // only one of this user (the single-instance lock), so none of them is in use.
    CorvaneStale::RemoveStaleOutputFiles(output.absoluteFilePath());
    return true;
}

bool CBatchRun::OpenInput() {
    CorvaneJobs::OpenRequest request;
    request.path = m_commandLine.PdfPath();
    request.profile = &m_profile;
    request.tempFilePath = m_tempFilePath;
    // The batch asks for nothing: the password is the command line's.
    request.checkPassword = [this](const QString&, const QString&, QString& password) {
        password = m_commandLine.Password();
        return 0;
    };
    const CorvaneJobs::JobResult opened = CorvaneJobs::OpenDocument(m_document, request);
    if (opened) return true;
    // Once, on standard error: what failed, the file, and why when known.
    const QString headline = opened.message.section(u'\n', 0, 0);
    const QString why = opened.message.section(u'\n', 1).replace(u'\n', u' ');
    m_console.WriteErrorLine(headline + u' ' + m_commandLine.PdfPath() + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    // The output file is not touched: every writer replaces its target only once complete, so
    // a failed job leaves whatever was there before.
    m_exitCode = ExitJobFailed;
    return false;
}

void CBatchRun::CloseInput() {
    // Nothing is asked: what the job made is saved or exported already. The command line
    // writes no settings.
    m_document.Data().modified = 0;
    CorvaneJobs::CloseDocument(m_document, m_profile, CorvaneJobs::SettingsOnClose::Keep);
}

void CBatchRun::RunPackageExportJob() {
    // A package keeps the areas its user made or corrected: they are exported as they are.
    if (!OpenInput()) return;
    const bool saved = ExportToOutput({});
    CloseInput();
    if (m_exitCode != ExitInterrupted) m_exitCode = saved ? ExitOk : ExitJobFailed;
}

void CBatchRun::RunTemplateJob() {
    const CKTCommandLineInfo& cl = m_commandLine;
    if (!OpenInput()) return;
    if (!CTemplateApplier::ApplyTemplateFile(m_document.Data(), cl.TemplatePath(), cl.RepeatTemplate() != 0,
                                             cl.ApplyTemplateOptions() != 0, cl.ApplyEditedTexts() != 0, m_console)) {
        m_exitCode = ExitJobFailed;
        return;
    }
    const bool saved = ExportToOutput({});
    CloseInput();
    if (m_exitCode != ExitInterrupted) m_exitCode = saved ? ExitOk : ExitJobFailed;
}

bool CBatchRun::SaveConsoleExport(CConsole& console, COpenDocument& document, const CorvaneJobs::ExportRequest& request,
                                  bool& stopped) {
    const CorvaneJobs::ExportResult result = CorvaneJobs::ExportDocument(document, request);
    console.Flush();
    // Why it failed, for the console's reader.
    for (const QString& line : result.errors) console.WriteErrorLine(line);
    stopped = result.stopped;
    return result.ok;
}

bool CBatchRun::Export(std::ostream& pages, const std::function<bool(int page)>& prepare) {
    CorvaneJobs::ExportRequest request;
    request.html = m_commandLine.Format() != QStringLiteral("@TEXT");
    request.path = m_commandLine.OutputPath();
    // The batch shows the first page, as a window does after opening.
    request.currentPage = 0;
    // Ctrl+C stops the export before its next file; the old output stays as it was.
    request.stopRequested = [] { return g_stopRequested != 0; };
    request.preparePage = prepare;
    request.pages = &pages;
    bool stopped = false;
    const bool saved = SaveConsoleExport(m_console, m_document, request, stopped);
    if (stopped) m_exitCode = ExitInterrupted;
    return saved;
}

bool CBatchRun::ExportToOutput(const std::function<bool(int page)>& prepare) {
    const CKTCommandLineInfo& cl = m_commandLine;
    const bool plainText = cl.Format() == QStringLiteral("@TEXT");
    const QString heading = FormatText(plainText ? CorvaneText::kSavingText : CorvaneText::kSavingHtml, cl.PdfPath()) +
                            u'\n' + FormatText(CorvaneText::kTotalPages, m_document.PageCount());
    bool saved = false;
    if (!prepare) {
        m_console.Write(heading);
        m_console.Flush();
        saved = Export(m_console.OutStream(), {});
    } else {
        // The pages are prepared (and told on the console) as the export reaches them; the
        // export's own page numbers follow once it is done, as after a separate analysis.
        std::ostringstream pages;
        saved = Export(pages, prepare);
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

void CBatchRun::Interrupted() {
    // Nothing half done is written; the work folder goes at exit as always.
    m_console.WriteLine();
    m_console.WriteErrorLine(text(CorvaneText::kInterrupted));
    m_exitCode = ExitInterrupted;
}

void CBatchRun::RunAnalysisJob() {
    const CKTCommandLineInfo& cl = m_commandLine;
    m_console.WriteLine(FormatText(CorvaneText::kAnalysingPdf, cl.PdfPath()));
    if (!OpenInput()) return;
    const int pageCount = m_document.PageCount();
    m_console.Write(FormatText(CorvaneText::kTotalPages, pageCount));
    m_console.Flush();
    int pageError = 0;
    // Tells how the analysis of page i went. The pages after one that could not be analysed
    // stay without areas.
    const auto tell = [&](int i, const CorvaneJobs::RecognizeResult& result) {
        if (result.status != CorvaneJobs::RecognizeDone) m_console.WriteErrorLine(result.message);
        const Tallowin::CGleanerPage& page = m_document.Page(i);
        if (result.status == CorvaneJobs::RecognizeDone && page.text_areas.isEmpty() && !page.image_areas.isEmpty())
            m_pagesWithoutText.append(i + 1);
        if (result.textWithoutUnicode) m_pagesWithoutUnicode.append(i + 1);
        m_console.Write(FormatText(CorvaneText::kPageDone, i + 1));
        m_console.Flush();
        if (result.status != CorvaneJobs::RecognizeDone) {
            m_console.Write(FormatText(CorvaneText::kPageError, result.status));
            m_console.Flush();
            pageError = result.status;
        }
    };
    // Page i's areas, while the pages after it are analysed on threads of their own: what
    // each tells comes when the job reaches its page. While the process is small the next
    // pages start before page i is finished, so that several are analysed at once; else the
    // next one starts once page i is done, and one page is analysed at a time.
    // No one turns the pages of a batch: a page whose text stands turned is turned upright.
    CAnalysisAhead ahead(WantsDirectExport(cl) ? 0 : PackageJobWorkers(), [](COpenDocument& document, int pageIndex) {
        return std::make_unique<CPageAnalysis>(document, pageIndex, false, CPageAnalysis::Turn::Upright);
    });
    const auto analysePage = [&](int i) {
        if (pageError != 0) return;
        // The job has moved on: what was kept of the pages before goes.
        m_document.PageCache().ReleaseAllBut(i);
        if (MayAnalyseFurther()) {
            const int last = std::min(pageCount - 1, i + ahead.Workers());
            for (int next = i + 1; next <= last && !g_stopRequested; ++next) ahead.Start(m_document, next);
        }
        tell(i, ahead.Finish(m_document, i));
        if (pageError == 0 && i + 1 < pageCount && !g_stopRequested) ahead.Start(m_document, i + 1);
    };

    if (WantsDirectExport(cl)) {
        // Each page is analysed as the export reaches it and written at once: its one-page
        // copy is made once, and nothing of the pages behind is kept. Ctrl+C stops the export
        // before the next page.
        const bool saved = ExportToOutput([&](int i) {
            if (i > 0) CorvaneJobs::ReleasePageAreas(m_document, i - 1);
            analysePage(i);
            return true;
        });
        // A page analysed ahead of a stopped export is not written.
        ahead.Drop();
        if (m_exitCode == ExitInterrupted) return Interrupted();
        TellPagesWithoutText();
        CloseInput();
        m_exitCode = saved ? WrittenExitCode(pageError) : ExitJobFailed;
        return;
    }
    for (int i = 0; i < pageCount && pageError == 0; ++i) {
        if (g_stopRequested) {
            ahead.Drop();
            return Interrupted();
        }
        analysePage(i);
    }
    ahead.Drop();
    m_console.WriteLine();
    m_document.PageCache().ReleaseAllBut(-1);
    if (g_stopRequested) {
        m_console.WriteErrorLine(text(CorvaneText::kInterrupted));
        m_exitCode = ExitInterrupted;
        return;
    }
    const CorvaneJobs::JobResult saved = CorvaneJobs::SavePackage(m_document, cl.OutputPath(), m_tempFilePath);
    if (!saved) {
        m_console.WriteErrorLine(saved.message);
        m_exitCode = ExitJobFailed;
        return;
    }
    m_console.WriteLine(FormatText(CorvaneText::kPackageSaved, cl.OutputPath()));
    TellPagesWithoutText();
    CloseInput();
    m_exitCode = WrittenExitCode(pageError);
}

int CBatchRun::WrittenExitCode(int pageError) const {
    return pageError != 0 || !m_pagesWithoutUnicode.isEmpty() ? ExitPageErrors : ExitOk;
}

void CBatchRun::TellPagesWithoutText() const {
    if (!m_pagesWithoutText.isEmpty())
        m_console.WriteErrorLine(text(CorvaneText::kPagesWithoutText).arg(PageRuns(m_pagesWithoutText), QStringLiteral("vistrel-ocr")));
    if (!m_pagesWithoutUnicode.isEmpty())
        m_console.WriteErrorLine(text(CorvaneText::kPagesWithoutUnicode).arg(PageRuns(m_pagesWithoutUnicode)));
}
