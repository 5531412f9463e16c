// A private temporary folder (mode 0700) that is removed with everything in it on destruction.
#pragma once

#include "testsupport_export.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TESTSUPPORT_EXPORT TempDir {
public:
    TempDir(); // throws std::runtime_error when no folder can be made
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view name) const { return path_ / name; }
    // Writes bytes to path()/name and returns that path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;
    // Names of everything directly in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

} // namespace testsupport
