// An input stream whose bytes come from a caller's callbacks.
#pragma once

#include "qxcommon_export.h"

#include <cstdint>
#include <istream>
#include <memory>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXCustomStreamController {
public:
    virtual ~QXCustomStreamController() = default;
    // Copies up to size bytes into buffer and returns how many: 0 at the end, negative on
    // failure. A count above size is taken as a failure.
    virtual int64_t read(char* buffer, int64_t size) = 0;
    // Moves the read position to an absolute offset; false when the source cannot seek there.
    virtual bool seek(int64_t /*position*/) { return false; }
    // The total size in bytes, or -1 when unknown.
    virtual int64_t getSize() { return -1; }
};

class QXCOMMON_EXPORT QXCustomStream : public std::istream {
public:
    static constexpr int64_t DEFAULT_BUFFER_SIZE = 8192;

    // The controller stays the caller's and must outlive the stream. A null controller or a
    // bufferSize outside 1..QXMemStream::MAX_BUFFER_SIZE gives a failed, empty stream.
    // A failing read sets badbit.
    explicit QXCustomStream(QXCustomStreamController* controller, int64_t bufferSize = DEFAULT_BUFFER_SIZE);
    ~QXCustomStream() override;
    QXCustomStream(const QXCustomStream&) = delete;
    QXCustomStream& operator=(const QXCustomStream&) = delete;

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

} // namespace QXCommonNS
