/*
 * Builds colours from RGB, gray, CMYK or separation values. Each colour keeps its components in
 * their own colour space next to a packed 0xRRGGBB value for display. Components are clamped when
 * the colour is built, so comparison can work on the stored values directly.
 */
#include "qxcommon/QXColor.h"

#include <algorithm>
#include <cmath>

namespace QXCommonNS {

namespace {
// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128.
int toByte(float v) {
    if (!(v > 0.0f)) return 0; // NaN and negatives
    if (v >= 1.0f) return 255;
    return static_cast<int>(std::lround(v * 255.0f));
}
uint32_t pack(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}
} // namespace

QXColor::QXColor(int r, int g, int b) : rgb(pack(r, g, b)) {
    m_comp = {std::clamp(r, 0, 255) / 255.0f, std::clamp(g, 0, 255) / 255.0f,
              std::clamp(b, 0, 255) / 255.0f, 0.0f};
}

QXColor::QXColor(double gray) : m_kind(Gray), m_count(1) {
    float g = static_cast<float>(gray);
    // The negated test also turns NaN into 0, which a plain g < 0 would let through.
    if (!(g > 0.0f)) g = 0.0f;
    if (g > 1.0f) g = 1.0f;
    int v = toByte(g);
    rgb = pack(v, v, v);
    m_comp = {g, 0.0f, 0.0f, 0.0f};
}

QXColor QXColor::fromCMYK(float c, float m, float y, float k) {
    QXColor col;
    col.m_kind = CMYK;
    col.m_count = 4;
    auto unit = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
    col.m_comp = {unit(c), unit(m), unit(y), unit(k)};
    // Naive device conversion; colour-managed conversion belongs to the callers that need it.
    float kk = col.m_comp[3];
    // Each ink and black both darken: c=0, m=1, y=1, k=0.5 gives red 1 * 0.5, so 128, and green
    // and blue 0.
    col.rgb = pack(toByte((1 - col.m_comp[0]) * (1 - kk)), toByte((1 - col.m_comp[1]) * (1 - kk)),
                   toByte((1 - col.m_comp[2]) * (1 - kk)));
    return col;
}

QXColor QXColor::fromSeparation(float tint, uint32_t alternateRGB) {
    QXColor col;
    col.m_kind = Separation;
    col.m_count = 1;
    col.m_comp = {tint > 0.0f ? std::min(tint, 1.0f) : 0.0f, 0.0f, 0.0f, 0.0f};
    col.rgb = alternateRGB & 0xFFFFFF;
    return col;
}

bool QXColor::operator==(const QXColor& o) const {
    if (rgb != o.rgb || m_kind != o.m_kind || m_count != o.m_count) return false;
    for (int i = 0; i < m_count; ++i)
        if (m_comp[i] != o.m_comp[i]) return false;
    return true;
}

} // namespace QXCommonNS
