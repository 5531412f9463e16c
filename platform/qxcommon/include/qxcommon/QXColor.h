// A colour as the PDF layers hand it out: its kind, its components and its RGB value.
#pragma once

#include "qxcommon_export.h"

#include <array>
#include <cstdint>

namespace QXCommonNS {

class QXCOMMON_EXPORT QXColor {
public:
    enum Kind : int {
        RGB = 0,
        CMYK = 178,
        Gray = 179,
        Separation = 182
    };

    // The packed RGB value stays the first member: callers read it directly.
    uint32_t rgb = 0; // 0xRRGGBB

    QXColor() = default;
    QXColor(int r, int g, int b);
    // Gray level 0..1 (0 is black).
    explicit QXColor(double gray);
    static QXColor fromCMYK(float c, float m, float y, float k);
    static QXColor fromSeparation(float tint, uint32_t alternateRGB);
    static QXColor fromRGBValue(uint32_t rgb) {
        QXColor c;
        c.rgb = rgb & 0xFFFFFF;
        return c;
    }

    int getKind() const { return m_kind; }
    int getRed() const { return (rgb >> 16) & 0xFF; }
    int getGreen() const { return (rgb >> 8) & 0xFF; }
    int getBlue() const { return rgb & 0xFF; }
    uint32_t getRGB() const { return rgb; }
    // Components in the colour's own space (gray 1, RGB 3, CMYK 4, separation 1 tint), 0..1.
    int getComponentCount() const { return m_count; }
    float getComponent(int i) const { return i >= 0 && i < m_count ? m_comp[i] : 0.0f; }

    // Swaps red and blue: 0xRRGGBB <-> 0xBBGGRR (a COLORREF).
    static uint32_t reverseRGB(uint32_t value) {
        return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    }

    bool operator==(const QXColor& o) const;
    bool operator!=(const QXColor& o) const { return !(*this == o); }

private:
    int m_kind = RGB;
    int m_count = 3;
    std::array<float, 4> m_comp{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace QXCommonNS
