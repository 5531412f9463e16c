// A run's private work folder: "<prefix>XXXXXX" (mode 0700) in a parent folder, locked for the
// object's life and removed with everything in it when the object goes. A later run tells the
// folders of killed runs (no lock held) from those of runs still going by the lock, and sweeps
// the former away with RemoveUnlockedFolders.
#pragma once

#include "qxcommon_export.h"

#include <string>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXWorkFolder {
public:
    // The folder is made under a hidden name ".<prefix>new-XXXXXX", locked, and only then
    // renamed into place: a sweep running meanwhile never takes it for a killed run's.
    QXWorkFolder(const std::string& parent, const std::string& prefix);
    ~QXWorkFolder();
    QXWorkFolder(const QXWorkFolder&) = delete;
    QXWorkFolder& operator=(const QXWorkFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }
    bool isValid() const { return !m_path.empty(); }

    // Removes folder and everything below it; symbolic links are removed, never followed. What
    // cannot be removed stays, unreported.
    static void removeTree(const std::string& folder);
    // Removes the folders "<prefix>XXXXXX" (six characters after the prefix, no more) in parent
    // that belong to this user and that no process holds locked; answers how many went.
    static int removeUnlockedFolders(const std::string& parent, const std::string& prefix);

    // The length of the random part of the folder's name.
    static constexpr int kRandomLength = 6;

private:
    std::string m_path;
    int m_lockFd = -1;
};

} // namespace QXCommonNS
