#include "qximage_loops/Adler32.h"

#include <algorithm>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace QXImageNS {

namespace {

constexpr uint32_t kBase = 65521;

#if defined(__x86_64__)
// Bytes summed between two reductions: zlib's most (5552) in whole steps, which keeps every
// lane of the sums below 2^32.
constexpr size_t kBlock = 5552 / 32 * 32;

__attribute__((target("avx2"))) uint64_t laneSum(__m256i v) {
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t sum = 0;
    for (const uint32_t lane : lanes) sum += lane;
    return sum;
}

// Over n bytes, n a multiple of 32: the first sum gains the bytes, the second the first sum
// n times and each byte as many times as bytes from it to the end. Per step of 32 bytes the
// second sum's part is the first sum before the step 32 times (summed in before) and the
// step's bytes weighted 32 down to 1.
__attribute__((target("avx2"))) void sumsAvx2(uint32_t& s1, uint32_t& s2, const uint8_t* data, size_t size) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    while (size >= 32) {
        const size_t n = std::min(size, kBlock) & ~size_t(31);
        __m256i bytes = zero;    // the bytes' sum, in four 64-bit lanes
        __m256i before = zero;   // bytes' sum before each step, summed
        __m256i weighted = zero; // each step's bytes weighted 32 down to 1
        for (size_t i = 0; i < n; i += 32) {
            const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            before = _mm256_add_epi32(before, bytes);
            bytes = _mm256_add_epi32(bytes, _mm256_sad_epu8(step, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(step, weights), ones));
        }
        s2 = uint32_t((s2 + uint64_t(s1) * n + 32 * laneSum(before) + laneSum(weighted)) % kBase);
        s1 = uint32_t((s1 + laneSum(bytes)) % kBase);
        data += n;
        size -= n;
    }
}
#endif

} // namespace

bool adler32Vectored(uint32_t& adler, const uint8_t* data, size_t size) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2) return false;
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    sumsAvx2(s1, s2, data, size);
    // Fewer than 32 bytes left: the sums stay far below 2^32.
    for (size_t i = size & ~size_t(31); i < size; ++i) {
        s1 += data[i];
        s2 += s1;
    }
    adler = (s2 % kBase) << 16 | (s1 % kBase);
    return true;
#else
    (void)adler, (void)data, (void)size;
    return false;
#endif
}

uint32_t adler32Of(uint32_t adler, const uint8_t* data, size_t size) {
    if (adler32Vectored(adler, data, size)) return adler;
    return uint32_t(adler32_z(adler, data, size));
}

} // namespace QXImageNS
