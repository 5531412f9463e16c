#include "corvane_core/CCorvaneApp.h"

#include <clocale>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "brasken_common/CRVCommon.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_cmdline/AppPaths.h"
#include "corvane_res/AppTexts.h"
#include "gleaner/GleanerMessages.h"
#include "corvane_res/StringTable.h"

using namespace Corvane;

namespace {

// The per-user settings folder: <XDG config>/Quorrel/Corvane/1.0/, made when missing.
QString makeSettingsFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) return QString();
    const QString folder = base + QStringLiteral("/Quorrel/Corvane/1.0");
    if (!QDir().mkpath(folder)) return QString();
    return folder + u'/';
}

void wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

CCorvaneApp::CCorvaneApp(CConsole& console, const QString& profilePath)
    : m_console(console),
      m_profile(std::make_unique<CRVProfile>(profilePath.isEmpty() ? CRVProfile::defaultFilePath() : profilePath)),
      m_document([this](const QXOCRNS::OcrPixels& image, QXOCRNS::OcrPage& result) {
          m_ocr->Recognize(image, m_document.Data().gleaner_template.option.language, result);
      }),
      m_ocr(std::make_unique<CNoOcrEngine>()), m_versionText(CorvaneText::VersionText()) {
    Tallowin::SetGleanerHost(this);
    m_document.SetDisplayScale([this] { return GetDisplayScale(); });
    m_document.SetTempFileNamer(TempFiles());
    m_document.SetWarningSink([this](const QString& text) { MessageBoxText(text, MB_OK | MB_ICONWARNING); });
    CRVCommon::setStringLoader([](unsigned id) { return CorvaneRes::FindString(id); });
}

CCorvaneApp::~CCorvaneApp() {
    // The documents go before the work folder that holds their working copies.
    m_document.ReleaseDocuments();
    RestoreTmpDir();
    m_workFolder.reset();
    wipe(m_document.Data().password);
    Tallowin::SetGleanerHost(nullptr);
}

void CCorvaneApp::SetOcrEngine(std::unique_ptr<COcrEngine> engine) {
    m_ocr = engine ? std::move(engine) : std::make_unique<CNoOcrEngine>();
}

bool CCorvaneApp::InitInstance(const QStringList& arguments) {
    ParseCommandLine(arguments);

    switch (m_lock.Acquire()) {
    case CSingleInstanceLock::Acquired:
        break;
    case CSingleInstanceLock::HeldByOther: {
        const QString text = QStringLiteral("%1 %2").arg(QString::fromUtf8(CorvaneText::kProductName),
                                                         QString::fromUtf8(CorvaneText::kSecondInstance));
        // A batch tells it on standard error, with how jobs run side by side.
        if (IsCommandLineMode())
            m_console.WriteErrorLine(text + u' ' + QString::fromUtf8(CorvaneText::kSecondInstanceHint));
        else if (!HandOverToRunningInstance())
            MessageBoxText(text);
        m_exitCode = ExitNotStarted;
        return false;
    }
    case CSingleInstanceLock::Failed:
        m_exitCode = ExitNotStarted;
        return false;
    }

    if (!CheckCommandLine()) return false;
    if (IsCommandLineMode() && !ResolvePassword()) return false;

    // What killed runs left behind goes first.
    CTempWorkFolder::RemoveStaleFolders();
    m_workFolder = std::make_unique<CTempWorkFolder>();
    if (!m_workFolder->IsValid()) {
        m_exitCode = ExitNotStarted;
        return false;
    }
    // Every temporary file of the run, the libraries' own included, lives in the work folder,
    // so that one removal takes them all: at exit, or at the next start after a crash.
    m_savedTmpDir = qgetenv("TMPDIR");
    m_tmpDirSet = true;
    qputenv("TMPDIR", QFile::encodeName(m_workFolder->GetPath()));
    m_settingsFolder = makeSettingsFolder();
    m_general.Load(*m_profile);
    m_generalRead = true;
    Tallowin::CGleanerAppData& data = m_document.Data();
    data.package_unpack_margin = qint64(m_general.packageUnpackMarginMB) << 20;
    m_undo.SetLimit(size_t(m_general.undoLimit));
    data.gleaner_template.option.LoadProfile(*m_profile);
    data.gleaner_template.color.LoadProfile(*m_profile);

    if (IsCommandLineMode()) {
        const QString why = Tallowin::FileReadProblem(m_commandLine.PdfPath());
        if (!why.isEmpty()) {
            // The error once, on standard error, with the path and why.
            m_console.WriteErrorLine(LoadResString(CorvaneRes::IDS_PDF_OPEN_FAILED) + u' ' + m_commandLine.PdfPath() +
                                     QStringLiteral(": ") + why);
            m_exitCode = ExitJobFailed;
            return false;
        }
    } else if (!CreateMainWindow()) {
        return false;
    }

    if (m_ocr->Start() == COcrEngine::StartResult::Failed) {
        if (IsCommandLineMode()) {
            m_console.Write(LoadResString(CorvaneRes::IDS_OCR_INIT_FAILED));
            m_console.Flush();
        } else {
            MessageBoxById(CorvaneRes::IDS_OCR_INIT_FAILED);
        }
        m_exitCode = ExitNotStarted;
        return false;
    }

    // Texts follow the user's locale; numbers stay in the C form every file format here needs.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    if (IsCommandLineMode()) {
        RunCommandLine();
        return false;
    }
    if (!m_commandLine.FileName().isEmpty()) {
        QString path = m_commandLine.FileName(), folder, name, extension;
        SplitPath(path, folder, name, extension);
        extension = extension.toLower();
        if (extension == QStringLiteral(".pdf") || extension == QStringLiteral(".ivor")) OpenDocument(m_commandLine.FileName());
    }
    return true;
}

bool CCorvaneApp::CreateMainWindow() {
    // This build has no windows: say how the batch is used.
    WriteUsage();
    m_exitCode = ExitBadArguments;
    return false;
}

int CCorvaneApp::ExitInstance() {
    // Only a graphical run that read the values writes them back: a refused second instance
    // must not overwrite what the first one keeps.
    if (!IsCommandLineMode() && m_generalRead) m_general.Save(*m_profile);
    // What the run changed of the settings goes to the file once, here.
    m_profile->Flush();
    m_ocr->Release();
    m_document.ReleaseDocuments();
    RestoreTmpDir();
    m_workFolder.reset();
    m_lock.Release();
    wipe(m_document.Data().password);
    return m_exitCode;
}

void CCorvaneApp::RestoreTmpDir() {
    if (!m_tmpDirSet) return;
    m_tmpDirSet = false;
    if (m_savedTmpDir.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", m_savedTmpDir);
}

bool CCorvaneApp::IsCommandLineMode() const {
    return (m_commandLine.Flags() & ~uint32_t(CKTCommandLineInfo::FlagPlain)) != 0;
}

QString CCorvaneApp::GetTempFilePath(const QString& suffix) {
    return Tallowin::MakeTempFilePath(GetTempFolder(), suffix);
}

QString CCorvaneApp::GetTempFolder() const { return m_workFolder ? m_workFolder->GetPath() : QString(); }

void CCorvaneApp::EndManualOrder() {
    if (m_toolMode == Tallowin::ToolModeManualOrder) m_toolMode = Tallowin::ToolModeSelect;
}

void CCorvaneApp::SetCurrentPage(int page, bool record) {
    if (record) AddViewHistory();
    m_currentPage = page;
    RefreshViews();
}

void CCorvaneApp::SetFitMode(int mode, bool record) {
    if (record) AddViewHistory();
    m_fitMode = mode;
}

void CCorvaneApp::SetZoom(int zoom, bool record) {
    if (record) AddViewHistory();
    m_zoom = zoom;
}

int CCorvaneApp::MessageBoxById(unsigned id, int style) { return MessageBoxText(LoadResString(id), style); }

int CCorvaneApp::MessageBoxText(const QString& text, int style) {
    // Questions are answered IDOK without a word; a plain message tells the console why.
    if ((style & MB_TYPEMASK) == MB_OK) m_console.WriteErrorLine(text);
    return IDOK;
}

QString CCorvaneApp::LoadResString(unsigned id) { return CorvaneRes::LoadResString(id); }

void CCorvaneApp::SplitPath(QString& path, QString& folder, QString& name, QString& extension) {
    CorvanePaths::SplitPath(path, folder, name, extension);
}

QString CCorvaneApp::GetHelpPath(int dialogId) {
    if (m_helpBase.isEmpty()) {
        // The manual is a folder of HTML pages named after the help file, beside the program
        // (a build) or in the installed data folder.
        const QString manual = QFileInfo(LoadResString(CorvaneRes::IDS_HELP_FILE)).completeBaseName();
        const QString module = CRVCommon::getModuleFolderPath();
        m_helpBase = module + manual + u'/';
        const QString installed = QDir::cleanPath(module + QStringLiteral("../share/corvane/") + manual) + u'/';
        if (!QFileInfo(m_helpBase).isDir() && QFileInfo(installed).isDir()) m_helpBase = installed;
    }
    static const struct {
        int id;
        const char* page;
    } topics[] = {
        {353, "OptionGeneral.html"},
        {1054, "OptionQat.html"},
        {463, "SetProperties.html"},
        {451, "OptionPdfxml.html"},
        {1045, "IndexSelect.html"},
        {449, "SettingCopy.html"},
        {450, "AnalyzePage.html"},
        {462, "SetTable.html"},
    };
    for (const auto& topic : topics)
        if (topic.id == dialogId) return m_helpBase + QString::fromLatin1(topic.page);
    return m_helpBase + QStringLiteral("cover.html");
}

void CCorvaneApp::AddRecentFile(const QString& path) {
    QStringList& files = m_general.recentFiles;
    // POSIX names differ by case: only the same path is a duplicate.
    files.removeAll(path);
    files.prepend(path);
}

void CCorvaneApp::ClearPageCache() { m_document.ClearPageCache(); }
