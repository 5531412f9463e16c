#include "corvane_cmdline/StaleOutputFiles.h"

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace CorvaneStale {

namespace {

bool OwnedByMe(const QString& path, bool& isFolder) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::getuid()) return false;
    isFolder = S_ISDIR(st.st_mode);
    return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode);
}

// The names are read by hand: every run checks them before its first page, and compiling a
// regular expression for that costs more than listing the folder.
bool IsLowerHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

bool IsLetterOrDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// text is exactly count characters that pass.
bool Run(QStringView text, qsizetype count, bool (*pass)(QChar)) {
    if (text.size() != count) return false;
    for (QChar c : text)
        if (!pass(c)) return false;
    return true;
}

// name is head, then tag, then a run of count characters that pass.
bool Tagged(QStringView name, QStringView head, QStringView tag, qsizetype count, bool (*pass)(QChar)) {
    return name.size() == head.size() + tag.size() + count && name.startsWith(head) &&
           name.sliced(head.size(), tag.size()) == tag && Run(name.sliced(head.size() + tag.size()), count, pass);
}

// A safe-write temporary file: ".<name>.tmp-<12 hex>".
bool IsSafeWriteTemp(QStringView name, QStringView dottedFile) {
    return Tagged(name, dottedFile, u".tmp-", 12, IsLowerHex);
}

// The package's "<name>.part-<6>", or libzip's "<name>.part-<6>.<6>".
bool IsPackagePart(QStringView name, QStringView file) {
    constexpr QStringView tag = u".part-";
    if (Tagged(name, file, tag, 6, IsLetterOrDigit)) return true;
    const qsizetype tail = file.size() + tag.size() + 6;
    return name.size() == tail + 7 && name[tail] == u'.' && Tagged(name.first(tail), file, tag, 6, IsLetterOrDigit) &&
           Run(name.sliced(tail + 1), 6, IsLetterOrDigit);
}

// A safe-write temporary file of any name, as the side folders hold: ".<name>.tmp-<12 hex>".
bool IsAnySafeWriteTemp(QStringView name) {
    constexpr qsizetype tail = 5 + 12; // ".tmp-" and the hex digits
    if (name.size() < 2 + tail || name.front() != u'.') return false;
    const QStringView stem = name.sliced(1, name.size() - 1 - tail);
    return !stem.contains(u'\n') && IsSafeWriteTemp(name, name.first(name.size() - tail));
}

// Removes the entries of folder whose names are stale, in one listing.
int RemoveMatching(const QString& folder, const std::function<bool(QStringView)>& stale) {
    int removed = 0;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!stale(entries.fileName())) continue;
        bool isFolder = false;
        if (!OwnedByMe(path, isFolder)) continue;
        std::error_code ec;
        if (isFolder) std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        else std::filesystem::remove(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        if (!ec) ++removed;
    }
    return removed;
}

} // namespace

int RemoveStaleOutputFiles(const QString& target) {
    const QFileInfo info(target);
    const QString file = info.fileName();
    const QString dottedFile = u'.' + file;
    // The side folders take the name without its last extension.
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString name = dot < 0 ? file : file.left(dot);
    const QString folder = info.absolutePath();
    int removed = RemoveMatching(folder, [&](QStringView entry) {
        return IsSafeWriteTemp(entry, dottedFile) || IsPackagePart(entry, file) ||
               Tagged(entry, dottedFile, u".export-", 6, IsLetterOrDigit);
    });
    // Safe-write temporary files of the side folders of an earlier export.
    for (const char* side : {"_image", "_csv"}) {
        const QString sideFolder = QDir(folder).filePath(name + QString::fromLatin1(side));
        if (QFileInfo(sideFolder).isDir() && !QFileInfo(sideFolder).isSymLink())
            removed += RemoveMatching(sideFolder, IsAnySafeWriteTemp);
    }
    return removed;
}

} // namespace CorvaneStale
