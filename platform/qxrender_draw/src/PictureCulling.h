// Pictures a drawing of part of a page never shows: a one-page copy where the image XObjects
// drawn wholly outside that part are blanked (a 1 x 1 picture in their place), so that Poppler
// decodes none of them. A blank picture paints only where the picture did, so the part's pixels
// stay the same.
#pragma once

namespace QXPDFNS {
class QXPDF;
} // namespace QXPDFNS

namespace QXRenderNS {

// A rectangle of the page's user space (PDF units, y up).
struct UserRect {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Blanks the image XObjects that page 1's own content draws wholly outside keep; answers the
// pixels of the pictures blanked. Nothing is blanked (0) when the page cannot be read to be sure
// of every use of a picture: a form drawn (it may draw the same pictures elsewhere), a picture
// not an object of its own, optional content.
long long blankPicturesOutside(QXPDFNS::QXPDF& pdf, const UserRect& keep);

} // namespace QXRenderNS
