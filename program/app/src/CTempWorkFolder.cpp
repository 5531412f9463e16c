#include "corvane/CTempWorkFolder.h"

#include <cstdlib>
#include <filesystem>

#include <QDir>
#include <QFile>

CTempWorkFolder::CTempWorkFolder() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/corvane-XXXXXX";
    if (::mkdtemp(pattern.data())) m_path = QFile::decodeName(pattern);
}

CTempWorkFolder::~CTempWorkFolder() {
    if (!m_path.isEmpty()) RemoveFolderTree(m_path);
}

void CTempWorkFolder::RemoveFolderTree(const QString& folder) {
    if (folder.isEmpty()) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
}
