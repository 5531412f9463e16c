// Locates a file: a path, or a relative path resolved against the folder of a base.
#pragma once

#include "qxcommon_export.h"

#include <filesystem>
#include <istream>
#include <ostream>

#include <unicode/unistr.h>

namespace QXCommonNS {

enum QXUriType : int {
    // A "file:" URI (percent-encoded); other schemes name nothing that can be opened.
    QXUriTypeURI = 1,
    // A plain file path.
    QXUriTypeFilePath = 4,
};

class QXCOMMON_EXPORT QXUri {
public:
    QXUri() = default;
    // catalogs is unused (no catalog lookup is done); pass nullptr.
    explicit QXUri(const icu::UnicodeString& path, int type = QXUriTypeFilePath, const void* catalogs = nullptr);
    // relative resolved against the folder of base (base itself when it ends in '/'). A
    // relative part that is absolute or climbs out of that folder still resolves, but
    // isInsideBase() is false: callers that take names from outside input must check it.
    QXUri(const QXUri& base, const icu::UnicodeString& relative, int type = QXUriTypeFilePath,
          const void* catalogs = nullptr);
    QXUri(const icu::UnicodeString& base, const icu::UnicodeString& relative, int type = QXUriTypeFilePath,
          const void* catalogs = nullptr);

    bool isEmpty() const { return m_path.empty(); }
    // The path in its lexically normal form ("a/./b/../c" is "a/c").
    icu::UnicodeString toString() const;
    const std::filesystem::path& getPath() const { return m_path; }
    // The folder part with its trailing '/' ("/a/b/" for "/a/b/c.xml"); empty when the path
    // has no folder part.
    icu::UnicodeString getBaseString() const;
    // The last component ("c.xml"); empty for a path ending in '/'.
    icu::UnicodeString getFileName() const;

    // For a resolved locator: whether the relative part stayed inside the base folder.
    bool isInsideBase() const { return m_insideBase; }
    // Whether this path lies inside folder (or is it), compared lexically after normalising
    // both; symbolic links are not followed.
    bool isInside(const QXUri& folder) const;
    bool isInside(const icu::UnicodeString& folder) const { return isInside(QXUri(folder)); }

    bool isFileExists() const;
    // A new binary stream on the file that the caller deletes; null when the locator is empty,
    // names a folder or the file cannot be opened.
    std::istream* getIStream() const;
    // A new QXSafeOFStream on the file that the caller deletes: the file is replaced when the
    // stream is deleted in a good state, and left as it was otherwise. With overwrite false an
    // existing file gives null. Null also when the temporary file cannot be made.
    std::ostream* getOStream(bool overwrite = true) const;

private:
    void resolve(const std::filesystem::path& baseFolder, const icu::UnicodeString& relative);

    std::filesystem::path m_path;
    bool m_insideBase = true;
};

} // namespace QXCommonNS
