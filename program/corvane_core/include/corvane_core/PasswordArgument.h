// A password given on the command line (/PASSWORD <password>) taken out of the process's
// argument block, so that neither it nor its length shows in the process list.
#pragma once

#include "corvane_core_export.h"

namespace CorvanePasswordArgument {

// Moves the arguments to copies of their own (argv is pointed at them) and rewrites the block
// the kernel shows as one line of the other arguments joined by spaces, the passwords left
// out, followed by zeros and a last byte that is not zero (the kernel then shows only the
// line). Does nothing when no password is given or the block is not laid out as the kernel
// lays it out. Meant to run before anything else of the program.
CORVANE_CORE_EXPORT void Hide(int argc, char** argv);

// Overwrites the copies of the passwords once they are read.
CORVANE_CORE_EXPORT void Wipe(int argc, char** argv);

} // namespace CorvanePasswordArgument
