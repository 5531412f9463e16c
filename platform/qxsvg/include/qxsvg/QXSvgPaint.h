// How shapes and text are painted: fill and stroke with their colours and line style.
#pragma once

#include "qxsvg_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QXSvgNS {

enum class QXSvgLineCap {
    Butt,
    Round,
    Square
};
enum class QXSvgLineJoin {
    Miter,
    Round,
    Bevel
};
enum class QXSvgFillRule {
    NonZero,
    EvenOdd
};

struct QXSVG_EXPORT QXSvgPaint {
    bool fill = false;
    uint32_t fillRGB = 0; // 0xRRGGBB
    QXSvgFillRule fillRule = QXSvgFillRule::NonZero;
    bool stroke = false;
    uint32_t strokeRGB = 0;
    double strokeWidth = 1;   // user units; 0 or less draws the thinnest visible line
    std::vector<double> dash; // dash and gap lengths; empty, or all zero, for a solid line
    double dashOffset = 0;
    QXSvgLineCap lineCap = QXSvgLineCap::Butt;
    QXSvgLineJoin lineJoin = QXSvgLineJoin::Miter;
    double miterLimit = 4;
    double opacity = 1; // applies to fill and stroke alike, 0..1

    static QXSvgPaint filled(uint32_t rgb, QXSvgFillRule rule = QXSvgFillRule::NonZero) {
        QXSvgPaint p;
        p.fill = true;
        p.fillRGB = rgb;
        p.fillRule = rule;
        return p;
    }
    static QXSvgPaint stroked(uint32_t rgb, double width) {
        QXSvgPaint p;
        p.stroke = true;
        p.strokeRGB = rgb;
        p.strokeWidth = width;
        return p;
    }
};

// Text of a text element.
struct QXSVG_EXPORT QXSvgTextStyle {
    std::string fontFamily = "serif"; // a CSS font-family list, UTF-8
    double fontSize = 12;             // user units
    bool bold = false;
    bool italic = false;
    uint32_t fillRGB = 0;
};

} // namespace QXSvgNS
