// The entry into the desktop program, which the executable opens only when a window is wanted,
// so that the command-line batch never loads the window's libraries (Qt Widgets and the rest).
#pragma once

#include "corvane_window_export.h"

#include <QStringList>

// The file name of the library and the name of its entry, as the executable looks them up.
inline constexpr const char* kWindowLibraryName = "libcorvane_window.so";
inline constexpr const char* kWindowEntryName = "corvane_run_window";

// Runs the main window until it closes and returns the exit status. The arguments are blanked
// once read.
using CorvaneRunWindow = int (*)(int argc, char** argv, QStringList* arguments);

extern "C" CORVANE_WINDOW_EXPORT int corvane_run_window(int argc, char** argv, QStringList* arguments);
