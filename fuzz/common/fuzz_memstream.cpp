// Drives a memory stream with a script of writes, reads and seeks taken from the input and
// compares every result with a plain byte-vector model. The stream is empty, a copy of bytes,
// or fed in chunks from a string stream or from a custom stream whose controller hands out
// bytes in odd steps (and may fail part way, which cuts the content there).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qxcommon/QXCustomStream.h>
#include <qxcommon/QXMemStream.h>

using namespace QXCommonNS;

namespace {

// Aborting is what makes the fuzzer keep the input as a failure; the two numbers stay 0 where a
// check has no values to show.
[[noreturn]] void fault(const char* what, long long expected = 0, long long got = 0) {
    std::fprintf(stderr, "%s (expected %lld, got %lld)\n", what, expected, got);
    std::abort();
}

// Decodes the fuzzer's bytes into script values. Past the end byte() gives 0 and bytes() gives a
// shorter string, so a script cut off anywhere still decodes, and the same input gives the same
// run.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int64_t offset() {
        // Mostly small offsets, sometimes extreme ones.
        const uint8_t kind = byte();
        // Read as signed, so the plain case covers -128 to 127.
        const int8_t small = static_cast<int8_t>(byte());
        switch (kind % 8) {
        // Near the ends of the range, always from inside it.
        case 0: return INT64_MAX - (small & 0x7f);
        case 1: return INT64_MIN + (small & 0x7f);
        // Steps of 4096, from -524288 to 520192.
        case 2: return int64_t(small) << 12;
        default: return small;
        }
    }
    std::string bytes(size_t n) {
        // Clipped to what is left, so callers have to use the size of the result and not the
        // number they asked for.
        n = std::min(n, m_size - std::min(m_pos, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Hands out the bytes in steps of varying length; fails at failAt when that is set.
class SteppingController : public QXCustomStreamController {
public:
    SteppingController(std::string bytes, std::string steps, size_t failAt)
        : m_bytes(std::move(bytes)), m_steps(std::move(steps)), m_failAt(failAt) {}
    int64_t read(char* buffer, int64_t size) override {
        // A negative count reports the failure. SIZE_MAX as failAt is never reached and stands for
        // no failure.
        if (m_pos >= m_failAt) return -1;
        // A step is 1 to 256 bytes and the script of steps repeats. As it is at least 1, a read
        // with room in the buffer returns 0 only at the end of the bytes.
        size_t step = m_steps.empty() ? 4096 : static_cast<unsigned char>(m_steps[m_call++ % m_steps.size()]) + 1;
        size_t n = std::min({step, static_cast<size_t>(size), m_bytes.size() - m_pos, m_failAt - m_pos});
        std::copy_n(m_bytes.data() + m_pos, n, buffer);
        m_pos += n;
        return static_cast<int64_t>(n);
    }

private:
    std::string m_bytes, m_steps;
    size_t m_failAt;
    size_t m_pos = 0, m_call = 0;
};

// The reference the stream is compared with: the content and two independent positions. Both stay
// between 0 and the content's size, which the unsigned conversions and the replace calls below
// rely on.
struct Model {
    std::string content;
    int64_t get = 0, put = 0;

    bool seek(int64_t base, int64_t off, int64_t& target) const {
        // An offset that overflows counts as a refused seek. The builtin stores a wrapped value
        // even then, so target may be used only when the result is true. The position just after
        // the last byte is allowed.
        if (__builtin_add_overflow(base, off, &target)) return false;
        return target >= 0 && target <= static_cast<int64_t>(content.size());
    }
    // position matters for a relative seek alone; the other two directions ignore it.
    int64_t base(std::ios::seekdir dir, int64_t position) const {
        return dir == std::ios::beg ? 0 : dir == std::ios::end ? static_cast<int64_t>(content.size())
                                                               : position;
    }
};

std::ios::seekdir direction(uint8_t b) {
    switch (b % 3) {
    case 0: return std::ios::beg;
    case 1: return std::ios::cur;
    default: return std::ios::end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The order of these reads fixes what an input means; changing it gives saved inputs another
    // meaning. The chunk size lands in 1 to 64, and the payload is at most 1020 bytes.
    const uint8_t mode = in.byte() % 5;
    const int64_t chunk = in.byte() % 64 + 1;
    const std::string payload = in.bytes(in.byte() * 4u);

    Model model;
    // Later objects hold raw pointers to earlier ones, so the declaration order matters: owned is
    // destroyed first, then the controller and the source.
    std::unique_ptr<std::istream> source;
    std::unique_ptr<SteppingController> controller;
    std::unique_ptr<QXMemStream> owned;
    bool sourceFails = false;
    switch (mode) {
    case 0:
        // The cast selects the constructor that takes a source stream; a bare nullptr would fit
        // the one for bytes as well.
        owned = std::make_unique<QXMemStream>(static_cast<std::istream*>(nullptr), chunk);
        break;
    case 1:
        owned = std::make_unique<QXMemStream>(payload.data(), static_cast<int64_t>(payload.size()));
        model.content = payload;
        break;
    case 2:
        source = std::make_unique<std::istringstream>(payload);
        owned = std::make_unique<QXMemStream>(source.get(), chunk);
        model.content = payload;
        break;
    case 3: {
        const std::string steps = in.bytes(in.byte() % 8);
        const uint8_t fail = in.byte();
        // Values below 200 mean no failure; from 200 up the failure comes after (fail - 200) * 9
        // bytes, at most at the payload's end. A value of 210 fails after 90 bytes.
        const size_t failAt = fail < 200 ? SIZE_MAX : std::min<size_t>(payload.size(), (fail - 200) * 9u);
        sourceFails = failAt != SIZE_MAX;
        controller = std::make_unique<SteppingController>(payload, steps, failAt);
        source = std::make_unique<QXCustomStream>(controller.get(), in.byte() % 32 + 1);
        owned = std::make_unique<QXMemStream>(source.get(), chunk);
        // Bytes handed out before the failure still count as content.
        model.content = payload.substr(0, std::min(failAt, payload.size()));
        break;
    }
    default: {
        // Refused sizes: the stream starts failed and takes nothing.
        const int64_t bad[] = {0, -1, QXMemStream::MAX_BUFFER_SIZE + 1, INT64_MIN};
        owned = std::make_unique<QXMemStream>(static_cast<std::istream*>(nullptr), bad[chunk % 4]);
        if (!owned->fail()) fault("a refused buffer size gave a good stream");
        // Cleared so that the write is not turned away merely by the error flag; the stream itself
        // has to refuse the byte.
        owned->clear();
        owned->write("x", 1);
        if (owned->size() != 0) fault("a refused stream took bytes", 0, owned->size());
        return 0;
    }
    }
    QXMemStream& s = *owned;
    if (s.fail()) fault("a good stream started failed");

    // Each step uses up at least the operation byte, and the cap of 200 bounds the time one input
    // can take.
    for (int steps = 0; !in.empty() && steps < 200; ++steps) {
        // Short reads and refused seeks leave error flags that would turn the next operation into
        // a no-op.
        s.clear();
        const uint8_t op = in.byte();
        switch (op % 11) {
        case 0: { // write
            const std::string bytes = in.bytes(in.byte() % 64);
            s.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (bytes.empty()) break;
            if (!s) fault("a write failed");
            // Overwrites from the put position and grows the content when needed: with 10 bytes
            // and put at 8, writing 5 gives 13 bytes and put at 13. The get position stays where
            // it was.
            const size_t at = static_cast<size_t>(model.put);
            if (at + bytes.size() > model.content.size()) model.content.resize(at + bytes.size());
            model.content.replace(at, bytes.size(), bytes);
            model.put += static_cast<int64_t>(bytes.size());
            break;
        }
        case 1: { // read
            char buffer[256];
            const std::streamsize want = in.byte();
            s.read(buffer, want);
            // A read across the end delivers what is left. want is at most 255, so it fits the
            // buffer.
            const int64_t expected = std::min<int64_t>(want, static_cast<int64_t>(model.content.size()) - model.get);
            if (s.gcount() != expected) fault("read count", expected, s.gcount());
            if (model.content.compare(static_cast<size_t>(model.get), static_cast<size_t>(expected),
                                      buffer, static_cast<size_t>(expected)) != 0)
                fault("read bytes differ");
            model.get += expected;
            break;
        }
        case 2:
        case 3: { // seekg, seekp
            const bool get = op % 11 == 2;
            const std::ios::seekdir dir = direction(in.byte());
            const int64_t off = in.offset();
            int64_t target = 0;
            // Get and put move independently, so a relative seek starts from the position being
            // moved.
            const bool ok = model.seek(model.base(dir, get ? model.get : model.put), off, target);
            if (get) s.seekg(off, dir);
            else s.seekp(off, dir);
            // Equal values mean disagreement here, as ok is the model's success and fail() the
            // stream's refusal.
            if (ok == s.fail()) fault(ok ? "a seek inside the content failed" : "a seek outside the content worked", ok, !s.fail());
            if (ok) (get ? model.get : model.put) = target;
            break;
        }
        case 4: { // absolute seek of both positions at once
            const std::ios::seekdir dir = direction(in.byte());
            const int64_t off = in.offset();
            int64_t target = 0;
            // A relative move of both positions has no single starting point, so the model expects
            // it to be refused.
            const bool ok = dir != std::ios::cur && model.seek(model.base(dir, 0), off, target);
            // Called on the buffer, so the outcome is the returned position and not the stream's
            // flags.
            const auto r = s.rdbuf()->pubseekoff(off, dir, std::ios::in | std::ios::out);
            if (ok != (r != std::streampos(-1))) fault("a two-position seek", ok, r != std::streampos(-1));
            if (ok) model.get = model.put = target;
            break;
        }
        case 5:
            if (s.tellg() != model.get) fault("tellg", model.get, s.tellg());
            if (s.tellp() != model.put) fault("tellp", model.put, s.tellp());
            break;
        case 6: { // get, peek
            // Taken as an unsigned char, so a byte of 0xff gives 255 and is not confused with the
            // end marker.
            const int expected = model.get < static_cast<int64_t>(model.content.size())
                                     ? static_cast<unsigned char>(model.content[static_cast<size_t>(model.get)])
                                     : std::char_traits<char>::eof();
            if (s.peek() != expected) fault("peek", expected, s.peek());
            // A peek at the end sets the eof flag, and get() would then fail without asking the
            // buffer.
            s.clear();
            if (s.get() != expected) fault("get", expected, -2);
            if (expected != std::char_traits<char>::eof()) ++model.get;
            break;
        }
        case 7: // unget
            s.unget();
            // Stepping back from a position above 0 has to work whatever operation came before; at
            // 0 the stream has to report it through badbit.
            if (model.get > 0) {
                if (s.fail()) fault("unget after a read failed");
                --model.get;
            } else if (!s.bad()) {
                fault("unget at the start worked");
            }
            break;
        case 8: { // bytes left as the buffer sees them
            const std::streamsize avail = s.rdbuf()->in_avail();
            const int64_t left = static_cast<int64_t>(model.content.size()) - model.get;
            // The buffer may know of fewer bytes than are left, so a lower count is accepted, but
            // not a higher one. -1 claims the end and is right only when nothing is left.
            if (avail > left || (avail == -1 && left != 0) || avail < -1) fault("in_avail", left, avail);
            break;
        }
        case 9: // the whole content
            // The size has to cover the full content even when the script has read little or
            // nothing from the source so far.
            if (s.size() != static_cast<int64_t>(model.content.size()))
                fault("size", static_cast<int64_t>(model.content.size()), s.size());
            if (model.content.compare(0, model.content.size(), s.data(), model.content.size()) != 0)
                fault("data differs");
            break;
        default: { // formatted output and input
            // Between -128 and 127, so the number takes one to four characters, which land at the
            // put position like a plain write.
            const int value = static_cast<int8_t>(in.byte());
            s << value;
            const std::string text = std::to_string(value);
            const size_t at = static_cast<size_t>(model.put);
            if (at + text.size() > model.content.size()) model.content.resize(at + text.size());
            model.content.replace(at, text.size(), text);
            model.put += static_cast<int64_t>(text.size());
            break;
        }
        }
    }
    // The last step may have left an error flag behind.
    s.clear();
    if (s.size() != static_cast<int64_t>(model.content.size()))
        fault("final size", static_cast<int64_t>(model.content.size()), s.size());
    // Modes 0 to 2 have to leave the flag clear. Mode 3 has to raise it exactly when failAt was
    // set, even if the failure comes after the last payload byte and no content is lost.
    if (s.hasSourceError() != sourceFails) fault("source error flag", sourceFails, s.hasSourceError());
    return 0;
}
