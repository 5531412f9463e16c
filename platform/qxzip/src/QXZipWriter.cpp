/*
 * Builds a ZIP archive through libzip in a temporary file and puts it in place with one rename.
 * The order is create(), then addFile() or addBuffer(), then commit(); discard() ends the work at
 * any point and also runs from the destructor. Entries are only registered when added, and their
 * data is written during commit(). A failed add sets m_broken, after which commit() refuses until
 * create() starts anew.
 */
#include "qxzip/QXZipWriter.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "LibZip.h"
#include "QXFileUtil.h"
#include "qxzip/QXZipReader.h"

namespace QXZipNS {

using namespace detail;

QXZipWriter::~QXZipWriter() { discard(); }

// Leaves m_errno alone; callers with a system error set it themselves.
bool QXZipWriter::fail(const std::string& what) {
    m_error = what;
    m_broken = true;
    return false;
}

bool QXZipWriter::create(const std::string& targetPath) {
    discard();
    m_error.clear();
    m_errno = 0;
    m_broken = false;
    if (targetPath.empty()) return fail("empty archive path");
    if (std::string why; !loadLibZip(why)) return fail(why);

    // Reserve a unique name beside the target so the final rename stays on one file system.
    std::vector<char> name(targetPath.begin(), targetPath.end());
    const std::string pattern = ".part-XXXXXX";
    name.insert(name.end(), pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp() fills in the X characters in place, hence the writable buffer ending in NUL:
    // "out.zip" becomes "out.zip.part-" and six characters.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        m_errno = errno;
        return fail(errnoText("cannot create a file beside " + targetPath));
    }
    m_tempPath = name.data();

    // The archive keeps the mode of the one it replaces, else the usual one for new files.
    struct stat st {};
    // mkstemp() makes the file readable by its owner only, so the mode is set explicitly. With a
    // umask of 022 a new archive gets 0644.
    const mode_t mode = ::stat(targetPath.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                             : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    ::close(fd);

    int code = 0;
    // ZIP_TRUNCATE makes libzip ignore the file's present content; the empty file from mkstemp()
    // is not taken for an archive to read.
    m_zip = libZip().zip_open(m_tempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        zip_error_t err;
        libZip().zip_error_init_with_code(&err, code);
        fail(std::string("cannot start archive: ") + libZip().zip_error_strerror(&err));
        libZip().zip_error_fini(&err);
        return false;
    }
    m_target = targetPath;
    return true;
}

bool QXZipWriter::checkEntryName(const std::string& entryName) {
    if (!m_zip) return fail("no archive is open");
    // Uses the reader's own rule, so extractAll() will not refuse the name later.
    if (safeEntryPath(entryName).empty()) return fail("unsafe entry name: " + entryName);
    return true;
}

bool QXZipWriter::addFile(const std::string& entryName, const std::string& filePath) {
    if (!checkEntryName(entryName)) return false;
    struct stat st {};
    if (::stat(filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("not a readable file: " + filePath);
    zip_source_t* src = libZip().zip_source_file(m_zip, filePath.c_str(), 0, -1);
    if (!src) return fail(std::string("cannot read ") + filePath + ": " + libZip().zip_strerror(m_zip));
    // On success the archive owns src; on failure it is still ours to free. Without
    // ZIP_FL_OVERWRITE, a name already in the archive is an error.
    if (libZip().zip_file_add(m_zip, entryName.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
        libZip().zip_source_free(src);
        return fail(std::string("cannot add ") + entryName + ": " + libZip().zip_strerror(m_zip));
    }
    return true;
}

bool QXZipWriter::addBuffer(const std::string& entryName, const std::string& bytes) {
    if (!checkEntryName(entryName)) return false;
    // libzip frees the copy with the source.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    // Empty input asks for 1 byte, as malloc(0) may answer null and look like a failure.
    if (!copy) return fail("out of memory");
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<char*>(copy));
    // The final 1 hands copy over to the source. Until that succeeds copy is freed here;
    // afterwards zip_source_free() does it, and freeing both would be a double free.
    zip_source_t* src = libZip().zip_source_buffer(m_zip, copy, bytes.size(), 1);
    if (!src) {
        std::free(copy);
        return fail(std::string("cannot add ") + entryName + ": " + libZip().zip_strerror(m_zip));
    }
    if (libZip().zip_file_add(m_zip, entryName.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
        libZip().zip_source_free(src);
        return fail(std::string("cannot add ") + entryName + ": " + libZip().zip_strerror(m_zip));
    }
    return true;
}

bool QXZipWriter::commit() {
    if (!m_zip) return fail("no archive is open");
    // An archive that lacks an entry the caller tried to add must not replace the target.
    if (m_broken) {
        const std::string why = m_error;
        discard();
        m_error = why;
        return false;
    }
    if (libZip().zip_get_num_entries(m_zip, 0) == 0) {
        // libzip removes an archive without entries; write the bare end record instead.
        libZip().zip_discard(m_zip);
        m_zip = nullptr;
        // The other 18 bytes are zero: no entries, no sizes or offsets, no comment.
        static const char emptyZip[22] = {'P', 'K', 5, 6};
        const int fd = ::open(m_tempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool written = fd >= 0 && writeAll(fd, emptyZip, sizeof emptyZip);
        if (fd >= 0) ::close(fd);
        if (!written) {
            m_errno = errno;
            const std::string why = errnoText("cannot write " + m_tempPath);
            discard();
            return fail(why);
        }
    } else if (libZip().zip_close(m_zip) != 0) {
        // A failed zip_close() leaves the archive open, so the message and the error number are
        // read before discard() releases it.
        const std::string why = std::string("cannot write archive: ") + libZip().zip_strerror(m_zip);
        zip_error_t* error = libZip().zip_get_error(m_zip);
        const int system = libZip().zip_error_system_type(error) == ZIP_ET_SYS ? libZip().zip_error_code_system(error) : 0;
        discard();
        m_errno = system;
        return fail(why);
    }
    // A successful zip_close() has freed the handle, and discard() must not use it again.
    m_zip = nullptr;
    // The data is flushed before the rename; otherwise a crash could leave the target's name on an
    // incomplete file.
    if (!syncPath(m_tempPath, false)) {
        m_errno = errno;
        const std::string why = errnoText("cannot flush " + m_tempPath);
        discard();
        return fail(why);
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        m_errno = errno;
        const std::string why = errnoText("cannot replace " + m_target);
        discard();
        return fail(why);
    }
    m_tempPath.clear();
    // The result is ignored because the target has already been replaced.
    syncPath(parentFolder(m_target), true);
    m_target.clear();
    return true;
}

// Keeps m_error, m_errno and m_broken, so the last failure can still be read. Calling it again
// does nothing more.
void QXZipWriter::discard() {
    if (m_zip) {
        libZip().zip_discard(m_zip);
        m_zip = nullptr;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_target.clear();
}

} // namespace QXZipNS
