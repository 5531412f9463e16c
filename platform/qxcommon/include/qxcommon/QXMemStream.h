// A seekable stream held in memory: written to and read back, or filled from a source stream
// (read in chunks as needed), which makes any stream seekable.
#pragma once

#include "qxcommon_export.h"

#include <cstdint>
#include <iostream>
#include <memory>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXMemStream : public std::iostream {
public:
    static constexpr int64_t DEFAULT_BUFFER_SIZE = 8192;
    static constexpr int64_t MAX_BUFFER_SIZE = int64_t(64) << 20;
    // Larger content is refused (writes fail, a longer source reads as cut off and sets
    // the source-error flag).
    static constexpr int64_t MAX_SIZE = int64_t(4) << 30;

    // source: read in chunks of bufferSize bytes when the content is needed; null for an
    // empty stream to write into. ownsSource: the source is deleted with this stream. A
    // bufferSize outside 1..MAX_BUFFER_SIZE is refused: the stream starts failed.
    explicit QXMemStream(std::istream* source = nullptr, int64_t bufferSize = DEFAULT_BUFFER_SIZE,
                         bool ownsSource = false);
    // A copy of size bytes at data. A null data with a size, or a size outside 0..MAX_SIZE,
    // is refused: the stream starts failed and empty.
    QXMemStream(const void* data, int64_t size);
    ~QXMemStream() override;
    QXMemStream(const QXMemStream&) = delete;
    QXMemStream& operator=(const QXMemStream&) = delete;

    // All bytes (the rest of the source read first).
    int64_t size();
    const char* data();
    // Whether reading the source failed or exceeded MAX_SIZE.
    bool hasSourceError() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

} // namespace QXCommonNS
