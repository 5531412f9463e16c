/*
 * Reports the process's resident memory in bytes by multiplying the second field of statm, a page
 * count, by the page size; 0 means it could not be read.
 */
#include "qxcommon/QXProcessMemory.h"

#include <cstdio>

#include <unistd.h>

namespace QXCommonNS {

uint64_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    const long page = ::sysconf(_SC_PAGESIZE);
    return read == 2 && page > 0 ? resident * static_cast<uint64_t>(page) : 0;
}

} // namespace QXCommonNS
