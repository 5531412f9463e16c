// Private temporary folders: each one new, UUID-named, mode 0700, under $TMPDIR or /tmp.
#pragma once

#include "qxcommon_export.h"

#include <filesystem>

#include <unicode/unistr.h>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXTempFile {
public:
    // Makes a new folder and returns its path followed by fileName; for an empty fileName the
    // folder's path ending in '/'. The file itself is not created. Empty on failure, and for a
    // fileName that is not a plain name (empty components, "..", a '/').
    static icu::UnicodeString getTempFileInUUIDDirectory(const icu::UnicodeString& fileName);
    // Removes a folder made by getTempFileInUUIDDirectory with everything in it. The path may
    // end in '/'; it must be absolute and normal and its last component a UUID, so that no
    // other folder (a parent, "/", a home folder) can be removed by mistake. True when the
    // folder is gone afterwards.
    static bool removeUUIDDirectory(const icu::UnicodeString& folder);
    // $TMPDIR when it names an existing folder by an absolute path, else "/tmp".
    static icu::UnicodeString getSystemTempFolder();
    // Whether path lies inside a folder that this process made with getTempFileInUUIDDirectory
    // and has not removed: a scratch file, gone with the process, that need not be synced to
    // the disk when it is written.
    static bool isInUUIDDirectory(const std::filesystem::path& path);
};

} // namespace QXCommonNS
