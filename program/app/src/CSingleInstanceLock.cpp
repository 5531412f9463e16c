#include "corvane/CSingleInstanceLock.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QString CSingleInstanceLock::LockFilePath(const QString& name) {
    // Qt's own fallback for a missing runtime folder warns on stderr; choose ours quietly.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir())
        return QDir(QFile::decodeName(runtime)).filePath(name);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
}

CSingleInstanceLock::CSingleInstanceLock(const QString& name)
    : m_lock(std::make_unique<QLockFile>(LockFilePath(name))) {
    // Only a lock whose process is gone is stale, however long the first instance runs.
    m_lock->setStaleLockTime(0);
}

CSingleInstanceLock::~CSingleInstanceLock() { Release(); }

CSingleInstanceLock::Result CSingleInstanceLock::Acquire() {
    if (m_held) return Acquired;
    if (m_lock->tryLock(0)) {
        m_held = true;
        return Acquired;
    }
    return m_lock->error() == QLockFile::LockFailedError ? HeldByOther : Failed;
}

void CSingleInstanceLock::Release() {
    if (!m_held) return;
    m_lock->unlock();
    m_held = false;
}
