// Writing output files and checking names that come from untrusted input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

std::filesystem::path KOLT_ToPath(const icu::UnicodeString& s);

// Writes the bytes to a temporary file beside path and renames it over path; false when any
// step fails (the temporary file is removed then, and an existing file stays as it was).
bool KOLT_WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size);

// Whether a name from untrusted input (the PDF, an area-setting file) stays inside the folder
// it is resolved against: relative, without ".." parts, without empty or control characters.
bool KOLT_IsSafeRelativeName(const icu::UnicodeString& name);

} // namespace KOLT_ANALYZER
