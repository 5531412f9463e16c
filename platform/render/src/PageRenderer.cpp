/*
 * Draws one poppler page on a cairo context with an extra turn, a scale and a shifted origin. The
 * constructor measures the page and fixes the turn; fromTwips, draw and drawFromPixel rely on
 * those values, and both drawing methods end in drawTurned.
 */
#include "PageRenderer.h"

#include <algorithm>
#include <utility>

namespace QXRenderNS {

ShownPage::ShownPage(PopplerPagePtr page, int rotation, int own) : m_page(std::move(page)) {
    if (!m_page) return;
    poppler_page_get_size(m_page.get(), &m_popplerWidth, &m_popplerHeight);
    // The remainder can be negative, so it is brought into 0 to 359: rotation 0 with own 90 gives
    // -90, then 270.
    m_extra = ((rotation - own) % 360 + 360) % 360;
    m_width = m_popplerWidth;
    m_height = m_popplerHeight;
    if (m_extra == 90 || m_extra == 270) std::swap(m_width, m_height);
}

PointRect ShownPage::fromTwips(const TwipRect& clip, long pageHeight) const {
    // Twips count up from the bottom, points down from the top: with height 15840, twips 15840 and
    // 14400 become 0 and 72.
    const double height = pageHeight > 0 ? double(pageHeight) : m_height * 20.0;
    const double low = double(std::min(clip.top, clip.bottom)), high = double(std::max(clip.top, clip.bottom));
    return {double(std::min(clip.left, clip.right)) / 20.0, (height - high) / 20.0,
            double(std::max(clip.left, clip.right)) / 20.0, (height - low) / 20.0};
}

void ShownPage::draw(cairo_t* cr, const PointRect& clip, double scale, bool background) const {
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -clip.left, -clip.top);
    if (background) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, m_width, m_height);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    drawTurned(cr);
    cairo_restore(cr);
}

void ShownPage::drawFromPixel(cairo_t* cr, long x, long y, double scale) const {
    cairo_save(cr);
    // The whole-pixel shift first, so that it stays exact whatever the scale.
    cairo_translate(cr, -double(x), -double(y));
    cairo_scale(cr, scale, scale);
    drawTurned(cr);
    cairo_restore(cr);
}

void ShownPage::drawTurned(cairo_t* cr) const {
    // Poppler draws the page turned by its own rotation; the extra turn is clockwise.
    cairo_matrix_t turn;
    switch (m_extra) {
    // Maps (x, y) to (height - y, x), so the top left corner moves to the top right.
    case 90: cairo_matrix_init(&turn, 0, 1, -1, 0, m_popplerHeight, 0); break;
    case 180: cairo_matrix_init(&turn, -1, 0, 0, -1, m_popplerWidth, m_popplerHeight); break;
    case 270: cairo_matrix_init(&turn, 0, -1, 1, 0, 0, m_popplerWidth); break;
    default: cairo_matrix_init_identity(&turn); break;
    }
    cairo_save(cr);
    cairo_transform(cr, &turn);
    poppler_page_render(m_page.get(), cr);
    cairo_restore(cr);
}

} // namespace QXRenderNS
