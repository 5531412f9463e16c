#include "qximage/ColorTransformMemo.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <lcms2_plugin.h>

namespace QXImageNS {

namespace {

constexpr unsigned kSlotBits = 16;            // 64 K results a transform, 512 KB
constexpr cmsUInt32Number kMinPixels = 64;    // shorter calls (single colours) go straight through
constexpr uint32_t kTag = 0x4d454d4f;

// One transform's results: slot = input pixel (low half) and output pixel (high half), each up to
// four bytes as the transform reads and writes them. Entries are written whole, so a reader
// never sees half of one.
struct Memo {
    uint32_t tag = kTag;
    unsigned inBytes = 0;
    unsigned outBytes = 0;
    std::unique_ptr<std::atomic<uint64_t>[]> slots;
};

void freeMemo(cmsContext, void* data) { delete static_cast<Memo*>(data); }

// Bytes a pixel of an 8-bit interleaved format of 1 to 4 channels and no extra ones; 0 for any
// other (float, 16-bit, planar, alpha: an extra channel the transform may leave unwritten).
unsigned plainBytes(cmsUInt32Number format) {
    if (T_FLOAT(format) || T_PLANAR(format) || T_EXTRA(format) != 0 || T_BYTES(format) != 1) return 0;
    const unsigned channels = T_CHANNELS(format);
    return channels >= 1 && channels <= 4 ? channels : 0;
}

inline uint32_t slotOf(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }

template <unsigned N> inline uint32_t load(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, N);
    return v;
}

template <unsigned N> inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, N); }

void runWorker(_cmsTransform2Fn worker, _cmstransform_struct* t, const void* in, void* out, cmsUInt32Number n,
               unsigned inBytes, unsigned outBytes) {
    const cmsStride stride{0, 0, n * inBytes, n * outBytes};
    worker(t, in, out, n, 1, &stride);
}

std::mutex g_memoLock; // guards each transform's user data while its table is made

Memo* memoFor(_cmstransform_struct* t, _cmsTransform2Fn worker) {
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
    memo->slots.reset(new (std::nothrow) std::atomic<uint64_t>[size_t(1) << kSlotBits]);
    if (!memo->slots) return nullptr;
    // Every slot starts as the result for the input of all zeros, which is true wherever it lies.
    const uint8_t zeros[4] = {};
    uint8_t result[4] = {};
    runWorker(worker, t, zeros, result, 1, in, out);
    uint32_t value = 0;
    std::memcpy(&value, result, out);
    for (size_t i = 0; i < (size_t(1) << kSlotBits); ++i) memo->slots[i].store(uint64_t(value) << 32, std::memory_order_relaxed);
    _cmsSetTransformUserData(t, memo.get(), freeMemo);
    return memo.release();
}

template <unsigned In, unsigned Out>
void lookUp(_cmstransform_struct* t, _cmsTransform2Fn worker, Memo& memo, const uint8_t* src, uint8_t* dst,
            cmsUInt32Number n) {
    // The pixels not found are gathered and sent through the transform in one call.
    thread_local std::vector<uint32_t> missAt;
    thread_local std::vector<uint8_t> missIn, missOut;
    missAt.resize(n);
    missIn.resize(size_t(n) * In);
    missOut.resize(size_t(n) * Out);
    std::atomic<uint64_t>* slots = memo.slots.get();
    cmsUInt32Number misses = 0;
    uint64_t last = slots[slotOf(0)].load(std::memory_order_relaxed); // a result for input 0
    for (cmsUInt32Number i = 0; i < n; ++i) {
        const uint32_t key = load<In>(src + size_t(i) * In);
        // Runs of one colour are common: the pixel before is checked first.
        if (uint32_t(last) != key) last = slots[slotOf(key)].load(std::memory_order_relaxed);
        if (uint32_t(last) == key) {
            store<Out>(dst + size_t(i) * Out, uint32_t(last >> 32));
        } else {
            std::memcpy(missIn.data() + size_t(misses) * In, src + size_t(i) * In, In);
            missAt[misses++] = i;
        }
    }
    if (misses == 0) return;
    runWorker(worker, t, missIn.data(), missOut.data(), misses, In, Out);
    for (cmsUInt32Number j = 0; j < misses; ++j) {
        const uint32_t value = load<Out>(missOut.data() + size_t(j) * Out);
        const uint32_t key = load<In>(missIn.data() + size_t(j) * In);
        store<Out>(dst + size_t(missAt[j]) * Out, value);
        slots[slotOf(key)].store(uint64_t(value) << 32 | key, std::memory_order_relaxed);
    }
}

template <unsigned In>
void lookUpFrom(_cmstransform_struct* t, _cmsTransform2Fn worker, Memo& memo, const uint8_t* src, uint8_t* dst,
                cmsUInt32Number n) {
    switch (memo.outBytes) {
    case 1: lookUp<In, 1>(t, worker, memo, src, dst, n); break;
    case 2: lookUp<In, 2>(t, worker, memo, src, dst, n); break;
    case 3: lookUp<In, 3>(t, worker, memo, src, dst, n); break;
    default: lookUp<In, 4>(t, worker, memo, src, dst, n); break;
    }
}

// Stands where Little CMS calls a transform's worker (its hook for spreading work over threads).
void scheduler(_cmstransform_struct* t, const void* in, void* out, cmsUInt32Number n, cmsUInt32Number lines,
               const cmsStride* stride) {
    const _cmsTransform2Fn worker = _cmsGetTransformWorker(t);
    Memo* memo = lines == 1 && n >= kMinPixels ? memoFor(t, worker) : nullptr;
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    // Written in place, a pixel's result must not reach inputs still unread.
    if (memo && memo->outBytes > memo->inBytes && dst < src + size_t(n) * memo->inBytes && src < dst + size_t(n) * memo->outBytes)
        memo = nullptr;
    if (!memo) {
        worker(t, in, out, n, lines, stride);
        return;
    }
    switch (memo->inBytes) {
    case 1: lookUpFrom<1>(t, worker, *memo, src, dst, n); break;
    case 2: lookUpFrom<2>(t, worker, *memo, src, dst, n); break;
    case 3: lookUpFrom<3>(t, worker, *memo, src, dst, n); break;
    default: lookUpFrom<4>(t, worker, *memo, src, dst, n); break;
    }
}

} // namespace

bool RememberColorTransforms() {
    static const bool installed = [] {
        if (cmsGetEncodedCMMversion() < 2140) return false;
        // Little CMS calls the scheduler for the rest of the process: this library stays loaded.
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&scheduler), &info) == 0 || !info.dli_fname ||
            !::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            return false;
        static cmsPluginParalellization plugin{{cmsPluginMagicNumber, 2140, cmsPluginParalellizationSig, nullptr}, 0, 0,
                                               scheduler};
        return cmsPlugin(&plugin) != FALSE;
    }();
    return installed;
}

} // namespace QXImageNS
