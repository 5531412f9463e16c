#include "qxcommon/QXSafeOFStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <streambuf>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QXRandom.h"
#include "qxcommon/QXTempFile.h"

namespace QXCommonNS {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const fs::path& path, int err) {
    return what + " \"" + path.string() + "\": " + std::strerror(err);
}

} // namespace

// Writes through its own buffer straight to the temporary file's descriptor.
class QXSafeOFStream::Buffer : public std::streambuf {
public:
    Buffer(const fs::path& target, Sync sync) : m_target(target), m_sync(sync) { open(); }
    ~Buffer() override { discard(); }

    bool isOpen() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }
    const fs::path& target() const { return m_target; }

    bool commit() {
        if (m_fd < 0) return false;
        bool ok = flushBuffer();
        // A file in a private temporary folder goes with the process: nothing to sync.
        const bool scratch = m_sync == Sync::Scratch || QXTempFile::isInUUIDDirectory(m_target);
        const bool folder = !scratch && m_sync == Sync::Durable;
        if (ok && !scratch && ::fsync(m_fd) != 0) ok = fail(describe("cannot sync", m_target, errno));
        // A file without a name gets its temporary name only now, just before the rename.
        if (ok && m_unnamed) ok = giveName();
        int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && ok) ok = fail(describe("cannot close", m_target, errno));
        if (ok && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
            ok = fail(describe("cannot replace", m_target, errno));
        if (!ok) {
            if (!m_temp.empty()) ::unlink(m_temp.c_str());
            return false;
        }
        if (folder) syncFolder();
        return true;
    }

    bool fail(const std::string& message) {
        if (m_error.empty()) m_error = message;
        return false;
    }

    void discard() {
        if (m_fd < 0) return;
        ::close(m_fd);
        m_fd = -1;
        if (!m_unnamed) ::unlink(m_temp.c_str());
    }

protected:
    int_type overflow(int_type c) override {
        if (m_fd < 0 || !flushBuffer()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return m_fd >= 0 && flushBuffer() ? 0 : -1; }

private:
    void open() {
        std::error_code ec;
        if (m_target.empty() || !m_target.has_filename()) {
            fail("no file name in \"" + m_target.string() + "\"");
            return;
        }
        // Writing to a link updates the file it points to, as a plain write would.
        if (fs::is_symlink(m_target, ec)) {
            fs::path resolved = fs::weakly_canonical(m_target, ec);
            if (!ec) m_target = resolved;
        }
        struct stat st {};
        bool exists = ::stat(m_target.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            fail(std::string(1, '"').append(m_target.string()).append("\" is a folder"));
            return;
        }
        // Where the file system allows, the bytes go to a file without a name, which vanishes
        // with the process if it is killed before the commit.
        const fs::path folder = m_target.parent_path();
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        m_unnamed = m_fd >= 0;
        if (m_fd < 0 && !openNamed(m_temp)) return;
        if (exists) ::fchmod(m_fd, st.st_mode & 07777); // the replacement keeps the old file's mode
        m_buf.resize(64 * 1024);
        setp(m_buf.data(), m_buf.data() + m_buf.size());
    }

    // A new file beside the target under a fresh temporary name, created exclusively.
    bool openNamed(fs::path& name) {
        const fs::path folder = m_target.parent_path();
        std::string base = m_target.filename().string();
        if (base.size() > 200) base.resize(200); // keep the temporary name within NAME_MAX
        for (int attempt = 0; attempt < 16; ++attempt) {
            unsigned char r[6];
            if (!detail::fillRandom(r, sizeof r)) return fail("no randomness for a temporary file name");
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
            name = folder / ("." + base + ".tmp-" + suffix);
            if (m_fd < 0) {
                m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (m_fd >= 0) return true;
            } else {
                // Links the unnamed file under the name.
                const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            }
            if (errno != EEXIST) {
                const int error = errno;
                name.clear();
                return fail(describe("cannot create a temporary file for", m_target, error));
            }
        }
        name.clear();
        return fail(describe("cannot create a temporary file for", m_target, EEXIST));
    }

    bool giveName() {
        m_unnamed = false;
        return openNamed(m_temp);
    }

    bool flushBuffer() {
        const char* p = pbase();
        std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        while (n > 0) {
            ssize_t w = ::write(m_fd, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return fail(describe("cannot write", m_target, errno));
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        setp(m_buf.data(), m_buf.data() + m_buf.size());
        return true;
    }

    void syncFolder() {
        fs::path folder = m_target.parent_path();
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    fs::path m_target;
    Sync m_sync;
    fs::path m_temp;
    int m_fd = -1;
    bool m_unnamed = false; // m_fd is a file without a name (O_TMPFILE) until the commit
    std::vector<char> m_buf;
    std::string m_error;
};

QXSafeOFStream::QXSafeOFStream(const fs::path& target, bool commitOnDestroy, Sync sync)
    : std::ostream(nullptr), m_buffer(std::make_unique<Buffer>(target, sync)), m_commitOnDestroy(commitOnDestroy) {
    rdbuf(m_buffer.get());
    if (!m_buffer->isOpen()) setstate(std::ios::failbit);
}

QXSafeOFStream::~QXSafeOFStream() {
    if (m_commitOnDestroy && m_buffer->isOpen() && good()) commit();
    else discard();
}

bool QXSafeOFStream::isOpen() const { return m_buffer->isOpen(); }

bool QXSafeOFStream::commit() {
    if (!m_buffer->isOpen()) return false;
    if (!good()) {
        m_buffer->fail("writing \"" + m_buffer->target().string() + "\" failed");
        m_buffer->discard();
        return false;
    }
    if (!m_buffer->commit()) {
        setstate(std::ios::badbit);
        return false;
    }
    return true;
}

void QXSafeOFStream::discard() { m_buffer->discard(); }

const std::string& QXSafeOFStream::getErrorMessage() const { return m_buffer->error(); }

const fs::path& QXSafeOFStream::getTarget() const { return m_buffer->target(); }

bool QXSafeOFStream::writeFile(const fs::path& target, const void* data, std::size_t size, Sync sync) {
    QXSafeOFStream out(target, false, sync);
    if (data && size > 0) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.commit();
}

namespace {

// Syncs one file or folder, opened without following a symbolic link.
bool syncPath(const fs::path& path, bool folder) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// Syncs every entry, several at once: a file system commits the syncs that wait together in
// one go (one flush of the disk for a handful of files instead of one each). False, with the
// errno of the first that failed, when one cannot be opened or synced.
bool syncAll(const std::vector<std::pair<fs::path, bool>>& entries) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> firstError{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            if (syncPath(entries[i].first, entries[i].second)) continue;
            int none = 0;
            firstError.compare_exchange_strong(none, errno != 0 ? errno : EIO);
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(entries.size(), 8);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to spare: the others sync the rest
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (firstError == 0) return true;
    errno = firstError;
    return false;
}

bool syncEach(const std::set<fs::path>& folders) {
    std::vector<std::pair<fs::path, bool>> entries;
    for (const fs::path& folder : folders) entries.emplace_back(folder, true);
    return syncAll(entries);
}

} // namespace

bool QXSafeOFStream::syncFolders(const std::vector<fs::path>& files) {
    std::set<fs::path> folders;
    for (const fs::path& file : files) folders.insert(file.parent_path());
    return syncEach(folders);
}

bool QXSafeOFStream::syncFile(const fs::path& file) { return syncPath(file, false); }

bool QXSafeOFStream::syncTree(const fs::path& folder) {
    std::vector<std::pair<fs::path, bool>> entries{{folder, true}};
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        if (fs::is_directory(status)) entries.emplace_back(it->path(), true);
        else if (fs::is_regular_file(status)) entries.emplace_back(it->path(), false);
    }
    if (error) {
        errno = error.value();
        return false;
    }
    // Nothing orders these syncs among themselves: the caller relies on them only once all are done.
    return syncAll(entries);
}

} // namespace QXCommonNS
