/*
 * Turns a toolkit page into the application's page record: the crop box size rounded to whole
 * units, with the page's own rotation and the user's kept apart.
 */
#include "corvane_docsvc/PageRecord.h"

#include <cmath>

#include "qxtoolkit/PtlPDFDocument.h"

Tallowin::CGleanerPage MakePageRecord(const QXToolkitNS::PtlPage& page, int optRotate) {
    Tallowin::CGleanerPage record;
    const QXToolkitNS::PtlRect crop = page.getCropBox();
    record.page_width_mm = int(std::fabs(crop.getLeft() - crop.getRight()) + 0.5);
    record.page_height_mm = int(std::fabs(crop.getTop() - crop.getBottom()) + 0.5);
    // The toolkit's crop box is unrotated, as the record keeps it.
    const int rotate = page.getRotateNative();
    // Degrees become whole quarter turns, rounded down: 90 gives 1, 269 gives 2; a negative angle
    // gives 0.
    record.page_org_rotate = rotate >= 270 ? 3 : rotate >= 180 ? 2
                                             : rotate >= 90    ? 1
                                                               : 0;
    record.page_rotate = optRotate;
    return record;
}
