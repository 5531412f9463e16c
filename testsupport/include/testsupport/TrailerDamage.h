// A PDF whose trailer lost its /Size and whose startxref gives no offset: readers repair it by
// scanning the file, and writers must not carry the damage into what they write.
#pragma once

#include "testsupport_export.h"

#include <string>
#include <string_view>

namespace testsupport::damage {

// pdf (a file with a cross-reference table, as PdfBuilder writes it) with "/Size N" blanked out
// of every trailer and the number after the last "startxref" blanked; nothing moves.
TESTSUPPORT_EXPORT std::string withoutTrailerSize(std::string_view pdf);

} // namespace testsupport::damage
