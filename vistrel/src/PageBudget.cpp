#include "PageBudget.h"

#include <algorithm>
#include <cmath>

namespace QXOCRIRISNS::PageBudget {

namespace {

constexpr double kEngineBytes = 80e6;
constexpr double kBytesPerPixel = 8.5;
constexpr double kWorkBytes = 360e6;

} // namespace

double pixelsOf(int dpi, double width, double height) {
    const double inches = std::fabs(width) / 72.0 * std::fabs(height) / 72.0;
    return inches * double(dpi) * double(dpi);
}

int resolutionFor(int dpi, double width, double height) {
    const double pixels = pixelsOf(dpi, width, height);
    if (!(pixels > kMaxPixels)) return dpi;
    // floor keeps the image at or under the cap; a page too large even at 1 dpi fails when drawn.
    const double scaled = std::floor(double(dpi) * std::sqrt(kMaxPixels / pixels));
    return std::max(1, int(scaled));
}

int workersFor(double pixels) {
    const double perPage = kEngineBytes + kBytesPerPixel * std::max(0.0, pixels);
    return std::max(1, int(kWorkBytes / perPage));
}

} // namespace QXOCRIRISNS::PageBudget
