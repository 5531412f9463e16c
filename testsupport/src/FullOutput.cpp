/*
 * Fails every write as a full disk would: nothing is accepted and errno becomes ENOSPC.
 */
#include "testsupport/FullOutput.h"

#include <cerrno>

namespace testsupport {

FullOutput::int_type FullOutput::overflow(int_type) {
    errno = ENOSPC;
    return traits_type::eof();
}

std::streamsize FullOutput::xsputn(const char*, std::streamsize) {
    errno = ENOSPC;
    return 0;
}

} // namespace testsupport
