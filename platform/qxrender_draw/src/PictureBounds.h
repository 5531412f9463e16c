// Pictures drawn far smaller than their own size. Poppler's cairo output decodes every image
// whole, at the size its dictionary declares, into a surface of four bytes a pixel before it
// scales it down, so a picture costs memory and time by what it declares, not by what the
// drawing shows or by what its data holds. A one-page copy hands Poppler instead each large image
// scaled down to the size it is drawn at, decoded a row at a time (PictureScaler).
//
// The rule: an image of more than kBoundFloor pixels that the page's content draws at less than
// half its own pixels is replaced by its samples scaled to the size drawn; one drawn wholly
// outside the part shown is blanked. An image declaring more pixels than the largest page
// image the engine ever draws (kMaxPicturePixels) is beyond what any page can show: a drawing
// that would show it is refused, or, for a drawing of the page to show or read it, drawn without
// it. (A long side alone is no reason: scaled, it fits.)
#pragma once

#include <vector>

#include "PictureCulling.h"
#include "qxrender/RenderTypes.h"

namespace QXPDFNS {
class QXPDF;
} // namespace QXPDFNS

namespace QXRenderNS {

// Images up to this many pixels are drawn as they are (a 64 MB surface in Poppler).
inline constexpr long long kBoundFloor = 16'000'000;
// The largest page image the engine draws (in pixels, and its longest side), and so the limit
// of a picture it shows.
inline constexpr double kMaxPicturePixels = 120e6;
inline constexpr int kMaxPictureSide = 30000;

// Whether an image of width x height is beyond what any page can show.
bool isBeyondAnyPage(long long width, long long height);

enum class PictureFit {
    AsTheyAre, // nothing to change: the page is drawn as it is
    Bounded,   // large pictures were scaled down or blanked in the copy
    Refused,   // the part drawn shows a picture beyond what any page can show, or one that
               // cannot be decoded within the decoder's memory bound
};

// Bounds the large pictures that page 1's content (and the forms it draws) shows at scale device
// pixels a point; keep: the part drawn in user space (null: the whole page). A picture shown
// that is beyond what any page can show (or too costly to decode) refuses the drawing; with
// leftOut it is left out instead, an image that paints nothing standing in its place, and
// added to leftOut. Inline images beyond any page always refuse it.
PictureFit boundPictures(QXPDFNS::QXPDF& pdf, double scale, const UserRect* keep,
                         std::vector<LeftOutPicture>* leftOut = nullptr);

} // namespace QXRenderNS
