/*
 * Turns ICU strings into file system paths by way of UTF-8, vets relative names, and replaces
 * files in one step. The name check judges the same converted path that file access would use. The
 * writer takes a finished path and does not call the check.
 */
#include "kolt_file.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qxcommon/QXString.h>

namespace KOLT_ANALYZER {

std::filesystem::path KOLT_ToPath(const icu::UnicodeString& s)
{
    return std::filesystem::path(QXCommonNS::toUTF8(s));
}

bool KOLT_WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size)
{
    // Same folder as the target, since rename cannot cross file systems.
    std::string tmp = path.string() + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file readable by its owner only.
    bool ok = ::fchmod(fd, 0644) == 0;
    const char* p = static_cast<const char*>(data);
    size_t left = data ? size : 0;
    while (ok && left > 0) {
        // write may take fewer bytes than asked, so p and left move on by n.
        ssize_t n = ::write(fd, p, left);
        if (n < 0)
            ok = false;
        else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

bool KOLT_IsSafeRelativeName(const icu::UnicodeString& name)
{
    if (name.isEmpty())
        return false;
    for (int32_t i = 0; i < name.length(); ++i) {
        char16_t c = name.charAt(i);
        if (c < 0x20 || c == 0x7F || c == u'\\')
            return false;
    }
    const std::filesystem::path p = KOLT_ToPath(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return false;
    for (const auto& part : p) {
        const std::string s = part.string();
        if (s.empty() || s == "..")
            return false;
    }
    return true;
}

} // namespace KOLT_ANALYZER
