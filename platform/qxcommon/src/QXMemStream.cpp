/*
 * Keeps a growable byte buffer behind a standard read and write stream, filled either from a block
 * of memory, which is copied, or from another stream. A source stream is read in chunks, just as
 * far as reading or seeking requires. Writing, seeking from the end, and asking for the size or
 * data load the whole source first. The read position lives in the streambuf's get pointers, which
 * point into the vector, so each change of the vector's size is followed by resetting them.
 */
#include "qxcommon/QXMemStream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <streambuf>
#include <vector>

namespace QXCommonNS {

// One byte vector with separate read and write positions, as a string stream has; source
// bytes are appended as reading (or seeking) reaches them.
class QXMemStream::Buffer : public std::streambuf {
public:
    Buffer(std::istream* source, int64_t chunk, bool ownsSource)
        : m_source(source), m_ownsSource(ownsSource), m_chunk(static_cast<std::size_t>(std::max<int64_t>(chunk, 1))) {
        // An invalid chunk size also marks the source as done, so it is not read. The member's
        // floor of 1 just keeps the conversion to an unsigned size in range.
        m_valid = chunk > 0 && chunk <= MAX_BUFFER_SIZE;
        m_sourceDone = !source || !m_valid;
    }
    Buffer(const void* data, int64_t size) {
        // Null data is accepted with size 0, which gives an empty stream that can be written to.
        m_valid = size >= 0 && size <= MAX_SIZE && (data || size == 0);
        if (m_valid && size > 0) {
            const char* p = static_cast<const char*>(data);
            m_data.assign(p, p + size);
        }
        resetGet(0);
    }
    // An owned source is deleted even if the chunk size was invalid, so the caller hands over
    // ownership in either case.
    ~Buffer() override {
        if (m_ownsSource) delete m_source;
    }

    bool valid() const { return m_valid; }
    bool sourceError() const { return m_sourceError; }
    int64_t size() {
        loadAll();
        return static_cast<int64_t>(m_data.size());
    }
    // The pointer holds until a later write, which may move the vector. Reads no longer move it,
    // since the source is fully loaded by now.
    const char* data() {
        loadAll();
        return m_data.data();
    }

protected:
    int_type underflow() override {
        std::size_t g = getPos();
        while (g >= m_data.size())
            if (!pull()) return traits_type::eof();
        // Extends the get area over all loaded bytes, including those written since it was last
        // set.
        resetGet(g);
        return traits_type::to_int_type(m_data[g]);
    }

    std::streamsize showmanyc() override {
        std::size_t g = getPos();
        if (g < m_data.size()) return static_cast<std::streamsize>(m_data.size() - g);
        // By the streambuf convention, -1 says no more bytes will come, and 0 says that it is not
        // known without reading the source.
        return m_sourceDone ? -1 : 0;
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

    // Writes all n bytes or none. Without loading first, later chunks of the source would be
    // appended behind the written bytes and end up at the wrong positions.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n <= 0 || !m_valid) return 0;
        loadAll(); // positions past the source's bytes mean the whole source
        // Subtracting from the limit avoids a sum that could overflow; m_put does not exceed
        // MAX_SIZE.
        if (static_cast<uint64_t>(n) > static_cast<uint64_t>(MAX_SIZE) - m_put) return 0;
        // Saved as an offset because the resize below may move the vector and leave the get
        // pointers dangling.
        std::size_t g = getPos();
        std::size_t end = m_put + static_cast<std::size_t>(n);
        // Grows just for the part past the end: 4 bytes written at position 8 of a 10-byte buffer
        // overwrite 2 and add 2.
        if (end > m_data.size()) m_data.resize(end);
        std::memcpy(m_data.data() + m_put, s, static_cast<std::size_t>(n));
        m_put = end;
        resetGet(g);
        return n;
    }

    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override {
        bool in = which & std::ios::in, out = which & std::ios::out;
        if (!in && !out) return fail();
        int64_t base = 0;
        if (dir == std::ios::end) {
            loadAll();
            base = static_cast<int64_t>(m_data.size());
        } else if (dir == std::ios::cur) {
            if (in && out) return fail(); // two positions: which one is meant is unclear
            base = static_cast<int64_t>(in ? getPos() : m_put);
        }
        int64_t target = 0;
        // A large offset from the caller must fail here and not wrap round to a position that
        // looks valid.
        if (__builtin_add_overflow(base, static_cast<int64_t>(off), &target)) return fail();
        return seekTo(target, in, out);
    }

    pos_type seekpos(pos_type pos, std::ios::openmode which) override {
        return seekTo(static_cast<int64_t>(static_cast<off_type>(pos)), which & std::ios::in, which & std::ios::out);
    }

private:
    static pos_type fail() { return pos_type(off_type(-1)); }

    // Before the first pull from a source there is no get area, and the position counts as 0.
    std::size_t getPos() const { return eback() ? static_cast<std::size_t>(gptr() - eback()) : 0; }

    void resetGet(std::size_t g) {
        char* b = m_data.data();
        setg(b, b + g, b + m_data.size());
    }

    // Moves the read position, the write position or both. A target past the loaded bytes pulls
    // chunks until it is covered: with chunks of 4, target 10 needs three. If the source ends
    // earlier the seek fails, so neither position can lie beyond the data and writes leave no
    // gaps.
    pos_type seekTo(int64_t target, bool in, bool out) {
        if (!m_valid || target < 0 || target > MAX_SIZE) return fail();
        while (static_cast<uint64_t>(target) > m_data.size())
            if (!pull()) return fail();
        if (in) resetGet(static_cast<std::size_t>(target));
        if (out) m_put = static_cast<std::size_t>(target);
        return pos_type(target);
    }

    // Appends the next chunk of the source; false when it has no more.
    bool pull() {
        if (m_sourceDone) return false;
        // Taken before the resizes below, which can invalidate the get pointers.
        std::size_t g = getPos();
        if (m_data.size() >= static_cast<std::size_t>(MAX_SIZE)) {
            m_sourceError = true;
            m_sourceDone = true;
            return false;
        }
        std::size_t old = m_data.size();
        // The last chunk is shortened so that the buffer does not grow past MAX_SIZE.
        std::size_t want = std::min(m_chunk, static_cast<std::size_t>(MAX_SIZE) - old);
        m_data.resize(old + want);
        std::streamsize got = 0;
        try {
            m_source->read(m_data.data() + old, static_cast<std::streamsize>(want));
            got = std::max<std::streamsize>(m_source->gcount(), 0);
            if (m_source->bad()) m_sourceError = true;
        } catch (const std::exception&) { // a source that throws on bad reads: a read error
            // The count stays 0, so the resize below drops the whole chunk, while chunks loaded
            // earlier remain readable.
            m_sourceError = true;
        }
        if (static_cast<std::size_t>(got) > want) got = static_cast<std::streamsize>(want);
        // Cuts off the part of the chunk that the source did not fill, which would otherwise be
        // read as zero bytes.
        m_data.resize(old + static_cast<std::size_t>(got));
        // A short chunk means the end: 6 bytes in chunks of 4 arrive as 4, then 2, and stop. With
        // 8 bytes a third pull gets 0 and ends it.
        if (static_cast<std::size_t>(got) < want || m_sourceError) m_sourceDone = true;
        resetGet(g);
        return got > 0;
    }

    void loadAll() {
        while (pull()) {
        }
    }

    std::vector<char> m_data;
    std::size_t m_put = 0;
    std::istream* m_source = nullptr;
    bool m_ownsSource = false;
    std::size_t m_chunk = static_cast<std::size_t>(DEFAULT_BUFFER_SIZE);
    bool m_sourceDone = true;
    bool m_sourceError = false;
    bool m_valid = true;
};

QXMemStream::QXMemStream(std::istream* source, int64_t bufferSize, bool ownsSource)
    : std::iostream(nullptr), m_buffer(std::make_unique<Buffer>(source, bufferSize, ownsSource)) {
    // Attached here because the base is built before m_buffer. rdbuf clears the error state, so
    // the validity check must follow it.
    rdbuf(m_buffer.get());
    if (!m_buffer->valid()) setstate(std::ios::failbit);
}

QXMemStream::QXMemStream(const void* data, int64_t size)
    : std::iostream(nullptr), m_buffer(std::make_unique<Buffer>(data, size)) {
    rdbuf(m_buffer.get());
    if (!m_buffer->valid()) setstate(std::ios::failbit);
}

QXMemStream::~QXMemStream() = default;

int64_t QXMemStream::size() { return m_buffer->size(); }

const char* QXMemStream::data() { return m_buffer->data(); }

bool QXMemStream::hasSourceError() const { return m_buffer->sourceError(); }

} // namespace QXCommonNS
