// Libraries of the program opened when they are first needed (plug-ins), so that a process
// that never needs one does not pay for loading it and what it pulls in.
#pragma once

#include "qxcommon_export.h"

#include <optional>
#include <string>

namespace QXCommonNS {

// Opens the named library of the program (a file name, no folder) and returns the loader's
// handle, which stays open for the process's life; null when it cannot be opened, with the
// reason in error. The library is looked for along the executable's run path (the folders the
// loader searches for its own libraries) and then in the folder of the library whose code
// holds `beside` (installed, every library of the program lies there).
QXCOMMON_EXPORT void* openModule(const char* fileName, const void* beside, std::string& error);

// The named entry of an opened library; null when it has none, with the reason in error.
QXCOMMON_EXPORT void* moduleEntry(void* module, const char* name, std::string& error);

// The same as the function it is; false when the library has none, with the reason in error
// unless error already holds one (a table of entries reports its first missing one).
template <class Function>
bool moduleEntry(void* module, const char* name, Function& out, std::string& error) {
    std::string why;
    out = reinterpret_cast<Function>(moduleEntry(module, name, why));
    if (!out && error.empty()) error = why;
    return out != nullptr;
}

// The file of the library whose code holds address, named as the loader opened it; empty for
// the executable, which the loader knows by no file name (its caller's name for it could be
// relative to any folder). Nothing when no loaded file holds address.
QXCOMMON_EXPORT std::optional<std::string> loadedFileOf(const void* address);

// Opens a library of the system by its name for the loader (its soname), for the process's
// life: one the program needs only for some inputs, so that a run without them does not load it
// and what it pulls in. Null when it cannot be opened, with the reason in error.
QXCOMMON_EXPORT void* openSystemLibrary(const char* soname, std::string& error);

} // namespace QXCommonNS
