/*
 * Makes private temporary folders named by a random UUID, recognises paths inside them and removes
 * them again. A locked, process-wide set records the folders made here; creation adds to it,
 * removal takes out, and isInUUIDDirectory only consults it. Paths are stored in normal form,
 * since the lookup compares them as text and does not touch the disk.
 */
#include "qxcommon/QXTempFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "QXRandom.h"
#include "qxcommon/QXString.h"

namespace QXCommonNS {

namespace fs = std::filesystem;

namespace {

bool isUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// TMPDIR counts only when it is an absolute path to an existing folder; otherwise the answer is
// /tmp.
fs::path systemTempFolder() {
    std::error_code ec;
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        fs::path p(env);
        if (p.is_absolute() && fs::is_directory(p, ec)) return p.lexically_normal();
    }
    return "/tmp";
}

// The folders this process made and still has, for isInUUIDDirectory.
struct MadeFolders {
    std::mutex lock;
    std::set<fs::path> folders;
};

MadeFolders& madeFolders() {
    static MadeFolders* made = new MadeFolders; // outlives every static that may write a file
    return *made;
}

} // namespace

bool QXTempFile::isInUUIDDirectory(const fs::path& path) {
    if (!path.is_absolute()) return false;
    const fs::path normal = path.lexically_normal();
    MadeFolders& made = madeFolders();
    std::lock_guard<std::mutex> guard(made.lock);
    for (fs::path folder = normal.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (made.folders.count(folder)) return true;
        // The parent of "/" is "/" again, so without this stop the loop would not end.
        if (folder == folder.root_path()) break;
    }
    return false;
}

icu::UnicodeString QXTempFile::getSystemTempFolder() { return fromUTF8(systemTempFolder().native()); }

// Creates the folder but not the file, and returns the path the file would have. The name must be
// a single path component; an empty result means a refused name or a failure.
icu::UnicodeString QXTempFile::getTempFileInUUIDDirectory(const icu::UnicodeString& fileName) {
    std::string name = toUTF8(fileName);
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    fs::path base = systemTempFolder();
    // Like mkdtemp: a fresh name, made atomically with mode 0700, retried on a collision.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string uuid = detail::makeRandomUUID();
        if (uuid.empty()) return {};
        fs::path folder = base / uuid;
        if (::mkdir(folder.c_str(), 0700) == 0) {
            MadeFolders& made = madeFolders();
            std::lock_guard<std::mutex> guard(made.lock);
            made.folders.insert(folder.lexically_normal());
            return fromUTF8(folder.native() + "/" + name);
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

bool QXTempFile::removeUUIDDirectory(const icu::UnicodeString& folder) {
    // Trailing slashes are dropped because they would leave the path without a last component to
    // check.
    std::string text = toUTF8(folder);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    fs::path path(text);
    // Only an absolute, already normal path whose last component is a UUID: never "/", a
    // parent, or a folder named by a relative path.
    if (text.empty() || !path.is_absolute() || path.lexically_normal() != path || !isUUID(path.filename().native()))
        return false;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) return false; // not a folder this class made
    {
        MadeFolders& made = madeFolders();
        std::lock_guard<std::mutex> guard(made.lock);
        // Forgotten before the deletion starts, so the folder no longer counts as a made one even
        // if some of its content cannot be removed.
        made.folders.erase(path);
    }
    fs::remove_all(path, ec);
    // Judged by what is left on disk, so a folder that was already gone also counts as removed.
    return !fs::exists(fs::symlink_status(path, ec));
}

} // namespace QXCommonNS
