/*
 * Creates a folder for one run, keeps it locked while the object lives and deletes it afterwards.
 * The lock on the folder's descriptor tells removeUnlockedFolders which folders are still in use.
 * For that reason the constructor locks the folder under a temporary name and only then renames
 * it. A failed construction removes the temporary folder again and holds no lock.
 */
#include "qxcommon/QXWorkFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QXRandom.h"

namespace QXCommonNS {

QXWorkFolder::QXWorkFolder(const std::string& parent, const std::string& prefix) {
    const std::string root = parent + '/';
    // With the dot and "new-" this name is five characters longer than a final one, so
    // removeUnlockedFolders passes over it before it is locked.
    std::string fresh = root + '.' + prefix + "new-XXXXXX";
    if (!::mkdtemp(fresh.data())) return;
    m_lockFd = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (m_lockFd >= 0) ::close(m_lockFd);
        m_lockFd = -1;
        ::rmdir(fresh.c_str());
        return;
    }
    // There are 62 letters; the array also holds the closing NUL, hence the "- 1" where it is
    // indexed.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // mkdtemp's own random letters first, fresh ones when that name is taken.
        std::string name = root + prefix + fresh.substr(fresh.size() - kRandomLength);
        if (attempt > 0) {
            unsigned char random[kRandomLength];
            if (!detail::fillRandom(random, sizeof random)) break;
            for (int i = 0; i < kRandomLength; ++i)
                name[name.size() - kRandomLength + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        }
        // RENAME_NOREPLACE fails with EEXIST rather than taking over an existing folder. The lock
        // belongs to the open descriptor, not the name, and so survives the rename.
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            m_path = name;
            return;
        }
        // Only a taken name is worth another try.
        if (errno != EEXIST) break;
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    ::rmdir(fresh.c_str());
}

QXWorkFolder::~QXWorkFolder() {
    // Deleted while the lock is still held, so a cleanup in another run skips the half-removed
    // folder.
    if (!m_path.empty()) removeTree(m_path);
    if (m_lockFd >= 0) ::close(m_lockFd);
}

void QXWorkFolder::removeTree(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // Passing ec means that a failed removal is ignored instead of thrown, which matters in the
    // destructor.
    std::filesystem::remove_all(std::filesystem::path(folder), ec);
}

int QXWorkFolder::removeUnlockedFolders(const std::string& parent, const std::string& prefix) {
    const uid_t me = ::getuid();
    int removed = 0;
    // Read with readdir: a shared temporary folder can hold thousands of entries, and every run
    // looks through them at its start.
    DIR* folder = ::opendir(parent.c_str());
    if (!folder) return 0;
    const std::string root = parent.empty() || parent.back() == '/' ? parent : parent + '/';
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        // Length and prefix are compared first, so unrelated entries cost no open call.
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = root + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only this user's, and only when no run holds its lock.
        const bool stale = ::fstat(fd, &st) == 0 && st.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) {
            // The descriptor stays open during the removal, which keeps the folder locked against
            // another cleanup.
            removeTree(path);
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(folder);
    return removed;
}

} // namespace QXCommonNS
