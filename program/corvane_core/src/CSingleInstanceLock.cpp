#include "corvane_core/CSingleInstanceLock.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// What the file says of its holder, in the lines QLockFile writes (process id, program, host), so
// that a lock taken through Qt by another program sees a running holder.
QByteArray holderText() {
    char exe[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const char* program = length > 0 ? std::strrchr(exe, '/') : nullptr;
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return QByteArray::number(qint64(::getpid())) + '\n' + QByteArray(program ? program + 1 : "") + '\n' +
           QByteArray(host) + '\n';
}

// Whether the path still names the file open as fd: a holder removes its file as it lets go,
// so a lock won on a file that has meanwhile been removed or replaced guards nothing.
bool stillNamed(int fd, const char* path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// A file another user put at the name (the temporary folder is shared) is not ours to lock.
bool ownedByUs(int fd) {
    struct stat held {};
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::getuid();
}

} // namespace

QString CSingleInstanceLock::LockFilePath(const QString& name) {
    // Qt's own fallback for a missing runtime folder warns on stderr; choose ours quietly.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir())
        return QDir(QFile::decodeName(runtime)).filePath(name);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
}

CSingleInstanceLock::CSingleInstanceLock(const QString& name) : m_path(QFile::encodeName(LockFilePath(name))) {}

CSingleInstanceLock::~CSingleInstanceLock() { Release(); }

CSingleInstanceLock::Result CSingleInstanceLock::Acquire() {
    if (m_fd >= 0) return Acquired;
    // Nothing is synced to disk: the lock is the kernel's, not the file's contents.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return Failed;
        if (!ownedByUs(fd)) {
            ::close(fd);
            return Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? HeldByOther : Failed;
        }
        if (!stillNamed(fd, m_path.constData())) {
            ::close(fd);
            continue;
        }
        const QByteArray text = holderText();
        if (::ftruncate(fd, 0) != 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size()) {
            ::close(fd);
            return Failed;
        }
        m_fd = fd;
        return Acquired;
    }
    return Failed;
}

void CSingleInstanceLock::Release() {
    if (m_fd < 0) return;
    // Removed while still locked, so that no one takes the lock on a file about to go.
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}
