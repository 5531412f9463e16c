#include "qximage/ColorTransformMemo.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <dlfcn.h>
#include <lcms2_plugin.h>

#include "qxcommon/QXModule.h"

namespace QXImageNS {

namespace {

// Pixels of three or four bytes are hashed into 256 K slots (2 MB, touched as used: a scanned
// page has some 150 K colours), or 64 K for a transform first called on lines narrower than
// kWideLine pixels (a small picture has fewer colours, and a large table of them would touch
// every page of its memory all the same); pixels of one or two bytes have a slot each.
constexpr unsigned kHashedBits = 18;
constexpr unsigned kNarrowHashedBits = 16;
constexpr cmsUInt32Number kWideLine = 512;
constexpr cmsUInt32Number kMinPixels = 64; // shorter calls (single colours) go straight through
constexpr uint32_t kTag = 0x4d454d4f;

// A colour not found costs a whole pipeline evaluation (two thousand instructions on a scan's
// ICC transform), a lookup some twenty: the table steps aside for a transform when fewer than
// one in kPayingShare of its first kSampleLookups lookups finds the colour there.
constexpr uint64_t kSampleLookups = uint64_t(1) << 18;
constexpr uint64_t kPayingShare = 16;

// One transform's results. A slot holds an input pixel (low half) and its output pixel XOR the
// output for the input of all zeros (high half), each up to four bytes as the transform reads
// and writes them: a slot never written reads as that input and its output, so the table can
// start as untouched zero pages. Slots are written whole, so a reader never sees half of one.
struct Memo {
    uint32_t tag = kTag;
    unsigned inBytes = 0;
    unsigned outBytes = 0;
    uint32_t zeroResult = 0;
    unsigned shift = 0;        // 64 - slot bits, for hashed pixels
    uint64_t* slots = nullptr; // calloc'ed
    std::atomic<uint64_t> looked{0}, found{0};
    std::atomic<bool> aside{false};
    ~Memo() { std::free(slots); }
};

void freeMemo(cmsContext, void* data) { delete static_cast<Memo*>(data); }

// Bytes a pixel of an 8-bit interleaved format of 1 to 4 channels and no extra ones; 0 for any
// other (float, 16-bit, planar, alpha: an extra channel the transform may leave unwritten).
unsigned plainBytes(cmsUInt32Number format) {
    if (T_FLOAT(format) || T_PLANAR(format) || T_EXTRA(format) != 0 || T_BYTES(format) != 1) return 0;
    const unsigned channels = T_CHANNELS(format);
    return channels >= 1 && channels <= 4 ? channels : 0;
}

// Pixels of three or four bytes by a 64-bit multiplicative hash: the top bits of a 32-bit
// product spread the nearby colours of a scan poorly (nearly five times the misses on a small
// one).
template <unsigned In> inline uint32_t slotOf(uint32_t key, unsigned shift) {
    if constexpr (In <= 2) return key;
    else return uint32_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift);
}

// A pixel of N bytes as a number, little end first, and back (a three-byte memcpy goes through
// the stack).
template <unsigned N> inline uint32_t load(const uint8_t* p) {
    if constexpr (N == 1) {
        return p[0];
    } else if constexpr (N == 3) {
        uint16_t low;
        std::memcpy(&low, p, 2);
        return uint32_t(p[2]) << 16 | low;
    } else {
        uint32_t v = 0;
        std::memcpy(&v, p, N);
        return v;
    }
}

template <unsigned N> inline void store(uint8_t* p, uint32_t v) {
    if constexpr (N == 3) {
        const auto low = uint16_t(v);
        std::memcpy(p, &low, 2);
        p[2] = uint8_t(v >> 16);
    } else {
        std::memcpy(p, &v, N);
    }
}

// The same where the byte after a three-byte pixel may be read, or written over before it is
// written for itself: one load or store of four bytes.
template <unsigned N> inline uint32_t loadWide(const uint8_t* p) {
    if constexpr (N != 3) return load<N>(p);
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
}

template <unsigned N> inline void storeWide(uint8_t* p, uint32_t v) {
    if constexpr (N == 3) std::memcpy(p, &v, 4);
    else store<N>(p, v);
}

void runWorker(_cmsTransform2Fn worker, _cmstransform_struct* t, const void* in, void* out, cmsUInt32Number n,
               unsigned inBytes, unsigned outBytes) {
    const cmsStride stride{0, 0, n * inBytes, n * outBytes};
    worker(t, in, out, n, 1, &stride);
}

// Each table belongs to its transform (freed with it through its user data), but the
// transforms are made and shared by the drawing libraries, which tell no owner of ours: the one
// lock makes the reading of a transform's user data and the making of its table one step for
// threads calling the same transform. The slots themselves are read and written without it.
std::mutex g_memoLock;

Memo* memoFor(_cmstransform_struct* t, _cmsTransform2Fn worker, cmsUInt32Number n) {
    const unsigned in = plainBytes(cmsGetTransformInputFormat(t));
    const unsigned out = plainBytes(cmsGetTransformOutputFormat(t));
    if (in == 0 || out == 0) return nullptr;
    std::lock_guard lock(g_memoLock);
    if (void* data = _cmsGetTransformUserData(t)) {
        auto* memo = static_cast<Memo*>(data);
        return memo->tag == kTag ? memo : nullptr;
    }
    auto memo = std::make_unique<Memo>();
    memo->inBytes = in;
    memo->outBytes = out;
    const unsigned bits = in <= 2 ? 8 * in : n >= kWideLine ? kHashedBits
                                                            : kNarrowHashedBits;
    memo->shift = 64 - bits;
    memo->slots = static_cast<uint64_t*>(std::calloc(size_t(1) << bits, sizeof(uint64_t)));
    if (!memo->slots) return nullptr;
    const uint8_t zeros[4] = {};
    uint8_t result[4] = {};
    runWorker(worker, t, zeros, result, 1, in, out);
    std::memcpy(&memo->zeroResult, result, out);
    _cmsSetTransformUserData(t, memo.get(), freeMemo);
    return memo.release();
}

// What a call did with the table: colours looked up (pixels that differ from the one before)
// and the ones found.
struct Tally {
    uint64_t looked = 0, found = 0;
};

// The colours not found are gathered, a run of one colour once, and sent through the transform
// in one call.
template <unsigned In, unsigned Out>
Tally lookUp(_cmstransform_struct* t, _cmsTransform2Fn worker, Memo& memo, const uint8_t* src, uint8_t* dst,
             cmsUInt32Number n) {
    thread_local std::vector<uint32_t> missAtStore, missRunStore;
    thread_local std::vector<uint8_t> missInStore, missOutStore;
    missAtStore.resize(n);
    missRunStore.resize(n);
    missInStore.resize(size_t(n) * In);
    missOutStore.resize(size_t(n) * Out);
    uint32_t* const missAt = missAtStore.data();
    uint32_t* const missRun = missRunStore.data();
    uint8_t* const missIn = missInStore.data();
    uint8_t* const missOut = missOutStore.data();
    uint64_t* const slots = memo.slots;
    const unsigned shift = memo.shift;
    const uint32_t zero = memo.zeroResult;
    cmsUInt32Number misses = 0;
    uint64_t looked = 0;
    uint32_t lastKey = 0, lastValue = zero;
    bool lastMissed = false;
    // Pixel i, whose key was read before anything was written to pixel i - 1: written in place,
    // a wide store may reach the first byte of the next pixel's input.
    auto visit = [&](cmsUInt32Number i, uint32_t key, auto wide) {
        if (key == lastKey) {
            if (lastMissed) ++missRun[misses - 1];
            else if constexpr (decltype(wide)::value) storeWide<Out>(dst + size_t(i) * Out, lastValue);
            else store<Out>(dst + size_t(i) * Out, lastValue);
            return;
        }
        ++looked;
        lastKey = key;
        const uint64_t slot = std::atomic_ref<uint64_t>(slots[slotOf<In>(key, shift)]).load(std::memory_order_relaxed);
        lastMissed = uint32_t(slot) != key;
        if (lastMissed) {
            store<In>(missIn + size_t(misses) * In, key);
            missAt[misses] = i;
            missRun[misses++] = 1;
            return;
        }
        lastValue = uint32_t(slot >> 32) ^ zero;
        if constexpr (decltype(wide)::value) storeWide<Out>(dst + size_t(i) * Out, lastValue);
        else store<Out>(dst + size_t(i) * Out, lastValue);
    };
    // Wide loads stop a pixel before the last, wide stores at it.
    if (n >= 2) {
        uint32_t next = loadWide<In>(src);
        cmsUInt32Number i = 0;
        for (; i + 2 < n; ++i) {
            const uint32_t key = next;
            next = loadWide<In>(src + size_t(i + 1) * In);
            visit(i, key, std::true_type{});
        }
        const uint32_t key = next;
        next = load<In>(src + size_t(n - 1) * In);
        visit(n - 2, key, std::true_type{});
        visit(n - 1, next, std::false_type{});
    } else {
        visit(0, load<In>(src), std::false_type{});
    }
    if (misses == 0) return {looked, looked};
    runWorker(worker, t, missIn, missOut, misses, In, Out);
    for (cmsUInt32Number j = 0; j < misses; ++j) {
        const uint32_t value = load<Out>(missOut + size_t(j) * Out);
        const uint32_t key = load<In>(missIn + size_t(j) * In);
        for (uint32_t i = missAt[j], end = i + missRun[j]; i < end; ++i) store<Out>(dst + size_t(i) * Out, value);
        std::atomic_ref<uint64_t>(slots[slotOf<In>(key, shift)]).store(uint64_t(value ^ zero) << 32 | key, std::memory_order_relaxed);
    }
    return {looked, looked - misses};
}

template <unsigned In>
Tally lookUpFrom(_cmstransform_struct* t, _cmsTransform2Fn worker, Memo& memo, const uint8_t* src, uint8_t* dst,
                 cmsUInt32Number n) {
    switch (memo.outBytes) {
    case 1: return lookUp<In, 1>(t, worker, memo, src, dst, n);
    case 2: return lookUp<In, 2>(t, worker, memo, src, dst, n);
    case 3: return lookUp<In, 3>(t, worker, memo, src, dst, n);
    default: return lookUp<In, 4>(t, worker, memo, src, dst, n);
    }
}

// Counts a call's lookups towards the sample and steps aside when the sample is full and too
// few of them were found.
void weigh(Memo& memo, const Tally& call) {
    if (memo.looked.load(std::memory_order_relaxed) >= kSampleLookups) return;
    const uint64_t before = memo.looked.fetch_add(call.looked, std::memory_order_relaxed);
    const uint64_t found = memo.found.fetch_add(call.found, std::memory_order_relaxed) + call.found;
    if (before + call.looked >= kSampleLookups && found * kPayingShare < before + call.looked)
        memo.aside.store(true, std::memory_order_relaxed);
}

// Stands where Little CMS calls a transform's worker (its hook for spreading work over threads).
void scheduler(_cmstransform_struct* t, const void* in, void* out, cmsUInt32Number n, cmsUInt32Number lines,
               const cmsStride* stride) {
    const _cmsTransform2Fn worker = _cmsGetTransformWorker(t);
    Memo* memo = lines == 1 && n >= kMinPixels ? memoFor(t, worker, n) : nullptr;
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    // Written in place, a pixel's result must not reach inputs still unread.
    if (memo && memo->outBytes > memo->inBytes && dst < src + size_t(n) * memo->inBytes && src < dst + size_t(n) * memo->outBytes)
        memo = nullptr;
    if (!memo || memo->aside.load(std::memory_order_relaxed)) {
        worker(t, in, out, n, lines, stride);
        return;
    }
    Tally call;
    switch (memo->inBytes) {
    case 1: call = lookUpFrom<1>(t, worker, *memo, src, dst, n); break;
    case 2: call = lookUpFrom<2>(t, worker, *memo, src, dst, n); break;
    case 3: call = lookUpFrom<3>(t, worker, *memo, src, dst, n); break;
    default: call = lookUpFrom<4>(t, worker, *memo, src, dst, n); break;
    }
    weigh(*memo, call);
}

} // namespace

bool RememberColorTransforms() {
    static const bool installed = [] {
        if (cmsGetEncodedCMMversion() < 2140) return false;
        // Little CMS calls the scheduler for the rest of the process: this library stays loaded
        // (an executable that holds the code does anyway).
        const std::optional<std::string> loaded = QXCommonNS::loadedFileOf(reinterpret_cast<const void*>(&scheduler));
        if (!loaded || (!loaded->empty() && !::dlopen(loaded->c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)))
            return false;
        static cmsPluginParalellization plugin{{cmsPluginMagicNumber, 2140, cmsPluginParalellizationSig, nullptr}, 0, 0, scheduler};
        return cmsPlugin(&plugin) != FALSE;
    }();
    return installed;
}

} // namespace QXImageNS
