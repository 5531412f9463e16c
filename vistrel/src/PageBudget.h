// The memory a recognition run may take: how large a page image may be, and how many pages
// are recognised at once. A page image costs about 8.5 bytes a pixel on its way through the
// engine, and each worker's engines (Japanese, vertical Japanese, English) about 80 MB; the work
// in flight is held to about 360 MB, so that a run stays under 500 MB whatever the page size
// and the number of cores.
#pragma once

namespace QXOCRIRISNS {

namespace PageBudget {

// The largest page image, in pixels (an A2 page at 300 dpi).
constexpr double kMaxPixels = 35e6;

// The resolution a page of `width` x `height` points is drawn at when `dpi` is asked: lowered
// (to a whole number) until its image fits kMaxPixels.
int resolutionFor(int dpi, double width, double height);

// The pixels of that page's image.
double pixelsOf(int dpi, double width, double height);

// How many pages of at most `pixels` pixels each may be recognised at once (at least one).
int workersFor(double pixels);

} // namespace PageBudget

} // namespace QXOCRIRISNS
