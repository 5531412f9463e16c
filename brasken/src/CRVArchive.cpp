/*
 * Stores and loads tagged values through a QIODevice, little-endian whatever the machine. Each
 * value starts with a tag byte: for scalars and sizes it is the byte count, for strings and blocks
 * a marker followed by a 32-bit count. All data passes through putBytes and getBytes, which check
 * the mode and turn device failures into CRVArchiveException. Loading does not compare tags with
 * what is asked for, so values must be read in the order and sizes they were stored. SkipReadData
 * uses the tag to step over a value, which lets ReadProperties pass ids its caller does not
 * handle.
 */
#include "brasken/CRVArchive.h"

#include <cstring>
#include <istream>
#include <ostream>

#include <QIODevice>
#include <QtEndian>

namespace {
// Blocks and strings are loaded in pieces of at most this many bytes, so a block of any length
// passes through a fixed stack buffer. It must stay even, because string loading divides it into
// two-byte units.
constexpr int64_t chunkSize = 10240;
// Both markers lie above 240, the limit from which SkipReadData expects a count after the tag;
// scalar tags are at most 8.
constexpr uint8_t blockTag = 254;
constexpr uint8_t stringTag = 255;
} // namespace

CRVArchive::CRVArchive(QIODevice* device, Mode mode) : m_device(device), m_mode(mode) {}

void CRVArchive::putBytes(const char* data, int64_t size) {
    if (m_mode != store) throw CRVArchiveException(CRVArchiveException::readOnly, "archive is loading");
    if (!m_device || m_device->write(data, size) != size)
        throw CRVArchiveException(CRVArchiveException::writeFailed, "cannot write archive");
}

// Returns only with all the bytes read, however many reads that takes.
void CRVArchive::getBytes(char* data, int64_t size) {
    if (m_mode != load) throw CRVArchiveException(CRVArchiveException::writeOnly, "archive is storing");
    int64_t done = 0;
    while (done < size) {
        const int64_t n = m_device ? m_device->read(data + done, size - done) : -1;
        // A sequential device may have nothing to deliver yet, so an empty read waits up to 30
        // seconds for more and tries again. A random-access device that runs out fails at once.
        if (n <= 0 && !(m_device && m_device->isSequential() && m_device->waitForReadyRead(30000)))
            throw CRVArchiveException(CRVArchiveException::endOfFile, "archive ends early");
        if (n > 0) done += n;
    }
}

// Sequential devices pass unchecked, since their bytesAvailable counts only what has arrived so
// far; there getBytes finds the end instead.
void CRVArchive::checkRemaining(uint64_t count) const {
    // A random-access device tells how much is left; a count beyond it is damage,
    // found before anything is allocated or copied.
    if (m_device && !m_device->isSequential() && count > uint64_t(m_device->bytesAvailable()))
        throw CRVArchiveException(CRVArchiveException::badCount, "count beyond the end of the archive");
}

void CRVArchive::putTag(uint8_t tag) { putBytes(reinterpret_cast<const char*>(&tag), 1); }

uint8_t CRVArchive::getTag() {
    uint8_t tag = 0;
    getBytes(reinterpret_cast<char*>(&tag), 1);
    return tag;
}

uint32_t CRVArchive::getCount() {
    uint32_t count = 0;
    getBytes(reinterpret_cast<char*>(&count), 4);
    return qFromLittleEndian(count);
}

// The size serves as the tag: a four-byte int 5 is stored as the bytes 4, 5, 0, 0, 0.
template <class T>
CRVArchive& CRVArchive::putScalar(T v) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if (m_mode != store) throw CRVArchiveException(CRVArchiveException::readOnly, "archive is loading");
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) std::reverse(bytes, bytes + sizeof(T));
    putTag(uint8_t(sizeof(T)));
    putBytes(bytes, sizeof(T));
    return *this;
}

// The type of v sets how many bytes are taken, so it must have the stored size: a four-byte int
// read where a short was stored would swallow two bytes of the next value.
template <class T>
CRVArchive& CRVArchive::getScalar(T& v) {
    // The tag is not looked at: the caller says what follows.
    getTag();
    char bytes[sizeof(T)];
    getBytes(bytes, sizeof(T));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&v, bytes, sizeof(T));
    return *this;
}

CRVArchive& CRVArchive::operator<<(bool v) { return putScalar<uint8_t>(v ? 1 : 0); }
CRVArchive& CRVArchive::operator<<(char v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(unsigned char v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(short v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(unsigned short v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(int v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(unsigned int v) { return putScalar(v); }
// A long takes eight bytes in the archive, because its size in memory differs between platforms.
// The matching load goes through a 64-bit variable for the same reason.
CRVArchive& CRVArchive::operator<<(long v) { return putScalar<int64_t>(v); }
CRVArchive& CRVArchive::operator<<(unsigned long v) { return putScalar<uint64_t>(v); }
CRVArchive& CRVArchive::operator<<(long long v) { return putScalar<int64_t>(v); }
CRVArchive& CRVArchive::operator<<(unsigned long long v) { return putScalar<uint64_t>(v); }
CRVArchive& CRVArchive::operator<<(float v) { return putScalar(v); }
CRVArchive& CRVArchive::operator<<(double v) { return putScalar(v); }

// Width and height share one tag of 8, so SkipReadData passes the pair like any eight-byte scalar.
CRVArchive& CRVArchive::operator<<(const QSize& v) {
    if (m_mode != store) throw CRVArchiveException(CRVArchiveException::readOnly, "archive is loading");
    const int32_t pair[2] = {qToLittleEndian(int32_t(v.width())), qToLittleEndian(int32_t(v.height()))};
    putTag(8);
    putBytes(reinterpret_cast<const char*>(pair), 8);
    return *this;
}

CRVArchive& CRVArchive::operator<<(const QString& v) {
    if (m_mode != store) throw CRVArchiveException(CRVArchiveException::readOnly, "archive is loading");
    // The count is in UTF-16 units, not bytes: "ab" is stored as the tag 255, the count 2 in four
    // bytes, then four bytes of text.
    const uint32_t count = qToLittleEndian(uint32_t(v.size()));
    putTag(stringTag);
    putBytes(reinterpret_cast<const char*>(&count), 4);
    for (const QChar ch : v) {
        const uint16_t unit = qToLittleEndian(uint16_t(ch.unicode()));
        putBytes(reinterpret_cast<const char*>(&unit), 2);
    }
    return *this;
}

// The count goes out ahead of the data, so the length must be known beforehand and readChunk has
// to deliver exactly that much. It may return less than asked for and is then called again;
// returning nothing before the end throws, with the tag and count already written.
void CRVArchive::putBlock(int64_t length, const std::function<int64_t(char*, int64_t)>& readChunk) {
    if (length < 0 || uint64_t(length) > 0xFFFFFFFFu)
        throw CRVArchiveException(CRVArchiveException::badCount, "block too large for the archive");
    const uint32_t count = qToLittleEndian(uint32_t(length));
    putTag(blockTag);
    putBytes(reinterpret_cast<const char*>(&count), 4);
    char buffer[chunkSize];
    int64_t left = length;
    while (left > 0) {
        const int64_t n = readChunk(buffer, std::min(left, chunkSize));
        if (n <= 0) throw CRVArchiveException(CRVArchiveException::endOfFile, "source shorter than its length");
        putBytes(buffer, n);
        left -= n;
    }
}

CRVArchive& CRVArchive::operator<<(std::istream& in) {
    // A stream that was read to its end earlier still has its failure flags set, and seeking would
    // fail. If the length cannot be found, tellg gives −1, which putBlock rejects.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    putBlock(length, [&](char* buffer, int64_t n) -> int64_t {
        in.read(buffer, n);
        return in.gcount();
    });
    in.peek(); // leave the stream at its end with end-of-file set
    return *this;
}

CRVArchive& CRVArchive::operator<<(QIODevice& in) {
    // The length is what is left from the current position, so it always matches the bytes.
    putBlock(in.size() - in.pos(), [&](char* buffer, int64_t n) { return int64_t(in.read(buffer, n)); });
    return *this;
}

CRVArchive& CRVArchive::operator>>(bool& v) {
    uint8_t b = 0;
    getScalar(b);
    v = b != 0;
    return *this;
}
CRVArchive& CRVArchive::operator>>(unsigned char& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(short& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(unsigned short& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(int& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(unsigned int& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(long& v) {
    int64_t x = 0;
    getScalar(x);
    v = long(x);
    return *this;
}
CRVArchive& CRVArchive::operator>>(unsigned long& v) {
    uint64_t x = 0;
    getScalar(x);
    v = (unsigned long)(x);
    return *this;
}
CRVArchive& CRVArchive::operator>>(long long& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(unsigned long long& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(float& v) { return getScalar(v); }
CRVArchive& CRVArchive::operator>>(double& v) { return getScalar(v); }

CRVArchive& CRVArchive::operator>>(QSize& v) {
    getTag();
    int32_t pair[2] = {0, 0};
    getBytes(reinterpret_cast<char*>(pair), 8);
    v = QSize(qFromLittleEndian(pair[0]), qFromLittleEndian(pair[1]));
    return *this;
}

CRVArchive& CRVArchive::operator>>(QString& v) {
    getTag();
    const uint32_t count = getCount();
    // Doubled in 64 bits: a count of 0x80000000 would wrap to 0 in 32 bits and pass the check.
    checkRemaining(uint64_t(count) * 2);
    // At most 2^29 units, which is 1 GiB of text; this also limits sequential devices, which
    // checkRemaining lets through.
    if (count > uint32_t(1) << 29)
        throw CRVArchiveException(CRVArchiveException::badCount, "string too long");
    v.clear();
    // Read in pieces: on a sequential device a false count meets the end of the data
    // before it can ask for a large allocation.
    uint32_t left = count;
    char16_t units[chunkSize / 2];
    while (left > 0) {
        const uint32_t n = std::min<uint32_t>(left, chunkSize / 2);
        getBytes(reinterpret_cast<char*>(units), int64_t(n) * 2);
        for (uint32_t i = 0; i < n; ++i) v.append(QChar(qFromLittleEndian(units[i])));
        left -= n;
    }
    return *this;
}

// Hands the block on piece by piece, so pieces already written stay in the target when a later one
// fails.
void CRVArchive::getBlock(const std::function<bool(const char*, int64_t)>& writeChunk) {
    getTag();
    uint32_t left = getCount();
    checkRemaining(left);
    char buffer[chunkSize];
    while (left > 0) {
        const uint32_t n = std::min<uint32_t>(left, chunkSize);
        getBytes(buffer, n);
        if (!writeChunk(buffer, n))
            throw CRVArchiveException(CRVArchiveException::writeFailed, "cannot write block");
        left -= n;
    }
}

CRVArchive& CRVArchive::operator>>(std::ostream& out) {
    // Checked before seekp, so that an archive in the wrong mode leaves the stream's position
    // alone.
    if (m_mode != load) throw CRVArchiveException(CRVArchiveException::writeOnly, "archive is storing");
    out.seekp(0);
    getBlock([&](const char* data, int64_t n) { return bool(out.write(data, n)); });
    return *this;
}

// Writes from the device's current position, unlike the stream form, which goes back to the start.
CRVArchive& CRVArchive::operator>>(QIODevice& out) {
    getBlock([&](const char* data, int64_t n) { return out.write(data, n) == n; });
    return *this;
}

// Steps over one value of any kind by its tag. Below 240 the tag is the byte count itself: 4 skips
// four bytes. A block's count is in bytes, a string's in two-byte units, so a string of 3 skips
// six.
void CRVArchive::SkipReadData() {
    const uint8_t tag = getTag();
    uint64_t count = tag;
    if (tag >= 240) {
        count = getCount();
        if (tag == stringTag) count *= 2;
    }
    checkRemaining(count);
    char buffer[chunkSize];
    while (count > 0) {
        const uint64_t n = std::min<uint64_t>(count, chunkSize);
        getBytes(buffer, int64_t(n));
        count -= n;
    }
}

// Reads id and value pairs until endId. For each id readProperty must either load the whole value
// and return true, or read nothing and return false, which skips the value; anything else would
// make the loop take value bytes for the next id.
void CRVArchive::ReadProperties(const std::function<bool(unsigned short)>& readProperty) {
    for (;;) {
        unsigned short id = 0;
        *this >> id;
        if (id == endId) return;
        if (!readProperty(id)) SkipReadData();
    }
}
