// Where the batch may read a password from besides its command line, so that it never shows
// in the process list: standard input ("/PASSWORD -") or a descriptor whose number the
// environment variable CORVANE_PASSWORD_FD holds (used when /PASSWORD is not given).
#pragma once

#include "corvane_core_export.h"

#include <QString>

namespace CPasswordSource {

inline constexpr const char* kDescriptorVariable = "CORVANE_PASSWORD_FD";

// Reads one line (up to the first line end, or the end of the input) of at most 4096 bytes,
// as UTF-8. On a terminal the typing is not echoed and prompt goes to standard error first.
// False when nothing could be read.
CORVANE_CORE_EXPORT bool ReadLine(int fd, QString& password, const QString& prompt = QString());

// The descriptor the variable names: -1 when it is not set, -2 when it holds no descriptor
// number. The variable is removed, so that no child process inherits it.
CORVANE_CORE_EXPORT int TakeDescriptorFromEnvironment();

} // namespace CPasswordSource
