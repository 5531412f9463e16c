// What `qpdf --check` says of a file, as a user checking a written PDF would run it.
#pragma once

#include "testsupport_export.h"

#include <filesystem>
#include <string>

namespace testsupport {

// Empty when `qpdf --check` exits 0 (a sound file, no warnings); else its exit status and what
// it printed. The password, when given, opens an encrypted file.
TESTSUPPORT_EXPORT std::string qpdfCheck(const std::filesystem::path& pdf, const std::string& password = {});

} // namespace testsupport
