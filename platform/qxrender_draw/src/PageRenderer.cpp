#include "PageRenderer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace QXRenderNS {

namespace {

// Poppler makes the colour profiles that all its pages share on its first page drawing, in
// statics it fills without a lock: two documents drawn at once on two threads for the first time
// would both fill them, and one would free what the other holds. The first drawing of the
// process therefore runs alone; later ones find the profiles made.
void renderPage(PopplerPage* page, cairo_t* cr) {
    static std::atomic<bool> profilesMade{false};
    static std::mutex firstDrawing;
    if (!profilesMade.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(firstDrawing);
        if (!profilesMade.load(std::memory_order_relaxed)) {
            poppler_page_render(page, cr);
            profilesMade.store(true, std::memory_order_release);
            return;
        }
    }
    poppler_page_render(page, cr);
}

} // namespace

ShownPage::ShownPage(PopplerPagePtr page, int rotation, int own) : m_page(std::move(page)) {
    if (!m_page) return;
    m_own = ((own % 360) + 360) % 360;
    poppler_page_get_size(m_page.get(), &m_popplerWidth, &m_popplerHeight);
    m_extra = ((rotation - own) % 360 + 360) % 360;
    m_width = m_popplerWidth;
    m_height = m_popplerHeight;
    if (m_extra == 90 || m_extra == 270) std::swap(m_width, m_height);
}

PointRect ShownPage::fromTwips(const TwipRect& clip, long pageHeight) const {
    const double height = pageHeight > 0 ? double(pageHeight) : m_height * 20.0;
    const double low = double(std::min(clip.top, clip.bottom)), high = double(std::max(clip.top, clip.bottom));
    return {double(std::min(clip.left, clip.right)) / 20.0, (height - high) / 20.0,
            double(std::max(clip.left, clip.right)) / 20.0, (height - low) / 20.0};
}

bool ShownPage::toUser(const PointRect& shown, UserRect& out) const {
    if (!m_page || m_own != 0 || m_extra != 0) return false;
    PopplerRectangle crop{};
    poppler_page_get_crop_box(m_page.get(), &crop);
    // Poppler draws the crop box's top left at the origin, y down.
    const double left = std::min(crop.x1, crop.x2), top = std::max(crop.y1, crop.y2);
    out = {left + shown.left, top - shown.bottom, left + shown.right, top - shown.top};
    return true;
}

ShownPage ShownPage::withPage(PopplerPagePtr page) const {
    ShownPage other(nullptr, 0, 0);
    other.m_page = std::move(page);
    other.m_own = m_own;
    other.m_extra = m_extra;
    other.m_popplerWidth = m_popplerWidth;
    other.m_popplerHeight = m_popplerHeight;
    other.m_width = m_width;
    other.m_height = m_height;
    return other;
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
    case 90: cairo_matrix_init(&turn, 0, 1, -1, 0, m_popplerHeight, 0); break;
    case 180: cairo_matrix_init(&turn, -1, 0, 0, -1, m_popplerWidth, m_popplerHeight); break;
    case 270: cairo_matrix_init(&turn, 0, -1, 1, 0, 0, m_popplerWidth); break;
    default: cairo_matrix_init_identity(&turn); break;
    }
    cairo_save(cr);
    cairo_transform(cr, &turn);
    renderPage(m_page.get(), cr);
    cairo_restore(cr);
}

} // namespace QXRenderNS
