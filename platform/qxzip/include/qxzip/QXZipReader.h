// Reads a ZIP archive: lists its entries and extracts them, with limits on the
// number and sizes of entries against archives built to exhaust the disk.
//
// Errors (reader and writer): nothing throws; a call that fails answers false, and
// lastError() and lastErrorCode() say why.
#pragma once

#include "qxzip_export.h"

#include <cstdint>
#include <string>
#include <vector>

struct zip;

namespace QXZipNS {

struct QXZIP_EXPORT QXZipLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxEntrySize = uint64_t(1) << 31; // 2 GiB
    uint64_t maxTotalSize = uint64_t(1) << 32; // 4 GiB
    // Largest expansion of one entry over its compressed size, for entries bigger
    // than ratioFloor; real documents stay far below it.
    uint64_t maxRatio = 1000;
    uint64_t ratioFloor = uint64_t(1) << 20;
};

// Why the last call of a reader or writer failed.
enum class QXZipError {
    None,
    NotArchive, // no file there, or not a ZIP archive
    TooManyEntries,
    UnsafeName, // an entry name that would leave the extraction folder
    Encrypted,
    TooLarge,  // past a size or expansion limit, declared or found while reading
    Damaged,   // the data cannot be read, or is shorter than declared
    FileError, // a file or folder could not be made or written (see lastErrno)
};

struct QXZIP_EXPORT QXZipEntryInfo {
    int64_t index = -1;
    std::string name;  // as stored, UTF-8
    uint64_t size = 0; // uncompressed, as the archive declares it
    uint64_t compressedSize = 0;
    bool isDirectory = false; // name ends with '/'
    bool encrypted = false;
};

class QXZIP_EXPORT QXZipReader {
public:
    QXZipReader() = default;
    QXZipReader(const QXZipReader&) = delete;
    QXZipReader& operator=(const QXZipReader&) = delete;
    ~QXZipReader();

    // False when the file does not exist or is not a ZIP archive.
    bool open(const std::string& path, const QXZipLimits& limits = QXZipLimits());
    void close();
    bool isOpen() const { return m_zip != nullptr; }

    std::vector<QXZipEntryInfo> entries();
    // Index of the entry named exactly entryName (ASCII case ignored when asked), or -1.
    int64_t find(const std::string& entryName, bool ignoreCase) const;

    // Writes the entry's bytes to a new file at filePath (an existing file there is
    // replaced). Refuses encrypted entries and entries over the limits; a partly
    // written file is removed.
    bool extractToFile(int64_t index, const std::string& filePath);
    // Extracts every entry below folder, creating sub-folders. Refuses the whole
    // archive, before writing anything, when an entry name is absolute, holds a ".."
    // component or would otherwise land outside folder, or when the declared sizes
    // exceed the limits.
    bool extractAll(const std::string& folder);

    const std::string& lastError() const { return m_error; }
    QXZipError lastErrorCode() const { return m_code; }
    // The system's error number of a FileError (ENOSPC for a full disk), else 0.
    int lastErrno() const { return m_errno; }

private:
    bool fail(const std::string& what, QXZipError code = QXZipError::Damaged, int error = 0);
    bool failFile(const std::string& what);
    bool checkDeclaredSize(const QXZipEntryInfo& info);
    bool copyEntry(int64_t index, const QXZipEntryInfo& info, int fd);

    ::zip* m_zip = nullptr;
    QXZipLimits m_limits;
    uint64_t m_extracted = 0;
    std::string m_error;
    QXZipError m_code = QXZipError::None;
    int m_errno = 0;
};

// The relative path an entry name gives below an extraction folder, or an empty
// string when the name is unsafe: empty, absolute, a drive or UNC name, holding a
// ".." component, a NUL, or a backslash (Windows separators are refused rather
// than guessed at).
QXZIP_EXPORT std::string safeEntryPath(const std::string& entryName);

} // namespace QXZipNS
