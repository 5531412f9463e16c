// Writes a file whole or not at all: the bytes go to a temporary file beside the target, which
// is flushed to disk and then renamed over the target. Until then the target keeps its old
// content; on any failure the temporary file is removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QXEMFNS {

class QXEmfOutputFile {
public:
    QXEmfOutputFile() = default;
    QXEmfOutputFile(const QXEmfOutputFile&) = delete;
    QXEmfOutputFile& operator=(const QXEmfOutputFile&) = delete;
    ~QXEmfOutputFile(); // an uncommitted file is discarded

    // Creates the temporary file in the target's folder. False, with error(), when the folder
    // cannot take it or `path` names no file.
    bool open(const std::string& path);
    // Writes `bytes`, flushes them and renames the temporary file over the target. False, with
    // error(), when any step fails; the target is then untouched and no temporary file stays.
    bool commit(const std::vector<uint8_t>& bytes);
    // Removes the temporary file; the target is untouched.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    const std::string& temporaryPath() const { return m_tempPath; }
    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& what, int errorNumber);

    int m_fd = -1;
    std::string m_path;
    std::string m_tempPath;
    std::string m_error;
};

} // namespace QXEMFNS
