// Strings, folders, paths and files of the program.
#include <cstdarg>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "brasken_common/CRVCommon.h"
#include "brasken_common/CRVError.h"

namespace {
// A function-local static is built on first use, so a loader can be installed even while other
// static objects are still being initialised.
std::function<QString(unsigned)>& stringLoader() {
    static std::function<QString(unsigned)> loader;
    return loader;
}
bool g_debugLog = false;
} // namespace

void CRVCommon::setStringLoader(std::function<QString(unsigned)> loader) { stringLoader() = std::move(loader); }

QString CRVCommon::loadString(unsigned id, unsigned prefix) {
    const auto& loader = stringLoader();
    // Calling an empty std::function throws, hence the test before each call.
    const auto text = [&](unsigned n) { return loader ? loader(n) : QString(); };
    if (prefix != 0) return text(prefix) + u'\\' + text(id);
    return text(id);
}

QString CRVCommon::getAppDataFolderPath(int a, int b, int c) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without this return the parts would be joined to an empty base and the folders would land
    // under the root.
    if (base.isEmpty()) return QString();
    QString path = base;
    // A skipped part leaves no gap: if b is dropped, c goes directly below a.
    for (int id : {a, b, c}) {
        const QString part = loadString(unsigned(id));
        // Only plain folder names from the program's own strings.
        if (part.isEmpty() || part.contains(u'/') || part == QLatin1String("..") || part == QLatin1String("."))
            continue;
        path += u'/' + part;
    }
    QDir().mkpath(path);
    return path + u'/';
}

QString CRVCommon::getModuleFolderPath() {
    // On Linux this link names the running executable; when it cannot be read, the current folder
    // stands in.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (exe.isEmpty()) return QDir::currentPath() + u'/';
    return QFileInfo(exe).absolutePath() + u'/';
}

QString CRVCommon::fullPathToRelativePath(const QString& path, const QString& baseFile) {
    if (QDir::isRelativePath(path)) return path;
    // With baseFile /a/d/e.txt, /a/b/c.pdf becomes ../b/c.pdf.
    return QFileInfo(baseFile).absoluteDir().relativeFilePath(path);
}

QString CRVCommon::relativePathToFullPath(const QString& path, const QString& folder) {
    if (QDir::isAbsolutePath(path)) return path;
    // Cleaning resolves the dots: ../c.pdf in /a/b gives /a/c.pdf.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

QString CRVCommon::pathFromUri(const QString& text) {
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return QUrl(text).toLocalFile();
    return text;
}

bool CRVCommon::isPdfFile(QIODevice* device) {
    if (!device || !device->isReadable()) return false;
    // This advances the device and nothing rewinds it; a caller that goes on to parse the data
    // must seek back. The whole signature has to lie within the bytes read.
    const QByteArray head = device->read(1024);
    for (const char* sig : {"%PDF-1.", "%PDF-2."})
        if (head.contains(sig)) return true;
    return false;
}

bool CRVCommon::isPdfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return isPdfFile(&file);
}

// The id travels on as the exception's code, so a handler can tell errors apart without parsing
// the text.
void CRVCommon::issueError(int id, const QString& text) { throw CRVIssuedError(id, loadString(unsigned(id)) + text); }

void CRVCommon::setDebugLogEnabled(bool enabled) { g_debugLog = enabled; }

void CRVCommon::keepDebugLog(const char* format, ...) {
    // Arguments are still evaluated by the caller when logging is off. No line break is added to
    // the output.
    if (!g_debugLog || !format) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

bool CRVCommon::extractFileFromResource(unsigned id, const QString& path) {
    QFile resource(QStringLiteral(":/File/%1").arg(id));
    if (!resource.open(QIODevice::ReadOnly)) return false;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file at path as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Catches a short write as well as an error, which returns -1.
    if (out.write(resource.readAll()) != resource.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QMimeData* CRVCommon::textToClipHandle(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}
