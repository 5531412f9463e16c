// The work folder of one run: a new private folder (mode 0700) under the system's temporary
// folder, removed with everything in it when the object goes.
#pragma once

#include <QString>

class CTempWorkFolder {
public:
    CTempWorkFolder();
    ~CTempWorkFolder();
    CTempWorkFolder(const CTempWorkFolder&) = delete;
    CTempWorkFolder& operator=(const CTempWorkFolder&) = delete;

    // Empty when the folder could not be made.
    const QString& GetPath() const { return m_path; }
    bool IsValid() const { return !m_path.isEmpty(); }

    // Removes folder and everything below it; symbolic links are removed, never followed.
    // What cannot be removed stays, unreported.
    static void RemoveFolderTree(const QString& folder);

private:
    QString m_path;
};
