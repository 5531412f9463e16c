#include "qximage_loops/SurfaceToRgb.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace QXImageNS {

namespace {

// Blue, green, red and alpha, each colour laid on white (c + 255 - a, at most 255), as red,
// green, blue: a word at a time on a little-endian machine (out has a byte to spare at its end).
void toRgbWords(const uint8_t* in, int width, uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            uint32_t p;
            std::memcpy(&p, in, 4);
            const uint32_t white = 255 - (p >> 24);
            uint32_t laid = 0;
            for (int shift = 0; shift < 24; shift += 8)
                laid |= std::min<uint32_t>(255, ((p >> shift) & 0xFF) + white) << shift;
            laid = __builtin_bswap32(laid) >> 8;
            std::memcpy(out, &laid, 4);
        }
    } else {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned white = 255u - in[3];
            out[0] = uint8_t(std::min(255u, in[2] + white));
            out[1] = uint8_t(std::min(255u, in[1] + white));
            out[2] = uint8_t(std::min(255u, in[0] + white));
        }
    }
}

#if defined(__x86_64__)
// Eight pixels a step, laid on white by a saturating add of each pixel's 255 - alpha, then
// shuffled four in each half of the vector: the halves' twelve bytes are stored one after the
// other, the second store writing four bytes past the step (out has four to spare at its end).
__attribute__((target("avx2"))) void toRgbWide(const uint8_t* in, int width, uint8_t* out) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                           9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                            7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i ones = _mm256_set1_epi8(-1);
    int x = 0;
    for (; x + 8 <= width; x += 8, in += 32, out += 24) {
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        pixels = _mm256_adds_epu8(pixels, _mm256_xor_si256(_mm256_shuffle_epi8(pixels, alphas), ones));
        pixels = _mm256_shuffle_epi8(pixels, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(pixels, 1));
    }
    toRgbWords(in, width - x, out);
}
#endif

} // namespace

// Our own loops: cheaper than libpng's bgr and filler transforms.
void bgraOnWhiteToRgb(const uint8_t* in, int width, uint8_t* out) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return toRgbWide(in, width, out);
#endif
    toRgbWords(in, width, out);
}

} // namespace QXImageNS
