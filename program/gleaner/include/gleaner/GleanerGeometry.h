// Rectangle transforms between PDF points, upright page points, display units and
// millimetres, for one page record. textDpi: the option text_dpi, the display units per inch.
#pragma once

#include "gleaner_export.h"

#include "gleaner/CGleanerPage.h"
#include "gleaner/GleanerTypes.h"

namespace Tallowin {

// int(x + 0.5) truncated toward zero (so −1.5 gives −1), saturating at the int range.
GLEANER_EXPORT int RoundHalfUp(double x);

// Each coordinate multiplied in double precision and rounded half up.
GLEANER_EXPORT GleanerRect ScaleAreaRect(const GleanerRect& rect, double fx, double fy);

// A character box in PDF user space (y up, crop box and box in points) to the page
// turned by its own rotation, y down, relative to the crop box. For an unrotated
// page the result's fourth value is the box's top and its second the bottom.
GLEANER_EXPORT GleanerRectF PdfRectToPageRect(const CGleanerPage& page, const GleanerRectF& cropBox, const GleanerRectF& rect);
// A rectangle from PdfRectToPageRect turned by the user's rotation, in display units.
GLEANER_EXPORT GleanerRectF PageRectToDispRect(const CGleanerPage& page, const GleanerRectF& rect, int textDpi);
// Display units to millimetres; the second and fourth values measured upwards from
// the unrotated page height plus 0.5 mm.
GLEANER_EXPORT GleanerRectF DispRectToMmRect(const CGleanerPage& page, const GleanerRectF& rect, int textDpi);
// Display units to PDF points with y up from the bottom of the page as displayed,
// shifted up by half a millimetre: the region handed to text extraction.
GLEANER_EXPORT GleanerRectF DispRectToPdfRect(const CGleanerPage& page, const GleanerRectF& rect, int textDpi);

// The page's first extraction range, else the whole page.
GLEANER_EXPORT GleanerRect PageExtractRect(const CGleanerPage& page);
// The page's first exclusion range, else empty.
GLEANER_EXPORT GleanerRect PageExcludeRect(const CGleanerPage& page);
// An area takes part in the output when it meets the extraction range and does not lie wholly
// inside the exclusion range (rectangles in any corner order).
GLEANER_EXPORT bool TakesPartInOutput(const GleanerRect& area, const GleanerRect& range, const GleanerRect& exclusion);

} // namespace Tallowin
