#include "ExportStaging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ExportNames.h"
#include "qxcommon/QXSafeOFStream.h"

namespace {

namespace fs = std::filesystem;

const char* const kStagingMark = ".export-";

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString StagingPrefix(const QString& target) { return u'.' + QFileInfo(target).fileName() + QString::fromLatin1(kStagingMark); }

void RemoveTree(const QString& folder) {
    std::error_code ec;
    fs::remove_all(fs::path(Native(folder)), ec);
}

// Atomically exchanges two existing names.
bool Exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool IsRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Gives the new side folder what the old one holds and the export did not write again: files
// as hard links (nothing is moved, so the old folder stays whole whatever happens), links as
// links, folders as folders. A name the export wrote as a file where the old set has a folder,
// or the other way round, is a conflict: false with errno EEXIST.
bool CarryOver(const std::string& oldFolder, const std::string& newFolder, int depth = 0) {
    if (depth > 64) {
        errno = ELOOP;
        return false;
    }
    std::error_code ec;
    for (fs::directory_iterator it(oldFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        const std::string from = oldFolder + '/' + name;
        const std::string to = newFolder + '/' + name;
        struct stat old {};
        if (::lstat(from.c_str(), &old) != 0) continue;
        struct stat now {};
        const bool present = ::lstat(to.c_str(), &now) == 0;
        if (present) {
            if (S_ISREG(old.st_mode) && S_ISREG(now.st_mode)) continue; // the new file replaces it
            if (S_ISDIR(old.st_mode) && S_ISDIR(now.st_mode)) {
                if (!CarryOver(from, to, depth + 1)) return false;
                continue;
            }
            errno = EEXIST;
            return false;
        }
        if (S_ISREG(old.st_mode)) {
            if (::link(from.c_str(), to.c_str()) != 0) return false;
        } else if (S_ISLNK(old.st_mode)) {
            std::error_code linkError;
            const fs::path points = fs::read_symlink(from, linkError);
            if (linkError || ::symlink(points.c_str(), to.c_str()) != 0) return false;
        } else if (S_ISDIR(old.st_mode)) {
            if (::mkdir(to.c_str(), old.st_mode & 07777) != 0 || !CarryOver(from, to, depth + 1)) return false;
        }
    }
    if (ec) {
        errno = ec.value();
        return false;
    }
    return true;
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

CExportStaging::~CExportStaging() { Abandon(); }

QStringList CExportStaging::SideFolderNames(const QString& name) {
    return {name + QStringLiteral("_image"), name + QStringLiteral("_csv")};
}

void CExportStaging::RemoveStale(const QString& target) {
    const QFileInfo info(target);
    QDir folder = info.absoluteDir();
    const QString prefix = StagingPrefix(target);
    const uid_t me = ::getuid();
    for (const QString& entry : folder.entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (!entry.startsWith(prefix)) continue;
        const QString path = folder.filePath(entry);
        struct stat st {};
        if (::lstat(Native(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        // mkdtemp's six characters follow the mark.
        if (entry.size() != prefix.size() + 6) continue;
        RemoveTree(path);
    }
}

bool CExportStaging::Begin(const QString& targetIn, QString* why) {
    Abandon();
    QString target = targetIn;
    // A link is followed, as writing through it would: the file it names is replaced.
    const QFileInfo link(target);
    if (link.isSymLink()) {
        const QString resolved = link.canonicalFilePath();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QFileInfo info(target);
    m_target = info.absoluteFilePath();
    m_targetDir = info.absolutePath();
    if (!m_targetDir.endsWith(u'/')) m_targetDir += u'/';
    RemoveStale(m_target);
    QByteArray pattern = QFile::encodeName(m_targetDir + StagingPrefix(m_target)) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        if (why) *why = ErrnoText(error);
        m_target.clear();
        return false;
    }
    m_folder = QFile::decodeName(pattern) + u'/';
    m_staged = m_folder + info.fileName();
    return true;
}

QString CExportStaging::PublicPath(const QString& stagedFile) const {
    if (m_folder.isEmpty() || !stagedFile.startsWith(m_folder)) return stagedFile;
    return m_targetDir + stagedFile.mid(m_folder.size());
}

bool CExportStaging::Publish(QString* why) {
    if (m_folder.isEmpty()) return false;
    // The staged files are not synced as they are written: they are all made durable here,
    // before any of them takes the place of the old set.
    if (!QXCommonNS::QXSafeOFStream::syncTree(Native(m_folder))) {
        const int error = errno;
        if (why) *why = ErrnoText(error);
        Abandon();
        return false;
    }
    const QString name = SplitOutputPath(m_target).name;
    struct Moved {
        std::string staged, target;
        bool exchanged;
    };
    std::vector<Moved> moved;
    bool ok = true;
    int error = 0;
    for (const QString& side : SideFolderNames(name)) {
        const std::string staged = Native(m_folder + side);
        if (!IsRealFolder(staged)) continue;
        const std::string target = Native(m_targetDir + side);
        if (IsRealFolder(target)) {
            ok = CarryOver(target, staged) && Exchange(staged, target);
            if (ok) moved.push_back({staged, target, true});
        } else if (Exists(target)) {
            // Something else by that name (a file, a link) is not ours to replace.
            ok = false;
            errno = EEXIST;
        } else {
            ok = ::rename(staged.c_str(), target.c_str()) == 0;
            if (ok) moved.push_back({staged, target, false});
        }
        if (!ok) {
            error = errno;
            break;
        }
    }
    if (ok) {
        const std::string staged = Native(m_staged);
        const std::string target = Native(m_target);
        // The new file keeps the mode of the one it replaces.
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) ::chmod(staged.c_str(), st.st_mode & 07777);
        ok = ::rename(staged.c_str(), target.c_str()) == 0;
        if (!ok) error = errno;
    }
    if (!ok) {
        // The old set back as it was, in reverse order.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            if (it->exchanged) Exchange(it->staged, it->target);
            else ::rename(it->target.c_str(), it->staged.c_str());
        }
        if (why) *why = ErrnoText(error);
        Abandon();
        return false;
    }
    // The folder now holds the old side folders.
    const int dir = ::open(Native(m_targetDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    Abandon();
    return true;
}

void CExportStaging::Abandon() {
    if (!m_folder.isEmpty()) RemoveTree(m_folder);
    m_folder.clear();
    m_staged.clear();
}
