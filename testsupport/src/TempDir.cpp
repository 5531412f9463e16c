/*
 * Owns a temporary folder from its creation to its removal with everything in it. Moving hands
 * over the ownership by clearing the source's path, and an empty path means there is nothing to
 * remove.
 */
#include "testsupport/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    // mkdtemp replaces the X characters in place, so afterwards this string holds the real path.
    std::string pattern = (base / "testsupport-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) // mkdtemp makes the folder with mode 0700
        throw std::runtime_error("TempDir: mkdtemp failed: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        // The error_code form reports failure without throwing a filesystem error, which would end
        // the program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) {
    // A moved-from path has unspecified content; left uncleared, it could make two objects remove
    // the same folder.
    other.path_.clear();
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        // The folder held so far goes first, since its path is about to be overwritten.
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path target = file(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check that follows also catches errors that show up only
    // then.
    out.close();
    if (!out)
        throw std::runtime_error("TempDir: cannot write " + target.string());
    return target;
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
