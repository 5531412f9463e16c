// The guard against a second running instance: a lock file in the user's runtime folder, held
// with flock(2) for as long as the program runs. The kernel lets go of the lock when its process
// ends, however it ends, so a file that a crashed run left behind never keeps the next one out.
#pragma once

#include "corvane_core_export.h"

#include <QByteArray>
#include <QString>

class CORVANE_CORE_EXPORT CSingleInstanceLock {
public:
    enum Result {
        Acquired,
        HeldByOther,
        Failed
    };

    explicit CSingleInstanceLock(const QString& name = QStringLiteral("ExtractApplication100"));
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    Result Acquire();
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // The lock file of a name: in the runtime folder (XDG_RUNTIME_DIR), else in the temporary
    // folder under a name that carries the user id.
    static QString LockFilePath(const QString& name);

private:
    QByteArray m_path;
    int m_fd = -1;
};
