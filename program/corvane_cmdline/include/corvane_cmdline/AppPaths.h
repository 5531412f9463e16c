// Splitting a path into folder, name and extension, as the program names its files.
#pragma once

#include "corvane_cmdline_export.h"

#include <QString>

namespace CorvanePaths {

// Folder (with its trailing separator, empty when the path has none), the name without its
// extension, and the extension with its dot (empty when the name has no dot after its first
// character). Repeated separators inside the path are made single in path itself; a leading
// "//" stays.
CORVANE_CMDLINE_EXPORT void SplitPath(QString& path, QString& folder, QString& name, QString& extension);

} // namespace CorvanePaths
