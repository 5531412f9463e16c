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

// The catalog's file-type text of an embedded file: the PDF's text, unless it reads like the
// type of a file of the set (a reader looks those up by that text), in which case it is
// marked as an embedded file's.
icu::UnicodeString KOLT_EmbeddedFileType(const icu::UnicodeString& pdfType);

} // namespace KOLT_ANALYZER
