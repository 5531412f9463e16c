// The areas of a page that an export writes, in output order, and the sizes of an image area.
#pragma once

#include <QList>

#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

#include "corvane_recognition/CFrameRect.h" // IntersectRects

struct PageRange {
    int start = 1;
    int end = 0;
    bool Contains(int pageNo) const { return pageNo >= start && pageNo <= end; }
};

// One-based pages of the export range as the options give it (all pageCount pages, the current
// page, or exp_pageno_top to exp_pageno_end). currentPage: the zero-based page meant by the
// current page.
PageRange ExportPageRange(const Tallowin::CGleanerOption& options, int pageCount, int currentPage);


// The text areas and then the image areas of the page that meet the extraction range (not only
// at its edge) and do not lie wholly inside the exclusion range, stably sorted by output_order.
QList<Tallowin::CGleanerArea> SelectExportAreas(const Tallowin::CGleanerPage& page,
                                                const Tallowin::GleanerRect& extractRange,
                                                const Tallowin::GleanerRect& excludeRange);

struct ImageSizes {
    int elementWidth = 0; // screen pixels for the img element
    int elementHeight = 0;
    int imageWidth = 0; // pixels of the image file at image_dpi
    int imageHeight = 0;
};
// The sizes of an image area's part inside the extraction range of page.
ImageSizes ComputeImageSizes(const Tallowin::CGleanerPage& page, const Tallowin::GleanerRect& area,
                             const Tallowin::GleanerRect& extractRange, int textDpi, int imageDpi);
