#include "BandDeflater.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include <zlib.h>

#include "qximage_loops/Adler32.h"

namespace QXImageNS {

namespace {

constexpr int kMostThreads = 4;

int machineThreads() {
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads);
}

// Threads beside the callers, shared by every stream deflated at once: several pictures
// encoded together take no more cores than one.
class HelperBudget {
public:
    static int take(int wanted) {
        if (wanted <= 0) return 0;
        int left = spare().load();
        while (left > 0 && !spare().compare_exchange_weak(left, left - std::min(left, wanted))) {}
        return std::max(0, std::min(left, wanted));
    }
    static void giveBack(int count) { spare() += count; }

private:
    static std::atomic<int>& spare() {
        static std::atomic<int> count(machineThreads() - 1);
        return count;
    }
};

struct Band {
    std::string data;
    uLong adler = 0;
    size_t rawBytes = 0;
    bool done = false;
};

// One thread's zlib stream and buffers, reused from band to band.
class Deflater {
public:
    Deflater(int level, int strategy) {
        m_ok = deflateInit2(&m_z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
    }
    ~Deflater() {
        if (m_ok) deflateEnd(&m_z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The band's parts deflate straight into its own bytes: the band never sits whole in
    // memory before it is deflated.
    bool deflateBand(const DeflateBands& bands, int number, Band& out) {
        if (!m_ok || deflateReset(&m_z) != Z_OK) return false;
        const bool last = number + 1 == bands.count;
        out.adler = adler32(0, nullptr, 0);
        out.rawBytes = 0;
        size_t used = 0;
        const auto deflateSome = [&](int flush) {
            for (;;) {
                if (out.data.size() - used < kOutStep) out.data.resize(used + kOutStep);
                m_z.next_out = reinterpret_cast<Bytef*>(out.data.data() + used);
                m_z.avail_out = uInt(out.data.size() - used);
                const int result = deflate(&m_z, flush);
                used = out.data.size() - m_z.avail_out;
                if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END) return false;
                // Done once zlib left room unused (for a flush, with all of it said).
                if (flush == Z_FINISH ? result == Z_STREAM_END : m_z.avail_in == 0 && m_z.avail_out > 0) return true;
            }
        };
        for (int part = 0;; ++part) {
            const size_t bytes = bands.fill(number, part, m_raw);
            if (bytes == 0) break;
            m_z.next_in = m_raw.data();
            m_z.avail_in = uInt(bytes);
            out.adler = adler32Of(uint32_t(out.adler), m_raw.data(), bytes);
            out.rawBytes += bytes;
            if (!deflateSome(Z_NO_FLUSH)) return false;
        }
        m_z.next_in = nullptr;
        m_z.avail_in = 0;
        if (!deflateSome(last ? Z_FINISH : Z_FULL_FLUSH)) return false;
        out.data.resize(used);
        return true;
    }

private:
    // Room added to a band's bytes at a time.
    static constexpr size_t kOutStep = size_t(32) << 10;

    z_stream m_z{};
    bool m_ok = false;
    std::vector<uint8_t> m_raw;
};

// The bands of one stream: taken in order by whichever thread is free, no further ahead of
// the band to hand on than a few per thread, so that a slow band holds back little memory.
class Run {
public:
    Run(const DeflateBands& bands, int threads)
        : m_bands(bands), m_ahead(2 * threads), m_done(size_t(bands.count)) {
    }

    // Helpers deflate bands until none is left or the run stops.
    void help() {
        Deflater deflater(m_bands.level, m_bands.strategy);
        while (deflateOne(deflater, true)) {}
    }

    // Band number once deflated, the caller deflating others meanwhile; false on a failure.
    bool wait(int number, Deflater& deflater, Band& out) {
        while (!isDone(number) && deflateOne(deflater, false)) {}
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_done[size_t(number)].done; });
        out = std::move(m_done[size_t(number)]);
        // Room for one more band.
        m_handedOn = number + 1;
        m_changed.notify_all();
        return !m_failed;
    }

    // The helpers take no more bands.
    void stop() {
        std::lock_guard lock(m_lock);
        m_next = m_bands.count;
        m_changed.notify_all();
    }

private:
    bool isDone(int number) {
        std::lock_guard lock(m_lock);
        return m_done[size_t(number)].done;
    }

    // Deflates the next band; false when none is left, or (unless waitForRoom) none lies
    // close enough to the band to hand on.
    bool deflateOne(Deflater& deflater, bool waitForRoom) {
        int number = 0;
        {
            std::unique_lock lock(m_lock);
            const auto room = [&] { return m_next >= m_bands.count || m_next < m_handedOn + m_ahead; };
            if (waitForRoom) m_changed.wait(lock, room);
            if (m_next >= m_bands.count || !room()) return false;
            number = m_next++;
        }
        Band band;
        bool ok = false;
        try {
            ok = deflater.deflateBand(m_bands, number, band);
        } catch (...) { // helper threads end here; the failure is the run's result
            ok = false;
        }
        std::lock_guard lock(m_lock);
        m_done[size_t(number)] = std::move(band);
        m_done[size_t(number)].done = true;
        m_failed = m_failed || !ok;
        m_changed.notify_all();
        return true;
    }

    const DeflateBands& m_bands;
    const int m_ahead;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_next = 0;
    int m_handedOn = 0;
    std::vector<Band> m_done;
    bool m_failed = false;
};

// The stream's two header bytes as zlib writes them for the level: a 32 KB window.
std::string zlibHeader(int level, int strategy) {
    if (level < 0) level = 6;
    const int speed = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0 : level < 6 ? 1
                                                                : level == 6  ? 2
                                                                              : 3;
    const unsigned head = (0x78u << 8) | unsigned(speed << 6);
    const unsigned checked = head + 31 - head % 31;
    return {char(checked >> 8), char(checked & 0xFF)};
}

std::string bigEndian(uLong value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

} // namespace

bool deflateInBands(const DeflateBands& bands, const std::function<bool(std::string_view)>& put) {
    if (bands.count <= 0) return false;
    const int asked = bands.threads > 0 ? std::min(bands.threads, kMostThreads) : machineThreads();
    const int helpers = HelperBudget::take(std::min(asked, bands.count) - 1);
    Run run(bands, helpers + 1);
    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < helpers; ++i) threads.emplace_back([&run] { run.help(); });
    } catch (const std::exception&) {
        // Fewer threads do the same work.
    }
    bool ok = true;
    try {
        Deflater deflater(bands.level, bands.strategy);
        uLong adler = adler32(0, nullptr, 0);
        for (int number = 0; ok && number < bands.count; ++number) {
            Band band;
            ok = run.wait(number, deflater, band);
            if (!ok) break;
            adler = adler32_combine(adler, band.adler, z_off_t(band.rawBytes));
            if (number == 0) band.data.insert(0, zlibHeader(bands.level, bands.strategy));
            if (number + 1 == bands.count) band.data += bigEndian(adler);
            ok = put(band.data);
        }
    } catch (...) { // whatever the caller's put throws, the helpers are stopped and joined first
        ok = false;
    }
    run.stop();
    for (std::thread& t : threads) t.join();
    HelperBudget::giveBack(helpers);
    return ok;
}

} // namespace QXImageNS
