// The quick-access toolbar's settings file "Setting.qat": a "Settings" element holding an
// "Actions" element whose "Action" children name the toolbar's commands in order by their "Id"
// attribute. Action entries whose id is -1 name nothing and are dropped when a file is read or
// written. The user's file lives in the settings folder; the default that ships with the program
// (in its folder) is only ever read: a user without a file of their own starts from it, and gets
// their own copy in the settings folder.
#pragma once

#include "corvane_frame_export.h"

#include <QList>
#include <QString>

class CRVRibbonBar;

namespace Corvane {

// "Setting.qat" in folder (which ends with its separator, or not).
CORVANE_FRAME_EXPORT QString QuickAccessFilePath(const QString& folder);
// The program's default file: beside the program, or in its installed data folder.
CORVANE_FRAME_EXPORT QString DefaultQuickAccessPath();

// The command ids of a settings file, in order, the -1 entries left out; false (ids empty) when
// the file is missing or not such a file.
CORVANE_FRAME_EXPORT bool ReadQuickAccessFile(const QString& path, QList<int>& ids);
// Writes the ids as a settings file, replacing path only once it is whole. False on failure.
CORVANE_FRAME_EXPORT bool WriteQuickAccessFile(const QString& path, const QList<int>& ids);
// Removes the -1 entries from a settings file in place; any failure leaves the file as it was.
CORVANE_FRAME_EXPORT void CleanQuickAccessFile(const QString& path);

// Loads a settings file into the ribbon's quick-access toolbar: commands the ribbon does not
// know are left out. False when the file cannot be read (the toolbar stays as it was).
CORVANE_FRAME_EXPORT bool LoadQuickAccessSettings(CRVRibbonBar& ribbon, const QString& path);
// Writes the ribbon's quick-access toolbar to path. False on failure.
CORVANE_FRAME_EXPORT bool SaveQuickAccessSettings(const CRVRibbonBar& ribbon, const QString& path);

// At the main window's creation: the user's file in settingsFolder (cleaned), else the
// program's default, which is copied, cleaned, to the user's file. defaultPath: the default
// file (DefaultQuickAccessPath()). False when neither could be read.
CORVANE_FRAME_EXPORT bool LoadUserQuickAccessSettings(CRVRibbonBar& ribbon, const QString& settingsFolder,
                                                      const QString& defaultPath = DefaultQuickAccessPath());

} // namespace Corvane
