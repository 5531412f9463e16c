// Font files of this machine that tests can embed.
#pragma once

#include "testsupport_export.h"

#include <filesystem>

namespace testsupport {

// A Latin TrueType font (DejaVu Sans, Liberation Sans, or what fontconfig offers); empty when
// the machine has none.
TESTSUPPORT_EXPORT std::filesystem::path latinFontPath();
// A Japanese TrueType font with glyf outlines (IPA Gothic or similar); empty when none.
TESTSUPPORT_EXPORT std::filesystem::path japaneseFontPath();

} // namespace testsupport
