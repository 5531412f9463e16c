// Draws a poppler page as shown (turned from its user space by a rotation) into cairo.
#pragma once

#include "PictureCulling.h"
#include "PopplerHandles.h"
#include "qxrender/RenderTypes.h"

namespace QXRenderNS {

// A rectangle of the shown page in points, origin top left, y down.
struct PointRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

class ShownPage {
public:
    // rotation: the turn the page is shown with (0, 90, 180, 270, from user space); own: the
    // page's /Rotate, which poppler applies by itself.
    ShownPage(PopplerPagePtr page, int rotation, int own);

    bool valid() const { return m_page != nullptr && m_width > 0 && m_height > 0; }
    double width() const { return m_width; } // points
    double height() const { return m_height; }
    PointRect whole() const { return {0, 0, m_width, m_height}; }
    // A clip in twips (y up from the bottom of a page pageHeight twips high; 0: this page's).
    PointRect fromTwips(const TwipRect& clip, long pageHeight) const;
    // A rectangle of the page shown in the page's user space; false unless the page is shown
    // unturned (no rotation of its own, none added).
    bool toUser(const PointRect& shown, UserRect& out) const;
    // The same page, from another copy of it.
    ShownPage withPage(PopplerPagePtr page) const;

    // Draws the page so that the clip's top left lands at the context's origin, scale device
    // units a point. With background, the clip is painted white first.
    void draw(cairo_t* cr, const PointRect& clip, double scale, bool background) const;
    // Draws the page at scale device units a point with the device pixel (x, y) of the whole
    // page's drawing at the context's origin: a whole number of pixels, so that a part drawn
    // alone has the same pixels as that part of the whole page.
    void drawFromPixel(cairo_t* cr, long x, long y, double scale) const;

private:
    // Poppler's drawing of the page turned by the extra rotation, in points of the page shown.
    void drawTurned(cairo_t* cr) const;

    PopplerPagePtr m_page;
    int m_own = 0;             // the page's own /Rotate
    int m_extra = 0;           // the turn added to poppler's own
    double m_popplerWidth = 0; // poppler's size (its own rotation applied)
    double m_popplerHeight = 0;
    double m_width = 0, m_height = 0;
};

} // namespace QXRenderNS
