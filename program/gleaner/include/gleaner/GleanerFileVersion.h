// Format versions of the template and information files: version 1 is written
// "1.0", version 2 (the current one) "1.1". Both have the same layout.
#pragma once

#include "gleaner_export.h"

#include <QString>

namespace Tallowin {

GLEANER_EXPORT int GetCurrentFileVersion();
// True when fileVersion is 1 or 2 and ownVersion is not older.
GLEANER_EXPORT bool IsCompatibleFileVersion(int ownVersion, int fileVersion);
// The text written for a version ("1.1" for 2); "0.0" for a version without one.
GLEANER_EXPORT QString FileVersionText(int version);
// The version a file_version text names: 0 for "0", "0.0" and the empty text, −1 for
// any text that names no version (the caller refuses the file).
GLEANER_EXPORT int FileVersionFromText(const QString& text);

} // namespace Tallowin
