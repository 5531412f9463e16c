/*
 * Gives one run a private work folder and clears away those that killed runs left behind. The
 * constructor keeps an flock on the folder through m_lockFd for as long as the object lives, and
 * the destructor deletes the tree before it lets go. The kernel drops that lock when the process
 * dies, so RemoveStaleFolders can take a folder whose lock it obtains as abandoned. If
 * construction fails, m_path stays empty and nothing is left to delete.
 */
#include "corvane/CTempWorkFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

const char* const kPrefix = "corvane-";
constexpr int kRandomLength = 6; // mkdtemp's

QString RootOrSystem(const QString& tempRoot) { return tempRoot.isEmpty() ? QDir::tempPath() : tempRoot; }

} // namespace

CTempWorkFolder::CTempWorkFolder(const QString& tempRoot) {
    // Made under a name the stale-folder sweep of another run never matches, locked, and only
    // then renamed into place: a run starting meanwhile cannot take it for a killed run's.
    const QByteArray root = QFile::encodeName(RootOrSystem(tempRoot)) + '/';
    QByteArray fresh = root + ".corvane-new-XXXXXX";
    if (!::mkdtemp(fresh.data())) return;
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // beyond this run.
    m_lockFd = ::open(fresh.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (m_lockFd >= 0) ::close(m_lockFd);
        m_lockFd = -1;
        ::rmdir(fresh.constData());
        return;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // mkdtemp's own random letters first, fresh ones when that name is taken.
        QByteArray name = root + kPrefix + fresh.right(kRandomLength);
        if (attempt > 0)
            for (int i = 0; i < kRandomLength; ++i)
                name[name.size() - kRandomLength + i] = kLetters[std::rand() % (sizeof kLetters - 1)];
        // A plain rename would silently replace an empty folder of that name; this one fails with
        // EEXIST. The lock belongs to the open folder, not its name, so it survives the rename.
        if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
            m_path = QFile::decodeName(name);
            return;
        }
        if (errno != EEXIST) break;
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    ::rmdir(fresh.constData());
}

CTempWorkFolder::~CTempWorkFolder() {
    if (!m_path.isEmpty()) RemoveFolderTree(m_path);
    if (m_lockFd >= 0) ::close(m_lockFd);
}

void CTempWorkFolder::RemoveFolderTree(const QString& folder) {
    if (folder.isEmpty()) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
}

int CTempWorkFolder::RemoveStaleFolders(const QString& tempRoot) {
    const QDir root(RootOrSystem(tempRoot));
    const QString prefix = QString::fromLatin1(kPrefix);
    const uid_t me = ::getuid();
    int removed = 0;
    for (const QString& name : root.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        // The prefix has 8 characters, so only 14-character names pass: "corvane-Ab12Cd" does,
        // "corvane-notes" with 13 does not.
        if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomLength) continue;
        const QByteArray path = QFile::encodeName(root.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only this user's, and only when no run holds its lock.
        const bool stale = ::fstat(fd, &st) == 0 && st.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) {
            RemoveFolderTree(QFile::decodeName(path));
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}
