// The text of a /ToUnicode CMap for a code -> text map.
#pragma once

#include "testsupport/PdfBuilder.h"

namespace testsupport {

// codeBytes is 1 for simple fonts and 2 for Type0 fonts.
std::string toUnicodeCMap(const ToUnicodeMap& map, int codeBytes);

} // namespace testsupport
