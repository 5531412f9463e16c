// An output that takes nothing, as a full disk: every write fails with ENOSPC, so a writer's
// report of a failed output can be checked without a file system that is full.
#pragma once

#include "testsupport_export.h"

#include <streambuf>

namespace testsupport {

class TESTSUPPORT_EXPORT FullOutput : public std::streambuf {
protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
};

} // namespace testsupport
