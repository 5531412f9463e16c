// Files that writing an output leaves beside it only while it runs, and that a killed run
// leaves for good: the safe-write temporary files ".<name>.tmp-<12 hex>", the package's
// "<name>.part-<6>" (and libzip's "<name>.part-<6>.<6>"), the export's staging folder
// ".<name>.export-<6>", and safe-write temporary files inside the side folders.
#pragma once

#include "corvane_cmdline_export.h"

#include <QString>

namespace CorvaneStale {

// Removes those of target (a file path) that belong to this user; answers how many went.
CORVANE_CMDLINE_EXPORT int RemoveStaleOutputFiles(const QString& target);

} // namespace CorvaneStale
