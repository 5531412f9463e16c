// Where an image lands in page space: the affine map from the image's own rectangle (top-left
// corner first, rows downwards) to page points, recovered from the walker's image record.
#pragma once

#include <optional>

#include <pathwen/QXPWRecords.h>

namespace Sorrindel {

struct EMFImagePlacement {
    // Page point of the image's top-left corner, and the page vectors along its top edge
    // (left to right) and its left edge (top to bottom).
    double originX = 0, originY = 0;
    double acrossX = 0, acrossY = 0;
    double downX = 0, downY = 0;

    double width() const;  // length of the top edge, points
    double height() const; // length of the left edge, points
    // True when the edges run along the page axes (no turn other than mirroring).
    bool isAxisAligned() const { return acrossY == 0 && downX == 0; }
};

// The placement of `image`, turned clockwise by `rotation` degrees about its top-left corner.
// Nothing when the image is narrower or lower than 1 pt, its matrix is degenerate or holds
// values that are not finite.
std::optional<EMFImagePlacement> placeImage(const CQXPW_Image& image, int rotation);

} // namespace Sorrindel
