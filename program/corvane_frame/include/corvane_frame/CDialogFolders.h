// The folder each kind of file dialog last used (PDFs opened, packages, templates, exports),
// kept in the settings so that a dialog starts where the user left off with that kind of file,
// also in the next run.
#pragma once

#include "corvane_frame_export.h"

#include <QString>

class CRVProfile;

class CORVANE_FRAME_EXPORT CDialogFolders {
public:
    enum Kind {
        Pdf,
        Package,
        Template,
        Export
    };

    // profile: where the folders are kept (must outlive this object); null keeps them in
    // memory only.
    explicit CDialogFolders(CRVProfile* profile = nullptr) : m_profile(profile) {}

    // The folder the kind's dialog last used; empty when none (or when it is gone).
    QString Folder(Kind kind) const;
    // The path a dialog of the kind starts at: a bare file name is put in the kind's folder,
    // then fallback's folder; a path with a folder is kept.
    QString StartPath(Kind kind, const QString& suggested, const QString& fallback = QString()) const;
    // The user chose path in a dialog of the kind: its folder is the kind's from now on.
    void Remember(Kind kind, const QString& path);

private:
    CRVProfile* m_profile;
    QString m_folders[4];
};
