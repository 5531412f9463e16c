/*
 * Presents a controller's read, seek and size calls as a standard input stream. The stream owns a
 * buffer object that asks the controller for a block when the loaded bytes run out. Seeks inside
 * the loaded block just move the read pointer; others go to the controller and empty the block.
 * The controller is held by plain pointer and is not deleted here, so it must outlive reading.
 */
#include "qxcommon/QXCustomStream.h"

#include <ios>
#include <streambuf>
#include <vector>

#include "qxcommon/QXMemStream.h"

namespace QXCommonNS {

// Reads the controller into its own buffer; counts it hands back are checked before use.
class QXCustomStream::Buffer : public std::streambuf {
public:
    Buffer(std::istream& owner, QXCustomStreamController* controller, int64_t size)
        : m_owner(owner), m_controller(controller) {
        // The size is checked before the vector is allocated. With a null controller or a size out
        // of range the buffer stays empty, and reads and seeks fail without touching the
        // controller.
        m_valid = controller && size > 0 && size <= QXMemStream::MAX_BUFFER_SIZE;
        if (m_valid) m_buf.resize(static_cast<std::size_t>(size));
        setg(m_buf.data(), m_buf.data(), m_buf.data());
    }

    bool valid() const { return m_valid; }

protected:
    int_type underflow() override {
        if (!m_valid) return traits_type::eof();
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // Taken before setg moves the pointers that current() depends on. A used-up block of 4
        // bytes that began at 100 gives 104, the start of the next one.
        int64_t position = current();
        int64_t got = m_controller->read(m_buf.data(), static_cast<int64_t>(m_buf.size()));
        if (got < 0 || got > static_cast<int64_t>(m_buf.size())) {
            // A failed or impossible count: nothing of this read is used.
            setg(m_buf.data(), m_buf.data(), m_buf.data());
            // Set on the owning stream, so that a read error can be told from a normal end, which
            // also returns eof.
            m_owner.setstate(std::ios::badbit);
            return traits_type::eof();
        }
        m_start = position;
        setg(m_buf.data(), m_buf.data(), m_buf.data() + got);
        return got == 0 ? traits_type::eof() : traits_type::to_int_type(m_buf[0]);
    }

    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override {
        if (!m_valid || !(which & std::ios::in)) return fail();
        int64_t base = 0;
        if (dir == std::ios::cur) {
            base = current();
            if (off == 0) return pos_type(base); // tellg needs no seek
        } else if (dir == std::ios::end) {
            base = m_controller->getSize();
            if (base < 0) return fail();
        }
        int64_t target = 0;
        // The offset comes from the caller, and a signed overflow would be undefined behaviour, so
        // the sum is checked.
        if (__builtin_add_overflow(base, static_cast<int64_t>(off), &target)) return fail();
        return seekTo(target);
    }

    pos_type seekpos(pos_type pos, std::ios::openmode which) override {
        if (!m_valid || !(which & std::ios::in)) return fail();
        return seekTo(static_cast<int64_t>(static_cast<off_type>(pos)));
    }

private:
    static pos_type fail() { return pos_type(off_type(-1)); }

    // The logical position, which lags behind the controller's own by the bytes loaded but not yet
    // read.
    int64_t current() const { return m_start + (gptr() - eback()); }

    pos_type seekTo(int64_t target) {
        if (target < 0) return fail();
        int64_t loaded = egptr() - eback();
        // The end of the block is included: the controller already stands there after its last
        // read, so the next underflow continues without a seek.
        if (target >= m_start && target <= m_start + loaded) { // inside the buffer
            setg(eback(), eback() + (target - m_start), egptr());
            return pos_type(target);
        }
        // The buffer and m_start change after the controller has accepted the seek, so a refused
        // seek leaves the old position usable.
        if (!m_controller->seek(target)) return fail();
        m_start = target;
        setg(m_buf.data(), m_buf.data(), m_buf.data());
        return pos_type(target);
    }

    std::istream& m_owner;
    QXCustomStreamController* m_controller;
    std::vector<char> m_buf;
    int64_t m_start = 0; // stream position of the buffer's first byte
    bool m_valid = false;
};

QXCustomStream::QXCustomStream(QXCustomStreamController* controller, int64_t bufferSize)
    : std::istream(nullptr), m_buffer(std::make_unique<Buffer>(*this, controller, bufferSize)) {
    // The base was built with no buffer because m_buffer did not exist yet. rdbuf also clears the
    // error state, so the failbit below has to be set after it.
    rdbuf(m_buffer.get());
    if (!m_buffer->valid()) setstate(std::ios::failbit);
}

QXCustomStream::~QXCustomStream() = default;

} // namespace QXCommonNS
