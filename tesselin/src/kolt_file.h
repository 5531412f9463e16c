// Writing output files and checking names that come from untrusted input.
#pragma once

#include <filesystem>
#include <string>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

std::filesystem::path KOLT_ToPath(const icu::UnicodeString& s);

// Whether a name from untrusted input (the PDF, an area-setting file) stays inside the folder
// it is resolved against: relative, without ".." parts, without empty or control characters.
bool KOLT_IsSafeRelativeName(const icu::UnicodeString& name);

} // namespace KOLT_ANALYZER
