// Writes a new ZIP archive. The archive is built in a temporary file beside the
// target and only renamed over it by commit(), so a failed write never touches an
// archive that is already there.
#pragma once

#include "qxzip_export.h"

#include <string>

struct zip;

namespace QXZipNS {

class QXZIP_EXPORT QXZipWriter {
public:
    QXZipWriter() = default;
    QXZipWriter(const QXZipWriter&) = delete;
    QXZipWriter& operator=(const QXZipWriter&) = delete;
    // Discards whatever was not committed.
    ~QXZipWriter();

    // Starts an archive that commit() will place at targetPath. False when the
    // folder of the target cannot take a new file.
    bool create(const std::string& targetPath);

    // Stores the bytes of a file under entryName (UTF-8, '/' separated). The file is
    // read when the archive is committed; it must exist now and then.
    bool addFile(const std::string& entryName, const std::string& filePath);
    // Stores a copy of the bytes under entryName.
    bool addBuffer(const std::string& entryName, const std::string& bytes);

    // Writes the archive, flushes it to disk and renames it over the target.
    // On any failure the temporary file is removed and the target is left as it was.
    bool commit();
    // Drops the archive being built; the target is not touched.
    void discard();

    bool isOpen() const { return m_zip != nullptr; }
    // What went wrong last, for diagnostics.
    const std::string& lastError() const { return m_error; }
    // The system's error number behind the last failure (ENOSPC for a full disk), else 0.
    int lastErrno() const { return m_errno; }

private:
    bool fail(const std::string& what);
    bool checkEntryName(const std::string& entryName);

    ::zip* m_zip = nullptr;
    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_errno = 0;
    bool m_broken = false;
};

} // namespace QXZipNS
