// The guard against a second running instance: a lock file in the user's runtime folder. A
// lock left by a process that no longer runs is taken over.
#pragma once

#include "corvane_core_export.h"

#include <memory>

#include <QString>

class QLockFile;

class CORVANE_CORE_EXPORT CSingleInstanceLock {
public:
    enum Result { Acquired, HeldByOther, Failed };

    explicit CSingleInstanceLock(const QString& name = QStringLiteral("ExtractApplication100"));
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    Result Acquire();
    void Release();
    bool IsHeld() const { return m_held; }

    // The lock file of a name: in the runtime folder (XDG_RUNTIME_DIR), else in the temporary
    // folder under a name that carries the user id.
    static QString LockFilePath(const QString& name);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
