/*
 * Removes temporary files and folders that earlier writes of the target left beside it, and those
 * inside its two side folders. Names are matched against strict patterns, and a match is deleted
 * only if it is the current user's own regular file or folder. The result counts the removals that
 * ended without an error.
 */
#include "corvane/StaleOutputFiles.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace CorvaneStale {

namespace {

// lstat looks at a link itself rather than its target, so symbolic links are neither folder nor
// regular file here and stay in place.
bool OwnedByMe(const QString& path, bool& isFolder) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::getuid()) return false;
    isFolder = S_ISDIR(st.st_mode);
    return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode);
}

int RemoveMatching(const QString& folder, const QRegularExpression& pattern) {
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!pattern.match(name).hasMatch()) continue;
        const QString path = dir.filePath(name);
        bool isFolder = false;
        if (!OwnedByMe(path, isFolder)) continue;
        std::error_code ec;
        // The error_code overloads do not throw on file system errors; an entry that cannot be
        // removed is left uncounted and the loop goes on.
        if (isFolder) std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        else std::filesystem::remove(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        if (!ec) ++removed;
    }
    return removed;
}

} // namespace

int RemoveStaleOutputFiles(const QString& target) {
    const QFileInfo info(target);
    // Escaped so that the dot in "report.txt" matches only a dot, not "reportXtxt".
    const QString file = QRegularExpression::escape(info.fileName());
    // The side folders take the name without its last extension.
    const qsizetype dot = info.fileName().lastIndexOf(u'.');
    // "report.txt" gives the side folders "report_image" and "report_csv"; "a.tar.gz" gives
    // "a.tar_image".
    const QString name = dot < 0 ? info.fileName() : info.fileName().left(dot);
    const QString folder = info.absolutePath();
    // For "report.txt" this takes ".report.txt.tmp-0123456789ab"; eleven digits or an uppercase
    // one would not match.
    int removed = RemoveMatching(folder, QRegularExpression(QStringLiteral("^\\.%1\\.tmp-[0-9a-f]{12}$").arg(file)));
    removed += RemoveMatching(folder, QRegularExpression(QStringLiteral("^%1\\.part-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$").arg(file)));
    removed += RemoveMatching(folder, QRegularExpression(QStringLiteral("^\\.%1\\.export-[A-Za-z0-9]{6}$").arg(file)));
    // Safe-write temporary files of the side folders of an earlier export.
    const QRegularExpression sideTemp(QStringLiteral("^\\..+\\.tmp-[0-9a-f]{12}$"));
    for (const char* side : {"_image", "_csv"}) {
        const QString sideFolder = QDir(folder).filePath(name + QString::fromLatin1(side));
        // A side folder that is a link is skipped, so nothing is deleted in the place it points
        // to.
        if (QFileInfo(sideFolder).isDir() && !QFileInfo(sideFolder).isSymLink()) removed += RemoveMatching(sideFolder, sideTemp);
    }
    return removed;
}

} // namespace CorvaneStale
