/*
 * Lowers the soft limit on file size for the lifetime of an object, then restores the saved limit
 * and signal handler.
 */
#include "testsupport/FileSizeLimit.h"

#include <csignal>

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct rlimit limit = saved_;
    limit.rlim_cur = rlim_t(bytes);
    if (saved_.rlim_max != RLIM_INFINITY && limit.rlim_cur > saved_.rlim_max) limit.rlim_cur = saved_.rlim_max;
    // With the signal ignored, a write past the limit fails with an error instead of ending the
    // process.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active_) std::signal(SIGXFSZ, savedHandler_);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

} // namespace testsupport
