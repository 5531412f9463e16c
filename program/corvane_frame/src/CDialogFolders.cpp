/*
 * Keeps the last folder used by each kind of file dialog, in memory and, when there is a profile,
 * in its settings, and builds the dialogs' starting paths from it.
 */
#include "corvane_frame/CDialogFolders.h"

#include <QDir>
#include <QFileInfo>

#include "brasken_common/CRVProfile.h"

namespace {

const QString kSection = QStringLiteral("Settings");

QString keyOf(CDialogFolders::Kind kind) {
    static const char* const names[] = {"Folder PDF", "Folder Package", "Folder Template", "Folder Export"};
    return QString::fromLatin1(names[kind]);
}

} // namespace

QString CDialogFolders::Folder(Kind kind) const {
    // The folder remembered in this run wins over the stored one, and either counts only while it
    // still exists as a directory.
    QString folder = m_folders[kind];
    if (folder.isEmpty() && m_profile) folder = m_profile->GetProfileString(kSection, keyOf(kind), QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString CDialogFolders::StartPath(Kind kind, const QString& suggested, const QString& fallback) const {
    if (suggested.contains(u'/')) return suggested;
    QString folder = Folder(kind);
    if (folder.isEmpty() && !fallback.isEmpty()) folder = QFileInfo(fallback).absolutePath();
    if (folder.isEmpty()) return suggested;
    // With folder /a, an empty name gives "/a/" and "b.pdf" gives "/a/b.pdf".
    return suggested.isEmpty() ? folder + u'/' : QDir(folder).filePath(suggested);
}

void CDialogFolders::Remember(Kind kind, const QString& path) {
    if (path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    m_folders[kind] = folder;
    if (m_profile) m_profile->WriteProfileString(kSection, keyOf(kind), folder);
}
