// Small POSIX file helpers shared by the archive reader and writer.
#pragma once

#include <string>
#include <sys/types.h>

namespace QXZipNS::detail {

// The process umask, read without changing it.
mode_t currentUmask();
// The folder part of a path ("." for a bare name).
std::string parentFolder(const std::string& path);
// Writes all bytes, retrying after interruptions and short writes.
bool writeAll(int fd, const char* data, size_t size);
// Flushes a file or folder to disk.
bool syncPath(const std::string& path, bool isFolder);
std::string errnoText(const std::string& what);

} // namespace QXZipNS::detail
