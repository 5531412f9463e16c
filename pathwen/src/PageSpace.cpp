/*
 * Derives a page's geometry from its boxes and rotation, then maps user-space points through it.
 * The choose method has to run before any mapping, since it sets the rotation matrix, media height
 * and box corner that the mapping methods share. A point passes through the caller's matrix, the
 * shift to the media box's corner and the rotation, all with y upwards; only then is y flipped and
 * the target box's corner subtracted.
 */
#include "PageSpace.h"

#include <algorithm>
#include <cmath>

#include <qxpdf/QXPDFPage.h>

namespace Pathwen {

namespace {

bool isQuarterTurn(int rotation) { return rotation == 90 || rotation == 270; }

} // namespace

// The remainder keeps the sign of its operand, hence the correction: -90 becomes 270, 450 becomes
// 90, and 45 falls back to 0.
int PageSpace::normalizeRotation(long long rotate) {
    long long r = rotate % 360;
    if (r < 0) r += 360;
    return (r % 90 == 0) ? static_cast<int>(r) : 0;
}

void PageSpace::choose(const QXPDFNS::QXPDFPage* page) {
    // Everything is reset before the null test, so nothing of the previous page survives.
    m_rotation = 0;
    m_mediaWidth = m_mediaHeight = 0;
    m_pageWidth = m_pageHeight = 0;
    m_boxLeft = m_boxTop = m_boxRight = m_boxBottom = 0;
    m_originX = m_originY = 0;
    m_rotationMatrix = Affine{};
    if (!page) return;

    m_rotation = normalizeRotation(page->getRotate());

    QXPDFNS::QXPDFRect media;
    page->getMediaBox(media); // a missing box gives the fallback size
    media.normalize();
    // Everything is measured from the media box's lower-left corner, which need not be (0, 0).
    m_originX = media.x0;
    m_originY = media.y0;
    const double w = std::fabs(double(media.x1) - media.x0);
    const double h = std::fabs(double(media.y1) - media.y0);
    // Media sizes are those after rotation: a 612 x 792 page turned by 90 has width 792 and height
    // 612.
    m_mediaWidth = isQuarterTurn(m_rotation) ? h : w;
    m_mediaHeight = isQuarterTurn(m_rotation) ? w : h;

    // The whole media box is the target until another box is found.
    m_pageWidth = m_mediaWidth;
    m_pageHeight = m_mediaHeight;
    m_boxRight = m_mediaWidth;
    m_boxBottom = m_mediaHeight;

    QXPDFNS::QXPDFRect box;
    bool found = false;
    switch (m_targetBoxType) {
    case QXPW_MediaBox: break;
    case QXPW_TrimBox: found = page->getTrimBox(box, false); break;
    case QXPW_BleedBox: found = page->getBleedBox(box, false); break;
    case QXPW_ArtBox: found = page->getArtBox(box, false); break;
    // Type values not listed above select the crop box.
    default: found = page->getCropBox(box, false); break;
    }
    if (found) {
        box.normalize();
        applyBox(box.x0 - m_originX, box.y0 - m_originY, box.x1 - m_originX, box.y1 - m_originY);
    }

    // The page rotation, after the shift that puts the media box's corner at (0, 0).
    const double W = m_mediaWidth, H = m_mediaHeight;
    // W and H are the rotated sizes. At 90, (x, y) goes to (y, H - x), so the lower-left corner of
    // a 612 x 792 page lands at (0, 612), the upper left.
    Affine r;
    switch (m_rotation) {
    case 90: r = {0, -1, 1, 0, 0, H}; break;
    case 180: r = {-1, 0, 0, -1, W, H}; break;
    case 270: r = {0, 1, -1, 0, W, 0}; break;
    default: break;
    }
    m_rotationMatrix = Affine{1, 0, 0, 1, -m_originX, -m_originY} * r;
}

// Takes unrotated edges relative to the media box's corner and stores them rotated, measured from
// the top left. On a 612 x 792 page turned by 90, the box 10 20 600 780 gets left 20, top 10,
// right 780, bottom 600 and a page size of 760 x 590.
void PageSpace::applyBox(double x0, double y0, double x1, double y1) {
    const double W = m_mediaWidth, H = m_mediaHeight;
    if (isQuarterTurn(m_rotation)) {
        m_pageWidth = std::fabs(y1 - y0);
        m_pageHeight = std::fabs(x1 - x0);
    } else {
        m_pageWidth = std::fabs(x1 - x0);
        m_pageHeight = std::fabs(y1 - y0);
    }
    switch (m_rotation) {
    case 90:
        m_boxLeft = y0, m_boxTop = x0, m_boxRight = y1, m_boxBottom = x1;
        break;
    case 180:
        m_boxLeft = W - x1, m_boxTop = y0, m_boxRight = W - x0, m_boxBottom = y1;
        break;
    case 270:
        m_boxLeft = W - y1, m_boxTop = H - x1, m_boxRight = W - y0, m_boxBottom = H - x0;
        break;
    default:
        m_boxLeft = x0, m_boxTop = H - y1, m_boxRight = x1, m_boxBottom = H - y0;
        break;
    }
}

PagePoint PageSpace::mapPoint(const Affine& m, double x, double y) const {
    const Affine p = m * m_rotationMatrix;
    return {p.x(x, y) - m_boxLeft, m_mediaHeight - p.y(x, y) - m_boxTop};
}

PageBox PageSpace::mapUnitBox(const Affine& m) const {
    // All four corners are needed, because under rotation or skew any of them can be the extreme
    // one.
    const PagePoint c[4] = {mapPoint(m, 0, 0), mapPoint(m, 1, 0), mapPoint(m, 1, 1), mapPoint(m, 0, 1)};
    PageBox b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const PagePoint& p : c) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Not a bounding box under rotation: a turn by 45 degrees puts both corners at the same x, which
// gives width 0.
PageBox PageSpace::mapDiagonal(const Affine& m) const {
    const PagePoint p = mapPoint(m, 0, 0), q = mapPoint(m, 1, 1);
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

CQXPW_TransMatrix PageSpace::pageMatrix(const Affine& m) const {
    const Affine p = m * m_rotationMatrix;
    return {p.a, p.b, p.c, p.d, p.e, p.f};
}

PagePoint PageSpace::mapVector(const Affine& m, double w, double h) const {
    const Affine p = m * m_rotationMatrix;
    // The signs are kept: on an upright page with an identity matrix, (50, 20) becomes (50, -20),
    // a vector pointing up.
    return {p.a * w + p.c * h, -(p.b * w + p.d * h)};
}

} // namespace Pathwen
