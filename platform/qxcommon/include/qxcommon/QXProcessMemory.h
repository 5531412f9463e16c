// The memory the running process holds, for limits that watch it while work goes on.
#pragma once

#include "qxcommon_export.h"

#include <cstdint>

namespace QXCommonNS {

// The process's resident memory in bytes; 0 when the system does not say.
QXCOMMON_EXPORT uint64_t residentBytes();

} // namespace QXCommonNS
