// A limit on the size of the files the process writes while it lives, as a file system that
// takes no larger files gives: a write past it fails with EFBIG (SIGXFSZ is ignored meanwhile,
// so the process goes on). The limit and the signal's handling before it come back with its end.
#pragma once

#include "testsupport_export.h"

#include <cstdint>

#include <sys/resource.h>

namespace testsupport {

class TESTSUPPORT_EXPORT FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool active() const { return active_; }

private:
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace testsupport
