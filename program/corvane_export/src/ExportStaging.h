// The files of one export, written aside and put in place together. The main file and its
// side folders ("<name>_image", "<name>_csv") are written into a fresh folder beside the
// target; Publish() gives each new side folder, as hard links, the old files the export did
// not write again, writes a journal of the moves into the staging folder, exchanges each side
// folder with the one already there and then renames the main file over its target (a main
// file without side folders is renamed alone, without a journal). A
// failure at any step puts the old set back. A staging folder left by a killed run is found
// by the next export to the same target (by its name and owner): without a journal it holds
// only new files and is removed; with one, the publish is finished first (the new set is
// complete), and the folder stays when it cannot be.
#pragma once

#include <QString>
#include <QStringList>

class CExportStaging {
public:
    CExportStaging() = default;
    ~CExportStaging(); // abandons what was not published
    CExportStaging(const CExportStaging&) = delete;
    CExportStaging& operator=(const CExportStaging&) = delete;

    // Makes the staging folder beside target; throws CExportError (Staging) when it cannot.
    void Begin(const QString& target);
    bool IsActive() const { return !m_folder.isEmpty(); }
    // Where the main file is written meanwhile; its side folders go beside it.
    const QString& StagedPath() const { return m_staged; }
    // The path a staged file will have once published (any other path as it is).
    QString PublicPath(const QString& stagedFile) const;
    // Makes the staged files durable (each synced once here, not as they are written), then
    // puts the side folders and the main file in place. When a step fails the old files are back as they were and it throws
    // CExportError (Staging).
    void Publish();
    // Drops everything staged; the target and its side folders are untouched.
    void Abandon();

    // The names of the side folders of a main file name without its extension.
    static QStringList SideFolderNames(const QString& name);
    // Finishes the publishes that earlier runs for the target left half done and removes
    // their staging folders: named as this class names them and owned by this user.
    static void RemoveStale(const QString& target);

private:
    QString m_target;    // the main file's final path
    QString m_targetDir; // its folder, with a trailing '/'
    QString m_folder;    // the staging folder, with a trailing '/'
    QString m_staged;    // the main file inside it
};
