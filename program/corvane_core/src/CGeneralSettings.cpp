/*
 * Loads the general settings from one profile section and writes settings back to it under the
 * same key names. Load takes its defaults from the members as they stand, so a key missing from
 * the profile leaves the member's value as it was. The recent files are a list in memory but
 * numbered slots, lastPath-0 upwards, in the profile, and both methods walk the same
 * kRecentFileCount slots.
 */
#include "corvane_core/CGeneralSettings.h"

#include "brasken_common/CRVProfile.h"

namespace {
const QString kSection = QStringLiteral("General");
QString recentKey(int i) { return QStringLiteral("lastPath-%1").arg(i); }
} // namespace

void CGeneralSettings::Load(const CRVProfile& profile) {
    recentFiles.clear();
    for (int i = 0; i < kRecentFileCount; ++i) {
        // An empty slot is skipped, not kept as a blank entry: paths in slots 0 and 2 become
        // entries 0 and 1.
        const QString path = profile.GetProfileString(kSection, recentKey(i), QString());
        if (!path.isEmpty()) recentFiles.append(path);
    }
    auto readBool = [&](const char* key, bool& value) {
        value = profile.GetProfileInt(kSection, QString::fromLatin1(key), value ? 1 : 0) != 0;
    };
    auto readInt = [&](const char* key, int& value) {
        value = profile.GetProfileInt(kSection, QString::fromLatin1(key), value);
    };
    readBool("thumbnailWndVisible", thumbnailWndVisible);
    readInt("thumbnailWndSep", thumbnailWndSep);
    readBool("statusBarVisible", statusBarVisible);
    readBool("sortThumbnailWndVisible", sortThumbnailWndVisible);
    readInt("sortThumbnailWndSep", sortThumbnailWndSep);
    readBool("sortStatusBarVisible", sortStatusBarVisible);
    readInt("packageUnpackMarginMB", packageUnpackMarginMB);
    if (packageUnpackMarginMB < 0) packageUnpackMarginMB = 0;
    readInt("undoLimit", undoLimit);
    // At least one undo step remains, whatever the profile says: 0 or -5 becomes 1.
    if (undoLimit < 1) undoLimit = 1;
}

bool CGeneralSettings::Save(CRVProfile& profile) const {
    bool ok = true;
    // Slots past the end of the list are written empty, or paths from a longer list saved earlier
    // would return at the next Load.
    for (int i = 0; i < kRecentFileCount; ++i)
        ok &= profile.WriteProfileString(kSection, recentKey(i), i < recentFiles.size() ? recentFiles[i] : QString());
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("thumbnailWndVisible"), thumbnailWndVisible ? 1 : 0);
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("thumbnailWndSep"), thumbnailWndSep);
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("statusBarVisible"), statusBarVisible ? 1 : 0);
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("sortThumbnailWndVisible"), sortThumbnailWndVisible ? 1 : 0);
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("sortThumbnailWndSep"), sortThumbnailWndSep);
    ok &= profile.WriteProfileInt(kSection, QStringLiteral("sortStatusBarVisible"), sortStatusBarVisible ? 1 : 0);
    return ok;
}
