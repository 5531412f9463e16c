/*
 * Replaces a file through a temporary one in the same folder, so that the final rename stays
 * within one file system. open() creates the temporary file, and commit() writes, syncs and
 * renames it. Every failure after that goes through fail(), which records the message and calls
 * discard(), as do the destructor and a new open().
 */
#include "qxemf/QXEmfOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace QXEMFNS {

namespace {

// "a/b.emf" gives "a", "/b.emf" gives "/" and "b.emf" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

QXEmfOutputFile::~QXEmfOutputFile() { discard(); }

bool QXEmfOutputFile::fail(const std::string& what, int errorNumber) {
    // The message is built before discard(), which clears the temporary path it may name.
    m_error = what + " \"" + (m_tempPath.empty() ? m_path : m_tempPath) + "\"";
    if (errorNumber) m_error += std::string(": ") + std::strerror(errorNumber);
    discard();
    return false;
}

bool QXEmfOutputFile::open(const std::string& path) {
    discard();
    m_path = path;
    m_error.clear();
    const std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") return fail("no file name in", 0);

    // A hidden name beside the target, unique by a random part; O_EXCL never follows or reuses
    // a file that is already there.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        // The mask keeps 48 bits, which are 12 hex digits; with ".", ".tmp" and the final null
        // that takes 18 of the 24 bytes.
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
        m_tempPath = folderOf(path) + "/." + name + suffix;
        m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) return true;
        // Only a name already in use is worth another try; other errors would come back.
        if (errno != EEXIST) {
            const int e = errno;
            // With no temporary path, fail() names the target instead and discard() has nothing to
            // unlink.
            m_tempPath.clear();
            return fail("cannot create a file beside", e);
        }
    }
    m_tempPath.clear();
    return fail("cannot find a free temporary name beside", EEXIST);
}

bool QXEmfOutputFile::commit(const std::vector<uint8_t>& bytes) {
    if (m_fd < 0) {
        // Keeps the reason of an earlier failed open().
        if (m_error.empty()) m_error = "no file is open";
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return fail("cannot write", errno);
        }
        done += size_t(n);
    }
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // incomplete data.
    if (::fsync(m_fd) != 0) return fail("cannot flush", errno);
    const int fd = m_fd;
    // Cleared before closing, so that discard() does not close the descriptor a second time if
    // close() fails.
    m_fd = -1;
    if (::close(fd) != 0) return fail("cannot close", errno);
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) return fail("cannot rename to \"" + m_path + "\" from", errno);
    m_tempPath.clear();

    // Make the rename itself durable; the file is in place whatever this answers.
    const int dir = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void QXEmfOutputFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

} // namespace QXEMFNS
