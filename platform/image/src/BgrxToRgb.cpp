#include "BgrxToRgb.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace QXImageNS {

namespace {

// Blue, green, red and a byte left out as red, green, blue: a word at a time on a
// little-endian machine (out has a byte to spare at its end).
void bgrxToRgbWords(const uint8_t* in, int width, uint8_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            uint32_t p;
            std::memcpy(&p, in, 4);
            p = __builtin_bswap32(p) >> 8;
            std::memcpy(out, &p, 4);
        }
    } else {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle (out has four bytes to spare at its end).
__attribute__((target("ssse3"))) void bgrxToRgbShuffled(const uint8_t* in, int width, uint8_t* out)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    bgrxToRgbWords(in, width - x, out);
}
#endif

} // namespace

// Our own loop: cheaper than libpng's bgr and filler transforms.
void bgrxToRgb(const uint8_t* in, int width, uint8_t* out)
{
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) return bgrxToRgbShuffled(in, width, out);
#endif
    bgrxToRgbWords(in, width, out);
}

} // namespace QXImageNS
