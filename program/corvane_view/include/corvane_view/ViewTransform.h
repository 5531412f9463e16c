// The page view's units. Display units are pixels of the page at the option text_dpi; view
// pixels are display units moved by the page offsets and multiplied by the display scale
// (screen DPI ÷ text_dpi × zoom ÷ 100), each coordinate rounded half up; client pixels are view
// pixels less the scroll position plus the centring offset of a page smaller than the window.
#pragma once

#include "corvane_view_export.h"

#include <QPoint>
#include <QSize>

#include "gleaner/GleanerTypes.h"

namespace CorvaneView {

// Each coordinate becomes RoundHalfUp(v × a ÷ b).
CORVANE_VIEW_EXPORT Tallowin::GleanerRect ScaleRect(const Tallowin::GleanerRect& rect, double a, double b);

// screen DPI ÷ text DPI × zoom ÷ 100, in that order.
CORVANE_VIEW_EXPORT double DisplayScale(int screenDpi, int textDpi, int zoom);

// The next zoom preset above (or below) zoom among 25 … 1600 percent; −1 when there is none.
CORVANE_VIEW_EXPORT int NextZoomPreset(int zoom, bool up);

// The scroll size of a page of pageSize display units in a window of windowSize pixels, and for
// fit modes 1 (whole page) and 2 (page width) the zoom that gives it (else zoom unchanged).
struct CORVANE_VIEW_EXPORT ScrollFit {
    QSize size;
    int zoom = 100;
};
CORVANE_VIEW_EXPORT ScrollFit FitPage(int fitMode, QSize windowSize, QSize pageSize, int textDpi, int screenDpi, int zoom);

class CORVANE_VIEW_EXPORT CViewTransform {
public:
    double scale = 1.0;
    QPoint pageOffset; // display units
    QPoint scroll;     // view pixels
    QPoint centring;   // client pixels

    Tallowin::GleanerRect ToView(const Tallowin::GleanerRect& rect) const;
    Tallowin::GleanerRect FromView(const Tallowin::GleanerRect& rect) const;
    Tallowin::GleanerRect ToClient(const Tallowin::GleanerRect& rect) const;
    Tallowin::GleanerRect FromClient(const Tallowin::GleanerRect& rect) const;
    QPoint ClientToView(QPoint p) const { return p + scroll - centring; }
    QPoint ViewToClient(QPoint p) const { return p - scroll + centring; }
};

} // namespace CorvaneView
