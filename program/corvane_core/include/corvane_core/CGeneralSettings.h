// The program's own settings of section "General": recently used files and the layout of the
// panes of the main window.
#pragma once

#include "corvane_core_export.h"

#include <QStringList>

class CRVProfile;

class CORVANE_CORE_EXPORT CGeneralSettings {
public:
    static constexpr int kRecentFileCount = 10;

    QStringList recentFiles; // most recent first; empty slots close up when read
    bool thumbnailWndVisible = true;
    int thumbnailWndSep = 300; // pixels
    bool statusBarVisible = true;
    bool sortThumbnailWndVisible = false;
    int sortThumbnailWndSep = 300;
    bool sortStatusBarVisible = false;
    // What an extraction package may unpack to beyond its own size, in MiB ("packageUnpackMarginMB";
    // read only, set by hand in the settings file).
    int packageUnpackMarginMB = 512;
    // The most undo steps kept ("undoLimit"; read only, at least 1): the oldest go first.
    int undoLimit = 100;

    // Reads every value, the current ones serving as defaults.
    void Load(const CRVProfile& profile);
    // Writes the first ten recent files (empty slots after them) and the six layout values;
    // false when the profile could not be written.
    bool Save(CRVProfile& profile) const;
};
