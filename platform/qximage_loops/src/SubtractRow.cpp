#include "qximage_loops/SubtractRow.h"

#include <cstring>

namespace QXImageNS {

namespace {

// Step bytes at a time, then one at a time (the compiler does not vectorise a loop whose
// arrays may overlap).
template <size_t Step> inline void subtractBy(const uint8_t* in, const uint8_t* above, size_t size, uint8_t* out) {
    typedef uint8_t Bytes __attribute__((vector_size(Step)));
    size_t i = 0;
    for (; i + Step <= size; i += Step) {
        Bytes a, b;
        std::memcpy(&a, in + i, Step);
        std::memcpy(&b, above + i, Step);
        a -= b;
        std::memcpy(out + i, &a, Step);
    }
    for (; i < size; ++i) out[i] = uint8_t(in[i] - above[i]);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void subtractWide(const uint8_t* in, const uint8_t* above, size_t size, uint8_t* out) {
    subtractBy<32>(in, above, size, out);
}
#endif

} // namespace

void subtractRow(const uint8_t* in, const uint8_t* above, size_t size, uint8_t* out) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return subtractWide(in, above, size, out);
#endif
    subtractBy<16>(in, above, size, out);
}

} // namespace QXImageNS
