/*
 * Sets up a work folder under a given root, or under the system's temporary folder when the root
 * is empty. Creation and stale-folder removal share the root rule and prefix, so both look in the
 * same place.
 */
#include "corvane_core/CTempWorkFolder.h"

#include <QDir>
#include <QFile>

namespace {

const char* const kPrefix = "corvane-";

std::string RootOrSystem(const QString& tempRoot) {
    return QFile::encodeName(tempRoot.isEmpty() ? QDir::tempPath() : tempRoot).toStdString();
}

} // namespace

CTempWorkFolder::CTempWorkFolder(const QString& tempRoot)
    : m_folder(RootOrSystem(tempRoot), kPrefix), m_path(QFile::decodeName(QByteArray::fromStdString(m_folder.path()))) {}

int CTempWorkFolder::RemoveStaleFolders(const QString& tempRoot) {
    return QXCommonNS::QXWorkFolder::removeUnlockedFolders(RootOrSystem(tempRoot), kPrefix);
}
