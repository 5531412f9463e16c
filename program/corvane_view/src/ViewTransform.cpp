/*
 * Converts rectangles between page, view and client coordinates and works out zoom and display
 * size. Going from page to client adds the page offset, scales, then adds the centring and
 * subtracts the scroll position; the way back undoes these steps in reverse. Each scaling rounds
 * to whole units, so a round trip can differ slightly from where it began.
 */
#include "corvane_view/ViewTransform.h"

#include <array>

#include "gleaner/GleanerGeometry.h"

using Tallowin::GleanerRect;
using Tallowin::RoundHalfUp;

namespace CorvaneView {

GleanerRect ScaleRect(const GleanerRect& rect, double a, double b) {
    auto f = [a, b](int v) { return RoundHalfUp(double(v) * a / b); };
    return GleanerRect(f(rect.left), f(rect.top), f(rect.right), f(rect.bottom));
}

double DisplayScale(int screenDpi, int textDpi, int zoom) {
    // Without a usable text dpi the scale is 1. Otherwise 96 over 300 dpi at zoom 50 gives 0.16.
    if (textDpi <= 0) return 1.0;
    return double(screenDpi) / double(textDpi) * double(zoom) / 100.0;
}

// The zoom need not be a preset itself: 110 goes up to 125 or down to 100. The result is -1 when
// no preset lies further that way, as above 1600.
int NextZoomPreset(int zoom, bool up) {
    static constexpr std::array<int, 10> presets = {25, 50, 75, 100, 125, 150, 200, 400, 800, 1600};
    if (up) {
        for (int p : presets)
            if (p > zoom) return p;
    } else {
        for (auto it = presets.rbegin(); it != presets.rend(); ++it)
            if (*it < zoom) return *it;
    }
    return -1;
}

ScrollFit FitPage(int fitMode, QSize windowSize, QSize pageSize, int textDpi, int screenDpi, int zoom) {
    const double W = windowSize.width(), H = windowSize.height();
    const double pw = pageSize.width(), ph = pageSize.height();
    const double dpi = textDpi, sdpi = screenDpi;
    ScrollFit fit;
    fit.zoom = zoom;
    if ((fitMode == 1 || fitMode == 2) && pw > 0 && ph > 0 && H > 0) {
        double width = 0, height = 0;
        // Mode 1 shows the whole page, so the tighter side decides; mode 2 takes the window's
        // width. An 800 by 600 window and a 1000 by 2000 page give height 600 and width 300 in
        // mode 1.
        if (fitMode == 1 && W / H > pw / ph) {
            height = H;
            width = RoundHalfUp(pw * height / ph);
        } else {
            width = W;
            height = RoundHalfUp(ph * width / pw);
        }
        fit.zoom = RoundHalfUp(width * dpi * 100.0 / (pw * sdpi));
        fit.size = QSize(int(width), int(height));
        return fit;
    }
    if (dpi <= 0) return fit;
    fit.size = QSize(RoundHalfUp(pw * sdpi * (zoom / 100.0) / dpi), RoundHalfUp(ph * sdpi * (zoom / 100.0) / dpi));
    return fit;
}

GleanerRect CViewTransform::ToView(const GleanerRect& rect) const {
    GleanerRect r = rect;
    r.OffsetRect(pageOffset.x(), pageOffset.y());
    return ScaleRect(r, scale, 1.0);
}

GleanerRect CViewTransform::FromView(const GleanerRect& rect) const {
    // The offset is in page units, so the scale has to be undone before it is subtracted.
    GleanerRect r = ScaleRect(rect, 1.0, scale);
    r.OffsetRect(-pageOffset.x(), -pageOffset.y());
    return r;
}

GleanerRect CViewTransform::ToClient(const GleanerRect& rect) const {
    GleanerRect r = ToView(rect);
    r.OffsetRect(centring.x() - scroll.x(), centring.y() - scroll.y());
    return r;
}

GleanerRect CViewTransform::FromClient(const GleanerRect& rect) const {
    GleanerRect r = rect;
    r.OffsetRect(scroll.x() - centring.x(), scroll.y() - centring.y());
    return FromView(r);
}

} // namespace CorvaneView
