/*
 * Opens a ZIP archive through libzip, lists its entries and copies them to disk within the limits
 * given to open(). Extraction first checks what the archive declares, then copyEntry() counts the
 * bytes really read, since a declaration may be false. entries() feeds both ways of extracting,
 * and safeEntryPath() decides which names extractAll() accepts. m_extracted sums the finished
 * entries until the next open(), so maxTotalSize covers the opened archive and not a single call.
 */
#include "qxzip/QXZipReader.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "LibZip.h"
#include "QXFileUtil.h"

namespace QXZipNS {

using namespace detail;

namespace {

// Matches "C:" as well as "C:x", where the path follows the colon directly.
bool isDriveName(const std::string& component) {
    return component.size() >= 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// An open folder descriptor that closes itself.
struct FolderFd {
    int fd = -1;
    explicit FolderFd(int f) : fd(f) {}
    ~FolderFd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
};

// Opens (creating when missing) the sub-folder name of parent without following links.
int openSubFolder(int parent, const std::string& name) {
    // EEXIST is accepted because an earlier entry may have made the folder. If the name is a file
    // or a link instead, the openat() below fails.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return ::openat(parent, name.c_str(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC);
}

// Empty parts are dropped, so "a/b/" gives "a" and "b".
std::vector<std::string> splitPath(const std::string& rel) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rel.size()) {
        const size_t slash = rel.find('/', start);
        const size_t end = slash == std::string::npos ? rel.size() : slash;
        if (end > start) parts.push_back(rel.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

} // namespace

// Rebuilds the name part by part, dropping "." and keeping a final '/': "./a/b/" gives "a/b/",
// while "a//b" and "a/../b" give an empty string. Names over 4096 bytes are refused too.
std::string safeEntryPath(const std::string& entryName) {
    if (entryName.empty() || entryName.size() > 4096) return {};
    if (entryName.find('\0') != std::string::npos || entryName.find('\\') != std::string::npos)
        return {};
    if (entryName.front() == '/') return {};
    const bool folder = entryName.back() == '/';
    std::string result;
    size_t start = 0;
    bool first = true;
    while (start < entryName.size()) {
        size_t slash = entryName.find('/', start);
        if (slash == std::string::npos) slash = entryName.size();
        const std::string part = entryName.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") {
            // An empty or "." part just before the closing slash ends the name and is not refused:
            // "a//" gives "a/".
            if (slash == entryName.size() - 1 && folder) break;
            if (part.empty()) return {};
            continue;
        }
        if (part == "..") return {};
        // first stays true past a leading ".", so "./C:/x" is refused like "C:/x".
        if (first && isDriveName(part)) return {};
        first = false;
        if (!result.empty()) result += '/';
        result += part;
    }
    if (result.empty()) return {};
    if (folder) result += '/';
    return result;
}

QXZipReader::~QXZipReader() { close(); }

bool QXZipReader::fail(const std::string& what, QXZipError code, int error) {
    m_error = what;
    m_code = code;
    m_errno = error;
    return false;
}

bool QXZipReader::failFile(const std::string& what) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    return fail(errnoText(what), QXZipError::FileError, error);
}

bool QXZipReader::open(const std::string& path, const QXZipLimits& limits) {
    close();
    m_error.clear();
    m_code = QXZipError::None;
    m_errno = 0;
    m_limits = limits;
    // Starts the count for maxTotalSize afresh with each archive.
    m_extracted = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a file: " + path, QXZipError::NotArchive);
    if (std::string why; !loadLibZip(why)) return fail(why, QXZipError::FileError);
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks, so an archive that contradicts
    // itself already fails here.
    m_zip = libZip().zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t err;
        libZip().zip_error_init_with_code(&err, code);
        // The text belongs to err, so it is copied into m_error before zip_error_fini() releases
        // it.
        fail(std::string("not a ZIP archive: ") + libZip().zip_error_strerror(&err), QXZipError::NotArchive);
        libZip().zip_error_fini(&err);
        return false;
    }
    const zip_int64_t count = libZip().zip_get_num_entries(m_zip, 0);
    if (count < 0 || static_cast<uint64_t>(count) > m_limits.maxEntries) {
        // An archive refused for its entry count does not stay open, so isOpen() answers false
        // afterwards.
        close();
        return fail("too many entries", QXZipError::TooManyEntries);
    }
    return true;
}

void QXZipReader::close() {
    if (m_zip) {
        libZip().zip_discard(m_zip);
        m_zip = nullptr;
    }
}

std::vector<QXZipEntryInfo> QXZipReader::entries() {
    std::vector<QXZipEntryInfo> list;
    if (!m_zip) return list;
    const zip_int64_t count = libZip().zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        libZip().zip_stat_init(&st);
        // Entries libzip cannot describe are left out, so a position in the list may differ from
        // the entry's index.
        if (libZip().zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        QXZipEntryInfo info;
        info.index = i;
        info.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        // An unknown size becomes 0, and copyEntry() then refuses the entry as soon as it yields a
        // byte.
        info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        info.isDirectory = !info.name.empty() && info.name.back() == '/';
        info.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        list.push_back(std::move(info));
    }
    return list;
}

int64_t QXZipReader::find(const std::string& entryName, bool ignoreCase) const {
    if (!m_zip || entryName.empty()) return -1;
    return libZip().zip_name_locate(m_zip, entryName.c_str(), ignoreCase ? ZIP_FL_NOCASE : 0);
}

bool QXZipReader::checkDeclaredSize(const QXZipEntryInfo& info) {
    if (info.encrypted) return fail("encrypted entry: " + info.name, QXZipError::Encrypted);
    if (info.size > m_limits.maxEntrySize) return fail("entry too large: " + info.name, QXZipError::TooLarge);
    // The division drops the fraction. With the default limits, 10 MiB (10485760 bytes) packed
    // into 10000 bytes gives 1048 and is refused; packed into 10480 bytes it gives 1000 and
    // passes. A compressed size of 0 counts as 1 to avoid dividing by zero.
    if (info.size > m_limits.ratioFloor &&
        info.size / (info.compressedSize ? info.compressedSize : 1) > m_limits.maxRatio)
        return fail("entry expands too much: " + info.name, QXZipError::TooLarge);
    return true;
}

// Copies one entry to fd, trusting neither the declared size nor the data: the
// bytes must match the declared size and stay inside the limits.
bool QXZipReader::copyEntry(int64_t index, const QXZipEntryInfo& info, int fd) {
    zip_file_t* file = libZip().zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return fail(std::string("cannot read ") + info.name + ": " + libZip().zip_strerror(m_zip));
    char buffer[65536];
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = libZip().zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            ok = fail(std::string("damaged entry ") + info.name + ": " +
                      libZip().zip_error_strerror(libZip().zip_file_get_error(file)));
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        // Checked before the write, so a block that crosses a limit never reaches the disk.
        // Reading goes on until zip_fread() answers 0, which also finds data beyond the declared
        // size.
        if (total > info.size || total > m_limits.maxEntrySize ||
            m_extracted + total > m_limits.maxTotalSize) {
            ok = fail("entry larger than declared or allowed: " + info.name, QXZipError::TooLarge);
            break;
        }
        if (!writeAll(fd, buffer, static_cast<size_t>(n))) {
            ok = failFile("cannot write " + info.name);
            break;
        }
    }
    libZip().zip_fclose(file);
    // Only a shortfall can arrive here, as an excess has already ended the loop.
    if (ok && total != info.size) ok = fail("entry shorter than declared: " + info.name);
    // A failed entry adds nothing to the sum; extracting the same entry twice counts it twice.
    if (ok) m_extracted += total;
    return ok;
}

bool QXZipReader::extractToFile(int64_t index, const std::string& filePath) {
    if (!m_zip) return fail("no archive is open");
    const auto list = entries();
    const QXZipEntryInfo* info = nullptr;
    for (const auto& e : list)
        if (e.index == index) info = &e;
    // Looked up by its index field and not by list position, since entries() may skip some.
    if (!info || info->isDirectory) return fail("no such file entry");
    if (!checkDeclaredSize(*info)) return false;
    if (m_extracted + info->size > m_limits.maxTotalSize) return fail("archive too large", QXZipError::TooLarge);

    // The checks above come before O_TRUNC, so a refused entry leaves an existing file as it was.
    // O_NOFOLLOW makes the call fail when filePath itself is a link.
    const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return failFile("cannot create " + filePath);
    bool ok = copyEntry(index, *info, fd);
    // close() can report a write error that was held back. It is recorded only when the copy
    // succeeded, so the first error is kept.
    if (::close(fd) != 0 && ok) ok = failFile("cannot write " + filePath);
    if (!ok) ::unlink(filePath.c_str());
    return ok;
}

bool QXZipReader::extractAll(const std::string& folder) {
    if (!m_zip) return fail("no archive is open");
    const auto list = entries();
    uint64_t declared = 0;
    // Goes through the whole list before anything is created, so a bad last entry still leaves the
    // disk untouched.
    for (const auto& e : list) {
        if (safeEntryPath(e.name).empty()) return fail("unsafe entry name: " + e.name, QXZipError::UnsafeName);
        if (e.isDirectory) continue;
        if (!checkDeclaredSize(e)) return false;
        declared += e.size;
        // Compared after each addition: with the default limits the sum never passes 6 GiB, far
        // from overflowing.
        if (declared > m_limits.maxTotalSize) return fail("archive too large", QXZipError::TooLarge);
    }

    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return failFile("cannot create " + folder);
    // The folder itself may be a link; the sub-folders below it may not, as openSubFolder()
    // refuses links.
    FolderFd root(::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    if (root.fd < 0) return failFile("cannot open " + folder);

    // Walks down from root one descriptor at a time, so no link below it is followed. For
    // "a/b/c.txt" there are three parts and two folders to open. The first pass refused empty
    // paths, so parts holds at least one name and size() - 1 cannot wrap.
    for (const auto& e : list) {
        const auto parts = splitPath(safeEntryPath(e.name));
        const size_t folders = e.isDirectory ? parts.size() : parts.size() - 1;
        int parent = root.fd;
        // Keeps the descriptors open while parent refers to one of them, and closes them on each
        // way out of the loop body. The pointers are needed because FolderFd cannot be copied or
        // moved.
        std::vector<std::unique_ptr<FolderFd>> opened;
        for (size_t i = 0; i < folders; ++i) {
            const int sub = openSubFolder(parent, parts[i]);
            if (sub < 0) return failFile("cannot create folder for " + e.name);
            opened.push_back(std::make_unique<FolderFd>(sub));
            parent = sub;
        }
        if (e.isDirectory) continue;
        // An entry never replaces what is already there, links included.
        const int fd = ::openat(parent, parts.back().c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Two entries that give the same path, such as "a" and "./a", end here: the second fails
        // with EEXIST.
        if (fd < 0) return failFile("cannot create " + e.name);
        bool ok = copyEntry(e.index, e, fd);
        if (::close(fd) != 0 && ok) ok = failFile("cannot write " + e.name);
        // Only the entry that failed is removed; files and folders from earlier entries stay.
        if (!ok) {
            ::unlinkat(parent, parts.back().c_str(), 0);
            return false;
        }
    }
    return true;
}

} // namespace QXZipNS
