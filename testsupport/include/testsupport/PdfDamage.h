// Damaged copies of a PDF for robustness tests.
#pragma once

#include "testsupport_export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport::damage {

// The first fraction (0..1) of the bytes.
TESTSUPPORT_EXPORT std::string truncated(std::string_view pdf, double fraction);
// bytes written over the PDF at offset (clipped at the end; an offset past the end changes nothing).
TESTSUPPORT_EXPORT std::string overwritten(std::string_view pdf, std::size_t offset, std::string_view bytes);
// The last cross-reference section unusable: startxref points into the middle of the file and
// the "xref" keyword or stream /Type is garbled; the objects themselves stay intact.
TESTSUPPORT_EXPORT std::string brokenXref(std::string_view pdf);

} // namespace testsupport::damage
