// A binary stream of tagged values: every value is preceded by a tag byte that says
// how many bytes follow, so a reader can step over values it does not know.
//
//   tag 1, 2, 4, 8   that many bytes (little-endian numbers, IEEE floats)
//   tag 254          32-bit length L, then L raw bytes (a block)
//   tag 255          32-bit count N, then N UTF-16 units (a string)
//
// Property records are (id as unsigned short, value) pairs closed by the id 0xFFFF;
// a reader skips ids it does not know with SkipReadData.
#pragma once

#include "brasken_export.h"

#include <cstdint>
#include <functional>
#include <iosfwd>

#include <QSize>
#include <QString>

#include "brasken_common/CRVError.h"

class QIODevice;

class BRASKEN_EXPORT CRVArchiveException : public CRVException {
public:
    enum Cause {
        endOfFile,
        readOnly,
        writeOnly,
        badCount,
        writeFailed
    };
    CRVArchiveException(Cause cause, const char* what) : CRVException(archive, cause, QString::fromUtf8(what)) {}
    Cause cause() const { return Cause(code()); }
};

class BRASKEN_EXPORT CRVArchive {
public:
    enum Mode {
        store = 0,
        load = 1
    };
    static constexpr uint16_t endId = 0xFFFF;

    // The device must stay open while the archive is used.
    CRVArchive(QIODevice* device, Mode mode);
    virtual ~CRVArchive() = default;
    CRVArchive(const CRVArchive&) = delete;
    CRVArchive& operator=(const CRVArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    CRVArchive& operator<<(bool v);
    CRVArchive& operator<<(char v);
    CRVArchive& operator<<(unsigned char v);
    CRVArchive& operator<<(short v);
    CRVArchive& operator<<(unsigned short v);
    CRVArchive& operator<<(int v);
    CRVArchive& operator<<(unsigned int v);
    // long is 64 bits here: it is written with tag 8, like long long.
    CRVArchive& operator<<(long v);
    CRVArchive& operator<<(unsigned long v);
    CRVArchive& operator<<(long long v);
    CRVArchive& operator<<(unsigned long long v);
    CRVArchive& operator<<(float v);
    CRVArchive& operator<<(double v);
    CRVArchive& operator<<(const QSize& v);
    CRVArchive& operator<<(const QString& v);
    // A block: the stream's bytes from its start (the stream is left at its end).
    CRVArchive& operator<<(std::istream& in);
    // A block: the device's bytes from its current position to its end.
    CRVArchive& operator<<(QIODevice& in);

    CRVArchive& operator>>(bool& v);
    CRVArchive& operator>>(unsigned char& v);
    CRVArchive& operator>>(short& v);
    CRVArchive& operator>>(unsigned short& v);
    CRVArchive& operator>>(int& v);
    CRVArchive& operator>>(unsigned int& v);
    CRVArchive& operator>>(long& v);
    CRVArchive& operator>>(unsigned long& v);
    CRVArchive& operator>>(long long& v);
    CRVArchive& operator>>(unsigned long long& v);
    CRVArchive& operator>>(float& v);
    CRVArchive& operator>>(double& v);
    CRVArchive& operator>>(QSize& v);
    CRVArchive& operator>>(QString& v);
    // A block, written over the stream from its start.
    CRVArchive& operator>>(std::ostream& out);
    // A block, written at the device's current position.
    CRVArchive& operator>>(QIODevice& out);

    // Steps over one tagged value.
    void SkipReadData();
    // Reads a property record up to its end id: readProperty is called with each id
    // and reads the value of the ids it knows (answering true); others are skipped.
    void ReadProperties(const std::function<bool(unsigned short id)>& readProperty);

private:
    template <class T> CRVArchive& putScalar(T v);
    template <class T> CRVArchive& getScalar(T& v);
    void putTag(uint8_t tag);
    void putBytes(const char* data, int64_t size);
    // A block of length bytes, fetched by readChunk (which answers how many it gave).
    void putBlock(int64_t length, const std::function<int64_t(char*, int64_t)>& readChunk);
    void getBytes(char* data, int64_t size);
    // Reads a block, handing its bytes to writeChunk (which answers whether it took them).
    void getBlock(const std::function<bool(const char*, int64_t)>& writeChunk);
    uint8_t getTag();
    uint32_t getCount();
    // Throws when count bytes cannot be left in the stream.
    void checkRemaining(uint64_t count) const;

    QIODevice* m_device;
    Mode m_mode;
};
