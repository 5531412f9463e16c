// Length conversions and line geometry.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QVariant>

#include <qxcommon/QXLength.h>

#include "brasken_common/CRVCommon.h"
#include "brasken_common/CRVTransMatrix.h"

using namespace QXCommonNS;

namespace {
// The units are QXLength's own codes, so the wrappers below fix a source and a target unit and
// leave the factor to QXLength.
float convert(float value, int from, int to) { return QXLength(value, from).getRealValue(to); }
} // namespace

float CRVCommon::disp2Twip(float value, float dpi) {
    const float inches = value / dpi;
    return inches * 1440.0f;
}

// A point is 20 twips: 96 dots at 96 dpi become 1440 twips and then 72 points.
float CRVCommon::disp2Pt(float value, float dpi) { return disp2Twip(value, dpi) / 20.0f; }

float CRVCommon::twip2Disp(float value, float dpi) {
    const float inches = value / 1440.0f;
    return inches * dpi;
}

// Goes through twips, so mm2Twip supplies the metric factor and twip2Disp applies the resolution.
float CRVCommon::mm2Disp(float value, float dpi) { return twip2Disp(mm2Twip(value), dpi); }

float CRVCommon::pt2Disp(float value, float dpi) { return convert(value, QXUnitPoint, QXUnitInch) * dpi; }

float CRVCommon::mm2Twip(float value) { return convert(value, QXUnitMillimetre, QXUnitTwip); }
float CRVCommon::pt2Twip(float value) { return convert(value, QXUnitPoint, QXUnitTwip); }
float CRVCommon::twip2Mm(float value) { return convert(value, QXUnitTwip, QXUnitMillimetre); }
float CRVCommon::twip2Pt(float value) { return convert(value, QXUnitTwip, QXUnitPoint); }

// The screen is asked through the application's and the screen's properties, so that this
// library does not load Qt Gui: the batch, which has no screen, uses it too.
int CRVCommon::screenDpi() {
    // Without an application object, or when it has no such property, the lookup ends in a null
    // pointer and the function falls through to 96.
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        if (const QObject* screen = app->property("primaryScreen").value<QObject*>()) {
            // Rounds to the nearest whole number; a missing property reads as 0, which the test
            // below turns into the fallback.
            const int dpi = int(std::lround(screen->property("logicalDotsPerInchX").toReal()));
            if (dpi > 0) return dpi;
        }
    }
    return 96;
}

float CRVCommon::pt2Px(float value) {
    // Negative values become 0, and so does NaN, because its comparison is false. At 96 dpi, 12
    // points give 16 pixels.
    const float v = value > 0.0f ? value : 0.0f;
    return v * float(screenDpi()) / 72.0f;
}

float CRVCommon::px2Pt(float value) {
    const float v = value > 0.0f ? value : 0.0f;
    return v * 72.0f / float(screenDpi());
}

// Computes a * b / c rounded to nearest, halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2
// gives -4. A zero divisor or a result beyond int returns -1, which a caller cannot tell from a
// true result of -1.
int CRVCommon::mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // Two 32-bit factors give at most 2^62 in magnitude, so the product and its negation fit in 64
    // bits.
    const int64_t product = int64_t(a) * int64_t(b);
    const bool negative = (product < 0) != (c < 0);
    const uint64_t num = uint64_t(product < 0 ? -product : product);
    // Widened before the sign change, since INT32_MIN has no positive counterpart in 32 bits.
    const uint64_t den = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
    const uint64_t q = (num + den / 2) / den;
    // The negative side reaches one further, so a magnitude of 2^31 still yields INT32_MIN.
    if (q > uint64_t(INT32_MAX) + (negative ? 1 : 0)) return -1;
    return negative ? int(-int64_t(q)) : int(q);
}

namespace {
// Truncation toward zero into 32 bits; values outside the range saturate.
int truncToInt(float v) {
    // NaN is the one value unequal to itself; converting it to int would be undefined.
    if (!(v == v)) return 0;
    // The literal rounds to 2^31 as a float, so this catches the first float that no longer fits.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int(v);
}
} // namespace

// The fraction is dropped before scaling: 10.9 pixels at 96 dpi count as 10 and give 150 twips.
// Unlike px2Pt, negative input is kept.
float CRVCommon::px2Twip(float value) { return float(mulDiv(truncToInt(value), 1440, screenDpi())); }
float CRVCommon::twip2Px(float value) { return float(mulDiv(truncToInt(value), screenDpi(), 1440)); }

// Pulls p2 towards p1 by length and leaves p1 alone. From (0,0) to (30,40) the line is 50 long;
// cutting 10 gives a ratio of 0.8 and p2 = (24,32). A length beyond the line's own makes the ratio
// negative and puts p2 on the far side of p1.
void CRVCommon::cutLine(QPoint& p1, QPoint& p2, float length) {
    const int dx = p2.x() - p1.x();
    const int dy = p2.y() - p1.y();
    const float len = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    // Coinciding points have no direction, and the division below needs a non-zero length.
    if (len == 0.0f) return;
    const float r = (len - length) / len;
    p2.setX(truncToInt(float(p1.x()) + float(dx) * r));
    p2.setY(truncToInt(float(p1.y()) + float(dy) * r));
}

void CRVCommon::parallelTranslationLine(QPoint& p1, QPoint& p2, float distance) {
    // The angle is taken before either point moves, so both ends are shifted along the same
    // direction. Coinciding points give an angle of 0.
    const float theta = std::atan2(float(p2.y() - p1.y()), float(p2.x() - p1.x()));
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    for (QPoint* p : {&p1, &p2}) {
        const CRVTransMatrix m(cs, sn, -sn, cs, float(p->x()), float(p->y()));
        const auto moved = m.translate(0.0f, distance);
        p->setX(truncToInt(moved.x));
        p->setY(truncToInt(moved.y));
    }
}
