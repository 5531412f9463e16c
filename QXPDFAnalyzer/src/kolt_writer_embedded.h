// The file name an embedded file of the PDF is written under in the output folder.
#pragma once

#include <set>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

// A plain file name inside the output folder made from the name the PDF gives: only its last
// path part, control characters and separators replaced, "." and ".." and empty names
// replaced, at most 200 UTF-8 bytes, and made unique against taken (a counter goes before
// the extension).
icu::UnicodeString KOLT_EmbeddedFileName(const icu::UnicodeString& pdfName, const std::set<icu::UnicodeString>& taken);

} // namespace KOLT_ANALYZER
