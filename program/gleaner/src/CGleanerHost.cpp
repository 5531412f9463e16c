/*
 * Keeps one process-wide host pointer and falls back to a basic host when none is set. The basic
 * host owns a settings profile and a temporary folder of its own, and builds unused file paths
 * inside that folder. The pointer is borrowed: SetGleanerHost stores it without taking ownership,
 * so a host must be unset before it is destroyed.
 */
#include "gleaner/CGleanerHost.h"

#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "brasken_common/CRVProfile.h"

namespace Tallowin {

namespace {
CGleanerHost* g_host = nullptr;
} // namespace

void SetGleanerHost(CGleanerHost* host) { g_host = host; }

CGleanerHost& GetGleanerHost() {
    // The fallback is a function static, so its profile and folder come into being at the first
    // call made while no host is set.
    if (g_host) return *g_host;
    static CGleanerBasicHost fallback;
    return fallback;
}

QString MakeTempFilePath(const QString& folder, const QString& suffix) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    // Names come from a random source, not from anything a document says.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const QString prefix = suffix.left(3).remove(u'/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The mask keeps 40 random bits, which fit the ten zero-padded hex digits, so names for
        // one suffix have equal length.
        const QString name = QStringLiteral("%1%2%3").arg(prefix).arg(rng() & 0xFFFFFFFFFFull, 10, 16, QLatin1Char('0')).arg(suffix);
        if (name.contains(u'/')) return QString();
        const QString path = QDir(folder).filePath(name);
        // exists() follows links and is false for a link whose target is gone, so such a link
        // needs the second test.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    }
    return QString();
}

// An empty path selects the default profile. m_workFolder is taken from m_folder's path, so
// m_folder has to be initialised before it.
CGleanerBasicHost::CGleanerBasicHost(const QString& profilePath)
    : m_profile(std::make_unique<CRVProfile>(profilePath.isEmpty() ? CRVProfile::defaultFilePath() : profilePath)),
      // Not the batch's "corvane-XXXXXX": a batch starting meanwhile sweeps up unlocked folders
      // of that name as left by killed runs.
      m_folder(QFile::encodeName(QDir::tempPath()).toStdString(), "corvane-host-"),
      m_workFolder(QFile::decodeName(QByteArray::fromStdString(m_folder.path()))) {}

CGleanerBasicHost::~CGleanerBasicHost() = default;

QString CGleanerBasicHost::GetTempFilePath(const QString& suffix) { return MakeTempFilePath(m_workFolder, suffix); }

void CGleanerBasicHost::EndManualOrder() {
    ++endManualOrderCalls;
    if (toolMode == ToolModeManualOrder) toolMode = ToolModeSelect;
}

} // namespace Tallowin
