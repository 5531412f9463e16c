// How close a text read back by OCR is to the text a fixture page shows, measured as the OCR
// set's scorer measures it: both sides in NFKC with their white space taken out.
#pragma once

#include "testsupport_export.h"

#include <string>

namespace testsupport {

// The text in NFKC without white space, as code points.
TESTSUPPORT_EXPORT std::u32string squeezedText(const std::string& utf8);
// The edit distance between the squeezed texts over the expected one's length (0 when alike);
// the order of the characters counts.
TESTSUPPORT_EXPORT double characterErrorRate(const std::string& expected, const std::string& got);

} // namespace testsupport
