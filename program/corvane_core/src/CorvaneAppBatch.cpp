// The command line's check, the password it names, and its batch (CBatchRun).
#include "corvane_core/CCorvaneApp.h"

#include <filesystem>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "corvane_core/CPasswordSource.h"
#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"

using CorvaneText::FormatText;
using Flag = CKTCommandLineInfo::Flag;

namespace {
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The plain path comparison also works for files that do not exist yet. The second test needs both
// files on disk; the error code makes a missing output count as a different file instead of
// throwing.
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

// Returns true only when the program should carry on with the command line. In the other cases it
// has already written the version, the error or the usage and set m_exitCode. Faults are recorded
// in the command line object and reported together at the end, so the checks run on after the
// first one.
bool CCorvaneApp::CheckCommandLine() {
    CKTCommandLineInfo& cl = m_commandLine;
    using E = CKTCommandLineInfo;
    // Without any switch besides FlagPlain there is no job to check. Help and an error already
    // recorded also skip the checks.
    if (!cl.Has(E::FlagHelp) && cl.Error() == 0 && (cl.Flags() & ~uint32_t(E::FlagPlain)) != 0) {
        if (!cl.Has(E::FlagPdf) || !cl.Has(E::FlagOutput))
            cl.RecordError(E::ErrorBadSwitch, text(CorvaneText::kArgNeedsInputAndOutput));
        const QString& format = cl.Format();
        const bool knownFormat = format.isEmpty() || format == QStringLiteral("@TEXT") || format == QStringLiteral("@HTML");
        // An empty format counts as @HTML and so wants .html. An unknown format gets .html here
        // too, but checkFormat reports the format itself before comparing extensions.
        const QString wanted = format == QStringLiteral("@TEXT") ? QStringLiteral(".txt") : QStringLiteral(".html");
        // Records one fault at most: the format if it is unknown, otherwise an output name that
        // does not fit it. For example, @TEXT with out.html is refused because .txt is wanted.
        const auto checkFormat = [&] {
            if (!knownFormat)
                cl.RecordError(E::ErrorBadUse, text(CorvaneText::kArgBadFormat).arg(format));
            else if (CBatchRun::OutputExtension(cl) != wanted)
                cl.RecordError(E::ErrorBadUse, text(CorvaneText::kArgOutputForFormat)
                                                   .arg(format.isEmpty() ? QStringLiteral("@HTML") : format, wanted,
                                                        cl.OutputPath()));
        };
        if (cl.Has(E::FlagTemplate)) {
            // A template with no format records this error and is then still checked against
            // .html, the extension for an empty format.
            if (!cl.Has(E::FlagFormat)) cl.RecordError(E::ErrorBadSwitch, text(CorvaneText::kArgNeeds).arg(QStringLiteral("/T"), QStringLiteral("/P")));
            checkFormat();
        }
        // Without a template a format asks for the export of the analysed pages, unless the
        // output is a package: its name must then fit the format as with a template.
        if (!cl.Has(E::FlagTemplate) && CBatchRun::WantsDirectExport(cl)) checkFormat();
        // A package job writes a package whatever the name, but not under a name another file
        // kind goes by: such a file would be refused where that kind is read.
        if (!cl.Has(E::FlagTemplate) && !cl.Has(E::FlagFormat) && cl.Has(E::FlagOutput)) {
            const QString extension = CBatchRun::OutputExtension(cl);
            if (extension == QStringLiteral(".tvor") || extension == QStringLiteral(".txt") ||
                extension == QStringLiteral(".html"))
                cl.RecordError(E::ErrorBadUse, text(CorvaneText::kArgOutputExtension).arg(cl.OutputPath()));
        }
        // The output never replaces the document it is made from.
        if (cl.Has(E::FlagPdf) && cl.Has(E::FlagOutput) && SameFile(cl.PdfPath(), cl.OutputPath()))
            cl.RecordError(E::ErrorBadUse, text(CorvaneText::kArgOutputIsInput).arg(cl.OutputPath()));
        // These switches only change how a template is applied, so each one given without /T is an
        // error that names the switch.
        const std::pair<Flag, const char*> needsTemplate[] = {
            {E::FlagRepeat, "/TR"}, {E::FlagApplyOptions, "/TO"}, {E::FlagApplyEdits, "/TE"}};
        for (const auto& [flag, name] : needsTemplate)
            if (cl.Has(flag) && !cl.Has(E::FlagTemplate))
                cl.RecordError(E::ErrorBadSwitch, text(CorvaneText::kArgNeeds).arg(QString::fromLatin1(name), QStringLiteral("/T")));
    }
    // Has to come before the error test: a version request on its own names no input or output, so
    // the checks above have already recorded an error for it.
    if (cl.Has(CKTCommandLineInfo::FlagVersion)) {
        m_console.Write(text(CorvaneText::kConsoleName) + u'\n');
        m_console.Write(text(CorvaneText::kVersionLabel) + m_versionText + u'\n');
        m_console.WriteLine();
        m_exitCode = ExitOk;
        return false;
    }
    if (!cl.Has(CKTCommandLineInfo::FlagHelp) && cl.Error() == 0) return true;
    // An error outranks a request for help; the usage is written only when nothing was recorded.
    if (cl.Error() != 0) {
        // The error text, then what it is about.
        QString line = LoadResString(CorvaneRes::IDS_ERROR_PREFIX) + LoadResString(CorvaneRes::IDS_BAD_ARGUMENTS);
        if (!cl.ErrorDetail().isEmpty()) line += u' ' + cl.ErrorDetail();
        m_console.WriteErrorLine(line);
        m_exitCode = ExitBadArguments;
        return false;
    }
    WriteUsage();
    m_exitCode = ExitOk;
    return false;
}

void CCorvaneApp::RequestBatchStop() { CBatchRun::RequestStop(); }

// Returns true when no password has to be read or one was read and stored in the command line;
// false means the failure is reported and m_exitCode is set.
bool CCorvaneApp::ResolvePassword() {
    CKTCommandLineInfo& cl = m_commandLine;
    // Taken even if a password switch then decides the matter, so that the variable is gone from
    // the environment in every case.
    const int descriptor = CPasswordSource::TakeDescriptorFromEnvironment();
    int fd = -1;
    if (cl.Has(CKTCommandLineInfo::FlagPassword)) {
        // A password other than "-" was given outright and stays as it is; "-" asks for a line
        // from standard input.
        if (cl.Password() != QStringLiteral("-")) return true;
        fd = STDIN_FILENO;
    } else if (descriptor == -1) {
        return true;
    } else {
        fd = descriptor;
    }
    QString password;
    // A malformed variable arrives here as -2 and fails like an unreadable descriptor, instead of
    // being passed over as if no password had been meant.
    const bool read = fd >= 0 && CPasswordSource::ReadLine(fd, password, text(CorvaneText::kPasswordPrompt));
    // A descriptor handed over for the password, such as 5, has served its purpose; 0, 1 and 2
    // stay open for the rest of the program.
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

void CCorvaneApp::RunCommandLine() {
    // The batch works on the application's own console, document and profile, so m_profile must be
    // set by now. Temporary files go through GetTempFilePath.
    CBatchRun run(m_console, m_commandLine, m_document, *m_profile,
                  [this](const QString& suffix) { return GetTempFilePath(suffix); });
    m_exitCode = run.Run();
}

bool CCorvaneApp::SaveTextConsole(const QString& path) { return SaveConsoleExport(false, path); }

bool CCorvaneApp::SaveHtmlConsole(const QString& path) { return SaveConsoleExport(true, path); }

bool CCorvaneApp::SaveConsoleExport(bool html, const QString& path) {
    CorvaneJobs::ExportRequest request;
    request.html = html;
    request.path = path;
    request.currentPage = m_currentPage;
    request.stopRequested = CBatchRun::StopRequested;
    request.pages = &m_console.OutStream();
    bool stopped = false;
    const bool saved = CBatchRun::SaveConsoleExport(m_console, m_document, request, stopped);
    // Only a stop sets the exit code here. For any other failure the caller has the return value
    // alone and must act on it.
    if (stopped) m_exitCode = ExitInterrupted;
    return saved;
}
