/*
 * Turns the export options into a span of pages, picks the areas of a page that the two ranges
 * allow, and measures image areas. Selection compares rectangles in display coordinates. Sizes
 * count only the part of an area inside the extraction range; element pixels are cut down, file
 * pixels rounded.
 */
#include "PageAreas.h"

#include <algorithm>
#include <cmath>

#include "brasken_common/CRVCommon.h"
#include "gleaner/GleanerGeometry.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;
using Tallowin::GleanerRectF;

PageRange ExportPageRange(const Tallowin::CGleanerOption& options, int pageCount, int currentPage) {
    switch (options.exp_pageno_mode) {
    case 1: return {currentPage + 1, currentPage + 1};
    // Both numbers pass through as they stand, neither clamped to pageCount nor put in order: 3 to
    // 2 gives a range that contains no page.
    case 2: return {options.exp_pageno_top, options.exp_pageno_end};
    default: return {1, pageCount};
    }
}

QList<CGleanerArea> SelectExportAreas(const Tallowin::CGleanerPage& page, const GleanerRect& extractRange,
                                      const GleanerRect& excludeRange) {
    QList<CGleanerArea> selected;
    const auto take = [&](const QList<CGleanerArea>& list) {
        for (const CGleanerArea& area : list) {
            const GleanerRect excluded = IntersectRects(area.rect, excludeRange);
            // An area is dropped only when the overlap is all of it: y 400 to 600 against an
            // exclusion ending at 500 overlaps in 400 to 500 and stays.
            if (!excluded.IsRectEmpty() && excluded == area.rect) continue;
            if (IntersectRects(area.rect, extractRange).IsRectEmpty()) continue;
            selected.append(area);
        }
    };
    take(page.text_areas);
    take(page.image_areas);
    // Stability keeps a text area ahead of an image area of equal order, since texts are taken
    // first.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const CGleanerArea& a, const CGleanerArea& b) { return a.output_order < b.output_order; });
    return selected;
}

ImageSizes ComputeImageSizes(const Tallowin::CGleanerPage& page, const GleanerRect& area,
                             const GleanerRect& extractRange, int textDpi, int imageDpi) {
    ImageSizes sizes;
    const float dpi = float(textDpi);
    const GleanerRect inside = IntersectRects(area, extractRange);
    sizes.elementWidth = int(CRVCommon::pt2Px(CRVCommon::disp2Pt(float(inside.Width()), dpi)));
    sizes.elementHeight = int(CRVCommon::pt2Px(CRVCommon::disp2Pt(float(inside.Height()), dpi)));

    // The file's size: the clip the renderer is given, in twips measured from the page bottom.
    const GleanerRectF pageMm =
        Tallowin::DispRectToMmRect(page, GleanerRectF(0, 0, float(page.page_width), float(page.page_height)), textDpi);
    const float pageTwips = CRVCommon::mm2Twip(pageMm.top);
    GleanerRect range = extractRange;
    GleanerRect rect = area;
    range.OffsetRect(page.page_offset_x, page.page_offset_y);
    rect.OffsetRect(page.page_offset_x, page.page_offset_y);
    const GleanerRectF clip = Tallowin::DispRectToMmRect(page, GleanerRectF::fromRect(IntersectRects(range, rect)), textDpi);
    // Each edge is cut to a whole twip before subtracting, so position matters too: 20 mm is
    // 1133.86 twips, giving 1133 from 0 mm but 1134 from 20 mm (1133 to 2267).
    const int l = int(CRVCommon::mm2Twip(clip.left));
    const int r = int(CRVCommon::mm2Twip(clip.right));
    const int t = int(pageTwips - CRVCommon::mm2Twip(clip.top));
    const int b = int(pageTwips - CRVCommon::mm2Twip(clip.bottom));
    sizes.imageWidth = int(std::lround(CRVCommon::twip2Disp(float(r - l), float(imageDpi))));
    sizes.imageHeight = int(std::lround(CRVCommon::twip2Disp(float(b - t), float(imageDpi))));
    return sizes;
}
