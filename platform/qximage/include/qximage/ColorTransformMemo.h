// Little CMS transforms made without its optimisations (as Poppler makes every transform of an
// ICC-based colour space) evaluate their whole pipeline, tone curves and all, for each pixel that
// differs from the one before it: a scanned page costs tens of millions of such evaluations.
// Once installed, every transform of 8-bit pixels created afterwards in the process keeps the
// results it computed in a table and looks each pixel up there first. Each result is computed by
// the transform itself, so what it writes does not change.
#pragma once

#include "qximage_export.h"

namespace QXImageNS {

// Installs the table for the transforms created from now on (once; later calls do nothing).
// False when the Little CMS loaded cannot take it (older than 2.14).
QXIMAGE_EXPORT bool RememberColorTransforms();

} // namespace QXImageNS
