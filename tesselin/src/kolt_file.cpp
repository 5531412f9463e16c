/*
 * Turns UTF-16 names into file system paths by way of UTF-8, and judges from a name's text alone,
 * without asking the disk, whether it stays below a folder.
 */
#include "kolt_file.h"

#include <qxcommon/QXString.h>

namespace KOLT_ANALYZER {

std::filesystem::path KOLT_ToPath(const icu::UnicodeString& s) {
    return std::filesystem::path(QXCommonNS::toUTF8(s));
}

bool KOLT_IsSafeRelativeName(const icu::UnicodeString& name) {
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
        // A trailing slash yields an empty last part, so "a/" fails here as "a/.." does.
        if (s.empty() || s == "..")
            return false;
    }
    return true;
}

} // namespace KOLT_ANALYZER
