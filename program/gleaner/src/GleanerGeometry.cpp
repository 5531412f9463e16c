// Page display sizes and the rectangle transforms of a page record.
#include "gleaner/GleanerGeometry.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <utility>

#include "brasken_common/CRVCommon.h"

namespace Tallowin {

namespace {

// Converting a double outside the int range is undefined in C++, so such values stop at the limits
// and NaN becomes 0. Other values are cut towards zero.
int truncSaturated(double v) {
    if (!(v == v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

int quarterTurnDegrees(int code) {
    switch (code) {
    case 1: return 90;
    case 2: return 180;
    case 3: return 270;
    default: return 0;
    }
}

bool isQuarterOrThreeQuarters(int code) { return code == 1 || code == 3; }

// The page size in points, as displayed: exchanged for each odd rotation.
std::pair<float, float> displayedSizeInPoints(const CGleanerPage& page) {
    // The two exchanges cancel out when both rotations are odd: a 210 x 297 mm page with
    // page_org_rotate 1 is 297 wide, and with page_rotate 1 as well it is 210 wide again.
    float w = CRVCommon::twip2Pt(CRVCommon::mm2Twip(float(page.page_width_mm)));
    float h = CRVCommon::twip2Pt(CRVCommon::mm2Twip(float(page.page_height_mm)));
    if (isQuarterOrThreeQuarters(page.page_org_rotate)) std::swap(w, h);
    if (isQuarterOrThreeQuarters(page.page_rotate)) std::swap(w, h);
    return {w, h};
}

void scaleDividers(QList<float>& dividers, double factor) {
    for (float& d : dividers) d = float(double(d) * factor);
}

// Dividers outside the area go to its middle.
void keepDividersInside(QList<float>& dividers, int extent) {
    // The middle is an integer division: with extent 101, a divider at 150 goes to 50.
    for (float& d : dividers)
        if (d < 0.0f || d > float(extent)) d = float(extent / 2);
}

} // namespace

// 2.5 becomes 3 and 2.4 becomes 2; results too large for int stop at its limits.
int RoundHalfUp(double x) { return truncSaturated(x + 0.5); }

// Each edge is rounded by itself, not the width, so two areas that share an edge before scaling
// still share it afterwards.
GleanerRect ScaleAreaRect(const GleanerRect& rect, double fx, double fy) {
    return GleanerRect(RoundHalfUp(rect.left * fx), RoundHalfUp(rect.top * fy), RoundHalfUp(rect.right * fx),
                       RoundHalfUp(rect.bottom * fy));
}

int CGleanerPage::GetRotation() const {
    // The turns add up modulo a full circle: codes 3 and 2 give 270 + 180 = 450, so 90 degrees and
    // code 1.
    const int degrees = (quarterTurnDegrees(page_org_rotate) + quarterTurnDegrees(page_rotate)) % 360;
    return degrees >= 270 ? 3 : degrees >= 180 ? 2
                            : degrees >= 90    ? 1
                                               : 0;
}

void CGleanerPage::SetDisplayDpi(int dpi, bool scaleAreas) {
    // A resolution of zero or less leaves the page and its areas untouched.
    if (dpi <= 0) return;
    float w = CRVCommon::twip2Disp(CRVCommon::mm2Twip(float(page_width_mm)), float(dpi));
    float h = CRVCommon::twip2Disp(CRVCommon::mm2Twip(float(page_height_mm)), float(dpi));
    // A quarter or three-quarter turn in total exchanges the sides; two odd rotations add up to an
    // even one and leave them.
    if (isQuarterOrThreeQuarters(GetRotation())) std::swap(w, h);
    const int newWidth = truncSaturated(w);
    const int newHeight = truncSaturated(h);

    if (scaleAreas) {
        // A page already at this size keeps its areas exactly: scaling by the new size
        // over its truncation would move them a unit now and then on every reload.
        double fx = 1.0;
        double fy = 1.0;
        // A page without a size yet has nothing to scale from, so the factors stay 1.
        if ((newWidth != page_width || newHeight != page_height) && page_width > 0 && page_height > 0) {
            // The factor uses the size before truncation: from a page_width of 600 to w = 1200.6
            // it is 2.001, though the stored width becomes 1200.
            fx = double(w) / page_width;
            fy = double(h) / page_height;
        }
        const bool rescale = fx != 1.0 || fy != 1.0;
        for (int i = 0; i < areaListCount; ++i) {
            for (CGleanerArea& area : *AreaLists(i)) {
                if (rescale) {
                    area.rect = ScaleAreaRect(area.rect, fx, fy);
                    // Dividers are offsets inside the area, so they take the same factor as its
                    // edges.
                    scaleDividers(area.table.x, fx);
                    scaleDividers(area.table.y, fy);
                }
                // List 0 holds the text areas; the steps below are for them alone. Their character
                // boxes are dropped even when nothing was rescaled.
                if (i != 0) continue;
                area.char_boxes.clear();
                if (area.is_table) {
                    // This has to follow the scaling of the rectangle, since the new width is the
                    // bound.
                    keepDividersInside(area.table.x, area.rect.Width());
                    keepDividersInside(area.table.y, area.rect.Height());
                }
            }
        }
    }
    // Stored last, because the comparison and the factors above need the old size. This also
    // happens when scaleAreas is false, so the areas then keep coordinates of the former size.
    page_width = newWidth;
    page_height = newHeight;
}

GleanerRectF PdfRectToPageRect(const CGleanerPage& page, const GleanerRectF& cropBox, const GleanerRectF& rect) {
    // Coordinates become relative to the crop box's lower left corner, still counting upwards.
    const float r0 = rect.left - cropBox.left;
    const float r2 = rect.right - cropBox.left;
    const float r1 = rect.top - cropBox.bottom;
    const float r3 = rect.bottom - cropBox.bottom;
    float wb = std::fabs(cropBox.left - cropBox.right);
    float hb = std::fabs(cropBox.bottom - cropBox.top);
    // From here wb and hb are the sides of the page as turned by page_org_rotate.
    if (isQuarterOrThreeQuarters(page.page_org_rotate)) std::swap(wb, hb);
    // The results count downwards from the top. For input with top above bottom, each case puts
    // the larger downward value into top, and PageRectToDispRect keeps that order. In a 600 x 800
    // box at the origin, left 100, top 700, right 200, bottom 650 becomes (100, 150, 200, 100)
    // with code 0 and (650, 200, 700, 100) with code 1.
    switch (page.page_org_rotate) {
    case 1: return GleanerRectF(r3, r2, r1, r0);
    case 2: return GleanerRectF(wb - r2, r1, wb - r0, r3);
    case 3: return GleanerRectF(wb - r1, hb - r0, wb - r3, hb - r2);
    default: return GleanerRectF(r0, hb - r3, r2, hb - r1);
    }
}

GleanerRectF PageRectToDispRect(const CGleanerPage& page, const GleanerRectF& r, int textDpi) {
    // The size already includes page_rotate, as the cases below place the rectangle on the turned
    // page. With w = 800 and code 1, (100, 150, 200, 100) becomes (650, 200, 700, 100).
    const auto [w, h] = displayedSizeInPoints(page);
    GleanerRectF turned;
    switch (page.page_rotate) {
    case 1: turned = GleanerRectF(w - r.top, r.right, w - r.bottom, r.left); break;
    case 2: turned = GleanerRectF(w - r.right, h - r.bottom, w - r.left, h - r.top); break;
    case 3: turned = GleanerRectF(r.bottom, h - r.left, r.top, h - r.right); break;
    default: turned = r; break;
    }
    const float dpi = float(textDpi);
    return GleanerRectF(CRVCommon::pt2Disp(turned.left, dpi), CRVCommon::pt2Disp(turned.top, dpi),
                        CRVCommon::pt2Disp(turned.right, dpi), CRVCommon::pt2Disp(turned.bottom, dpi));
}

GleanerRectF DispRectToMmRect(const CGleanerPage& page, const GleanerRectF& r, int textDpi) {
    const float dpi = float(textDpi);
    const auto mm = [dpi](float v) { return CRVCommon::twip2Mm(CRVCommon::disp2Twip(v, dpi)); };
    const float height = float(page.page_height_mm);
    // Left and right just change unit; top and bottom are turned to count upwards and moved by
    // half a millimetre.
    return GleanerRectF(mm(r.left), height - mm(r.top) + 0.5f, mm(r.right), height - mm(r.bottom) + 0.5f);
}

GleanerRectF DispRectToPdfRect(const CGleanerPage& page, const GleanerRectF& r, int textDpi) {
    const float halfMm = CRVCommon::twip2Pt(CRVCommon::mm2Twip(0.5f));
    // This is the height as displayed, after both rotations. The shift is the same half millimetre
    // as in DispRectToMmRect, expressed in points.
    const float h = displayedSizeInPoints(page).second;
    const float dpi = float(textDpi);
    const auto pt = [dpi](float v) { return CRVCommon::twip2Pt(CRVCommon::disp2Twip(v, dpi)); };
    return GleanerRectF(pt(r.left), h - pt(r.top) + halfMm, pt(r.right), h - pt(r.bottom) + halfMm);
}

namespace {

// Puts exchanged edges in order; the minimum and maximum in intersectRect give a true overlap only
// for ordered rectangles.
GleanerRect normalizedRect(const GleanerRect& r) {
    return GleanerRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
}

GleanerRect intersectRect(const GleanerRect& a, const GleanerRect& b) {
    return GleanerRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
}

} // namespace

GleanerRect PageExtractRect(const CGleanerPage& page) {
    // Only the first range area counts; without one the whole page is the range.
    if (!page.range_areas.isEmpty()) return page.range_areas.first().rect;
    return GleanerRect(0, 0, page.page_width, page.page_height);
}

GleanerRect PageExcludeRect(const CGleanerPage& page) {
    return page.exclude_areas.isEmpty() ? GleanerRect() : page.exclude_areas.first().rect;
}

bool TakesPartInOutput(const GleanerRect& area, const GleanerRect& range, const GleanerRect& exclusion) {
    const GleanerRect r = normalizedRect(area);
    // Touching the range with some part is enough; the area need not lie inside it.
    if (intersectRect(r, normalizedRect(range)).IsRectEmpty()) return false;
    const GleanerRect inExclusion = intersectRect(r, normalizedRect(exclusion));
    // An area drops out only when the exclusion covers it whole. Across 10 to 50, an exclusion
    // from 0 to 40 leaves the overlap 10 to 40, which differs from the area, so it stays; one from
    // 0 to 60 removes it.
    return inExclusion.IsRectEmpty() || !(inExclusion == r);
}

} // namespace Tallowin
