// The work folder of one run: a new private folder (mode 0700) "corvane-XXXXXX" under the
// system's temporary folder, removed with everything in it when the object goes. The run holds
// a lock on it for its whole life, so that a later run can tell the folders of killed runs
// (no lock held) from those of runs still going and remove them (QXWorkFolder).
#pragma once

#include "corvane_core_export.h"

#include <QString>

#include "qxcommon/QXWorkFolder.h"

class CORVANE_CORE_EXPORT CTempWorkFolder {
public:
    // The folder is made in tempRoot, or in the system's temporary folder when it is empty.
    explicit CTempWorkFolder(const QString& tempRoot = QString());

    // Empty when the folder could not be made.
    const QString& GetPath() const { return m_path; }
    bool IsValid() const { return !m_path.isEmpty(); }

    // Removes the work folders of this user's earlier runs in tempRoot (or the system's
    // temporary folder) that no running process holds; answers how many went.
    static int RemoveStaleFolders(const QString& tempRoot = QString());

private:
    QXCommonNS::QXWorkFolder m_folder;
    QString m_path;
};
