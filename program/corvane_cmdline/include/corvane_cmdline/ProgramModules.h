// The program's libraries that are loaded only when they are needed (the window, the OCR
// engine), so that a batch run does not pay for loading them.
#pragma once

#include "corvane_cmdline_export.h"

#include <string>

namespace CorvaneModules {

// Opens the named library of the program (a file name, no folder) and returns the loader's
// handle, which stays open for the process's life; null when it cannot be opened, with the
// reason in error. The library is looked for along the executable's run path (the folders the
// loader searches for its own libraries) and then beside this library.
CORVANE_CMDLINE_EXPORT void* Open(const char* fileName, std::string& error);

// The named entry of an opened library; null when it has none, with the reason in error.
CORVANE_CMDLINE_EXPORT void* Entry(void* module, const char* name, std::string& error);

} // namespace CorvaneModules
